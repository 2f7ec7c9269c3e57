/*
 * Computes, shows and prints the balance sheet and the profit-and-loss statement, with TipoBalance
 * choosing the texts, tables and rules. Balance() asks for the options in a modal dialog;
 * Calcula() turns them into one SQL condition per year, has the engine add up the books and opens
 * its result table in m_bal. The grid and the printed report both read that query, so Enviar()
 * needs a finished run. Leyenda and Anterior carry the period text and the previous-year option
 * from Calcula() to the report.
 */
#include "FormBalance.h"

#include "Balances.h"
#include "CntEnviar.h"
#include "FiltrosContables.h"
#include "accounting/core/DCnt.h"
#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Ejercicio.h"
#include "core/FormatoMoneda.h"
#include "core/Moneda.h"
#include "core/Permisos.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/report/DatasetRows.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QVBoxLayout>

// Each QPointer turns null by itself when its window is deleted on closing, so it never points to
// a dead window.
QPointer<TFormSituacion> FormSituacion;
QPointer<TFormPerdidaGanancia> FormPerdidaGanancia;

namespace {

bool situacion(TipoBalance t)
{
    return t == TipoBalance::Situacion;
}

QString ejercicio(int anio)
{
    // The working year 2024 gives "Ejercicio 2024", or "Ejercicio 2024 B" when the open books are
    // the B ones.
    return QStringLiteral("Ejercicio %1%2").arg(anio).arg(EjercicioAbierto.LibrosB ? " B" : "");
}

} // namespace

TFrameCmpFilBalOpcion::TFrameCmpFilBalOpcion(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameCmpFilBalOpcion"));
    auto *l = new QGridLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    CheckBoxEB = new QCheckBox(QStringLiteral("Consolidar con ejercicio B"), this);
    CheckBoxEN = new QCheckBox(QStringLiteral("Ejercicio n-1"), this);
    FrameFilFecN = new TFrameFilFecConta(this);
    FrameFilFecN1 = new TFrameFilFecConta(this);
    FrameFilFecN->setTitle(QStringLiteral("Período ejercicio N"));
    FrameFilFecN1->setTitle(QStringLiteral("Período ejercicio N-1"));
    l->addWidget(CheckBoxEB, 0, 0);
    l->addWidget(CheckBoxEN, 0, 1);
    l->addWidget(FrameFilFecN, 1, 0);
    l->addWidget(FrameFilFecN1, 1, 1);
    connect(CheckBoxEN, &QCheckBox::toggled, this, [this] { CambiaAnterior(); });
    // The toggled signal comes only with a change, so this first call sets the starting state: box
    // unticked, N-1 period disabled. It also marks that frame as previous-year before it is first
    // shown, which is when the frame writes its year labels.
    CambiaAnterior();
}

// Ticking the box only enables the N-1 period. EjercicioAnterior must be 1 for that frame, or its
// dates would be read in the working year: with 2024 open, "31/12" there means 31/12/2023.
void TFrameCmpFilBalOpcion::CambiaAnterior()
{
    FrameFilFecN1->setEnabled(CheckBoxEN->isChecked());
    FrameFilFecN1->EjercicioAnterior = 1;
}

// Only gathers choices: both buttons just end the dialog, and Calcula() reads the widgets
// afterwards, so the object must outlive the modal call.
TFormBalSeleccion::TFormBalSeleccion(TipoBalance tipo, QWidget *owner) : QDialog(owner)
{
    setObjectName(situacion(tipo) ? QStringLiteral("FormSitSeleccion")
                                  : QStringLiteral("FormPerGanSeleccion"));
    setWindowTitle(situacion(tipo) ? QStringLiteral("Situación")
                                   : QStringLiteral("Pérdidas y ganancias"));
    auto *l = new QVBoxLayout(this);
    FrameCmpFilBalOpcion = new TFrameCmpFilBalOpcion(this);
    l->addWidget(FrameCmpFilBalOpcion);
    CheckBoxDC = new QCheckBox(QStringLiteral("Desglosar cuentas"), this);
    l->addWidget(CheckBoxDC);
    auto *b = new QHBoxLayout;
    BitBtnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    BitBtnCerrar = new QPushButton(QStringLiteral("&Cerrar"), this);
    BitBtnAceptar->setDefault(true);
    b->addStretch();
    b->addWidget(BitBtnAceptar);
    b->addWidget(BitBtnCerrar);
    l->addLayout(b);
    connect(BitBtnAceptar, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtnCerrar, &QPushButton::clicked, this, &QDialog::reject);
}

// Lays out the bands once and fills them row by row from beforePrint. The rows come straight from
// bal, which must stay open while the report is in use. The lambdas copy sit, lado and anterior
// because they run after the constructor has returned.
TQRBalance::TQRBalance(TipoBalance tipo, db::Query &bal, const QString &leyenda, bool anterior)
    : m_filas(std::make_unique<report::DatasetRows>(bal))
{
    const bool sit = situacion(tipo);
    const QString lado = Tablas(tipo).lado;
    name = sit ? QStringLiteral("TQRBalSit") : QStringLiteral("TQRPerGan");
    title = sit ? QStringLiteral("Balance de situación")
                : QStringLiteral("Balance de pérdidas y ganancias");
    setDataSet(m_filas.get());
    report::Band &ph = CabeceraInformeContable(*this, 30,
                                               sit ? QStringLiteral("Balance de situación")
                                                   : QStringLiteral("Balance pérdidas y ganancias"),
                                               50, 90, leyenda, QStringLiteral("QRLabelLeyenda"));
    ph.label(0, 21, 60, 6, QString()).named(QStringLiteral("QRLabelLado")).bold().size(10);
    ph.label(120, 22, 34, 5, ejercicio(EjercicioActual)).bold().right();
    ph.label(156, 22, 34, 5, anterior ? ejercicio(EjercicioActual - 1) : QString()).bold().right();
    ph.hline(0, 28, 190);
    // The side heading is taken from the current row each time the header prints: for a balance
    // sheet "A" is Activo and any other value Pasivo; for profit and loss "D" is Debe and any
    // other value Haber.
    ph.beforePrint = [this, sit, lado](report::Band &b) {
        const QString l = m_filas->value(lado).toString();
        b.find(QStringLiteral("QRLabelLado"))
            ->setCaption(
                sit ? (l == QLatin1String("A") ? QStringLiteral("Activo")
                                               : QStringLiteral("Pasivo"))
                    : (l == QLatin1String("D") ? QStringLiteral("Debe") : QStringLiteral("Haber")));
        return true;
    };
    // Grouping on the side column with a forced new page keeps the two sides of the statement on
    // separate pages.
    report::Band &g = addGroup(lado, 0.1, 0, QStringLiteral("GroupHeaderLado"));
    g.forceNewPage = true;
    report::Band &d = addBand(report::BandType::Detail, 4.5, QStringLiteral("DetailBand"));
    // One title label per possible indent, all ending at 114 (at x = 68 the width is 46). For each
    // row beforePrint shows the one that fits and hides the other four.
    for (int x : {4, 20, 36, 52, 68})
        d.label(x, 0, 114 - x, 4.5, QString()).named(QStringLiteral("Titulo%1").arg(x)).size(8);
    d.label(120, 0, 34, 4.5, QString()).named(QStringLiteral("Valor")).size(8).right();
    d.label(156, 0, 34, 4.5, QString()).named(QStringLiteral("ValorN")).size(8).right();
    // Style and indent follow the line's code; a code no rule names keeps the last ones.
    auto estilo = std::make_shared<std::pair<double, int>>(4, 1); // x, 0 regular 1 bold 2 italic
    d.beforePrint = [this, sit, anterior, estilo](report::Band &b) {
        const QString g = m_filas->value(QStringLiteral("Grupo")).toString();
        const int n = int(g.size());
        // The indent grows with the length of Grupo. In a balance sheet 2 characters are a bold
        // heading at 4, and 4, 5 or 6 give 20, 36 or 52: for 5, 20 + 16 * 1 = 36. In profit and
        // loss 1 character is the heading, and 3 or 4 give 20 or 36. Each x must be one of the
        // five label positions, as the labels are found by that number.
        if (sit) {
            if (n == 2)
                *estilo = {4, 1};
            if (n >= 4 && n <= 6)
                *estilo = {20 + 16 * (n - 4), 0};
        } else {
            if (n == 1)
                *estilo = {4, 1};
            if (n == 3 || n == 4)
                *estilo = {20 + 16 * (n - 3), 0};
        }
        // Must follow the length rules: "CTA" has three characters, so in profit and loss it has
        // just been given indent 20, which this replaces with the innermost indent in italics.
        if (g == QLatin1String("CTA"))
            *estilo = {68, 2};
        // Tested last because it overrides the length: a balance-sheet code starting with 0 prints
        // as a bold heading however long it is.
        if (sit && g.startsWith(QLatin1Char('0')))
            *estilo = {4, 1};
        const QString titulo = m_filas->value(QStringLiteral("Titulo")).toString();
        for (int x : {4, 20, 36, 52, 68}) {
            report::Element *t = b.find(QStringLiteral("Titulo%1").arg(x));
            t->setVisible(x == int(estilo->first));
            t->setCaption(titulo);
        }
        // Only the visible title and the two amounts take the style, set anew for each row since
        // the same elements are reused.
        for (report::Element *e :
             {b.find(QStringLiteral("Titulo%1").arg(int(estilo->first))),
              b.find(QStringLiteral("Valor")), b.find(QStringLiteral("ValorN"))}) {
            e->bold(estilo->second == 1);
            e->italic(estilo->second == 2);
        }
        b.find(QStringLiteral("Valor"))
            ->setCaption(FormateaImporte(
                Money::fromDouble(m_filas->value(QStringLiteral("Valor")).toDouble())));
        // Left blank when the run had no previous year, so no column of zeros suggests that one
        // was computed.
        b.find(QStringLiteral("ValorN"))
            ->setCaption(anterior ? FormateaImporte(Money::fromDouble(
                                        m_filas->value(QStringLiteral("ValorN")).toDouble()))
                                  : QString());
        return true;
    };
}

TFormBalance::TFormBalance(TipoBalance tipo, QWidget *owner) : QWidget(owner), m_tipo(tipo)
{
    const bool sit = situacion(tipo);
    setObjectName(sit ? QStringLiteral("FormSituacion") : QStringLiteral("FormPerdidaGanancia"));
    setWindowTitle(sit ? QStringLiteral("Balance de situación")
                       : QStringLiteral("Balance de Pérdidas y Ganancias"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_bal = std::make_unique<db::Query>(&DApp->DBTemp());
    m_bal->SetLockRecords(false);
    m_fuente = std::make_unique<db::DataSource>(m_bal.get());
    auto *l = new QVBoxLayout(this);
    auto *arriba = new QHBoxLayout;
    auto *lb = new QLabel(QStringLiteral("Ba&lance"), this);
    ComboBal = new QComboBox(this);
    ComboBal->setMinimumWidth(280);
    lb->setBuddy(ComboBal);
    BitBtnBalance = new QPushButton(QStringLiteral("&Balance"), this);
    BitBtnEnviar = new QPushButton(QStringLiteral("En&viar"), this);
    BitBtnCerrar = new QPushButton(QStringLiteral("&Cerrar"), this);
    // Stays disabled until Calcula() has a result to send.
    BitBtnEnviar->setEnabled(false);
    arriba->addWidget(lb);
    arriba->addWidget(ComboBal);
    arriba->addWidget(BitBtnBalance);
    arriba->addWidget(BitBtnEnviar);
    arriba->addStretch();
    arriba->addWidget(BitBtnCerrar);
    l->addLayout(arriba);
    DBGrid = new ui::DBGrid(m_fuente.get(), this);
    l->addWidget(DBGrid, 1);
    connect(BitBtnBalance, &QPushButton::clicked, this, [this] { Balance(); });
    connect(BitBtnEnviar, &QPushButton::clicked, this, [this] { Enviar(); });
    connect(BitBtnCerrar, &QPushButton::clicked, this, [this] { close(); });
    // Counts this window among the open accounting windows; the destructor takes it off again.
    if (DCnt)
        ++DCnt->VentanasContables;
    CargaDisenos();
    resize(760, 520);
}

TFormBalance::~TFormBalance()
{
    // The grid is a child widget, deleted by the QWidget base after the members of this class are
    // gone. It is detached first so that it never refers to a destroyed m_fuente or m_bal.
    DBGrid->setDataSource(nullptr);
    m_bal->Close();
    if (DCnt)
        --DCnt->VentanasContables;
}

// Lists the designs for the chart type of the open year. Each item carries its Codigo and IDTipo
// as a two-value list, in the order Calcula() reads them; clearing first keeps a reload from
// doubling the entries.
void TFormBalance::CargaDisenos()
{
    ComboBal->clear();
    const db::ResultSet r = DApp->Base().select(
        QStringLiteral("SELECT Codigo, Titulo, IDTipo FROM %1 WHERE IDTipo = :i ORDER BY Titulo")
            .arg(Tablas(m_tipo).diseno),
        {{":i", EjercicioAbierto.IDTipo}});
    for (const auto &f : r.rows)
        ComboBal->addItem(f[1].toString(), QVariantList{f[0], f[2]});
}

bool TFormBalance::Calcula(const TFormBalSeleccion &sel)
{
    const bool sit = situacion(m_tipo);
    const TFrameCmpFilBalOpcion &o = *sel.FrameCmpFilBalOpcion;
    // Profit and loss takes only the accounts of groups 6 and 7. The comparison is by text:
    // "6000000001" is above '6' and "7990000001" below '8', while "8000000001" is left out.
    const QString base =
        sit ? QString() : QStringLiteral("AND (d.Cuenta > '6' And d.Cuenta < '8')");
    CondicionSql n{base, {}}, n1{base, {}};
    Leyenda.clear();
    // Adds the limits of a period to a condition. An empty FechaSqlD or FechaSqlA means no limit
    // on that side, and the date itself goes in as a parameter. The balance sheet starts from an
    // empty text, which is skipped so that no blank line is joined in.
    const auto periodo = [this](CondicionSql &c, const TFrameFilFecConta &f) {
        QStringList lineas;
        if (!c.sql.isEmpty())
            lineas << c.sql;
        if (!f.FechaSqlD.isEmpty()) {
            lineas << QStringLiteral("AND m.Fecha>=:FecD");
            c.params.append({QStringLiteral(":FecD"), f.FechaD});
            Leyenda = f.FechaD.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - ");
        }
        if (!f.FechaSqlA.isEmpty()) {
            lineas << QStringLiteral("AND m.Fecha<=:FecA");
            c.params.append({QStringLiteral(":FecA"), f.FechaA});
            Leyenda += f.FechaA.toString(QStringLiteral("dd/MM/yyyy"));
        }
        c.sql = lineas.join(QLatin1Char('\n'));
    };
    periodo(n, *o.FrameFilFecN);
    const bool anterior = o.CheckBoxEN->isChecked();
    if (anterior)
        periodo(n1, *o.FrameFilFecN1);
    const QVariantList diseno = ComboBal->currentData().toList();
    // An empty design list gives no item data, hence no engine; MotorBalance may also return none
    // for the chart type. In both cases nothing is computed and the result is false.
    std::unique_ptr<TBalance> motor =
        diseno.size() == 2 ? MotorBalance(m_tipo, diseno[1].toInt(), DApp->Base(), DApp->DBTemp())
                           : nullptr;
    bool hecho = false;
    if (motor) {
        // The query reads the engine's result table, so it is closed before that table is worked
        // on. Sending is disabled as well and comes back only at the end, so an exception on the
        // way leaves nothing to print.
        m_bal->Close();
        BitBtnEnviar->setEnabled(false);
        const bool b = EjercicioAbierto.LibrosB;
        const int anio = EjercicioActual;
        motor->Prepara(this, diseno[0].toInt(), EjercicioAbierto.Nivel);
        // Each Suma call adds one set of books. With 2024 open and both boxes ticked there are
        // four: 2024 with condition n, 2024 again for the B books, then 2023 with n1 in the same
        // two steps, flagged as the previous year.
        motor->Suma(anio, n, b, false);
        if (o.CheckBoxEB->isChecked())
            motor->Suma(anio, n, true, false);
        if (anterior) {
            motor->Suma(anio - 1, n1, b, true);
            if (o.CheckBoxEB->isChecked())
                motor->Suma(anio - 1, n1, true, true);
        }
        // Runs after the last Suma, and the SELECT after it, so the grid opens on finished lines.
        motor->Calcula(sel.CheckBoxDC->isChecked());
        m_bal->SetSQL(QStringLiteral("SELECT * FROM %1 ORDER BY Orden").arg(motor->TablaNombre()));
        m_bal->Open();
        AplicaFormatoMoneda(*m_bal);
        // Recorded only once the result is open, so the report follows the run on screen and not a
        // later choice in a dialog.
        Anterior = anterior;
        BitBtnEnviar->setEnabled(true);
        hecho = true;
    }
    titulosColumnas();
    return hecho;
}

void TFormBalance::titulosColumnas()
{
    // Without an open result there are no fields to attach columns to.
    if (!m_bal->Active())
        return;
    DBGrid->setColumns({{Tablas(m_tipo).lado, Tablas(m_tipo).lado, 30},
                        {QStringLiteral("Titulo"), QStringLiteral("Título"), 400},
                        {QStringLiteral("Valor"), ejercicio(EjercicioActual), 120},
                        {QStringLiteral("ValorN"), ejercicio(EjercicioActual - 1), 120}});
}

void TFormBalance::Balance()
{
    TFormBalSeleccion sel(m_tipo, this);
    // Cancelling returns before anything is touched, so the previous result stays on screen.
    if (ui::EjecutaModal(sel) != QDialog::Accepted)
        return;
    Calcula(sel);
}

void TFormBalance::Enviar()
{
    // Each statement has its own permission; without a result or the permission nothing happens.
    if (!m_bal->Active() || !Autorizado(situacion(m_tipo) ? 86 : 87, 4))
        return;
    TQRBalance informe(m_tipo, *m_bal, Leyenda, Anterior);
    EnviaInformes(this, {&informe});
}

void TFormBalance::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    // Cascading can itself change which window is active and bring this event back. The flag stops
    // that recursion, and being static it covers both statement windows.
    static bool ordenando = false;
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && AnfitrionActual() &&
        !ordenando) {
        ordenando = true;
        AnfitrionActual()->AreaMDI()->cascadeSubWindows();
        ordenando = false;
    }
}

void VentanaSituacion()
{
    if (AnfitrionActual())
        AnfitrionActual()->AbreUnica(FormSituacion, [] { return new TFormSituacion; });
}

void VentanaPerdidaGanancia()
{
    if (AnfitrionActual())
        AnfitrionActual()->AbreUnica(FormPerdidaGanancia, [] { return new TFormPerdidaGanancia; });
}

namespace {
// File-level objects: their constructors run at program start, while the lambdas open the windows
// only when called.
RegistroAccion regSit("ActionConBalSituacion", [](TAnfitrion &) { VentanaSituacion(); });
RegistroAccion regPg("ActionConBalPerGanancia", [](TAnfitrion &) { VentanaPerdidaGanancia(); });
} // namespace
