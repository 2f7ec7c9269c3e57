/*
 * Shows and prints a journal summary by period, worked out into the private table DiaRes. The
 * selection dialog yields a TSeleccionDiaRes, Calcula has the table filled from it, and
 * MuestraPeriodo then filters one period for the grid and adds up its debit and credit. The report
 * reads the same table without that filter, so it covers all the periods calculated. Printing does
 * nothing until a calculation has finished. The rows are temporary: they are cleared when the
 * window opens and again when it closes.
 */
#include "accounting/books/FormDiaResumen.h"

#include "accounting/books/CntEnviar.h"
#include "accounting/books/FiltrosContables.h"
#include "accounting/core/DCnt.h"
#include "accounting/core/ImprimirContable.h"
#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Ayuda.h"
#include "core/Ejercicio.h"
#include "core/FormatoMoneda.h"
#include "core/Moneda.h"
#include "core/Permisos.h"
#include "platform/db/Catalog.h"
#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "platform/sys/Formats.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/MdiHelpers.h"
#include "platform/ui/Modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QPointer<TFormDiaResumen> FormDiaResumen;

namespace {

// Permission area of this window, used with operation 4 before printing.
constexpr int kArea = 84;

QString c(const char *s)
{
    return QString::fromLatin1(s);
}

// A drop-down of departments or projects: 0 first, then "code  name".
QComboBox *comboCodigos(db::Database &libros, const QString &sql, int valor)
{
    // Each item carries its code as data, so callers read the number with currentData and never
    // take the visible text apart.
    auto *cb = new QComboBox;
    cb->addItem(QStringLiteral("0"), 0);
    for (const auto &r : libros.select(sql).rows)
        cb->addItem(r.value(0).toString() + QStringLiteral("  ") + r.value(1).toString(),
                    r.value(0).toInt());
    // A code that is no longer in the table falls back to the first item, 0, instead of leaving
    // the combo with nothing chosen.
    const int i = cb->findData(valor);
    cb->setCurrentIndex(i >= 0 ? i : 0);
    return cb;
}

QString fecha(const QDate &d)
{
    // An invalid date stands for "no limit" and becomes an empty string, which leaves the masked
    // field blank and prints as nothing in the footer of the report.
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

} // namespace

// ---- selection --------------------------------------------------------------------------

TFormDiaResSeleccion::TFormDiaResSeleccion(db::Database &libros, const TSeleccionDiaRes &s,
                                           QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("FormDiaResSeleccion"));
    setWindowTitle(QStringLiteral("Diario resumen"));
    auto *g = new QGridLayout(this);
    ComboCuentaD = ComboSubcuentas(libros, s.cuentaD);
    ComboCuentaA = ComboSubcuentas(libros, s.cuentaA);
    auto fechaEdit = [](const QDate &d) {
        auto *e = new QLineEdit;
        e->setInputMask(QStringLiteral("99/99/0000;_"));
        e->setText(fecha(d));
        return e;
    };
    EditFechaD = fechaEdit(s.desde);
    EditFechaA = fechaEdit(s.hasta);
    EditNivel = new QLineEdit(QString::number(s.nivel));
    EditNivel->setMaximumWidth(50);
    const QString dpt = QStringLiteral("SELECT Codigo, Nombre FROM ConDpt ORDER BY Codigo");
    const QString pry = QStringLiteral("SELECT Codigo, Nombre FROM ConPry ORDER BY Dpt, Codigo");
    ComboDptD = comboCodigos(libros, dpt, s.dptD);
    ComboPryD = comboCodigos(libros, pry, s.pryD);
    ComboDptA = comboCodigos(libros, dpt, s.dptA);
    ComboPryA = comboCodigos(libros, pry, s.pryA);
    int f = 0;
    // Adds one row to the grid and moves the counter on; the second control may be null, as with
    // the level. The department row below is placed by hand because it holds layouts instead of
    // widgets.
    auto fila = [&](const QString &t, QWidget *a, QWidget *b) {
        g->addWidget(new QLabel(t), f, 0);
        g->addWidget(a, f, 1);
        if (b)
            g->addWidget(b, f, 2);
        ++f;
    };
    fila(QStringLiteral("Cuenta o subcuenta"), ComboCuentaD, ComboCuentaA);
    fila(QStringLiteral("Fecha"), EditFechaD, EditFechaA);
    fila(QStringLiteral("Nivel"), EditNivel, nullptr);
    auto *dp = new QHBoxLayout;
    dp->addWidget(ComboDptD);
    dp->addWidget(ComboPryD);
    auto *dpa = new QHBoxLayout;
    dpa->addWidget(ComboDptA);
    dpa->addWidget(ComboPryA);
    g->addWidget(new QLabel(QStringLiteral("Dep./Proy.")), f, 0);
    g->addLayout(dp, f, 1);
    g->addLayout(dpa, f, 2);
    ++f;
    auto *b = new QHBoxLayout;
    auto *acepta = new QPushButton(QStringLiteral("&Acept."));
    auto *cierra = new QPushButton(QStringLiteral("&Cerrar"));
    b->addStretch();
    b->addWidget(acepta);
    b->addWidget(cierra);
    g->addLayout(b, f, 0, 1, 3);
    connect(acepta, &QPushButton::clicked, this, &QDialog::accept);
    connect(cierra, &QPushButton::clicked, this, &QDialog::reject);
}

// Accepting passes through here before the dialog closes, so a bad level can still be refused.
// Returning without calling QDialog::done keeps the dialog open with its other values intact.
// Levels 1 to 12 are accepted; 0, 13, a blank or letters are not. Closing by the other button
// skips the check.
void TFormDiaResSeleccion::done(int r)
{
    if (r == QDialog::Accepted) {
        bool ok = false;
        const int n = EditNivel->text().trimmed().toInt(&ok);
        if (!ok || n < 1 || n > 12) {
            ui::error(QStringLiteral("Nivel desglose incorrecto."), this);
            EditNivel->setFocus();
            return;
        }
    }
    QDialog::done(r);
}

TSeleccionDiaRes TFormDiaResSeleccion::Seleccion() const
{
    TSeleccionDiaRes s;
    s.cuentaD = CuentaElegida(ComboCuentaD);
    s.cuentaA = CuentaElegida(ComboCuentaA);
    // A limit is set only when its text parses. A blank or impossible date leaves the default
    // invalid QDate, which the report footer tests with isValid.
    QDate d;
    if (sys::parseDate(EditFechaD->text().trimmed(), &d))
        s.desde = d;
    if (sys::parseDate(EditFechaA->text().trimmed(), &d))
        s.hasta = d;
    // Gives 0 for text that is not a number, a value that done does not let through when the
    // dialog is accepted.
    s.nivel = EditNivel->text().trimmed().toInt();
    s.dptD = ComboDptD->currentData().toInt();
    s.pryD = ComboPryD->currentData().toInt();
    s.dptA = ComboDptA->currentData().toInt();
    s.pryA = ComboPryA->currentData().toInt();
    return s;
}

// ---- report -----------------------------------------------------------------------------

TQRDiaRes::TQRDiaRes(db::Database &tmp, const TSeleccionDiaRes &s)
    : m_filas(QStringList{"Grupo", "Periodo", "Cuenta", "Titulo", "D", "H", "AD", "AH", "PD", "PH"})
{
    name = c("TQRDiaRes");
    title = QStringLiteral("Diario resumen");
    description = {QStringLiteral("Listado")};
    // Read directly from the database and not from the table of the window, so the period filter
    // of the grid has no effect. Grupo has to lead the order, since the report groups by it.
    const db::ResultSet rs = tmp.select(
        QStringLiteral("SELECT Grupo, Cuenta, Titulo, D, H FROM DiaRes ORDER BY Grupo, DH, "
                       "Cuenta, Codigo"));
    // The sums of each period and of the periods before it, in the working currency.
    QMap<int, std::pair<Money, Money>> periodo;
    // A first pass over all the rows is needed because the sums are printed with each row's group.
    // Every amount is converted before it is added, so a total is the sum of converted amounts and
    // not the conversion of a total.
    for (const auto &f : rs.rows) {
        auto &p = periodo[f.value(0).toInt()];
        p.first += EurosAMoneda(Money::fromDouble(f.value(3).toDouble()));
        p.second += EurosAMoneda(Money::fromDouble(f.value(4).toDouble()));
    }
    QMap<int, std::pair<Money, Money>> antes;
    Money ad, ah;
    // QMap runs through its keys in ascending order, which makes the carry correct: each period
    // stores the sum so far before adding its own. With debits of 100 in period 1 and 50 in period
    // 2, "before" is 0 for the first and 100 for the second. A period without rows has no key and
    // adds nothing.
    for (auto it = periodo.cbegin(); it != periodo.cend(); ++it) {
        antes[it.key()] = {ad, ah};
        ad += it->first;
        ah += it->second;
    }
    // A null amount prints as blank, which keeps it apart from a stored zero.
    auto importe = [](const QVariant &v) {
        return v.isNull() ? QString() : FormateaImporte(Money::fromDouble(v.toDouble()));
    };
    for (const auto &f : rs.rows) {
        const int g = f.value(0).toInt();
        // The values must follow the order of the columns named in the initialiser. The four sums
        // are repeated on every row of a period because the footer fields take them from the data
        // set by name.
        m_filas.addRow({g, NombrePeriodo(g), f.value(1), f.value(2), importe(f.value(3)),
                        importe(f.value(4)), FormateaImporte(MonedaAEuros(antes[g].first)),
                        FormateaImporte(MonedaAEuros(antes[g].second)),
                        FormateaImporte(MonedaAEuros(periodo[g].first)),
                        FormateaImporte(MonedaAEuros(periodo[g].second))});
    }
    setDataSet(&m_filas);
    CabeceraInformeContable(*this, 16, QStringLiteral("Diario resumen"));
    report::Band &g = addGroup(QStringLiteral("Grupo"), 13, 21, QStringLiteral("GroupHeaderGrupo"));
    // Starts each period on a page of its own.
    g.forceNewPage = true;
    g.field(0, 1, 80, 5, c("Periodo")).bold().size(10);
    g.label(0, 7, 25, 5, QStringLiteral("Cuenta")).bold();
    g.label(27, 7, 100, 5, QStringLiteral("Título")).bold();
    g.label(128, 7, 30, 5, QStringLiteral("Debe")).bold().right();
    g.label(160, 7, 30, 5, QStringLiteral("Haber")).bold().right();
    g.hline(0, 12.5, 190);
    report::Band &d = addBand(report::BandType::Detail, 4.5, c("DetailBand"));
    d.field(0, 0, 25, 4.5, c("Cuenta"));
    d.field(27, 0, 100, 4.5, c("Titulo"));
    d.field(128, 0, 30, 4.5, c("D")).right();
    d.field(160, 0, 30, 4.5, c("H")).right();
    // Each sum under its column: the periods before, then this one.
    report::Band *pie = g.groupFooter();
    pie->hline(88, 0.5, 102);
    // Two lines for the periods before and two for this one, debit and credit each under its own
    // column. The tops fall at 1.5, 6, 10.5 and 15, so the last line ends at 19.5. A fifth would
    // end at 24, beyond the 21 given to addGroup.
    const struct
    {
        const char *rotulo, *campo;
        double x;
    } sumas[] = {{"Debe acumulado", "AD", 128},
                 {"Haber acumulado", "AH", 160},
                 {"Debe", "PD", 128},
                 {"Haber", "PH", 160}};
    double y = 1.5;
    for (const auto &k : sumas) {
        pie->label(88, y, 38, 4.5, QString::fromLatin1(k.rotulo)).bold();
        pie->field(k.x, y, 30, 4.5, c(k.campo)).right();
        y += 4.5;
    }
    report::Band &pf = addBand(report::BandType::PageFooter, 8, c("PageFooterBand"));
    pf.hline(0, 0.5, 190);
    pf.label(0, 1.5, 10, 5, QString::number(s.nivel));
    // One limit is enough for the text to appear; the missing side is left blank around the
    // hyphen.
    pf.label(12, 1.5, 60, 5,
             s.desde.isValid() || s.hasta.isValid()
                 ? QStringLiteral("Período: ") + fecha(s.desde) + QLatin1Char('-') + fecha(s.hasta)
                 : QString());
    pf.label(74, 1.5, 70, 5,
             s.cuentaD.isEmpty() && s.cuentaA.isEmpty()
                 ? QString()
                 : QStringLiteral("Cuentas: ") + s.cuentaD + QLatin1Char('-') + s.cuentaA);
    pf.label(
        146, 1.5, 44, 5,
        QStringLiteral("Dpt./Pry.: %1/%2 - %3/%4").arg(s.dptD).arg(s.pryD).arg(s.dptA).arg(s.pryA));
}

// ---- window -----------------------------------------------------------------------------

TFormDiaResumen::TFormDiaResumen(QWidget *owner)
    : QWidget(owner), m_libros(*db::Database::byName(QStringLiteral("DBEMP"))), m_tmp(BasePrivada())
{
    setObjectName(QStringLiteral("FormDiaResumen"));
    setWindowTitle(QStringLiteral("Diario resumen"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The table must exist before the DELETE and before m_res is set on it. The DELETE removes
    // rows left by an earlier use. The table is not opened here, and that closed state is how
    // MuestraPeriodo knows that nothing has been calculated yet.
    AseguraTablaPrivada(m_tmp, c("DiaRes"));
    m_tmp.exec(QStringLiteral("DELETE FROM DiaRes"));
    m_res = std::make_unique<db::Table>(&m_tmp, c("DiaRes"));
    m_res->SetIndexFieldNames(c("Grupo;DH;Cuenta"));
    m_res->SetLockRecords(false);
    m_ds = new db::DataSource(m_res.get(), this);

    auto *v = new QVBoxLayout(this);
    auto *arriba = new QHBoxLayout;
    auto *lp = new QLabel(QStringLiteral("&Período"));
    ComboPeriodo = new QComboBox;
    // The position in the combo is used directly as the Grupo value in the filter, so the 15
    // periods, 0 to 14, must be added in order and without gaps.
    for (int g = 0; g <= 14; ++g)
        ComboPeriodo->addItem(NombrePeriodo(g));
    lp->setBuddy(ComboPeriodo);
    arriba->addWidget(lp);
    arriba->addWidget(ComboPeriodo);
    arriba->addStretch();
    v->addLayout(arriba);
    Grid = new ui::DBGrid(m_ds);
    Grid->setColumns({{c("Grupo"), QStringLiteral("Grupo"), 50},
                      {c("Cuenta"), QStringLiteral("Cuenta"), 110},
                      {c("Titulo"), QStringLiteral("Título"), 420},
                      {c("D"), QStringLiteral("Debe"), 130},
                      {c("H"), QStringLiteral("Haber"), 130}});
    v->addWidget(Grid, 1);
    auto *tot = new QHBoxLayout;
    LabelD = new QLabel;
    LabelH = new QLabel;
    for (QLabel *l : {LabelD, LabelH}) {
        l->setFrameShape(QFrame::StyledPanel);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(130);
    }
    tot->addStretch();
    tot->addWidget(new QLabel(QStringLiteral("Debe")));
    tot->addWidget(LabelD);
    tot->addWidget(new QLabel(QStringLiteral("Haber")));
    tot->addWidget(LabelH);
    v->addLayout(tot);
    auto *b = new QHBoxLayout;
    BotonCerrar = new QPushButton(QStringLiteral("&Cerrar"));
    BotonDiario = new QPushButton(QStringLiteral("&Dro."));
    BotonDiario->setToolTip(QStringLiteral("Diario"));
    BotonImprimir = new QPushButton(QStringLiteral("&Impr."));
    BotonAyuda = new QPushButton(QStringLiteral("A&yud."));
    for (QPushButton *x : {BotonCerrar, BotonDiario, BotonImprimir, BotonAyuda})
        b->addWidget(x);
    b->addStretch();
    v->addLayout(b);
    // Connected after the combo is filled, because adding the first item already changes the
    // current index and would call the slot on a window only half built.
    connect(ComboPeriodo, &QComboBox::currentIndexChanged, this,
            [this](int i) { ui::guarded(this, [this, i] { MuestraPeriodo(i); }); });
    connect(BotonDiario, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [this] { Diario(); }); });
    connect(BotonImprimir, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [this] { Imprimir(); }); });
    connect(BotonAyuda, &QPushButton::clicked, this,
            [this] { AbreAyuda(this, QStringLiteral("90600")); });
    connect(BotonCerrar, &QPushButton::clicked, this, [this] { ui::closeForm(this); });
    if (DCnt)
        ++DCnt->VentanasContables;
    muestraTotales();
    resize(900, 560);
}

TFormDiaResumen::~TFormDiaResumen()
{
    // The grid outlives m_res, since child widgets are destroyed later by the QWidget base, so it
    // is detached before the table is closed.
    Grid->setDataSource(nullptr);
    m_res->Close();
    // An exception leaving a destructor would end the program, so a failed clean-up is ignored.
    // Rows that stay behind are removed by the DELETE in the constructor.
    try {
        m_tmp.exec(QStringLiteral("DELETE FROM DiaRes"));
    } catch (...) {
    }
    if (DCnt)
        --DCnt->VentanasContables;
}

void TFormDiaResumen::Calcula(const TSeleccionDiaRes &s)
{
    m_sel = s;
    // Closed while the rows are replaced and opened again afterwards, so the grid reads only the
    // new result.
    m_res->Close();
    CalculaDiarioResumen(m_libros, m_tmp, s, DatosEjercicio.AA, DatosEjercicio.AR,
                         DatosEjercicio.AC);
    // Raised only after the calculation returns, so a first run that fails leaves printing
    // disabled.
    m_hecho = true;
    m_res->Open();
    AplicaFormatoMoneda(*m_res);
    // Opening brings in the rows of every period. This call puts the filter for the chosen one
    // back and works out its totals.
    MuestraPeriodo(ComboPeriodo->currentIndex());
}

void TFormDiaResumen::Diario()
{
    // Opens with the last selection used. Leaving it by the close button changes neither that
    // selection nor the rows on screen.
    TFormDiaResSeleccion d(m_libros, m_sel, this);
    if (ui::EjecutaModal(d) != QDialog::Accepted)
        return;
    Calcula(d.Seleccion());
}

void TFormDiaResumen::MuestraPeriodo(int grupo)
{
    // A call with another period only moves the combo; its signal calls this method again with the
    // index already equal, and that second call does the work. Combo and filter can thus not
    // disagree, and the totals are summed once.
    if (ComboPeriodo->currentIndex() != grupo) {
        ComboPeriodo->setCurrentIndex(grupo); // comes back here
        return;
    }
    // Before the first calculation the table is closed, and choosing a period just moves the
    // combo.
    if (!m_res->Active())
        return;
    m_res->SetFilter(QStringLiteral("Grupo = %1").arg(grupo));
    m_res->SetFiltered(true);
    // The loop sees only the rows that pass the filter set above, so these are the sums of one
    // period. Amounts are added in the working currency and the result is turned back afterwards,
    // as the report does.
    Money d, h;
    for (m_res->First(); !m_res->Eof(); m_res->Next()) {
        d += EurosAMoneda(m_res->FieldByName(c("D")).AsMoney());
        h += EurosAMoneda(m_res->FieldByName(c("H")).AsMoney());
    }
    m_d = MonedaAEuros(d);
    m_h = MonedaAEuros(h);
    // The loop leaves the cursor at the end, so it is taken back for the grid to start at the
    // first row.
    m_res->First();
    muestraTotales();
}

void TFormDiaResumen::muestraTotales()
{
    // Only repaints the stored sums. MuestraPeriodo is what works them out, so calling this on
    // each key release costs no pass over the table.
    LabelD->setText(FormateaImporte(m_d));
    LabelH->setText(FormateaImporte(m_h));
}

void TFormDiaResumen::keyReleaseEvent(QKeyEvent *e)
{
    muestraTotales();
    QWidget::keyReleaseEvent(e);
}

void TFormDiaResumen::Imprimir()
{
    // Without a finished calculation there are no rows to print, and the request ends without a
    // message.
    if (!Autorizado(kArea, 4) || !m_hecho)
        return;
    // The dialog gets a function that builds the report on request, from the table and selection
    // in force at that moment. Its three arguments are ignored, since there is a single listing
    // with a fixed order.
    TFormContableImprimir d(this, QStringLiteral("Diario resumen · Imprimir"),
                            {QStringLiteral("Listado")}, {},
                            [this](int, int, bool) -> std::unique_ptr<report::Report> {
                                return std::make_unique<TQRDiaRes>(m_tmp, m_sel);
                            });
    // Order and the "all" mark have no effect on this report, so both controls are disabled.
    d.ComboOrden->setEnabled(false);
    d.CheckTodo->setEnabled(false);
    ui::EjecutaModal(d);
}

void VentanaDiaResumen()
{
    // Without a host window there is nowhere to place the form, and the call does nothing.
    if (!AnfitrionActual())
        return;
    AnfitrionActual()->AbreUnica(FormDiaResumen, [] { return new TFormDiaResumen; });
}

namespace {
// A static object built only for its constructor, which links the action name to the function
// above at start-up.
RegistroAccion regAccion("ActionConDiaResumen", [](TAnfitrion &) { VentanaDiaResumen(); });
} // namespace
