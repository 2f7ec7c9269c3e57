/*
 * Shows the accounting journal in a window, one row per entry line, and prints it with running
 * sums. A selection dialog supplies ranges and an order; Consulta turns them into SQL with named
 * parameters and opens the query m_con, then Totales rewrites that same SQL text to get the debit
 * and credit sums from the database. The grid, the totals, the buttons and the report all depend
 * on m_con, so habilita has to run again after it is opened or closed. Sums are made in the
 * working currency and converted to euros at the end.
 */
#include "FormDiario.h"

#include "CntEnviar.h"
#include "FiltrosContables.h"
#include "SumaSaldo.h"
#include "accounting/core/DCnt.h"
#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Configuracion.h"
#include "core/Ejercicio.h"
#include "core/FormMedidor.h"
#include "core/FormatoMoneda.h"
#include "core/Moneda.h"
#include "core/Permisos.h"
#include "core/TrabajoEnCurso.h"
#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/report/DatasetRows.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "ui/AbridoresRegistro.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QVBoxLayout>

QPointer<TFormDiario> FormDiario;

namespace {

// Permission area of the journal, passed to Autorizado before anything is sent.
constexpr int kArea = 82;

// Turns the column's double into Money before formatting, so the lines go through the same
// formatter as the sums in the header and footer.
QString importe(const report::RowSource &r, const char *campo)
{
    return FormateaImporte(Money::fromDouble(r.value(QString::fromLatin1(campo)).toDouble()));
}

} // namespace

// Consulta reads the three frames and the combo directly, so the dialog must still exist while the
// query is being built.
TFormDiaSeleccion::TFormDiaSeleccion(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormDiaSeleccion"));
    setWindowTitle(QStringLiteral("Selección"));
    auto *l = new QGridLayout(this);
    FrameCmpFilAsiento = new TFrameCmpFilAsiento(this);
    FrameFilFecConta = new TFrameFilFecConta(this);
    FrameCmpFilCta = new TFrameCmpFilCta(this);
    l->addWidget(FrameCmpFilAsiento, 0, 0);
    l->addWidget(FrameFilFecConta, 0, 1);
    l->addWidget(FrameCmpFilCta, 1, 0, 1, 2);
    auto *fila = new QHBoxLayout;
    auto *lo = new QLabel(QStringLiteral("Ordenado por"), this);
    ComboBoxOrd = new QComboBox(this);
    // The position of each item is the index into the orden array of Consulta; both lists must be
    // changed together.
    ComboBoxOrd->addItems({QStringLiteral("Nº asiento"), QStringLiteral("Fecha"),
                           QStringLiteral("Subcuenta"), QStringLiteral("Documento")});
    lo->setBuddy(ComboBoxOrd);
    BitBtnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    BitBtnCerrar = new QPushButton(QStringLiteral("&Cerrar"), this);
    BitBtnAceptar->setDefault(true);
    fila->addWidget(lo);
    fila->addWidget(ComboBoxOrd);
    fila->addStretch();
    fila->addWidget(BitBtnAceptar);
    fila->addWidget(BitBtnCerrar);
    l->addLayout(fila, 2, 0, 1, 2);
    connect(BitBtnAceptar, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtnCerrar, &QPushButton::clicked, this, &QDialog::reject);
}

// Accepting stops at the first frame whose Valida fails and leaves the dialog open, since
// QDialog::done is not reached. Cancelling skips the checks, so a half-typed range can still be
// abandoned.
void TFormDiaSeleccion::done(int r)
{
    if (r == QDialog::Accepted &&
        (!FrameCmpFilAsiento->Valida() || !FrameFilFecConta->Valida() || !FrameCmpFilCta->Valida()))
        return;
    QDialog::done(r);
}

// Lays out the listing and keeps two running sums. With lines of 100 and 50 on the first page, its
// header shows 0 and its footer 150, and the second page's header starts from 150. The rows come
// from the query itself, which must stay open while the report is in use.
TQRDiaLis::TQRDiaLis(db::Query &lineas) : m_filas(std::make_unique<report::DatasetRows>(lineas))
{
    name = QStringLiteral("TQRDiaLis");
    title = QStringLiteral("Listado diario");
    setDataSet(m_filas.get());
    // Printing the same report object again has to start from zero, or the sums of the previous
    // run would be carried into the first header.
    BeforePrint = [this](report::Report &) {
        m_d = Money();
        m_h = Money();
    };
    report::Band &ph = CabeceraInformeContable(*this, 30, QStringLiteral("Diario"));
    ph.label(110, 13, 15, 5, QStringLiteral("Debe")).bold();
    ph.label(125, 13, 25, 5, QString()).named(QStringLiteral("QRLabelSumD")).right();
    ph.label(155, 13, 15, 5, QStringLiteral("Haber")).bold();
    ph.label(165, 13, 25, 5, QString()).named(QStringLiteral("QRLabelSumH")).right();
    // One entry per printed column: position and width, heading, source field, right alignment and
    // bold.
    struct Col
    {
        double x, w;
        const char *titulo, *campo;
        bool derecha, negrita;
    };
    const Col cols[] = {{0, 12, "Nº Asto.", "Asiento", true, true},
                        {14, 18, "Fecha", "Fecha", false, false},
                        {33, 22, "Cuenta", "Cuenta", false, false},
                        {56, 45, "Título", "Titulo", false, false},
                        {102, 44, "Concepto", "Concepto", false, true},
                        {147, 21, "Debe", "D", true, false},
                        {169, 21, "Haber", "H", true, false}};
    report::Band &d = addBand(report::BandType::Detail, 4.5, QStringLiteral("DetailBand"));
    for (const Col &c : cols) {
        // Heading and value take the same x and width from the table, so moving a column there
        // moves both.
        report::Element &t = ph.label(c.x, 22, c.w, 5, QString::fromUtf8(c.titulo)).bold().size(7);
        if (c.derecha)
            t.right();
        const QString campo = QString::fromLatin1(c.campo);
        // D and H are plain labels named after their column, because their text is computed by
        // importe in beforePrint; the other columns are bound to the field directly.
        report::Element &e = campo == QLatin1String("D") || campo == QLatin1String("H")
                                 ? d.label(c.x, 0, c.w, 4.5, QString()).named(campo)
                                 : d.field(c.x, 0, c.w, 4.5, campo);
        e.size(7).bold(c.negrita);
        if (c.derecha)
            e.right();
        if (campo == QLatin1String("Fecha"))
            e.format(QStringLiteral("dd/mm/yyyy"));
    }
    ph.hline(0, 27.5, 190);
    // Runs before the lines of its page are added, so it shows the amount brought forward from the
    // pages before.
    ph.beforePrint = [this](report::Band &b) {
        b.find(QStringLiteral("QRLabelSumD"))->setCaption(FormateaImporte(MonedaAEuros(m_d)));
        b.find(QStringLiteral("QRLabelSumH"))->setCaption(FormateaImporte(MonedaAEuros(m_h)));
        return true;
    };
    d.beforePrint = [this](report::Band &b) {
        b.find(QStringLiteral("D"))->setCaption(importe(*m_filas, "D"));
        b.find(QStringLiteral("H"))->setCaption(importe(*m_filas, "H"));
        return true;
    };
    // Added after the line is printed, so the sums cover only lines already on paper. Each line is
    // converted to the working currency before it is added, the same order of conversion that
    // Totales uses, which keeps the printed sums in step with the window's.
    d.afterPrint = [this](report::Band &) {
        m_d += EurosAMoneda(Money::fromDouble(m_filas->value(QStringLiteral("D")).toDouble()));
        m_h += EurosAMoneda(Money::fromDouble(m_filas->value(QStringLiteral("H")).toDouble()));
    };
    report::Band &pf = addBand(report::BandType::PageFooter, 8, QStringLiteral("PageFooterBand"));
    pf.hline(0, 0.5, 190);
    pf.label(110, 1.5, 15, 5, QStringLiteral("Debe")).bold();
    pf.label(125, 1.5, 25, 5, QString()).named(QStringLiteral("QRLabelPieD")).right();
    pf.label(155, 1.5, 15, 5, QStringLiteral("Haber")).bold();
    pf.label(165, 1.5, 25, 5, QString()).named(QStringLiteral("QRLabelPieH")).right();
    // By the foot of the page its lines have been added, so this is the amount carried to the next
    // header.
    pf.beforePrint = [this](report::Band &b) {
        b.find(QStringLiteral("QRLabelPieD"))->setCaption(FormateaImporte(MonedaAEuros(m_d)));
        b.find(QStringLiteral("QRLabelPieH"))->setCaption(FormateaImporte(MonedaAEuros(m_h)));
        return true;
    };
}

TFormDiario::TFormDiario(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("FormDiario"));
    setWindowTitle(QStringLiteral("Diario"));
    // Closing destroys the window, which also turns a QPointer such as FormDiario null.
    setAttribute(Qt::WA_DeleteOnClose);
    // Without an open fiscal year there is nothing to query. Throwing here, before the window
    // counter is raised, keeps that counter right, as the destructor does not run for an object
    // whose constructor threw.
    m_emp = db::Database::byName(QStringLiteral("DBEMP"));
    if (!m_emp)
        throw db::Error(QStringLiteral("No hay ningún ejercicio abierto."));
    m_con = std::make_unique<db::Query>(m_emp);
    m_con->SetLockRecords(false);
    m_fuente = std::make_unique<db::DataSource>(m_con.get());

    auto *l = new QVBoxLayout(this);
    auto *botones = new QHBoxLayout;
    const auto boton = [&](const QString &t, const QString &pista) {
        auto *b = new QPushButton(t, this);
        b->setToolTip(pista);
        botones->addWidget(b);
        return b;
    };
    BitBtnDiario = boton(QStringLiteral("&Diario"), QStringLiteral("Diario"));
    BitBtnActualizar = boton(QStringLiteral("&Actualizar"), QStringLiteral("Actualizar balance"));
    BitBtnEnviar = boton(QStringLiteral("En&viar"), QStringLiteral("Enviar"));
    BitBtnAsiento = boton(QStringLiteral("A&siento"), QStringLiteral("Ir al asiento"));
    BitBtnFactura = boton(QStringLiteral("&Factura"), QStringLiteral("Ir a factura"));
    botones->addStretch();
    BitBtnCerrar = boton(QStringLiteral("&Cerrar"), QStringLiteral("Cerrar ventana"));
    l->addLayout(botones);
    DBGrid = new ui::DBGrid(m_fuente.get(), this);
    l->addWidget(DBGrid, 1);
    auto *pie = new QHBoxLayout;
    pie->addStretch();
    // Pairs each caption with the address of a label member, so the loop can both create the label
    // and store it in its member.
    for (auto [t, lab] : {std::pair{"Debe", &LabelD}, {"Haber", &LabelH}, {"Saldo", &LabelS}}) {
        pie->addWidget(new QLabel(QString::fromLatin1(t), this));
        *lab = new QLabel(this);
        (*lab)->setMinimumWidth(110);
        (*lab)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        (*lab)->setFrameShape(QFrame::StyledPanel);
        pie->addWidget(*lab);
    }
    l->addLayout(pie);
    connect(BitBtnDiario, &QPushButton::clicked, this, [this] { Diario(); });
    connect(BitBtnActualizar, &QPushButton::clicked, this, [this] { Actualizar(); });
    connect(BitBtnEnviar, &QPushButton::clicked, this, [this] { Enviar(); });
    connect(BitBtnAsiento, &QPushButton::clicked, this, [this] { IrAsiento(); });
    connect(BitBtnFactura, &QPushButton::clicked, this, [this] { IrFactura(); });
    connect(BitBtnCerrar, &QPushButton::clicked, this, [this] { close(); });
    // Whether the invoice button applies depends on the current row's Tipo, so the buttons are
    // worked out again whenever the data source reports a change.
    connect(m_fuente.get(), &db::DataSource::dataChanged, this, [this] { habilita(); });
    // Counts open accounting windows; the destructor takes this one off again.
    if (DCnt)
        ++DCnt->VentanasContables;
    MuestraTotales();
    habilita();
    resize(900, 480);
}

// The grid is a child widget and is deleted by the QWidget base, after m_fuente and m_con are
// already gone. Detaching it first keeps it from reaching a destroyed data source.
TFormDiario::~TFormDiario()
{
    DBGrid->setDataSource(nullptr);
    m_con->Close();
    if (DCnt)
        --DCnt->VentanasContables;
}

// Each bound left blank adds no condition. With entry 10 as lower bound and nothing else, the only
// extra line is the one for AsiD. On failure the progress window is closed and the buttons are
// refreshed before the exception goes on to the caller.
bool TFormDiario::Consulta(const TFormDiaSeleccion &sel)
{
    const TrabajoEnCurso enCurso(this);
    TFormMed *med = IniciaProgreso(this, windowTitle(), 0);
    // The progress window may be deleted while the query runs; the QPointer then turns null and
    // close is skipped.
    QPointer<TFormMed> vivo = med;
    m_con->Close();
    // One list item per SQL line, joined by line breaks. Totales depends on this shape: the select
    // list is the whole first line and the order is the whole last one.
    QStringList sql{
        QStringLiteral("SELECT a.Codigo, a.TD, a.ND, a.Asiento, a.Fecha, a.Tipo, c.Titulo, "
                       "d.Cuenta, d.Concepto, d.D, d.H, d.Doc, d.Contra, d.Dpto, d.Pyt"),
        QStringLiteral("FROM Asi a, Asiento d, Cuenta c"),
        QStringLiteral("WHERE a.Codigo=d.Asiento AND d.Cuenta=c.Cuenta")};
    // Values wait here because parameters can be set only once the complete SQL has been given to
    // the query.
    QVector<QPair<QString, QVariant>> valores;
    const auto cond = [&](const QString &linea, const QString &param, const QVariant &v) {
        sql << linea;
        valores.append({param, v});
    };
    const auto numero = [](const QLineEdit *e) { return e->text().trimmed(); };
    if (!numero(sel.FrameCmpFilAsiento->EditD).isEmpty())
        cond(QStringLiteral("AND a.Asiento>=:AsiD"), QStringLiteral("AsiD"),
             numero(sel.FrameCmpFilAsiento->EditD).toInt());
    if (!numero(sel.FrameCmpFilAsiento->EditA).isEmpty())
        cond(QStringLiteral("AND a.Asiento<=:AsiA"), QStringLiteral("AsiA"),
             numero(sel.FrameCmpFilAsiento->EditA).toInt());
    if (!sel.FrameFilFecConta->FechaSqlD.isEmpty())
        cond(QStringLiteral("AND a.Fecha>=:FecD"), QStringLiteral("FecD"),
             sel.FrameFilFecConta->FechaD);
    if (!sel.FrameFilFecConta->FechaSqlA.isEmpty())
        cond(QStringLiteral("AND a.Fecha<=:FecA"), QStringLiteral("FecA"),
             sel.FrameFilFecConta->FechaA);
    // Account bounds are passed as text, unlike entry numbers, which are converted to integers.
    if (!numero(sel.FrameCmpFilCta->EditD).isEmpty())
        cond(QStringLiteral("AND d.Cuenta>=:CtaD"), QStringLiteral("CtaD"),
             numero(sel.FrameCmpFilCta->EditD));
    if (!numero(sel.FrameCmpFilCta->EditA).isEmpty())
        cond(QStringLiteral("AND d.Cuenta<=:CtaA"), QStringLiteral("CtaA"),
             numero(sel.FrameCmpFilCta->EditA));
    static const char *const orden[] = {"ORDER BY a.Asiento, d.H, d.Cuenta",
                                        "ORDER BY a.Fecha, d.H, d.Cuenta", "ORDER BY d.Cuenta",
                                        "ORDER BY d.Doc"};
    // The clamp turns an index of -1, a combo with nothing selected, into 0, the order by entry
    // number.
    sql << QString::fromLatin1(orden[std::clamp(sel.ComboBoxOrd->currentIndex(), 0, 3)]);
    m_con->SetSQL(sql.join(QLatin1Char('\n')));
    for (const auto &[n, v] : valores)
        m_con->ParamByName(n).SetValue(v);
    try {
        m_con->Open();
    } catch (...) {
        if (vivo)
            vivo->close();
        habilita();
        throw;
    }
    if (vivo)
        vivo->close();
    AplicaFormatoMoneda(*m_con);
    DBGrid->setColumns({{QStringLiteral("Asiento"), QStringLiteral("Nº Asto."), 60},
                        {QStringLiteral("Fecha"), QStringLiteral("Fecha"), 80},
                        {QStringLiteral("Cuenta"), QStringLiteral("Subcuenta"), 90},
                        {QStringLiteral("Titulo"), QStringLiteral("Título"), 180},
                        {QStringLiteral("Concepto"), QStringLiteral("Concepto"), 180},
                        {QStringLiteral("D"), QStringLiteral("Debe"), 90},
                        {QStringLiteral("H"), QStringLiteral("Haber"), 90},
                        {QStringLiteral("Doc"), QStringLiteral("Docum."), 70},
                        {QStringLiteral("Contra"), QStringLiteral("C/partida"), 90},
                        {QStringLiteral("Dpto"), QStringLiteral("Depart."), 55},
                        {QStringLiteral("Pyt"), QStringLiteral("Proy."), 55}});
    // An empty result closes the query again, so habilita disables the buttons that need rows, and
    // the totals of the previous selection are cleared.
    if (m_con->IsEmpty()) {
        m_con->Close();
        TotalD = TotalH = Money();
        MuestraTotales();
        habilita();
        ui::info(QStringLiteral("No se han encontrado Asientos"), this);
        return false;
    }
    Totales();
    habilita();
    return true;
}

// Works only on SQL written by Consulta, with the query open, and leaves the cursor on the first
// row.
void TFormDiario::Totales()
{
    // The sums of the query's lines, each line in the working currency first, added by the
    // database over the same selection.
    QStringList sql = m_con->SQLText().split(QLatin1Char('\n'));
    sql[0] =
        QStringLiteral("SELECT SUM(%1), SUM(%2)")
            .arg(ImporteMonedaSql(QStringLiteral("d.D")), ImporteMonedaSql(QStringLiteral("d.H")));
    sql.removeLast(); // the order
    db::Params p;
    // Passes on just the parameters present in the text, since a blank bound left its condition
    // out. A new condition in Consulta needs its parameter name in this list too.
    for (const char *n : {"AsiD", "AsiA", "FecD", "FecA", "CtaD", "CtaA"}) {
        const QString nombre = QString::fromLatin1(n);
        if (sql.join(QLatin1Char('\n')).contains(QLatin1Char(':') + nombre))
            p.append({QLatin1Char(':') + nombre, m_con->ParamByName(nombre).Value()});
    }
    const db::ResultSet r = m_emp->select(sql.join(QLatin1Char('\n')), p);
    // SUM gives null when there are no rows, and a missing or null value becomes 0 here. The
    // result is taken as a raw Money integer, not as a decimal amount.
    TotalD = MonedaAEuros(Money::fromRaw(r.rows.value(0).value(0).toLongLong()));
    TotalH = MonedaAEuros(Money::fromRaw(r.rows.value(0).value(1).toLongLong()));
    MuestraTotales();
    m_con->First();
    DBGrid->setFocus();
}

void TFormDiario::MuestraTotales()
{
    LabelD->setText(FormateaImporte(TotalD));
    LabelH->setText(FormateaImporte(TotalH));
    LabelS->setText(FormateaImporte(TotalD - TotalH));
}

// Invoice access needs a current row whose Tipo is E or R; an empty or closed query leaves Tipo
// blank and so disables it.
void TFormDiario::habilita()
{
    const bool abierta = m_con->Active();
    BitBtnActualizar->setEnabled(abierta);
    BitBtnEnviar->setEnabled(abierta);
    BitBtnAsiento->setEnabled(abierta);
    const QString tipo = abierta && !m_con->IsEmpty()
                             ? m_con->FieldByName(QStringLiteral("Tipo")).AsString()
                             : QString();
    BitBtnFactura->setEnabled(abierta &&
                              (tipo == QLatin1String("E") || tipo == QLatin1String("R")));
}

void TFormDiario::Diario()
{
    TFormDiaSeleccion sel(this);
    if (ui::EjecutaModal(sel) != QDialog::Accepted)
        return;
    Consulta(sel);
}

// Reopening keeps the SQL and parameter values of the last Consulta. If no rows remain, the query
// stays open with totals of zero, and no message is shown.
void TFormDiario::Actualizar()
{
    if (!m_con->Active())
        return;
    m_con->Close();
    m_con->Open();
    AplicaFormatoMoneda(*m_con);
    Totales();
    habilita();
}

// The report walks m_con itself, so it prints exactly the selection and order shown in the grid.
void TFormDiario::Enviar()
{
    if (!m_con->Active() || !Autorizado(kArea, 4))
        return;
    TQRDiaLis informe(*m_con);
    EnviaInformes(this, {&informe});
}

// Opens the entry by its Codigo, not by the visible Asiento number. The opener is looked up by
// name, so this window does not depend on the entry window's class.
void TFormDiario::IrAsiento()
{
    if (!m_con->Active() || m_con->IsEmpty())
        return;
    if (const AbridorRegistro abre = AbridorRegistroDe(QStringLiteral("Asiento")))
        abre(m_con->FieldByName(QStringLiteral("Codigo")).AsInteger());
    else
        ui::info(QStringLiteral("La ventana de asientos no está disponible."), this);
}

void TFormDiario::IrFactura()
{
    if (!m_con->Active() || m_con->IsEmpty())
        return;
    // The row's TD completes the name of the opener, and ND is the record it opens.
    const QString td = m_con->FieldByName(QStringLiteral("TD")).AsString();
    if (const AbridorRegistro abre = AbridorRegistroDe(QStringLiteral("Factura") + td))
        abre(m_con->FieldByName(QStringLiteral("ND")).AsInteger());
    else
        ui::info(QStringLiteral("La ventana de facturas no está disponible."), this);
}

void TFormDiario::keyReleaseEvent(QKeyEvent *e)
{
    MuestraTotales();
    QWidget::keyReleaseEvent(e);
}

// Cascading the subwindows can itself cause activation changes. The static flag, shared by all
// instances, stops such a nested event from starting another cascade.
void TFormDiario::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    static bool ordenando = false;
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && AnfitrionActual() &&
        !ordenando) {
        ordenando = true;
        AnfitrionActual()->AreaMDI()->cascadeSubWindows();
        ordenando = false;
    }
}

void VentanaDiario()
{
    if (!AnfitrionActual())
        return;
    AnfitrionActual()->AbreUnica(FormDiario, [] { return new TFormDiario; });
}

namespace {
// Built at program start, which ties the action name to the function that opens the window.
RegistroAccion regAccion("ActionConDiario", [](TAnfitrion &) { VentanaDiario(); });
} // namespace
