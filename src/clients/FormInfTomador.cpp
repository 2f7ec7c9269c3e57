/*
 * Builds the window, turns the chosen filters into one SQL statement and shows its rows in the
 * grid of the selected list. The three lists share the same code and differ by a definition table,
 * and m_lista indexes the radio buttons, filter panels, queries, data sources and grids alike.
 * Seleccionar opens the query and adds up the total, and the buttons for the client, policy,
 * receipts, claims and printing are enabled from then on. Changing a filter or the list goes
 * through reinicia, which closes the queries, so the rows on screen belong to the filters on
 * screen. Amounts are kept in euros and converted to the display currency to be added or shown.
 */
#include "clients/FormInfTomador.h"

#include "claims/FormDlgPolLisSiniestro.h"
#include "claims/FormSiniestro.h"
#include "clients/FormCliente.h"
#include "core/Ayuda.h"
#include "core/DApp.h"
#include "core/FormMedidor.h"
#include "core/Moneda.h"
#include "core/Permisos.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FieldRow.h"
#include "platform/ui/HourglassGuard.h"
#include "platform/ui/Modal.h"
#include "policies/FormPoliza.h"
#include "receipts/FormDlgPolLisRecibo.h"
#include "ui/AccionVentanaUnica.h"
#include "ui/BotonInforme.h"
#include "ui/ComboCodigo.h"
#include "ui/FormInformeCriterios.h"
#include "ui/MarcosFiltro.h"
#include "ui/Selecciona.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

// Becomes null by itself when the window is destroyed, which WA_DeleteOnClose brings about at
// closing, so test it before use.
QPointer<TFormInfTomador> FormInfTomador;

namespace {

const QString kNoAutorizado = QStringLiteral("No autorizado a realizar esta operación");

// What sets the three lists apart: their statement, criteria columns and texts.
struct DefLista
{
    // The texts shown to the user are UTF-8 and go through fromUtf8, while aliases and field names
    // are plain ASCII and are read as Latin-1.
    const char *nombre;     // LabelCon
    const char *preparando; // the progress message
    const char *noHay;      // nothing found
    // Pieces of the statement up to the joins, later joined with line breaks, so a piece needs no
    // trailing space but must carry its own commas. Every list has to select Compania, which the
    // calculated field lCia reads, and must join Cliente as t, because the WHERE clause filters on
    // t.Codigo.
    QStringList select;
    const char *alias; // of the listed table
    const char *fecha1, *fecha2;
    // The position ties this list to the combo box: item k uses entry k - 1. In the receipts, "CL"
    // is item 6 and takes entry 5, the condition for C or L. A new situation must go in the same
    // place here, in the combo's items and in the texts of Criterios.
    QStringList situaciones; // condition of each item after the empty one
    const char *orden;
    // The internal code that opens the policy, not the Poliza column, which is the number shown in
    // the grid. Receipts and claims select the code under the alias Propuesta because p.Poliza
    // already takes the other name.
    const char *campoPoliza;  // the row's policy code
    // May name a calculated field: the policies add up Importe, which the statement does not
    // select and OnCalcFields fills in.
    const char *campoImporte; // what the total adds; nullptr: nothing
};

// Returns the definition of a list; a number outside 0 to 2 is clamped to the nearest end, so the
// reference is valid for any argument.
const DefLista &defLista(int lista)
{
    // Built on the first call and shared afterwards. The order of the entries must follow the enum
    // Lista.
    static const DefLista defs[3] = {
        {"Propuestas / Pólizas",
         "Preparando consulta propuestas / pólizas",
         "No se han encontrado propuestas / pólizas.",
         {QStringLiteral("SELECT p.Codigo, p.FecAlta, p.Total, p.ForPago, p.Poliza,"),
          QStringLiteral("pat.Patrimonio, pat.MatRef, prd.Ramo as Producto, p.Sit, p.Compania, "
                         "p.Ramo, p.FecBaja"),
          QStringLiteral("FROM Poliza p"),
          QStringLiteral("LEFT OUTER JOIN Patrimo pat ON pat.IDPatrimonio = p.IDPatrimonio"),
          QStringLiteral("LEFT OUTER JOIN Cliente t ON t.Codigo = p.Tomador"),
          QStringLiteral("LEFT OUTER JOIN Ramo prd ON prd.Codigo = p.Ramo")},
         "p",
         "FecAlta",
         "FecBaja",
         {QStringLiteral("AND p.Sit='P'"), QStringLiteral("AND p.Sit='V'"),
          QStringLiteral("AND p.Sit='S'"), QStringLiteral("AND p.Sit='A'")},
         "ORDER BY p.FecAlta",
         "Codigo",
         "Importe"},
        {"Recibos",
         "Preparando consulta recibos",
         "No se han encontrado recibos.",
         {QStringLiteral("SELECT r.Codigo, r.Poliza AS Propuesta, r.Efecto, r.Total, r.RecCia, "
                         "p.Poliza,"),
          QStringLiteral("pat.Patrimonio, pat.MatRef, r.SitA, r.Compania, r.Ramo, r.Vto"),
          QStringLiteral("FROM Recibo r"),
          QStringLiteral("LEFT OUTER JOIN Poliza p ON p.Codigo = r.Poliza"),
          QStringLiteral("LEFT OUTER JOIN Patrimo pat ON pat.IDPatrimonio = p.IDPatrimonio"),
          QStringLiteral("LEFT OUTER JOIN Cliente t ON t.Codigo = r.Tomador")},
         "r",
         "Efecto",
         "Vto",
         {QStringLiteral("AND r.SitA='P'"), QStringLiteral("AND r.SitA='C'"),
          QStringLiteral("AND r.SitA='A'"), QStringLiteral("AND r.SitA='L'"),
          QStringLiteral("AND r.SitA='B'"), QStringLiteral("AND (r.SitA='C' OR r.SitA='L')"),
          QStringLiteral("AND (r.SitA='A' OR r.SitA='B')")},
         "ORDER BY r.Efecto",
         "Propuesta",
         "Total"},
        {"Siniestros",
         "Preparando consulta siniestros",
         "No se han encontrado siniestros.",
         {QStringLiteral("SELECT s.Codigo, s.Poliza AS Propuesta, s.FecAlta, p.Poliza, s.SinCia,"),
          QStringLiteral("s.Riesgo, s.MatRef, s.Sit, s.Compania, s.Ramo, s.FecBaja"),
          QStringLiteral("FROM siniestr s"),
          QStringLiteral("LEFT OUTER JOIN Poliza p ON p.Codigo = s.Poliza"),
          QStringLiteral("LEFT OUTER JOIN Cliente t ON t.Codigo = s.Tomador")},
         "s",
         "FecAlta",
         "FecBaja",
         {QStringLiteral("AND s.Sit='A'"), QStringLiteral("AND s.Sit='C'")},
         "ORDER BY s.FecAlta",
         "Propuesta",
         nullptr},
    };
    return defs[qBound(0, lista, 2)];
}

QLineEdit *editFecha(QWidget *padre)
{
    auto *e = new QLineEdit(padre);
    // The part after the semicolon is the blank character, so an empty edit displays __/__/____.
    // Criterios prints that display text for the open end of a range.
    e->setInputMask(QStringLiteral("99/99/9999;_"));
    ui::fitToMask(e);
    return e;
}

// A date edit adds its line only when its text is a whole date.
QDate fechaDe(const QLineEdit *e)
{
    return Criterio::FechaDe(TextoMascara(e));
}

} // namespace

// Looks the payment form up in a fixed table, case sensitive. An unknown or empty form gives 0,
// which makes the annual amount of that policy zero.
int TFormInfTomador::RecibosAnio(const QString &forPago)
{
    static const QHash<QString, int> n{{"A", 1}, {"U", 1}, {"S", 2}, {"C", 3},
                                       {"T", 4}, {"B", 6}, {"M", 12}};
    return n.value(forPago, 0);
}

// Converts the single receipt to the display currency first, multiplies there and converts the
// product back to euros. With payment form T, a total of 100 becomes four times the converted 100;
// the order matters wherever a conversion rounds.
Money TFormInfTomador::ImporteAnual(Money total, const QString &forPago)
{
    return MonedaAEuros(EurosAMoneda(total) * RecibosAnio(forPago));
}

// The order of the steps counts: the queries and their data sources must exist before construye
// hands them to the grids, and the widgets must exist before EligeLista touches them.
TFormInfTomador::TFormInfTomador(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormInfTomador"));
    setWindowTitle(QStringLiteral("Informe tomador"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The insurers' names are read once, so that filling lCia costs no query per row. A code
    // absent from this map gives an empty name.
    for (auto &c :
         DApp->Base().select(QStringLiteral("SELECT Codigo, Compania FROM Compania")).rows)
        m_companias.insert(c.value(0).toInt(), c.value(1).toString());
    for (int i = 0; i < 3; ++i) {
        m_consultas[i] = std::make_unique<db::Query>(&DApp->Base());
        m_consultas[i]->SetLockRecords(false);
        // Calculated fields are declared before the query is opened; the Importe field exists in
        // the policies query alone, so the handler below tests the list before writing it.
        m_consultas[i]->AddCalcField({QStringLiteral("lCia"), db::FieldType::String, 50});
        if (i == Polizas)
            m_consultas[i]->AddCalcField({QStringLiteral("Importe"), db::FieldType::Currency});
        // Runs for a row of the dataset and derives its values from the selected columns. A policy
        // with Total 50 and ForPago S gets an Importe worth two receipts of 50.
        m_consultas[i]->OnCalcFields = [this, i](db::Dataset &ds) {
            ds.FieldByName(QStringLiteral("lCia"))
                .SetAsString(
                    m_companias.value(ds.FieldByName(QStringLiteral("Compania")).AsInteger()));
            if (i == Polizas)
                ds.FieldByName(QStringLiteral("Importe"))
                    .SetAsMoney(ImporteAnual(ds.FieldByName(QStringLiteral("Total")).AsMoney(),
                                             ds.FieldByName(QStringLiteral("ForPago")).AsString()));
        };
        m_fuentes[i] = new db::DataSource(m_consultas[i].get(), this);
    }
    construye();
    EligeLista(Polizas);
    habilita(false);
    Carpeta->setCurrentIndex(0);
    DBLookupComboBoxTom->setFocus();
    resize(1000, 620);
}

// Closes the queries while the grids and data sources are still alive: the members are destroyed
// after this body, and the child objects later still, in the base class destructor.
TFormInfTomador::~TFormInfTomador()
{
    for (auto &q : m_consultas)
        q->Close();
}

// Creates the two tabs and the button row. Signals are connected after the widgets have been
// filled, because reinicia uses buttons that are created near the end of this method.
void TFormInfTomador::construye()
{
    auto *todo = new QVBoxLayout(this);
    Carpeta = new QTabWidget(this);
    Carpeta->setObjectName(QStringLiteral("Carpeta"));
    todo->addWidget(Carpeta, 1);

    // "C&onsulta": the holder, then a radio button over each list's filters.
    auto *consulta = new QWidget;
    auto *vc = new QVBoxLayout(consulta);
    auto *fila = new QHBoxLayout;
    auto *lTom = new QLabel(QStringLiteral("Toma&dor"));
    // The clients are many: the box reads only the rows the typed name offers.
    DBLookupComboBoxTom = new TComboCodigo;
    DBLookupComboBoxTom->BuscaAlEscribir();
    DBLookupComboBoxTom->Configura(
        QStringLiteral("Cliente"), QStringLiteral("Cliente"), [this](int codigo) {
            // With nothing chosen in the box, the selection starts from the last holder picked
            // this way. A result of 0 means no choice and leaves the remembered code untouched.
            const int c = SeleccionaCliente(codigo ? codigo : m_ultimoTomador);
            if (c != 0)
                m_ultimoTomador = c;
            return c;
        });
    DBLookupComboBoxTom->setObjectName(QStringLiteral("DBLookupComboBoxTom"));
    DBLookupComboBoxTom->setMinimumWidth(420);
    lTom->setBuddy(DBLookupComboBoxTom);
    fila->addWidget(lTom);
    fila->addWidget(DBLookupComboBoxTom);
    fila->addStretch(1);
    vc->addLayout(fila);

    static const char *const radios[3] = {"Propuestas / Pólizas", "Recibos", "Siniestros"};
    static const char *const rotulos[3][4] = {{"F. alta", "Sit.", "Fecha de baja", "Compañía"},
                                              {"F. efecto", "Sit. A", "F. vto.", "Compañía"},
                                              {"F. Apertura", "Sit.", "F. Cierre", "Compañía"}};
    static const char *const nombres[3] = {"P", "R", "S"};
    // Same order as the second index of Fecha: first date from and to, then second date from and
    // to. Seleccionar and Criterios rely on it, taking 0 and 1 as one range and 2 and 3 as the
    // other.
    static const char *const sufijos[4] = {"FD", "FA", "BD", "BA"};
    // Item 0 is the empty one and sets no condition; the others must keep the order of situaciones
    // in defLista.
    const QStringList sits[3] = {
        {"", "P", "V", "S", "A"}, {"", "P", "C", "A", "L", "B", "CL", "AB"}, {"", "A", "C"}};
    const QString pistas[3] = {
        QStringLiteral("(P) Propuesta, (V) Vigor, (S) Suspendida y (A) Anulada"),
        QStringLiteral("(P) Pendientes, (C) Cobrados, (A) Anulados, (L) Liquidados, (B) Baja, "
                       "(CL) Cobrados y liquidados y (AB) Anulados y bajas"),
        QStringLiteral("(A) Abiertos y (C) Cerrados")};
    auto *grupo = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        RadioButton[i] = new QRadioButton(QString::fromUtf8(radios[i]));
        // The button's id in the group is the list number, which idToggled passes straight to
        // EligeLista.
        grupo->addButton(RadioButton[i], i);
        vc->addWidget(RadioButton[i]);
        Panel[i] = new QGroupBox;
        auto *g = new QGridLayout(Panel[i]);
        for (int k = 0; k < 4; ++k) {
            Fecha[i][k] = editFecha(Panel[i]);
            // The replacements affect the receipts alone, whose dates have other letters in their
            // names: MaskEditRFD becomes MaskEditRED and MaskEditRBD becomes MaskEditRVD. For
            // policies and claims no pattern matches and the name stays as composed.
            Fecha[i][k]->setObjectName(QStringLiteral("MaskEdit%1%2")
                                           .arg(QLatin1String(nombres[i]))
                                           .arg(QLatin1String(sufijos[k]))
                                           .replace(QStringLiteral("RFD"), QStringLiteral("RED"))
                                           .replace(QStringLiteral("RFA"), QStringLiteral("REA"))
                                           .replace(QStringLiteral("RBD"), QStringLiteral("RVD"))
                                           .replace(QStringLiteral("RBA"), QStringLiteral("RVA")));
            // Editing a filter discards the results. Criterios reads the filters as they are at
            // printing time, so without this the legend could describe other conditions than the
            // rows beside it.
            connect(Fecha[i][k], &QLineEdit::textChanged, this, [this] { reinicia(); });
        }
        ComboBoxSit[i] = new QComboBox(Panel[i]);
        ComboBoxSit[i]->setObjectName(
            QStringLiteral("ComboBox%1Sit").arg(QLatin1String(nombres[i])));
        ComboBoxSit[i]->addItems(sits[i]);
        ComboBoxSit[i]->setToolTip(pistas[i]);
        ComboBoxSit[i]->setMinimumWidth(60);
        // Connected after addItems: adding the first item moves the index from -1 to 0 and emits
        // this signal, and reinicia would then reach button pointers that are still null.
        connect(ComboBoxSit[i], &QComboBox::currentIndexChanged, this, [this] { reinicia(); });
        DBLookupComboBoxCia[i] =
            new TComboCodigo(QStringLiteral("Compania"), QStringLiteral("Compania"),
                             [](int codigo) { return SeleccionaCompania(codigo); });
        DBLookupComboBoxCia[i]->setObjectName(
            QStringLiteral("DBLookupComboBox%1Cia").arg(QLatin1String(nombres[i])));
        DBLookupComboBoxCia[i]->setMinimumWidth(300);
        connect(DBLookupComboBoxCia[i], &QComboBox::currentIndexChanged, this,
                [this] { reinicia(); });
        auto rotulo = [&](int k) { return new QLabel(QString::fromUtf8(rotulos[i][k])); };
        g->addWidget(rotulo(0), 0, 0);
        g->addWidget(Fecha[i][0], 0, 1);
        g->addWidget(new QLabel(QStringLiteral("-")), 0, 2);
        g->addWidget(Fecha[i][1], 0, 3);
        g->addWidget(rotulo(1), 0, 4);
        g->addWidget(ComboBoxSit[i], 0, 5);
        g->addWidget(rotulo(2), 1, 0);
        g->addWidget(Fecha[i][2], 1, 1);
        g->addWidget(new QLabel(QStringLiteral("-")), 1, 2);
        g->addWidget(Fecha[i][3], 1, 3);
        g->addWidget(rotulo(3), 1, 4);
        g->addWidget(DBLookupComboBoxCia[i], 1, 5, 1, 2);
        g->setColumnStretch(7, 1);
        vc->addWidget(Panel[i]);
    }
    vc->addStretch(1);
    // Changing the choice toggles two buttons, the one released and the one pressed; reacting to
    // the pressed one avoids switching to the list being left.
    connect(grupo, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            EligeLista(id);
    });
    connect(DBLookupComboBoxTom, &QComboBox::currentIndexChanged, this, [this] { reinicia(); });
    Carpeta->addTab(consulta, QStringLiteral("C&onsulta"));

    // "Res&ultado": the list's name, the holder, the grid, count and total.
    auto *resultado = new QWidget;
    auto *vr = new QVBoxLayout(resultado);
    auto *cab = new QHBoxLayout;
    LabelCon = new QLabel;
    LabelCon->setObjectName(QStringLiteral("LabelCon"));
    QFont negrita = LabelCon->font();
    negrita.setBold(true);
    LabelCon->setFont(negrita);
    LabelTomCod = new QLabel;
    LabelTomNom = new QLabel;
    LabelTomNom->setFont(negrita);
    cab->addWidget(LabelCon);
    cab->addSpacing(30);
    cab->addWidget(new QLabel(QStringLiteral("Tomador")));
    cab->addWidget(LabelTomCod);
    cab->addWidget(LabelTomNom);
    cab->addStretch(1);
    vr->addLayout(cab);
    auto *pila = new QStackedWidget;
    // The first text of a column is a field name and must match a column or alias of the list's
    // statement, or a calculated field such as Importe.
    const QList<ui::GridColumn> columnas[3] = {{{"Codigo", "Nº Prop.", 60},
                                                {"FecAlta", "F. Alta", 80},
                                                {"Poliza", "Poliza", 120},
                                                {"Producto", "Producto", 131},
                                                {"Patrimonio", "Riesgo", 176},
                                                {"MatRef", "Mat/Ref", 90},
                                                {"Sit", "Sit.", 35},
                                                {"FecBaja", "F. Baja", 80},
                                                {"Importe", "Importe", 100}},
                                               {{"Codigo", "Nº Rbo.", 60},
                                                {"Poliza", "Nº Póliza", 120},
                                                {"Efecto", "F. Efecto", 80},
                                                {"Vto", "F. Vto.", 80},
                                                {"RecCia", "Nº R. Cía.", 110},
                                                {"Patrimonio", "Riesgo", 167},
                                                {"MatRef", "Mat/Ref", 90},
                                                {"SitA", "Sit. A", 45},
                                                {"Total", "Total", 82}},
                                               {{"Codigo", "Nº Sntro.", 60},
                                                {"FecAlta", "F. Alta", 80},
                                                {"SinCia", "Nº Sin. Cía.", 110},
                                                {"Poliza", "Nº Póliza", 120},
                                                {"Riesgo", "Riesgo", 200},
                                                {"MatRef", "Mat/Ref", 90},
                                                {"Sit", "Sit.", 35},
                                                {"FecBaja", "F. Baja", 80}}};
    static const char *const rejillas[3] = {"DBGridPol", "DBGridRec", "DBGridSin"};
    for (int i = 0; i < 3; ++i) {
        DBGrid[i] = new ui::DBGrid(m_fuentes[i]);
        DBGrid[i]->setObjectName(QString::fromLatin1(rejillas[i]));
        DBGrid[i]->setEditTriggers(QAbstractItemView::NoEditTriggers);
        DBGrid[i]->setColumns(columnas[i]);
        // The pages are added in list order, so m_lista serves directly as the index of the stack.
        pila->addWidget(DBGrid[i]);
    }
    vr->addWidget(pila, 1);
    auto *pie = new QHBoxLayout;
    LabelN = new QLabel(QStringLiteral("0"));
    LabelN->setObjectName(QStringLiteral("LabelN"));
    LabelTot = new QLabel(QStringLiteral("0"));
    LabelTot->setObjectName(QStringLiteral("LabelTot"));
    for (QLabel *l : {LabelN, LabelTot}) {
        l->setFrameShape(QFrame::StyledPanel);
        l->setMinimumWidth(110);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFont(negrita);
    }
    pie->addStretch(1);
    pie->addWidget(new QLabel(QStringLiteral("Nº")));
    pie->addWidget(LabelN);
    pie->addSpacing(20);
    pie->addWidget(new QLabel(QStringLiteral("Total")));
    pie->addWidget(LabelTot);
    vr->addLayout(pie);
    Carpeta->addTab(resultado, QStringLiteral("Res&ultado"));
    m_pila = pila;

    auto *bot = new QHBoxLayout;
    auto boton = [bot](const QString &t, const QString &pista) {
        return BotonInforme(bot, t, pista);
    };
    ButtonCerrar = boton(QStringLiteral("&Cerrar"), QString());
    bot->addStretch(1);
    ButtonImprimir = boton(QStringLiteral("&Impr."), QStringLiteral("Imprimir"));
    ButtonAyuda = boton(QStringLiteral("A&yud."), QStringLiteral("Ayuda"));
    ButtonSel = boton(QStringLiteral("Se&l."), QStringLiteral("Seleccionar"));
    ButtonNuevo = boton(QStringLiteral("&Nuev."), QStringLiteral("Nuevo"));
    ButtonCliente = boton(QStringLiteral("Cl&te."), QStringLiteral("Cliente"));
    ButtonPoliza = boton(QStringLiteral("&Pól."), QStringLiteral("Póliza"));
    ButtonRecibos = boton(QStringLiteral("&Rec."), QStringLiteral("Recibos"));
    ButtonSiniestros = boton(QStringLiteral("&Sin."), QStringLiteral("Siniestros"));
    todo->addLayout(bot);

    connect(ButtonCerrar, &QPushButton::clicked, this, [this] { close(); });
    connect(ButtonImprimir, &QPushButton::clicked, this, [this] { Imprimir(); });
    connect(ButtonAyuda, &QPushButton::clicked, this,
            [this] { AbreAyuda(this, QStringLiteral("52300")); });
    connect(ButtonSel, &QPushButton::clicked, this, [this] { Seleccionar(); });
    connect(ButtonNuevo, &QPushButton::clicked, this, [this] { Nuevo(); });
    connect(ButtonCliente, &QPushButton::clicked, this, [this] { Cliente(); });
    connect(ButtonPoliza, &QPushButton::clicked, this, [this] { Poliza(); });
    connect(ButtonRecibos, &QPushButton::clicked, this, [this] { RecibosPoliza(); });
    connect(ButtonSiniestros, &QPushButton::clicked, this, [this] { SiniestrosPoliza(); });

    // Every key released rewrites the total, so that it follows a change of currency.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

// Acts on the side and passes the event on, so the watched widgets still receive their keys and
// clicks.
bool TFormInfTomador::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyRelease)
        muestraTotal();
    // A click in the holder or an insurer box starts a new query.
    if (e->type() == QEvent::MouseButtonPress &&
        (o == DBLookupComboBoxTom || o == DBLookupComboBoxTom->lineEdit() ||
         o == DBLookupComboBoxCia[0] || o == DBLookupComboBoxCia[1] || o == DBLookupComboBoxCia[2]))
        reinicia();
    return QWidget::eventFilter(o, e);
}

// Formats the stored euros again each time instead of keeping a converted figure. The claims have
// no amount to add, so an empty Money is shown for them.
void TFormInfTomador::muestraTotal()
{
    LabelTot->setText(FormateaImporte(m_lista == Siniestros ? Money() : m_total));
}

db::Query &TFormInfTomador::Consulta(int lista) const
{
    return *m_consultas[qBound(0, lista, 2)];
}

// True if any of the three is open. Within this window that can only be the current list's query,
// since changing list closes all of them and Seleccionar opens just the current one.
bool TFormInfTomador::Abierta() const
{
    for (const auto &q : m_consultas)
        if (q->Active())
            return true;
    return false;
}

// The text last set on the current list's query, with parameter names in place of the values.
QString TFormInfTomador::Sentencia() const
{
    return Consulta().SQLText();
}

// The code of the chosen holder; the rest of the class takes 0 as none chosen.
int TFormInfTomador::Tomador() const
{
    return DBLookupComboBoxTom->Codigo();
}

// Tests the code first, so text typed in the box without a holder chosen is not returned as a
// name.
QString TFormInfTomador::TomadorNombre() const
{
    return Tomador() ? DBLookupComboBoxTom->currentText() : QString();
}

// Reads the database on each call with a holder chosen, because the combo box supplies just the
// code and the name.
QString TFormInfTomador::TomadorNif() const
{
    if (!Tomador())
        return {};
    return DApp->Base()
        .scalar(QStringLiteral("SELECT Nif FROM Cliente WHERE Codigo=:c"),
                {{QStringLiteral(":c"), Tomador()}})
        .toString();
}

// Selecting and working on results exclude each other: the select button is enabled exactly when
// the other five are not. Running the query again therefore takes a change of filter, a click in
// one of the watched boxes or the new-query button.
void TFormInfTomador::habilita(bool abierta)
{
    ButtonSel->setEnabled(!abierta);
    for (QPushButton *b :
         {ButtonImprimir, ButtonCliente, ButtonPoliza, ButtonRecibos, ButtonSiniestros})
        b->setEnabled(abierta);
}

// Returns the window to the state without results. It closes all three queries, not just the
// current one, so it is also right while the list is being changed.
void TFormInfTomador::reinicia()
{
    for (auto &q : m_consultas)
        q->Close();
    m_total = Money();
    habilita(false);
}

// Closes the old results before m_lista changes. It can be called from code or by the radio group.
void TFormInfTomador::EligeLista(int lista)
{
    reinicia();
    m_lista = qBound(0, lista, 2);
    // When the user pressed the button it is already checked and there is nothing to do; a call
    // from code has to move the mark itself.
    if (!RadioButton[m_lista]->isChecked()) {
        const QSignalBlocker bloqueo(RadioButton[m_lista]);
        RadioButton[m_lista]->setChecked(true);
    }
    LabelCon->setText(QString::fromUtf8(defLista(m_lista).nombre));
    // The other panels are disabled but keep their filters, which are there again when the user
    // returns to that list.
    for (int i = 0; i < 3; ++i)
        Panel[i]->setEnabled(i == m_lista);
    m_pila->setCurrentIndex(m_lista);
}

// Clears the filters of the current list alone; the holder and the filters of the other two lists
// stay. The labels are rewritten here because reinicia resets the stored total but not the texts.
void TFormInfTomador::Nuevo()
{
    // The results always go: the filters change even when they were already empty.
    for (QLineEdit *e : Fecha[m_lista])
        e->clear();
    ComboBoxSit[m_lista]->setCurrentIndex(0);
    DBLookupComboBoxCia[m_lista]->PonCodigo(0);
    reinicia();
    LabelN->setText(QStringLiteral("0"));
    LabelTot->setText(QStringLiteral("0"));
    Carpeta->setCurrentIndex(0);
    DBLookupComboBoxTom->setFocus();
}

// Composes the statement, opens it and adds up the amounts, then switches to the results tab. With
// no holder it stops before touching the current results.
bool TFormInfTomador::Seleccionar()
{
    if (Tomador() == 0) {
        ui::error(QStringLiteral("Debe especificar un tomador."), this);
        DBLookupComboBoxTom->setFocus();
        return false;
    }
    const DefLista &def = defLista(m_lista);
    db::Query &q = Consulta();
    ui::DBGrid *rejilla = DBGrid[m_lista];
    // Two flags tell the endings apart: rows found, nothing found, or a run cut short by an error.
    // In the last case both stay false, so the message that nothing was found is not shown for a
    // failure.
    bool hay = false, vacia = false;
    ui::guarded(this, [&] {
        ui::HourglassGuard reloj;
        // The grid, the cursor and the progress window come back however the run ends.
        struct Vuelve
        {
            ui::DBGrid *r;
            db::DataSource *f;
            // Locals are destroyed in reverse order, so the progress window goes first, then the
            // grid gets its source back, and the hourglass ends last. The early return for an
            // empty result passes through here too.
            ~Vuelve() { r->setDataSource(f); }
        } vuelve{rejilla, m_fuentes[m_lista]};
        rejilla->setDataSource(nullptr);
        ProgresoPaso progreso(this, 0, QString::fromUtf8(def.preparando));
        q.Close();

        ConsultaCriterios c;
        QStringList sql = def.select;
        const QString a = QString::fromLatin1(def.alias);
        // The criteria object keeps the value and returns the parameter's name for the text, so
        // values are bound rather than written into the SQL.
        sql << QStringLiteral("WHERE t.Codigo=") + c.valor(Tomador());
        // Each end of the range is independent: filling in just the first date gives a single
        // condition such as p.FecAlta>= plus its parameter. An empty or incomplete date yields an
        // invalid QDate and adds nothing.
        auto fechas = [&](const char *campo, QLineEdit *desde, QLineEdit *hasta) {
            if (const QDate d = fechaDe(desde); d.isValid())
                sql << QStringLiteral("AND %1.%2>=").arg(a, QLatin1String(campo)) + c.valor(d);
            if (const QDate d = fechaDe(hasta); d.isValid())
                sql << QStringLiteral("AND %1.%2<=").arg(a, QLatin1String(campo)) + c.valor(d);
        };
        fechas(def.fecha1, Fecha[m_lista][0], Fecha[m_lista][1]);
        const int sit = ComboBoxSit[m_lista]->currentIndex();
        // Index 0 is the empty item and -1 means no item; neither adds a condition. Item 2 of the
        // policies, V, takes entry 1.
        if (sit > 0 && sit <= def.situaciones.size())
            sql << def.situaciones[sit - 1];
        fechas(def.fecha2, Fecha[m_lista][2], Fecha[m_lista][3]);
        if (const int cia = DBLookupComboBoxCia[m_lista]->Codigo(); cia != 0)
            sql << QStringLiteral("AND %1.Compania=").arg(a) + c.valor(cia);
        sql << QString::fromLatin1(def.orden);
        q.SetSQL(sql.join(QLatin1Char('\n')));
        // The stored names carry the leading marker used in the SQL text; mid(1) drops it because
        // ParamByName takes the bare name.
        for (const auto &[nombre, valor] : c.valores())
            q.ParamByName(nombre.mid(1)).SetValue(valor);
        q.Open();
        if (q.IsEmpty()) {
            q.Close();
            vacia = true;
            return;
        }
        hay = true;
        const int n = q.RecordCount();
        if (TFormMed *m = progreso.get()) {
            m->Mensaje(QStringLiteral("Calculando resultados"));
            m->Med->setMaximum(n);
        }
        // Each row converted to the display currency before adding: the total the user
        // sees is the sum of the amounts he sees.
        Money suma;
        // The loop below moves the query's cursor through all the rows, so the attached controls
        // are held still until it is back on the first one.
        q.DisableControls();
        // For the claims there is no field to add, so the walk is skipped and the sum stays at
        // zero.
        if (def.campoImporte) {
            const QString campo = QString::fromLatin1(def.campoImporte);
            for (q.First(); !q.Eof(); q.Next()) {
                suma += EurosAMoneda(q.FieldByName(campo).AsMoney());
                // The progress window may not exist, hence the null test before each use.
                if (TFormMed *m = progreso.get())
                    m->Avanza();
            }
        }
        q.First();
        q.EnableControls();
        // Stored in euros like the other amounts, although it was added in the display currency,
        // so that muestraTotal can format it again later.
        m_total = MonedaAEuros(suma);
        LabelN->setText(QString::number(n));
    });
    // Covers both the empty result and a failed run: closing everything also enables the select
    // button again, so the user can correct the filters and retry.
    if (!hay) {
        reinicia();
        if (vacia)
            ui::error(QString::fromUtf8(def.noHay), this);
        return false;
    }
    muestraTotal();
    LabelTomCod->setText(QString::number(Tomador()));
    LabelTomNom->setText(TomadorNombre());
    habilita(true);
    Carpeta->setCurrentIndex(1);
    return true;
}

// Tells the user when permission is missing, so callers just return on false without a message of
// their own.
bool TFormInfTomador::permitido(int area)
{
    if (TienePermiso(area, 0))
        return true;
    ui::error(kNoAutorizado, this);
    return false;
}

// The policy code of the grid's current row, or 0 when the query is closed or has no rows. Callers
// treat 0 as nothing to open.
int TFormInfTomador::polizaActual() const
{
    const db::Query &q = Consulta();
    if (!q.Active() || q.IsEmpty())
        return 0;
    return q.FieldByName(QString::fromLatin1(defLista(m_lista).campoPoliza)).AsInteger();
}

// Works from the chosen holder and not from the current row, so it needs no open query.
void TFormInfTomador::Cliente()
{
    if (Tomador() == 0 || !permitido(15))
        return;
    ui::guarded(this, [&] { AbreClienteModal(Tomador()); });
}

void TFormInfTomador::Poliza()
{
    // The open query is tested first, so that with no results the call ends silently instead of
    // showing the permission message.
    if (!Abierta() || !permitido(22))
        return;
    if (const int p = polizaActual(); p != 0)
        ui::guarded(this, [&] { AbrePolizaModal(p); });
}

// From the receipts list this shows the receipts of the policy that the current receipt belongs
// to, not just that receipt.
void TFormInfTomador::RecibosPoliza()
{
    if (!Abierta() || !permitido(35))
        return;
    if (const int p = polizaActual(); p != 0)
        ui::guarded(this, [&] { MuestraRecibosPoliza(p); });
}

void TFormInfTomador::SiniestrosPoliza()
{
    if (!Abierta() || !permitido(48))
        return;
    // In the claims list the row is itself a claim, so it is opened directly by its own code; the
    // other two lists go through the row's policy.
    if (m_lista == Siniestros) {
        const int s = Consulta().FieldByName(QStringLiteral("Codigo")).AsInteger();
        ui::guarded(this, [&] { AbreSiniestro(s); });
    } else if (const int p = polizaActual(); p != 0) {
        ui::guarded(this, [&] { MuestraSiniestrosPoliza(p); });
    }
}

void TFormInfTomador::Imprimir()
{
    if (!Consulta().Active())
        return;
    // The dialog holds a reference to this window and lives on the stack. EjecutaModal has to
    // block until it is closed, because the dialog is destroyed when this method returns.
    TFormInfTomImprimir d(*this, this);
    ui::EjecutaModal(d);
}

// Builds the legend from the filters as they stand, leaving out the ones not set. With no filters
// the result is empty.
QString TFormInfTomador::Criterios() const
{
    // k is the first end of a range and k + 1 the second, so the valid values are 0 and 2. If one
    // end is filled in, both are printed: 01/02/2024 alone gives 01/02/2024-__/__/____.
    auto par = [&](const QString &titulo, int k) {
        QLineEdit *d = Fecha[m_lista][k], *h = Fecha[m_lista][k + 1];
        if (TextoMascara(d).isEmpty() && TextoMascara(h).isEmpty())
            return QString();
        return titulo + d->displayText() + QLatin1Char('-') + h->displayText();
    };
    const int sit = ComboBoxSit[m_lista]->currentIndex();
    const QString cia =
        DBLookupComboBoxCia[m_lista]->Codigo() != 0
            ? QStringLiteral(" Compañía: ") + DBLookupComboBoxCia[m_lista]->currentText()
            : QString();
    QString t;
    switch (m_lista) {
    case Polizas: {
        // Indexed by the combo box's position, like situaciones in defLista but with the empty
        // item included: item 2 prints Vigor. The clamp turns -1, no item, into the empty text.
        static const char *const s[] = {"", " Sit.: Propuesta", " Sit.: Vigor", " Sit.: Suspendida",
                                        " Sit.: Anulada"};
        t = par(QStringLiteral(" F. Alta: "), 0) + QString::fromUtf8(s[qBound(0, sit, 4)]) + cia +
            par(QStringLiteral(" F. Baja: "), 2);
        break;
    }
    case Recibos: {
        static const char *const s[] = {"",
                                        " Sit.A: Pendientes",
                                        " Sit.A: Cobrados",
                                        " Sit.A: Anulados",
                                        " Sit.A: Liquidados",
                                        " Sit.A: Bajas",
                                        " Sit.A: Cobrados y liquidados",
                                        " Sit.A: Anulados y bajas"};
        t = par(QStringLiteral(" F. Efecto: "), 0) + par(QStringLiteral(" F. Vto.: "), 2) + cia +
            QString::fromUtf8(s[qBound(0, sit, 7)]);
        break;
    }
    default: {
        static const char *const s[] = {"", " Sit.A: Pendientes", " Sit.A: Terminados"};
        t = par(QStringLiteral(" F. Apertura: "), 0) + par(QStringLiteral(" F. Cierre: "), 2) +
            cia + QString::fromUtf8(s[qBound(0, sit, 2)]);
        break;
    }
    }
    return t;
}

namespace {
// Initialised at program start, before any window exists. FormInfTomador is defined earlier in
// this same file, so it is already constructed when it is passed here.
const RegistroAccion regAccion = AccionVentanaUnica("ActionInfTomador", FormInfTomador, 69);
} // namespace
