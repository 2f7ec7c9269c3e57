/*
 * Works out the trial balance of the current accounting year at the chosen account levels, shows
 * it in a grid with period and accumulated totals, and sends it as a report. TFormSumSalSeleccion
 * collects the choices, and Calcula turns them into SQL conditions with bound values and hands
 * them to TSumaSaldo. The window's query then reads the resulting table from the temporary
 * database. The grid and TQRSumSal both read that query, so its column aliases must agree with the
 * names they use. The totals are kept in euros and formatted again whenever they are shown.
 */
#include "FormSumaSaldo.h"

#include "CntEnviar.h"
#include "FiltrosContables.h"
#include "SumaSaldo.h"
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
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/report/DatasetRows.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

// Clears itself when the window is destroyed on closing, so the host can tell whether one is
// already open.
QPointer<TFormSumaSaldo> FormSumaSaldo;

namespace {

constexpr int kArea = 85;
// Room for an account's whole title.
constexpr int kAnchoTitulo = 360;

} // namespace

TFormSumSalSeleccion::TFormSumSalSeleccion(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormSumSalSeleccion"));
    setWindowTitle(QStringLiteral("Sumas y saldos"));
    auto *l = new QGridLayout(this);
    auto *la = new QLabel(QStringLiteral("Asientos"), this);
    ComboBoxPer = new QComboBox(this);
    // The positions matter: CambiaAsientos and the switch in Calcula go by index, with 1 for the
    // period.
    ComboBoxPer->addItems({QStringLiteral("Apertura"), QStringLiteral("Período"),
                           QStringLiteral("Regularización"), QStringLiteral("Cierre")});
    ComboBoxPer->setCurrentIndex(1);
    la->setBuddy(ComboBoxPer);
    CheckBoxAcu = new QCheckBox(QStringLiteral("Acumulado"), this);
    auto *arriba = new QHBoxLayout;
    arriba->addWidget(la);
    arriba->addWidget(ComboBoxPer);
    arriba->addWidget(CheckBoxAcu);
    arriba->addStretch();
    l->addLayout(arriba, 0, 0, 1, 2);
    FrameCmpFilCta = new TFrameCmpFilCta(this);
    FrameFilFecConta = new TFrameFilFecConta(this);
    l->addWidget(FrameFilFecConta, 1, 0);
    l->addWidget(FrameCmpFilCta, 1, 1);
    auto *niveles = new QGroupBox(QStringLiteral("Nivel"), this);
    auto *ln = new QHBoxLayout(niveles);
    // The boxes are indexed by the level they stand for, starting at 1; Calcula copies them with
    // the same index.
    for (int k = 1; k <= 12; ++k) {
        CheckBoxNivel[k] = new QCheckBox(QString::number(k), niveles);
        CheckBoxNivel[k]->setObjectName(QStringLiteral("CheckBoxNivel%1").arg(k));
        ln->addWidget(CheckBoxNivel[k]);
    }
    CheckBoxNivel[3]->setChecked(true);
    // Level 3 starts ticked together with the level of the open year when that lies between 5 and
    // 12: a year with level 9 starts with 3 and 9, one with level 4 only with 3.
    const int nivel = EjercicioAbierto.Nivel;
    if (nivel >= 5 && nivel <= 12)
        CheckBoxNivel[nivel]->setChecked(true);
    l->addWidget(niveles, 2, 0, 1, 2);
    auto *abajo = new QHBoxLayout;
    BitBtnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    BitBtnCerrar = new QPushButton(QStringLiteral("&Cerrar"), this);
    BitBtnAceptar->setDefault(true);
    abajo->addStretch();
    abajo->addWidget(BitBtnAceptar);
    abajo->addWidget(BitBtnCerrar);
    l->addLayout(abajo, 3, 0, 1, 2);
    connect(ComboBoxPer, &QComboBox::currentIndexChanged, this, [this] { CambiaAsientos(); });
    connect(BitBtnAceptar, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtnCerrar, &QPushButton::clicked, this, &QDialog::reject);
    // Sets the initial state by hand, as the index was chosen before the signal was connected.
    CambiaAsientos();
}

// Only the period takes dates, accounts and accumulation; the other three choices pick a single
// entry by its number. The accumulated box is also unticked, so it is off when the user comes back
// to the period.
void TFormSumSalSeleccion::CambiaAsientos()
{
    const bool periodo = ComboBoxPer->currentIndex() == 1;
    FrameFilFecConta->setEnabled(periodo);
    FrameCmpFilCta->setEnabled(periodo);
    CheckBoxAcu->setEnabled(periodo);
    if (!periodo)
        CheckBoxAcu->setChecked(false);
}

// Accepting passes through here, and returning without calling the base leaves the dialog open
// with its contents. Cancelling skips the checks. The frames are validated even when they are
// disabled.
void TFormSumSalSeleccion::done(int r)
{
    if (r == QDialog::Accepted) {
        if (!FrameFilFecConta->Valida() || !FrameCmpFilCta->Valida())
            return;
        bool alguno = false;
        for (int k = 1; k <= 10; ++k)
            alguno = alguno || CheckBoxNivel[k]->isChecked();
        if (!alguno) {
            ui::error(QStringLiteral("No se ha especificado los niveles para el balance."), this);
            return;
        }
    }
    QDialog::done(r);
}

// The report reads the query itself and not a copy, so the query must stay open and outlive the
// report. The totals arrive as finished texts, in the order of the six amount columns.
TQRSumSal::TQRSumSal(db::Query &bal, const QString &leyenda, const QStringList &totales)
    : m_filas(std::make_unique<report::DatasetRows>(bal))
{
    name = QStringLiteral("TQRSumSal");
    title = QStringLiteral("Balance de sumas y saldos");
    setDataSet(m_filas.get());
    report::Band &ph = CabeceraInformeContable(*this, 28, QStringLiteral("Balance sumas y saldos"),
                                               55, 80, QStringLiteral("Período ") + leyenda,
                                               QStringLiteral("QRLabelPeriodo"));
    struct Col
    {
        double x, w;
        const char *titulo, *campo;
    };
    // The field names are the aliases of the SELECT in Calcula, including the spelling "TItulo".
    // Amount columns are recognised by position, from x = 77 on, so a text column must stay to the
    // left of that.
    const Col cols[] = {{0, 20, "Subcuenta", "Cuenta"}, {21, 55, "Título", "TItulo"},
                        {77, 19, "Debe", "D"},          {96, 19, "Haber", "H"},
                        {115, 19, "Saldo", "S"},        {134, 19, "Debe Ac.", "DA"},
                        {153, 19, "Haber Ac.", "HA"},   {172, 18, "Saldo Ac.", "SA"}};
    report::Band &d = addBand(report::BandType::Detail, 4.5, QStringLiteral("DetailBand"));
    for (const Col &c : cols) {
        const QString campo = QString::fromLatin1(c.campo);
        const bool importe = c.x >= 77;
        report::Element &t = ph.label(c.x, 21, c.w, 5, QString::fromUtf8(c.titulo)).bold().size(7);
        // Amounts are empty labels that beforePrint fills with formatted text; code and title are
        // read straight from the row. Both kinds are named after their field so that beforePrint
        // can find them.
        report::Element &e = importe ? d.label(c.x, 0, c.w, 4.5, QString()).named(campo)
                                     : d.field(c.x, 0, c.w, 4.5, campo).named(campo);
        e.size(7);
        if (importe) {
            t.right();
            e.right();
        }
    }
    ph.hline(0, 26.5, 190);
    // The array is captured by value because this runs while printing, when the constructor and
    // its local cols are gone.
    d.beforePrint = [this, cols](report::Band &b) {
        // Level 3 accounts print in bold. The flag is set on every row, also when false, because
        // the elements are reused and would otherwise stay bold after the first such row.
        const bool negrita = m_filas->value(QStringLiteral("Nivel")).toInt() == 3;
        for (const Col &c : cols) {
            report::Element *e = b.find(QString::fromLatin1(c.campo));
            e->bold(negrita);
            if (c.x >= 77)
                e->setCaption(FormateaImporte(
                    Money::fromDouble(m_filas->value(QString::fromLatin1(c.campo)).toDouble())));
        }
        return true;
    };
    report::Band &s = addBand(report::BandType::Summary, 8, QStringLiteral("SummaryBand"));
    s.hline(0, 0.5, 190);
    s.label(21, 1.5, 40, 5, QStringLiteral("Totales")).bold().size(7);
    // Total i goes under column 2 + i: the first under Debe at 77, the sixth under Saldo Ac. at
    // 172. A shorter list leaves the remaining columns without a total.
    for (int i = 0; i < 6 && i < totales.size(); ++i)
        s.label(cols[2 + i].x, 1.5, cols[2 + i].w, 5, totales[i]).bold().size(7).right();
}

TFormSumaSaldo::TFormSumaSaldo(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("FormSumaSaldo"));
    setWindowTitle(QStringLiteral("Balance de Sumas y Saldos"));
    setAttribute(Qt::WA_DeleteOnClose);
    // It has no SQL until Calcula runs, so Active() is false and Enviar does nothing before the
    // first balance.
    m_bal = std::make_unique<db::Query>(&DApp->DBTemp());
    m_bal->SetLockRecords(false);
    m_fuente = std::make_unique<db::DataSource>(m_bal.get());
    auto *l = new QVBoxLayout(this);
    auto *botones = new QHBoxLayout;
    BitBtnBalance = new QPushButton(QStringLiteral("&Balance"), this);
    BitBtnActualizar = new QPushButton(QStringLiteral("&Actualizar"), this);
    BitBtnEnviar = new QPushButton(QStringLiteral("En&viar"), this);
    BitBtnCerrar = new QPushButton(QStringLiteral("&Cerrar"), this);
    BitBtnActualizar->setEnabled(false);
    // Stays off until Calcula has finished a balance.
    BitBtnEnviar->setEnabled(false);
    for (QPushButton *b : {BitBtnBalance, BitBtnActualizar, BitBtnEnviar})
        botones->addWidget(b);
    botones->addStretch();
    botones->addWidget(BitBtnCerrar);
    l->addLayout(botones);
    DBGrid = new ui::DBGrid(m_fuente.get(), this);
    l->addWidget(DBGrid, 1);
    auto *pie = new QGridLayout;
    pie->setColumnStretch(0, 1);
    // Addresses of the label members, by row (period, accumulated) and column (debit, credit,
    // balance), so the loops below can create all six. MuestraTotales needs them to exist.
    QLabel **labels[2][3] = {{&LabelD, &LabelH, &LabelS}, {&LabelDA, &LabelHA, &LabelSA}};
    const char *const titulos[] = {"Debe", "Haber", "Saldo"};
    for (int c = 0; c < 3; ++c)
        pie->addWidget(new QLabel(QString::fromLatin1(titulos[c]), this), 0, 2 + c, Qt::AlignRight);
    for (int f = 0; f < 2; ++f) {
        pie->addWidget(
            new QLabel(f == 0 ? QStringLiteral("Periodo") : QStringLiteral("Acumulado"), this),
            1 + f, 1);
        for (int c = 0; c < 3; ++c) {
            auto *lab = new QLabel(this);
            lab->setMinimumWidth(110);
            lab->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            lab->setFrameShape(QFrame::StyledPanel);
            *labels[f][c] = lab;
            pie->addWidget(lab, 1 + f, 2 + c);
        }
    }
    l->addLayout(pie);
    connect(BitBtnBalance, &QPushButton::clicked, this, [this] { Balance(); });
    connect(BitBtnEnviar, &QPushButton::clicked, this, [this] { Enviar(); });
    connect(BitBtnCerrar, &QPushButton::clicked, this, [this] { close(); });
    // Counts the open accounting windows; the destructor takes this one off again.
    if (DCnt)
        ++DCnt->VentanasContables;
    MuestraTotales();
    // Wide enough for the result's columns, the titles whole.
    resize(90 + kAnchoTitulo + 6 * 95 + 80, 560);
}

TFormSumaSaldo::~TFormSumaSaldo()
{
    // The members, the data source and the query among them, are destroyed before the child
    // widgets. Detached here, the grid does not reach its own destructor with a pointer to a
    // deleted source.
    DBGrid->setDataSource(nullptr);
    m_bal->Close();
    if (DCnt)
        --DCnt->VentanasContables;
}

// Builds the conditions, runs the calculation, reopens the query on its table and refreshes grid
// and totals. The steps depend on that order.
void TFormSumaSaldo::Calcula(const TFormSumSalSeleccion &sel)
{
    // Thirteen places so that the index is the level itself; place 0 is unused.
    std::array<bool, 13> niveles{};
    for (int k = 1; k <= 12; ++k)
        niveles[k] = sel.CheckBoxNivel[k]->isChecked();
    Leyenda.clear();
    // The first condition selects the movements of the period columns, the second those of the
    // accumulated ones, and it stays empty unless accumulation is ticked. Both are fragments that
    // start with AND, to follow an existing WHERE, and rely on the aliases m and d.
    CondicionSql cond, acum;
    bool excluye = false;
    switch (sel.ComboBoxPer->currentIndex()) {
    case 0:
        cond.sql = QStringLiteral("AND m.Asiento=1");
        break;
    case 1: {
        excluye = true;
        const QString de = sel.FrameCmpFilCta->EditD->text().trimmed();
        const QString a = sel.FrameCmpFilCta->EditA->text().trimmed();
        QStringList cuentas;
        db::Params pc;
        // A blank limit leaves that side of the range open: with only "430" as the lower account,
        // the single condition is d.Cuenta>=:CtaD.
        if (!de.isEmpty()) {
            cuentas << QStringLiteral("AND d.Cuenta>=:CtaD");
            pc.append({QStringLiteral(":CtaD"), de});
        }
        if (!a.isEmpty()) {
            cuentas << QStringLiteral("AND d.Cuenta<=:CtaA");
            pc.append({QStringLiteral(":CtaA"), a});
        }
        QStringList lineas = cuentas;
        cond.params = pc;
        const bool acumulado = sel.CheckBoxAcu->isChecked();
        if (acumulado) {
            // Accumulation shares the accounts and the end date but starts on 1 January of the
            // current year instead of the chosen start. For 01/04 to 30/06, the period adds April
            // to June and the accumulated columns January to June.
            acum.sql = (cuentas + QStringList{QStringLiteral("AND m.Fecha>=:AcuD")})
                           .join(QLatin1Char('\n'));
            acum.params = pc;
            acum.params.append({QStringLiteral(":AcuD"), QDate(EjercicioActual, 1, 1)});
        }
        const TFrameFilFecConta &f = *sel.FrameFilFecConta;
        // The SQL text of the date tells whether a limit was given; the value bound is the date
        // itself. The caption follows the same limits: "01/04/2024 - 30/06/2024" with both, only
        // "30/06/2024" without a start.
        if (!f.FechaSqlD.isEmpty()) {
            lineas << QStringLiteral("AND m.Fecha>=:FecD");
            cond.params.append({QStringLiteral(":FecD"), f.FechaD});
            Leyenda = f.FechaD.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - ");
        }
        if (!f.FechaSqlA.isEmpty()) {
            lineas << QStringLiteral("AND m.Fecha<=:FecA");
            cond.params.append({QStringLiteral(":FecA"), f.FechaA});
            if (acumulado) {
                acum.sql += QStringLiteral("\nAND m.Fecha<=:FecA");
                acum.params.append({QStringLiteral(":FecA"), f.FechaA});
            }
            Leyenda += f.FechaA.toString(QStringLiteral("dd/MM/yyyy"));
        }
        cond.sql = lineas.join(QLatin1Char('\n'));
        break;
    }
    // Regularisation and closing each select one entry, whose number is kept with the open year.
    // The caption stays empty for them.
    case 2:
        cond.sql = QStringLiteral("AND m.Asiento=:Num");
        cond.params = {{QStringLiteral(":Num"), EjercicioAbierto.AR}};
        break;
    default:
        cond.sql = QStringLiteral("AND m.Asiento=:Num");
        cond.params = {{QStringLiteral(":Num"), EjercicioAbierto.AC}};
        break;
    }
    // The query reads the table that is about to be rebuilt, so it closes first. Sending is
    // disabled too and returns only at the end, so a calculation that throws leaves nothing to
    // send.
    m_bal->Close();
    BitBtnEnviar->setEnabled(false);
    TSumaSaldo motor(DApp->Base(), DApp->DBTemp());
    motor.Prepara(this, EjercicioAbierto.Nivel, niveles, excluye);
    motor.Calcula(EjercicioActual, cond, acum, EjercicioAbierto.LibrosB, false);
    motor.CalculaNiveles();
    motor.CalculaTotales();
    motor.CierraProgreso();
    // The balances are debit minus credit: 1500 against 400 gives 1100, and an account with more
    // credit comes out negative.
    m_bal->SetSQL(QStringLiteral("SELECT Cuenta, Titulo AS TItulo, D, H, D-H AS S, DA, HA, "
                                 "DA-HA AS SA, Nivel FROM %1 ORDER BY Cuenta")
                      .arg(QString::fromLatin1(kTablaSumaSaldo)));
    m_bal->Open();
    AplicaFormatoMoneda(*m_bal);
    // The balances are computed columns: they show as the sums do.
    for (const QString &c : {QStringLiteral("S"), QStringLiteral("SA")})
        m_bal->FieldByName(c).OnGetText = [](const db::Field &f) {
            return ImporteGetText(f, true);
        };
    DBGrid->setColumns({{QStringLiteral("Cuenta"), QStringLiteral("Cuenta"), 90},
                        {QStringLiteral("TItulo"), QStringLiteral("Título"), kAnchoTitulo},
                        {QStringLiteral("D"), QStringLiteral("Debe"), 95},
                        {QStringLiteral("H"), QStringLiteral("Haber"), 95},
                        {QStringLiteral("S"), QStringLiteral("Saldo"), 95},
                        {QStringLiteral("DA"), QStringLiteral("Debe Ac."), 95},
                        {QStringLiteral("HA"), QStringLiteral("Haber Ac."), 95},
                        {QStringLiteral("SA"), QStringLiteral("Saldo Ac."), 95}});
    // A longer title widens its column; the grid scrolls sideways when it must.
    DBGrid->resizeColumnToContents(1);
    // Keeps the title column at its minimum of 360 when the titles are short.
    DBGrid->setColumnWidth(1, std::max(DBGrid->columnWidth(1), kAnchoTitulo));
    // The calculation leaves its totals in the working currency; they are stored in euros because
    // MuestraTotales converts on display.
    TotalD = MonedaAEuros(motor.TotalD);
    TotalH = MonedaAEuros(motor.TotalH);
    TotalDA = MonedaAEuros(motor.TotalDA);
    TotalHA = MonedaAEuros(motor.TotalHA);
    MuestraTotales();
    BitBtnEnviar->setEnabled(true);
}

// Cancelling leaves the balance on screen as it was. The dialog is new each time, so it opens with
// its default choices and not the last ones.
void TFormSumaSaldo::Balance()
{
    TFormSumSalSeleccion sel(this);
    if (ui::EjecutaModal(sel) != QDialog::Accepted)
        return;
    Calcula(sel);
}

// The two balances are derived here and not stored. Enviar takes the texts of these labels as the
// report's totals.
void TFormSumaSaldo::MuestraTotales()
{
    LabelD->setText(FormateaImporte(TotalD));
    LabelH->setText(FormateaImporte(TotalH));
    LabelS->setText(FormateaImporte(TotalD - TotalH));
    LabelDA->setText(FormateaImporte(TotalDA));
    LabelHA->setText(FormateaImporte(TotalHA));
    LabelSA->setText(FormateaImporte(TotalDA - TotalHA));
}

// The six texts must follow the order of the report's amount columns. The report is a local object
// over the window's own query, so it is valid only during this call.
void TFormSumaSaldo::Enviar()
{
    if (!m_bal->Active() || !Autorizado(kArea, 4))
        return;
    TQRSumSal informe(*m_bal, Leyenda,
                      {LabelD->text(), LabelH->text(), LabelS->text(), LabelDA->text(),
                       LabelHA->text(), LabelSA->text()});
    EnviaInformes(this, {&informe});
}

// Any key may have switched the working currency in the main window, so the totals are formatted
// again from the stored euros.
void TFormSumaSaldo::keyReleaseEvent(QKeyEvent *e)
{
    MuestraTotales();
    QWidget::keyReleaseEvent(e);
}

// The window opens only inside a host; without one the call does nothing.
void VentanaSumaSaldo()
{
    if (!AnfitrionActual())
        return;
    AnfitrionActual()->AbreUnica(FormSumaSaldo, [] { return new TFormSumaSaldo; });
}

namespace {
// Registers the menu action when the program starts. The unnamed namespace keeps this object apart
// from those of the same name in other files.
RegistroAccion regAccion("ActionConSumSaldo", [](TAnfitrion &) { VentanaSumaSaldo(); });
} // namespace
