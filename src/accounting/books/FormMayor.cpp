/*
 * Shows the general ledger: one grid of subaccounts with their summed debit, credit and balance,
 * and below it the entry lines of the subaccount under the cursor. The selection dialog yields a
 * TSeleccionMayor, which Consulta keeps in m_sel and turns into the account query. Moving in that
 * query runs Extracto, which fills the private table MayExt that the lower grid reads. Refreshing
 * and printing reuse m_sel, so they only act while the account query is open. From the current
 * line the user can go on to its entry or its invoice.
 */
#include "accounting/books/FormMayor.h"

#include "accounting/books/CntEnviar.h"
#include "accounting/books/FiltrosContables.h"
#include "accounting/books/FormFactura.h"
#include "accounting/core/DCnt.h"
#include "accounting/core/FormAsiento.h"
#include "accounting/core/ImprimirContable.h"
#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/FormMedidor.h"
#include "core/FormatoMoneda.h"
#include "core/Moneda.h"
#include "core/Permisos.h"
#include "core/TrabajoEnCurso.h"
#include "platform/db/Catalog.h"
#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/HourglassGuard.h"
#include "platform/ui/MdiHelpers.h"
#include "platform/ui/Modal.h"
#include "ui/FormImprimir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

QPointer<TFormMayor> FormMayor;

namespace {

// The area Enviar passes to Autorizado before it offers to print.
constexpr int kArea = 83;

// Takes plain ASCII only: a UTF-8 literal with accents would come out as two characters per
// accented letter, so such texts use QStringLiteral or fromUtf8 instead.
QString c(const char *s)
{
    return QString::fromLatin1(s);
}

// An amount with three decimals in the other currency, as the ledger prints it under each.
QString contravalor(Money m)
{
    // QString::number writes a point and no thousands separators whatever the locale, so swapping
    // that one character is enough: 1234.5 becomes "1234,500" before it is formatted.
    return FormateaContravalor(
        QString::number(m.toDouble(), 'f', 3).replace(QLatin1Char('.'), QLatin1Char(',')));
}

} // namespace

// ---- selection --------------------------------------------------------------------------

TFormMaySeleccion::TFormMaySeleccion(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormMaySeleccion"));
    setWindowTitle(QStringLiteral("Selección"));
    auto *l = new QGridLayout(this);
    FrameFilFecConta = new TFrameFilFecConta(this);
    FrameCmpFilCta = new TFrameCmpFilCta(this);
    CheckAcumulado = new QCheckBox(QStringLiteral("Saldo acumulado"), this);
    CheckAcumulado->setChecked(true);
    l->addWidget(FrameFilFecConta, 0, 0);
    l->addWidget(CheckAcumulado, 0, 1);
    l->addWidget(FrameCmpFilCta, 1, 0, 1, 2);
    auto *fila = new QHBoxLayout;
    auto *acepta = new QPushButton(QStringLiteral("&Aceptar"), this);
    auto *cierra = new QPushButton(QStringLiteral("&Cerrar"), this);
    acepta->setDefault(true);
    fila->addStretch();
    fila->addWidget(acepta);
    fila->addWidget(cierra);
    l->addLayout(fila, 2, 0, 1, 2);
    connect(acepta, &QPushButton::clicked, this, &QDialog::accept);
    connect(cierra, &QPushButton::clicked, this, &QDialog::reject);
}

// Both buttons end here through accept and reject. An accepted dialog whose dates or accounts
// don't validate returns without calling QDialog::done, so it stays open with what was typed;
// cancelling skips the validation.
void TFormMaySeleccion::done(int r)
{
    if (r == QDialog::Accepted && (!FrameFilFecConta->Valida() || !FrameCmpFilCta->Valida()))
        return;
    QDialog::done(r);
}

// A date is copied only when its SQL text is not empty; otherwise the bound keeps its default.
// Consulta adds a condition just for valid dates and non-empty accounts, so a blank field means no
// limit on that side.
TSeleccionMayor TFormMaySeleccion::Seleccion() const
{
    TSeleccionMayor s;
    if (!FrameFilFecConta->FechaSqlD.isEmpty())
        s.desde = FrameFilFecConta->FechaD;
    if (!FrameFilFecConta->FechaSqlA.isEmpty())
        s.hasta = FrameFilFecConta->FechaA;
    s.cuentaD = FrameCmpFilCta->EditD->text().trimmed();
    s.cuentaA = FrameCmpFilCta->EditA->text().trimmed();
    s.acumulado = CheckAcumulado->isChecked();
    return s;
}

// ---- report -----------------------------------------------------------------------------

TQRMay::TQRMay(db::Database &libros, const TSeleccionMayor &s)
    : m_filas(QStringList{"Cuenta", "Titulo", "CD", "CH", "CS", "CDC", "CHC", "CSC", "Asiento",
                          "Fecha", "Concepto", "D", "H", "S", "DC", "HC", "SC", "Doc"})
{
    // The rows are worked out in full here, before the layout, and flattened to one per entry
    // line. The account's title and totals (CD, CH, CS and their second-currency twins) repeat on
    // each of its rows because the group header reads them as fields. An account with no lines in
    // the extract adds no row and so gets no header either.
    name = c("TQRMay");
    title = QStringLiteral("Listado mayor");
    description = {QStringLiteral("Listado")};
    const TMayor mayor(libros);
    for (const TCuentaMayor &cta : mayor.Cuentas(s))
        for (const TLineaMayor &l : mayor.Extracto(cta.Cuenta, s))
            m_filas.addRow({cta.Cuenta, cta.Titulo, FormateaImporte(cta.D), FormateaImporte(cta.H),
                            FormateaImporte(cta.S), contravalor(cta.D), contravalor(cta.H),
                            contravalor(cta.S), l.Asiento,
                            l.Fecha.toString(QStringLiteral("dd/MM/yyyy")), l.Concepto,
                            FormateaImporte(l.D), FormateaImporte(l.H), FormateaImporte(l.S),
                            contravalor(l.D), contravalor(l.H), contravalor(l.S), l.Doc});
    setDataSet(&m_filas);
    CabeceraInformeContable(*this, 16, QStringLiteral("Mayor"));
    // Starts a new group when Cuenta changes. It relies on the rows of one account being
    // consecutive, which the nested loops above ensure.
    report::Band &g = addGroup(QStringLiteral("Cuenta"), 24, 4, QStringLiteral("GroupHeaderCta"));
    g.label(0, 1, 20, 5, QStringLiteral("Subcuenta")).bold();
    g.field(21, 1, 25, 5, c("Cuenta")).bold();
    g.label(47, 1, 12, 5, QStringLiteral("Título")).bold();
    g.field(60, 1, 130, 5, c("Titulo")).bold();
    const char *rotulos[] = {"Debe", "Haber", "Saldo"};
    const char *campos[] = {"CD", "CH", "CS"};
    const char *otros[] = {"CDC", "CHC", "CSC"};
    for (int i = 0; i < 3; ++i) {
        // The three totals start at 70, 110 and 150. Each amount begins 12 further on and is 28
        // wide, so the last ends at 190, the width of the rules drawn across the page.
        const double x = 70 + i * 40;
        g.label(x, 7, 12, 5, QString::fromLatin1(rotulos[i])).bold();
        g.field(x + 12, 7, 28, 5, c(campos[i])).bold().right();
        g.field(x + 12, 12, 28, 4, c(otros[i])).bold().italic().size(6).right();
    }
    // Positions and widths of the column headings. The detail band below repeats the same numbers
    // by hand, so a column must be moved in both places; the last one, 172 plus 18, ends at the
    // 190 margin.
    const struct
    {
        double x, w;
        const char *t;
        bool derecha;
    } cols[] = {{0, 14, "Asto. Nº", true},    {16, 18, "Fecha", false}, {35, 60, "Concepto", false},
                {96, 24, "Debe", true},       {121, 24, "Haber", true}, {146, 24, "Saldo", true},
                {172, 18, "Documento", false}};
    for (const auto &col : cols) {
        report::Element &e = g.label(col.x, 18, col.w, 5, QString::fromUtf8(col.t)).bold();
        if (col.derecha)
            e.right();
    }
    g.hline(0, 23.5, 190);
    report::Band &d = addBand(report::BandType::Detail, 8, c("DetailBand"));
    d.field(0, 0, 14, 4, c("Asiento")).right();
    d.field(16, 0, 18, 4, c("Fecha"));
    d.field(35, 0, 60, 4, c("Concepto"));
    d.field(96, 0, 24, 4, c("D")).right();
    d.field(121, 0, 24, 4, c("H")).right();
    d.field(146, 0, 24, 4, c("S")).right();
    d.field(172, 0, 18, 4, c("Doc"));
    // The second-currency amounts go under the main ones: from 4 down for 3.5, they end at 7.5 and
    // just fit the band's height of 8.
    d.field(96, 4, 24, 3.5, c("DC")).italic().size(6).right();
    d.field(121, 4, 24, 3.5, c("HC")).italic().size(6).right();
    d.field(146, 4, 24, 3.5, c("SC")).italic().size(6).right();
    report::Band &pf = addBand(report::BandType::PageFooter, 8, c("PageFooterBand"));
    pf.hline(0, 0.5, 190);
    pf.label(0, 1.5, 190, 5, s.Leyenda());
}

// ---- window -----------------------------------------------------------------------------

TFormMayor::TFormMayor(QWidget *owner)
    : QWidget(owner), m_libros(*db::Database::byName(QStringLiteral("DBEMP"))), m_tmp(BasePrivada())
{
    setObjectName(QStringLiteral("FormMayor"));
    setWindowTitle(QStringLiteral("Listado mayor"));
    // Closing destroys the window, and a QPointer to it then turns null by itself.
    setAttribute(Qt::WA_DeleteOnClose);
    AseguraTablaPrivada(m_tmp, c("MayExt"));
    // Drops whatever an earlier window left in the private table, so the extract starts empty.
    m_tmp.exec(QStringLiteral("DELETE FROM MayExt"));
    m_cta = std::make_unique<db::Query>(&m_libros);
    m_cta->SetLockRecords(false);
    m_cta->AddCalcField({c("S"), db::FieldType::Currency});
    // The balance is debit minus credit, subtracted after both have gone through EurosAMoneda and
    // then taken back to euros. With a one-to-one conversion, D 150 and H 200 give -50: negative
    // means the credit side is larger.
    m_cta->OnCalcFields = [](db::Dataset &ds) {
        ds.FieldByName(c("S")).SetAsMoney(
            MonedaAEuros(EurosAMoneda(ds.FieldByName(c("D")).AsMoney()) -
                         EurosAMoneda(ds.FieldByName(c("H")).AsMoney())));
    };
    // Keeps the lower grid on the current account. Since opening the query may already move the
    // cursor, Consulta sets m_sel before it opens it.
    m_cta->AfterScroll = [this](db::Dataset &) { ui::guarded(this, [this] { Extracto(); }); };
    m_dsCta = new db::DataSource(m_cta.get(), this);
    m_ext = std::make_unique<db::Table>(&m_tmp, c("MayExt"));
    // Lines are shown by date and, within one date, by Codigo.
    m_ext->SetIndexFieldNames(c("Fecha;Codigo"));
    m_ext->SetLockRecords(false);
    m_dsExt = new db::DataSource(m_ext.get(), this);

    auto *l = new QVBoxLayout(this);
    auto *botones = new QHBoxLayout;
    const auto boton = [&](const QString &t, const QString &pista) {
        auto *b = new QPushButton(t, this);
        b->setToolTip(pista);
        botones->addWidget(b);
        return b;
    };
    BitBtnMayor = boton(QStringLiteral("&Mayor"), QStringLiteral("Mayor"));
    BitBtnActualizar = boton(QStringLiteral("&Actualizar"), QStringLiteral("Actualizar balance"));
    BitBtnEnviar = boton(QStringLiteral("En&viar"), QStringLiteral("Enviar"));
    BitBtnAsiento = boton(QStringLiteral("A&siento"), QStringLiteral("Ir al asiento"));
    BitBtnFactura = boton(QStringLiteral("&Factura"), QStringLiteral("Ir a factura"));
    botones->addStretch();
    BitBtnCerrar = boton(QStringLiteral("&Cerrar"), QStringLiteral("Cerrar ventana"));
    l->addLayout(botones);
    auto *partes = new QSplitter(Qt::Vertical, this);
    GridCuentas = new ui::DBGrid(m_dsCta);
    GridCuentas->setColumns({{c("Cuenta"), QStringLiteral("Subcuenta"), 110},
                             {c("Titulo"), QStringLiteral("Título"), 380},
                             {c("D"), QStringLiteral("Debe"), 120},
                             {c("H"), QStringLiteral("Haber"), 120},
                             {c("S"), QStringLiteral("Saldo"), 120}});
    GridExtracto = new ui::DBGrid(m_dsExt);
    GridExtracto->setColumns({{c("Asiento"), QStringLiteral("Nº Asto."), 70},
                              {c("Fecha"), QStringLiteral("Fecha"), 90},
                              {c("Concepto"), QStringLiteral("Concepto"), 380},
                              {c("D"), QStringLiteral("Debe"), 110},
                              {c("H"), QStringLiteral("Haber"), 110},
                              {c("S"), QStringLiteral("Saldo"), 110}});
    // Neither the box nor the grid has a parent at first: the layout hands the grid to the box,
    // and the splitter takes the box when it is added, so all go with the window.
    auto etiquetada = [&](const QString &t, QWidget *w) {
        auto *caja = new QWidget;
        auto *v = new QVBoxLayout(caja);
        v->setContentsMargins(0, 0, 0, 0);
        v->addWidget(new QLabel(t));
        v->addWidget(w);
        return caja;
    };
    partes->addWidget(etiquetada(QStringLiteral("Subcuentas"), GridCuentas));
    partes->addWidget(etiquetada(QStringLiteral("Extracto"), GridExtracto));
    l->addWidget(partes, 1);
    // Consulta rethrows a failed query, so the button actions run inside ui::guarded rather than
    // letting an exception out of a Qt slot.
    auto con = [this](QPushButton *b, std::function<void()> f) {
        connect(b, &QPushButton::clicked, this, [this, f] { ui::guarded(this, f); });
    };
    con(BitBtnMayor, [this] { Mayor(); });
    con(BitBtnActualizar, [this] { Actualizar(); });
    con(BitBtnEnviar, [this] { Enviar(); });
    con(BitBtnAsiento, [this] { IrAsiento(); });
    con(BitBtnFactura, [this] { IrFactura(); });
    connect(BitBtnCerrar, &QPushButton::clicked, this, [this] { ui::closeForm(this); });
    // The invoice button depends on the current line's type, so it is worked out again whenever
    // the extract's data source reports a change.
    connect(m_dsExt, &db::DataSource::dataChanged, this, [this] { habilita(); });
    // Paired with the decrement in the destructor; both are skipped when DCnt is null.
    if (DCnt)
        ++DCnt->VentanasContables;
    habilita();
    resize(1000, 620);
}

// The order matters. The datasets are members and die before the child grids, which QWidget
// deletes later, so the grids are detached first. AfterScroll is cleared before closing, so that
// no late move runs Extracto on a window being taken down.
TFormMayor::~TFormMayor()
{
    GridCuentas->setDataSource(nullptr);
    GridExtracto->setDataSource(nullptr);
    m_cta->AfterScroll = nullptr;
    m_cta->Close();
    m_ext->Close();
    // Emptying the table is a courtesy, as the next window empties it too. A destructor is
    // noexcept, so an exception leaving it would end the program.
    try {
        m_tmp.exec(QStringLiteral("DELETE FROM MayExt"));
    } catch (...) {
    }
    if (DCnt)
        --DCnt->VentanasContables;
}

// Runs the account query for a selection and shows its first account. Returns false, with both
// datasets closed, when nothing matches; a failing query closes the progress window, updates the
// buttons and rethrows. The selection may be m_sel itself, as Actualizar passes it, so m_sel must
// not be cleared before s has been read.
bool TFormMayor::Consulta(const TSeleccionMayor &s)
{
    const TrabajoEnCurso enCurso(this);
    TFormMed *med = IniciaProgreso(this, windowTitle(), 0);
    // The progress window may be destroyed before the query returns; the QPointer then turns null
    // and the close is skipped.
    QPointer<TFormMed> vivo = med;
    m_cta->Close();
    m_ext->Close();
    m_sel = s;
    // The joins are inner: a line counts only if its entry and its account both exist, and an
    // account without lines in the range does not appear. Titulo is in the GROUP BY because it is
    // selected without being summed.
    QStringList sql{QStringLiteral("SELECT d.Cuenta, c.Titulo, SUM(d.D) AS D, SUM(d.H) AS H"),
                    QStringLiteral("FROM Asi a, Asiento d, Cuenta c"),
                    QStringLiteral("WHERE a.Codigo = d.Asiento AND c.Cuenta = d.Cuenta")};
    QVector<QPair<QString, QVariant>> valores;
    // Adds a condition and its value together, so the text never holds a parameter without a
    // value. With only a starting date, the sole clause added is "AND a.Fecha >= :FecD" and the
    // list holds just FecD. Both ends of a range are included.
    auto cond = [&](const char *linea, const char *n, const QVariant &v) {
        sql << c(linea);
        valores.append({c(n), v});
    };
    if (s.desde.isValid())
        cond("AND a.Fecha >= :FecD", "FecD", s.desde);
    if (s.hasta.isValid())
        cond("AND a.Fecha <= :FecA", "FecA", s.hasta);
    if (!s.cuentaD.isEmpty())
        cond("AND d.Cuenta >= :CtaD", "CtaD", s.cuentaD);
    if (!s.cuentaA.isEmpty())
        cond("AND d.Cuenta <= :CtaA", "CtaA", s.cuentaA);
    sql << QStringLiteral("GROUP BY d.Cuenta, c.Titulo") << QStringLiteral("ORDER BY d.Cuenta");
    m_cta->SetSQL(sql.join(QLatin1Char('\n')));
    for (const auto &[n, v] : valores)
        m_cta->ParamByName(n).SetValue(v);
    try {
        m_cta->Open();
    } catch (...) {
        if (vivo)
            vivo->close();
        habilita();
        throw;
    }
    if (vivo)
        vivo->close();
    AplicaFormatoMoneda(*m_cta);
    if (m_cta->IsEmpty()) {
        // Closing the empty query is what makes habilita turn off the actions, and it comes before
        // the message so the buttons are already right while that is shown.
        m_cta->Close();
        habilita();
        ui::info(QStringLiteral("No se han encontrado Asientos"), this);
        return false;
    }
    m_cta->First();
    // Called directly besides AfterScroll, so the extract is filled whether or not First moves the
    // cursor, and a failure here reaches Consulta's caller.
    Extracto();
    habilita();
    return true;
}

// Reads the current account's lines from the books, within the dates and accounts of m_sel, and
// passes them to the private table. Does nothing when there is no current account.
void TFormMayor::Extracto()
{
    if (!m_cta->Active() || m_cta->IsEmpty())
        return;
    ui::HourglassGuard reloj;
    const QString cuenta = m_cta->FieldByName(c("Cuenta")).AsString();
    TMayor::LlenaMayExt(m_tmp, TMayor(m_libros).Extracto(cuenta, m_sel));
    // The table stays open between accounts, so it has to reread the rows just written; only the
    // first extract after a query opens it.
    if (m_ext->Active())
        m_ext->Refresh();
    else
        m_ext->Open();
    AplicaFormatoMoneda(*m_ext);
    m_ext->First();
}

void TFormMayor::Mayor()
{
    TFormMaySeleccion d(this);
    if (ui::EjecutaModal(d) != QDialog::Accepted)
        return;
    Consulta(d.Seleccion());
}

void TFormMayor::Actualizar()
{
    if (m_cta->Active())
        Consulta(m_sel);
}

void TFormMayor::Enviar()
{
    if (!m_cta->Active() || !Autorizado(kArea, 4))
        return;
    // The report is built from the books again with m_sel, not from the grids, so it covers every
    // account selected and picks up changes saved since the query. The callback ignores its three
    // arguments, which is why the order and "all" controls are fixed below.
    TFormContableImprimir d(this, QStringLiteral("Mayor · Imprimir"), {QStringLiteral("Listado")},
                            {}, [this](int, int, bool) -> std::unique_ptr<report::Report> {
                                return std::make_unique<TQRMay>(m_libros, m_sel);
                            });
    d.ComboOrden->setEnabled(false);
    d.CheckTodo->setChecked(true);
    d.CheckTodo->setEnabled(false);
    ui::EjecutaModal(d);
}

void TFormMayor::IrAsiento()
{
    if (!m_ext->Active() || m_ext->IsEmpty())
        return;
    if (TFormAsiento *a = VentanaAsientos())
        a->LocalizaNumero(m_ext->FieldByName(c("Asiento")).AsInteger());
}

void TFormMayor::IrFactura()
{
    if (!m_ext->Active() || m_ext->IsEmpty())
        return;
    const QString tipo = m_ext->FieldByName(c("Tipo")).AsString();
    // Only lines of type "E" or "R" lead to an invoice, the same test habilita uses for the
    // button; a change to one needs the other.
    if (tipo != QLatin1String("E") && tipo != QLatin1String("R"))
        return;
    if (TFormFactura *f = VentanaFacturas())
        f->LocalizaDocumento(m_ext->FieldByName(c("TD")).AsString(),
                             m_ext->FieldByName(c("ND")).AsInteger());
}

void TFormMayor::habilita()
{
    const bool abierta = m_cta->Active();
    BitBtnActualizar->setEnabled(abierta);
    BitBtnEnviar->setEnabled(abierta);
    BitBtnAsiento->setEnabled(abierta);
    // The type is read only when the extract has a current line; otherwise it stays empty and the
    // invoice button is off.
    const QString tipo = abierta && m_ext->Active() && !m_ext->IsEmpty()
                             ? m_ext->FieldByName(c("Tipo")).AsString()
                             : QString();
    BitBtnFactura->setEnabled(abierta &&
                              (tipo == QLatin1String("E") || tipo == QLatin1String("R")));
}

void VentanaMayor()
{
    if (!AnfitrionActual())
        return;
    // FormMayor is the pointer to the single window; the function that creates one is handed over
    // for when it is needed.
    AnfitrionActual()->AbreUnica(FormMayor, [] { return new TFormMayor; });
}

namespace {
// Registered while static objects are constructed, so the action is tied to its name without any
// explicit call.
RegistroAccion regAccion("ActionConMayor", [](TAnfitrion &) { VentanaMayor(); });
} // namespace
