/*
 * Runs the claim payment windows, one base window shaped by a declaration for the insurer, the
 * sub-agent or the provider, and the dialog that prints their result. The criteria become the
 * lines of one SQL statement with named parameters; the open query feeds the grid, and a second
 * query counts and adds up the same rows. The open query is the shared state: changing a criterion
 * closes it, and the buttons for printing and for the row's policy, receipts and claim work only
 * while it is open. The print dialog reuses that query, replacing its last line to sort by group,
 * and puts the window's order back when it ends. A selection must therefore succeed before rows
 * can be re-sorted or printed.
 */
#include "claims/FormSinPago.h"

#include "claims/FilaSiniestro.h"
#include "claims/FormSinClave.h"
#include "claims/QRSinPago.h"
#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Ayuda.h"
#include "core/DApp.h"
#include "core/FormMedidor.h"
#include "core/FormatoMoneda.h"
#include "core/Moneda.h"
#include "core/TrabajoEnCurso.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/report/ReportPrinter.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FieldRow.h"
#include "platform/ui/HourglassGuard.h"
#include "platform/ui/Modal.h"
#include "ui/ComboCodigo.h"
#include "ui/FormPrevisualizar.h"
#include "ui/Selecciona.h"

#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The statement before its criteria: the payment with its claim, policy, product and holder,
// the names of every code looked up beside them. The criteria lines extend the last inner
// join's condition, and the order line is always the last.
const QStringList kSelect = {
    QStringLiteral("SELECT sp.Codigo, s.Codigo AS Siniestro, s.Poliza, sp.FecPago, sp.Concepto, "
                   "sp.Importe, s.FecSin,"),
    QStringLiteral("s.SinCia, p.Poliza AS Pol, s.Tomador, sp.Pagado, s.Riesgo, s.MatRef, "
                   "s.Compania, s.Ramo, pd.Grupo, s.Clave,"),
    QStringLiteral("s.Subagente, s.Proveedor, p.UsoRie, p.ClaRie, s.Poblacion, s.Provincia, "
                   "s.FecAlta, c.Cliente AS lTom,"),
    QStringLiteral("s.Sit, sp.SitA, sp.SitS, pd.Ramo AS lRam, gr.Grupo AS lGru, cla.Clave AS "
                   "lCla, sub.Subagente AS lSub,"),
    QStringLiteral("pro.Proveedor AS lPro, cia.Compania AS lCia, ur.Uso AS lUsoRie, cr.Clase AS "
                   "lClaRie, pob.Poblacion AS lPob,"),
    QStringLiteral("pob.Postal AS lPos, prv.Provincia AS lPrv"),
    QStringLiteral("FROM SinPag sp"),
    QStringLiteral("INNER JOIN Siniestr s ON s.Codigo = sp.Siniestro"),
    QStringLiteral("INNER JOIN Poliza p ON p.Codigo = s.Poliza"),
    QStringLiteral("INNER JOIN Ramo pd ON pd.Codigo = s.Ramo"),
    QStringLiteral("LEFT OUTER JOIN Grupo gr ON gr.Codigo = pd.Grupo"),
    QStringLiteral("LEFT OUTER JOIN SinCla cla ON cla.Codigo = s.Clave"),
    QStringLiteral("LEFT OUTER JOIN Subagent sub ON sub.Codigo = s.Subagente"),
    QStringLiteral("LEFT OUTER JOIN Proveedo pro ON pro.Codigo = s.Proveedor"),
    QStringLiteral("LEFT OUTER JOIN Compania cia ON cia.Codigo = s.Compania"),
    QStringLiteral("LEFT OUTER JOIN UsoRie ur ON ur.Codigo = p.UsoRie"),
    QStringLiteral("LEFT OUTER JOIN ClaRie cr ON cr.Codigo = p.ClaRie"),
    QStringLiteral("LEFT OUTER JOIN Poblacio pob ON pob.Codigo = s.Poblacion"),
    QStringLiteral("LEFT OUTER JOIN Provinci prv ON prv.Codigo = s.Provincia"),
};
// Added only when an insurer of the other party is chosen. A claim with several matching rows here
// yields its payments several times, which is why the paging key is dropped in that case.
const QString kContrarios = QStringLiteral("INNER JOIN SinCon sc ON sc.Siniestro = s.Codigo");
// Stays the last join, so the "AND ..." lines that follow continue its ON condition and no WHERE
// is needed. It has to be an inner join: after a left outer join the same lines would blank the
// joined columns and not remove rows.
const QString kTomador = QStringLiteral("INNER JOIN Cliente c ON c.Codigo = s.Tomador");

// Captions of "Ordenado". They run parallel to kColumnasOrden: entry i here sorts by column i
// there, so a new order goes into both at the same position, and the upper bound of 6 in
// Selecciona grows with it.
const char *const kOrdenes[] = {"Nº Sntro.",      "Fecha pago", "F. Alta", "F. Sntro.",
                                "Sntro. Cía. Nº", "Póliza Nº",  "Tomador"};
const char *const kColumnasOrden[] = {"s.Codigo", "sp.FecPago", "s.FecAlta", "s.FecSin",
                                      "s.SinCia", "p.Poliza",   "c.Cliente"};

// The mask keeps the slashes in place, so text() of an empty field gives "//" and not an empty
// string. Leyenda relies on this when it strips the slashes before testing for emptiness.
QLineEdit *editFecha()
{
    auto *e = new QLineEdit;
    e->setInputMask(QStringLiteral("99/99/9999;_"));
    ui::fitToMask(e);
    return e;
}

// A date field holding no valid date adds no condition.
QDate fechaDe(const QLineEdit *e)
{
    // The text must match the whole format and be a real day: "31/02/2020" or a half-typed date
    // gives an invalid QDate, which the caller skips.
    return QDate::fromString(e->text(), QStringLiteral("dd/MM/yyyy"));
}

// The blank first entry stands for "no criterion": Selecciona and Leyenda test the text, and Nuevo
// goes back to index 0.
QComboBox *comboLetras(const QStringList &letras, const QString &pista)
{
    auto *c = new QComboBox;
    c->addItem(QString());
    c->addItems(letras);
    c->setToolTip(pista);
    return c;
}

} // namespace

// Table name, columns, captions and legend prefix of each party. The rows are found by the numeric
// value of the enum, so both must keep the same order. The table is built at the first call and
// lives as long as the program, so callers may hold the reference.
const DatosEntidadSinPago &DatosEntidad(EntidadSinPago e)
{
    static const DatosEntidadSinPago kEntidades[] = {
        {QStringLiteral("Compania"), QStringLiteral("Compania"), QStringLiteral("s.Compania"),
         QStringLiteral("Compania"), QStringLiteral("lCia"), QStringLiteral("Telefono1"),
         QStringLiteral("Compañía"), QStringLiteral("Compañía: ")},
        {QStringLiteral("Subagent"), QStringLiteral("Subagente"), QStringLiteral("s.Subagente"),
         QStringLiteral("Subagente"), QStringLiteral("lSub"), QStringLiteral("Telefono"),
         QStringLiteral("Sub/Agente"), QStringLiteral("Sub/Agente: ")},
        {QStringLiteral("Proveedo"), QStringLiteral("Proveedor"), QStringLiteral("s.Proveedor"),
         QStringLiteral("Proveedor"), QStringLiteral("lPro"), QStringLiteral("Telefono1"),
         QStringLiteral("Proveedor"), QStringLiteral("Proveedor: ")},
    };
    return kEntidades[int(e)];
}

// The grey state means "no criterion" and is the starting one; checked asks for the flagged rows
// and unchecked for those without the flag.
TCheckBoxGris::TCheckBoxGris(const QString &texto, QWidget *parent) : QCheckBox(texto, parent)
{
    setTristate(true);
    setCheckState(Qt::PartiallyChecked);
}

// A click goes from grey to checked and then alternates between checked and unchecked. The user
// can't click back to grey; Nuevo restores it.
void TCheckBoxGris::nextCheckState()
{
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

// Builds the controls from the declaration, lays them out on two pages, then connects them, and
// ends with Nuevo. The combos are filled before their signals are connected, so filling them
// doesn't touch the query.
TFormSinPago::TFormSinPago(const DeclaracionSinPago &decl, QWidget *parent)
    : QWidget(parent), m_decl(decl)
{
    setObjectName(decl.nombre);
    setWindowTitle(decl.titulo);
    // Closing the window destroys it, which also sets the QPointer that tracks it to null.
    setAttribute(Qt::WA_DeleteOnClose);
    m_consulta = std::make_unique<db::Query>(&DApp->Base());
    m_consulta->SetLockRecords(false);
    Fuente = new db::DataSource(m_consulta.get(), this);

    // Makes the code combo of one party. The declaration decides which party is the main one and
    // which two go in the lower row, so one recipe serves the three windows.
    auto combo = [&](EntidadSinPago e) {
        const DatosEntidadSinPago &d = DatosEntidad(e);
        auto *c = new TComboCodigo;
        if (e == EntidadSinPago::Subagente) {
            // Cancelled sub-agents are not offered.
            const QString filtro = decl.filtroSubagente;
            c->Restringe(filtro);
            // The filter is captured by copy because the picker outlives this lambda. List and
            // picker get the same text, so they apply the same restriction.
            c->Configura(d.tabla, d.campoNombre,
                         [filtro](int v) { return SeleccionaSubAgenteFiltro(v, filtro); });
        } else {
            c->Configura(d.tabla, d.campoNombre,
                         e == EntidadSinPago::Compania ? &SeleccionaCompania
                                                       : &SeleccionaProveedor);
        }
        return c;
    };
    ComboPrincipal = combo(decl.principal);
    for (int i = 0; i < 2; ++i)
        ComboInf[i] = combo(decl.inferiores[i]);
    // The insurer of the other party in the claim. It is matched against sc.Compania, apart from
    // the insurer of the claim itself, which is s.Compania.
    ComboCC = combo(EntidadSinPago::Compania);
    // The filter is worked out when the picker opens and not here, so it follows the insurer and
    // the type chosen at that moment. An empty filter leads to the unrestricted picker.
    ComboPrd = new TComboCodigo(QStringLiteral("Ramo"), QStringLiteral("Ramo"), [this](int v) {
        const QString f = filtroProducto();
        return f.isEmpty() ? SeleccionaProducto(v) : SeleccionaProductoFiltro(v, f);
    });
    // This combo and the next two, for use and class of the risk, depend on the type alone, so
    // they share filtroTipo and not the product's filter.
    ComboCla = new TComboCodigo(QStringLiteral("SinCla"), QStringLiteral("Clave"), [this](int v) {
        const QString f = filtroTipo();
        return f.isEmpty() ? SeleccionaClaveSiniestro(v) : SeleccionaClaveSiniestroFiltro(v, f);
    });
    ComboUR = new TComboCodigo(QStringLiteral("UsoRie"), QStringLiteral("Uso"), [this](int v) {
        const QString f = filtroTipo();
        return f.isEmpty() ? SeleccionaUsoRiesgo(v) : SeleccionaUsoRiesgoFiltro(v, f);
    });
    ComboCR = new TComboCodigo(QStringLiteral("ClaRie"), QStringLiteral("Clase"), [this](int v) {
        const QString f = filtroTipo();
        return f.isEmpty() ? SeleccionaClaRiesgo(v) : SeleccionaClaRiesgoFiltro(v, f);
    });
    ComboPob = new TComboCodigo(QStringLiteral("Poblacio"), QStringLiteral("Poblacion"),
                                &SeleccionaPoblacion);
    ComboPrv = new TComboCodigo(QStringLiteral("Provinci"), QStringLiteral("Provincia"),
                                &SeleccionaProvincia);
    // Lines of business keep their text codes: "12" is a group, "1203" a line of it.
    ComboRam = new QComboBox;
    ComboRam->setMinimumWidth(200);
    // The blank entry carries an empty code, which codigoGrupo returns as "no line of business
    // chosen".
    ComboRam->addItem(QString(), QString());
    for (const auto &r :
         DApp->Base()
             .select(QStringLiteral("SELECT Codigo, Grupo FROM Grupo ORDER BY Codigo"))
             .rows)
        ComboRam->addItem(r.value(1).toString(), r.value(0).toString());
    // This is a plain QComboBox, so Return for the picker and Escape to clear are handled in
    // eventFilter.
    ComboRam->installEventFilter(this);
    ComboTip = comboLetras({QStringLiteral("A"), QStringLiteral("D")},
                           QStringLiteral("(A) Autos y (D) Diversos"));
    ComboSit = comboLetras({QStringLiteral("A"), QStringLiteral("C")},
                           QStringLiteral("(A) Abiertos y (C) Cerrados"));
    ComboSR = comboLetras({QStringLiteral("P"), QStringLiteral("L")},
                          QStringLiteral("(P) Pendientes y (L) Liquidados"));
    ComboSA = comboLetras({QStringLiteral("P"), QStringLiteral("L")},
                          QStringLiteral("(P) Pendientes y (L) Liquidados"));
    ComboOrden = new QComboBox;
    for (const char *o : kOrdenes)
        ComboOrden->addItem(QString::fromUtf8(o));
    // The fields work in from/to pairs: 0-1 loss, 2-3 opening, 4-5 closing, 6-7 payment, 8-9
    // recovery from the insurer, 10-11 payment to the sub-agent. Layout, Selecciona and Leyenda
    // address each pair by its first index.
    for (QLineEdit *&e : EditFecha)
        e = editFecha();
    CheckBoxPag = new TCheckBoxGris(QStringLiteral("Pagados"));
    CheckBoxLes = new TCheckBoxGris(QStringLiteral("Lesionados"));
    CheckBoxR = new QCheckBox(QStringLiteral("Recobrar"));
    CheckBoxA = new QCheckBox(QStringLiteral("Abonar"));
    // These two are plain tri-state boxes, so clicking passes through grey again: unchecked, grey,
    // checked. TCheckBoxGris leaves the grey out.
    for (QCheckBox *c : {CheckBoxR, CheckBoxA}) {
        c->setTristate(true);
        c->setCheckState(Qt::PartiallyChecked);
    }

    // "C&onsulta": the criteria.
    auto *consulta = new QWidget;
    auto *g = new QGridLayout(consulta);
    // The buddy receives the focus when the label's "&" letter is pressed, so a caption from the
    // declaration brings its own shortcut.
    auto etiqueta = [](const QString &t, QWidget *buddy) {
        auto *l = new QLabel(t);
        l->setBuddy(buddy);
        return l;
    };
    auto rango = [](QLineEdit *a, QLineEdit *b) {
        auto *w = new QWidget;
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(a);
        h->addWidget(b);
        h->addStretch(1);
        return w;
    };
    g->addWidget(etiqueta(decl.etiquetaPrincipal, ComboPrincipal), 0, 0);
    g->addWidget(ComboPrincipal, 0, 1);
    auto *tipSit = new QHBoxLayout;
    tipSit->addWidget(new QLabel(QStringLiteral("Tip.")));
    tipSit->addWidget(ComboTip);
    tipSit->addWidget(new QLabel(QStringLiteral("Sit.")));
    tipSit->addWidget(ComboSit);
    tipSit->addStretch(1);
    g->addLayout(tipSit, 0, 2, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Fecha Siniestro")), 1, 0);
    g->addWidget(rango(EditFecha[0], EditFecha[1]), 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Fecha de alta")), 1, 2);
    g->addWidget(rango(EditFecha[2], EditFecha[3]), 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Fecha de baja")), 2, 0);
    g->addWidget(rango(EditFecha[4], EditFecha[5]), 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Fecha de pago")), 2, 2);
    g->addWidget(rango(EditFecha[6], EditFecha[7]), 2, 3);
    g->addWidget(etiqueta(QStringLiteral("Producto"), ComboPrd), 3, 0);
    g->addWidget(ComboPrd, 3, 1);
    g->addWidget(etiqueta(QStringLiteral("Ramo"), ComboRam), 3, 2);
    g->addWidget(ComboRam, 3, 3);
    g->addWidget(etiqueta(QStringLiteral("Clave"), ComboCla), 4, 0);
    g->addWidget(ComboCla, 4, 1);
    auto *marcas = new QHBoxLayout;
    marcas->addWidget(CheckBoxPag);
    marcas->addWidget(CheckBoxLes);
    marcas->addStretch(1);
    g->addLayout(marcas, 4, 2, 1, 2);
    auto lado = [&](const QString &titulo, QCheckBox *marca, QLineEdit *a, QLineEdit *b,
                    QComboBox *sit) {
        auto *caja = new QGroupBox(titulo);
        auto *l = new QGridLayout(caja);
        l->addWidget(marca, 0, 0);
        l->addWidget(new QLabel(QStringLiteral("Fecha")), 0, 1);
        l->addWidget(rango(a, b), 0, 2);
        l->addWidget(new QLabel(QStringLiteral("Sit.")), 0, 3);
        l->addWidget(sit, 0, 4);
        l->setColumnStretch(2, 1);
        return caja;
    };
    g->addWidget(lado(QStringLiteral("Compañías"), CheckBoxR, EditFecha[8], EditFecha[9], ComboSR),
                 5, 0, 1, 2);
    g->addWidget(
        lado(QStringLiteral("Sub/Agentes"), CheckBoxA, EditFecha[10], EditFecha[11], ComboSA), 5, 2,
        1, 2);
    // Each lower party takes two grid columns, label and combo: i = 0 uses columns 0 and 1, i = 1
    // uses columns 2 and 3.
    for (int i = 0; i < 2; ++i) {
        const QString t = DatosEntidad(decl.inferiores[i]).etiqueta;
        g->addWidget(etiqueta(t, ComboInf[i]), 6, i * 2);
        g->addWidget(ComboInf[i], 6, i * 2 + 1);
    }
    g->addWidget(etiqueta(QStringLiteral("Compañía causantes/perjud."), ComboCC), 7, 0);
    g->addWidget(ComboCC, 7, 1);
    g->addWidget(etiqueta(QStringLiteral("Uso"), ComboUR), 8, 0);
    g->addWidget(ComboUR, 8, 1);
    g->addWidget(etiqueta(QStringLiteral("Clase"), ComboCR), 8, 2);
    g->addWidget(ComboCR, 8, 3);
    g->addWidget(etiqueta(QStringLiteral("Población sntro."), ComboPob), 9, 0);
    g->addWidget(ComboPob, 9, 1);
    g->addWidget(etiqueta(QStringLiteral("Provincia sntro."), ComboPrv), 9, 2);
    g->addWidget(ComboPrv, 9, 3);
    g->addWidget(etiqueta(QStringLiteral("Ordenado"), ComboOrden), 10, 0);
    g->addWidget(ComboOrden, 10, 1);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->setRowStretch(11, 1);

    // "Res&ultado": the payments, their number and total.
    auto *resultado = new QWidget;
    auto *r = new QVBoxLayout(resultado);
    DBGridPag = new ui::DBGrid(Fuente);
    // The first name of each column is a field of the SELECT in kSelect, often an alias such as
    // lTom for the holder's name. Renaming an alias there means renaming it here.
    DBGridPag->setColumns({{QStringLiteral("Siniestro"), QStringLiteral("Nº Sntro."), 70},
                           {QStringLiteral("FecPago"), QStringLiteral("F. Pago"), 80},
                           {QStringLiteral("lTom"), QStringLiteral("Tomador"), 220},
                           {QStringLiteral("Concepto"), QStringLiteral("Concepto"), 200},
                           {QStringLiteral("Riesgo"), QStringLiteral("Riesgo"), 200},
                           {QStringLiteral("MatRef"), QStringLiteral("Mat/Ref"), 90},
                           {QStringLiteral("Importe"), QStringLiteral("Importe"), 100},
                           {QStringLiteral("Pagado"), QStringLiteral("Pag."), 40}});
    r->addWidget(DBGridPag, 1);
    auto *pie = new QHBoxLayout;
    auto valor = [] {
        auto *l = new QLabel(QStringLiteral("0"));
        l->setFrameShape(QFrame::StyledPanel);
        l->setMinimumWidth(130);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    LabelNumero = valor();
    LabelTotal = valor();
    pie->addStretch(1);
    pie->addWidget(new QLabel(QStringLiteral("Nº pagos")));
    pie->addWidget(LabelNumero);
    pie->addWidget(new QLabel(QStringLiteral("Total")));
    pie->addWidget(LabelTotal);
    r->addLayout(pie);

    Paginas = new QTabWidget;
    Paginas->addTab(consulta, QStringLiteral("C&onsulta"));
    Paginas->addTab(resultado, QStringLiteral("Res&ultado"));

    // The buttons in a column at the right.
    auto *lay = new QHBoxLayout(this);
    lay->addWidget(Paginas, 1);
    auto *bot = new QVBoxLayout;
    auto boton = [&](const QString &t, const QString &pista) {
        auto *b = new QPushButton(t);
        b->setToolTip(pista);
        b->setAutoDefault(false);
        bot->addWidget(b);
        return b;
    };
    ButtonCerrar = boton(QStringLiteral("&Cerrar"), QString());
    ButtonNuevo = boton(QStringLiteral("&Nuev."), QStringLiteral("Nuevo"));
    ButtonSeleccionar = boton(QStringLiteral("Se&l."), QStringLiteral("Seleccionar"));
    ButtonImprimir = boton(QStringLiteral("&Impr."), QStringLiteral("Imprimir"));
    ButtonPoliza = boton(QStringLiteral("&Pól."), QStringLiteral("Póliza"));
    ButtonRecibos = boton(QStringLiteral("&Rec."), QStringLiteral("Recibos"));
    ButtonSiniestro = boton(QStringLiteral("&Sin."), QStringLiteral("Siniestros"));
    ButtonAyuda = boton(QStringLiteral("A&yud."), QStringLiteral("Ayuda"));
    bot->addStretch(1);
    lay->addLayout(bot);

    connect(ButtonCerrar, &QPushButton::clicked, this, [this] { close(); });
    connect(ButtonNuevo, &QPushButton::clicked, this, [this] { Nuevo(); });
    connect(ButtonSeleccionar, &QPushButton::clicked, this, [this] { Selecciona(); });
    connect(ButtonImprimir, &QPushButton::clicked, this, [this] { Imprimir(); });
    connect(ButtonPoliza, &QPushButton::clicked, this, [this] { Poliza(); });
    connect(ButtonRecibos, &QPushButton::clicked, this, [this] { Recibos(); });
    connect(ButtonSiniestro, &QPushButton::clicked, this, [this] { Siniestro(); });
    connect(ButtonAyuda, &QPushButton::clicked, this,
            [this] { AbreAyuda(this, QString::number(m_decl.ayuda)); });

    // Every criterion that changes discards the result.
    for (TComboCodigo *c : {ComboPrincipal, ComboPrd, ComboCla, ComboInf[0], ComboInf[1], ComboCC,
                            ComboUR, ComboCR, ComboPob, ComboPrv}) {
        // vigila discards the result when the choice changes; the event filter narrows the lists
        // of product, key, use and class while they have the focus.
        vigila(c);
        c->installEventFilter(this);
    }
    for (QComboBox *c : {ComboRam, ComboTip, ComboSit, ComboSR, ComboSA, ComboOrden})
        vigila(c);
    for (QLineEdit *e : EditFecha)
        connect(e, &QLineEdit::textChanged, this, [this] { AnulaConsulta(); });
    // clicked comes from the user and not from setCheckState, so Nuevo can set the boxes to grey
    // without closing the query once for each box.
    for (QCheckBox *c : {static_cast<QCheckBox *>(CheckBoxPag),
                         static_cast<QCheckBox *>(CheckBoxLes), CheckBoxR, CheckBoxA})
        connect(c, &QCheckBox::clicked, this, [this] { AnulaConsulta(); });

    // Comes last because it touches every criterion, the two totals and the buttons, which must
    // exist by now.
    Nuevo();
    resize(900, 560);
}

TFormSinPago::~TFormSinPago()
{
    // The destructor's body runs before members and child widgets are destroyed, so the query
    // closes while the data source and the grid still exist.
    m_consulta->Close();
}

// Makes a change of the combo's index discard the result, unless the window itself is changing the
// lists. The parameter must be a QComboBox, since the cast is not checked.
void TFormSinPago::vigila(QWidget *w)
{
    auto *c = static_cast<QComboBox *>(w);
    connect(c, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_cargando)
            AnulaConsulta();
    });
}

// An open query is the sign that there is a result. Selecciona closes it again when no row is
// found, so an empty selection counts as none.
bool TFormSinPago::Seleccionada() const
{
    return m_consulta->Active();
}

int TFormSinPago::PrincipalCodigo() const
{
    return ComboPrincipal->Codigo();
}

// Brings the buttons in line with the query. "Sel." goes off while a result is open, because
// changing a criterion closes the query and turns it on again. Call it after anything that may
// open or close the query.
void TFormSinPago::modo()
{
    const bool resultado = Seleccionada();
    ButtonSeleccionar->setEnabled(!resultado);
    for (QPushButton *b : {ButtonImprimir, ButtonPoliza, ButtonRecibos, ButtonSiniestro})
        b->setEnabled(resultado);
}

// Drops the result but keeps the criteria, so the user can correct one and select again.
void TFormSinPago::AnulaConsulta()
{
    m_consulta->Close();
    m_total = Money();
    modo();
}

// Clears every criterion, closes the query and goes back to the criteria page with the focus on
// the main party.
void TFormSinPago::Nuevo()
{
    {
        const QSignalBlocker b1(ComboOrden);
        // While set, the handlers of vigila do nothing. The combos can then go back to blank one
        // by one, and the query is closed once, at the end.
        m_cargando = true;
        for (TComboCodigo *c : {ComboPrincipal, ComboPrd, ComboCla, ComboInf[0], ComboInf[1],
                                ComboCC, ComboUR, ComboCR, ComboPob, ComboPrv})
            c->PonCodigo(0);
        for (QComboBox *c : {ComboRam, ComboTip, ComboSit, ComboSR, ComboSA, ComboOrden})
            c->setCurrentIndex(0);
        m_cargando = false;
    }
    for (QLineEdit *e : EditFecha) {
        // The date fields don't look at m_cargando, so their textChanged has to be blocked here.
        const QSignalBlocker b(e);
        e->clear();
    }
    for (QCheckBox *c : {static_cast<QCheckBox *>(CheckBoxPag),
                         static_cast<QCheckBox *>(CheckBoxLes), CheckBoxR, CheckBoxA})
        c->setCheckState(Qt::PartiallyChecked);
    AnulaConsulta();
    LabelNumero->setText(QStringLiteral("0"));
    LabelTotal->setText(QStringLiteral("0"));
    Paginas->setCurrentIndex(0);
    ComboPrincipal->setFocus();
}

// Gives a condition such as "Tipo='A'", or an empty string for no restriction. With "Tip." blank
// and a product of type D chosen, the result is "Tipo='D'". The text goes into the SQL of lists
// and pickers.
QString TFormSinPago::filtroTipo() const
{
    // The type letter: "Tip." decides; without it, the chosen product's type.
    QString letra = ComboTip->currentText();
    if (letra.isEmpty() && ComboPrd->Codigo() != 0) {
        // A code with no row in Ramo leaves the letter empty, and so no filter.
        const db::ResultSet rs = DApp->Base().select(
            QStringLiteral("SELECT Tipo FROM Ramo WHERE Codigo = :c"), {{"c", ComboPrd->Codigo()}});
        if (!rs.rows.isEmpty())
            letra = rs.rows.first().value(0).toString();
    }
    // The letter is put between quotes as it stands, so anything but A or D is turned into "no
    // filter" first.
    if (letra != QLatin1String("A") && letra != QLatin1String("D"))
        return QString();
    return QStringLiteral("Tipo='") + letra + QLatin1Char('\'');
}

// Joins insurer and type, each only if chosen: insurer 7 with type A gives "Compania=7 AND
// Tipo='A'", insurer 7 alone gives "Compania=7", neither gives an empty string.
QString TFormSinPago::filtroProducto() const
{
    // The insurer of the window (the main entity or the one of the lower row).
    int cia = 0;
    // The insurer's combo is the main one in the insurer window and one of the lower two in the
    // others, so both places are looked at.
    if (m_decl.principal == EntidadSinPago::Compania)
        cia = ComboPrincipal->Codigo();
    for (int i = 0; i < 2; ++i)
        if (m_decl.inferiores[i] == EntidadSinPago::Compania)
            cia = ComboInf[i]->Codigo();
    QString f;
    if (cia != 0)
        f = QStringLiteral("Compania=") + QString::number(cia);
    if (!ComboTip->currentText().isEmpty())
        f += (f.isEmpty() ? QStringLiteral("Tipo='") : QStringLiteral(" AND Tipo='")) +
             ComboTip->currentText() + QLatin1Char('\'');
    return f;
}

// Narrows a list at the moment it gets the focus, with the insurer and type then in force. Other
// controls are left alone.
void TFormSinPago::filtraAlEntrar(QObject *o)
{
    QString filtro;
    if (o == ComboPrd)
        filtro = filtroProducto();
    else if (o == ComboCla || o == ComboUR || o == ComboCR)
        filtro = filtroTipo();
    else
        return;
    // Narrowing a list may move its index without the user having chosen anything; the flag keeps
    // that from discarding the result.
    m_cargando = true;
    static_cast<TComboCodigo *>(o)->Restringe(filtro);
    m_cargando = false;
}

// Sees the events of the watched combos before they do. Focus in narrows a list and focus out
// gives it back whole; in the line of business combo, Return opens the picker and Escape clears
// the choice.
bool TFormSinPago::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::FocusIn) {
        filtraAlEntrar(o);
    } else if (e->type() == QEvent::FocusOut) {
        if (o == ComboPrd || o == ComboCla || o == ComboUR || o == ComboCR) {
            m_cargando = true;
            static_cast<TComboCodigo *>(o)->Restringe(QString());
            m_cargando = false;
        }
    } else if (o == ComboRam && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // With nothing chosen the empty code converts to 0. A 0 coming back counts as no
            // choice and leaves the combo as it was.
            const int elegido = SeleccionaGrupo(codigoGrupo().toInt());
            // The codes are texts in the combo and a number from the picker, so they are compared
            // as numbers. The search starts at 1 to pass over the blank entry.
            for (int i = 1; elegido != 0 && i < ComboRam->count(); ++i)
                if (ComboRam->itemData(i).toString().toInt() == elegido)
                    ComboRam->setCurrentIndex(i);
            // Returning true ends the event here, so the combo doesn't handle the same key as
            // well.
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            ComboRam->setCurrentIndex(0);
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

QString TFormSinPago::codigoGrupo() const
{
    return ComboRam->currentData().toString();
}

void TFormSinPago::keyReleaseEvent(QKeyEvent *e)
{
    // The currency switch shows at once.
    LabelTotal->setText(FormateaImporte(m_total));
    QWidget::keyReleaseEvent(e);
}

// Turns the criteria into SQL, opens the query, then counts and totals its rows. Returning from
// inside the guarded block leaves that block alone, so modo() still runs and the buttons follow
// the query's final state.
void TFormSinPago::Selecciona()
{
    ui::guarded(this, [&] {
        ui::HourglassGuard reloj;
        // The grid is detached so that it doesn't follow the query while it is closed, opened and
        // moved. Reengancha attaches it again on every way out, be it an early return or an
        // exception.
        DBGridPag->setDataSource(nullptr);
        struct Reengancha
        {
            TFormSinPago &v;
            ~Reengancha() { v.DBGridPag->setDataSource(v.Fuente); }
        } reengancha{*this};
        const TrabajoEnCurso enCurso(this);
        // Held through a QPointer because the progress window can disappear before the work ends;
        // each use checks it first.
        QPointer<TFormMed> med = IniciaProgreso(this, QStringLiteral("Pagos siniestros"), 0);
        struct Cierra
        {
            QPointer<TFormMed> &m;
            ~Cierra()
            {
                if (m)
                    m->close();
            }
        } cierra{med};
        m_consulta->Close();
        m_total = Money();
        if (med)
            med->Mensaje(QStringLiteral("Preparando consulta"));

        QStringList sql = kSelect;
        const bool contrarios = ComboCC->Codigo() != 0;
        if (contrarios)
            sql << kContrarios;
        sql << kTomador;
        // The parameters outlive this call: the main query, the totals query and each later
        // OrdenaPor bind the same list.
        m_params.clear();
        // Adds a condition together with its parameter, named after its position: if the insurer
        // is the first criterion, the line is "AND s.Compania = :p0" and p0 holds the code. Values
        // are bound and not written into the text.
        auto linea = [&](const QString &texto, const QVariant &v) {
            const QString nombre = QStringLiteral("p%1").arg(m_params.size());
            sql << texto + QStringLiteral(" :") + nombre;
            m_params.append({nombre, v});
        };
        auto codigo = [&](TComboCodigo *c, const QString &columna) {
            if (c->Codigo() != 0)
                linea(QStringLiteral("AND ") + columna + QStringLiteral(" ="), c->Codigo());
        };
        auto letra = [&](QComboBox *c, const QString &columna) {
            if (!c->currentText().isEmpty())
                linea(QStringLiteral("AND ") + columna + QStringLiteral(" ="), c->currentText());
        };
        // Takes a from/to pair starting at index i. Each end counts by itself and includes its own
        // day, so a lone "from" date selects everything from that day on.
        auto fechas = [&](int i, const QString &columna) {
            for (int j = 0; j < 2; ++j)
                if (const QDate f = fechaDe(EditFecha[i + j]); f.isValid())
                    linea(QStringLiteral("AND ") + columna +
                              (j ? QStringLiteral(" <=") : QStringLiteral(" >=")),
                          f);
        };
        // Booleans are 0 or 1; an unset one counts as false.
        auto marca = [&](QCheckBox *c, const QString &columna) {
            if (c->checkState() != Qt::PartiallyChecked)
                linea(QStringLiteral("AND COALESCE(") + columna + QStringLiteral(", 0) ="),
                      c->checkState() == Qt::Checked ? 1 : 0);
        };
        // The order of these calls only fixes the numbering of the parameters, which are bound by
        // name. Leyenda names the criteria in the same order.
        codigo(ComboPrincipal, DatosEntidad(m_decl.principal).columna);
        letra(ComboTip, QStringLiteral("pd.Tipo"));
        letra(ComboSit, QStringLiteral("s.Sit"));
        fechas(0, QStringLiteral("s.FecSin"));
        fechas(2, QStringLiteral("s.FecAlta"));
        fechas(4, QStringLiteral("s.FecBaja"));
        fechas(6, QStringLiteral("sp.FecPago"));
        marca(CheckBoxPag, QStringLiteral("sp.Pagado"));
        codigo(ComboPrd, QStringLiteral("s.Ramo"));
        if (const QString grupo = codigoGrupo(); !grupo.isEmpty()) {
            // A group takes every line of it: "12" to "1299" as texts.
            if (grupo.toInt() <= 99) {
                // Both names are taken before either value is appended, hence size and size + 1:
                // with three parameters so far they are p3 and p4. For "12" the range takes in
                // "1203" but not "13", which sorts after "1299" as text.
                const QString desde = QStringLiteral("p%1").arg(m_params.size());
                const QString hasta = QStringLiteral("p%1").arg(m_params.size() + 1);
                sql << QStringLiteral("AND pd.Grupo BETWEEN :%1 AND :%2").arg(desde, hasta);
                m_params.append({desde, grupo});
                m_params.append({hasta, grupo + QStringLiteral("99")});
            } else {
                linea(QStringLiteral("AND pd.Grupo ="), grupo);
            }
        }
        codigo(ComboCla, QStringLiteral("s.Clave"));
        marca(CheckBoxLes, QStringLiteral("s.Lesion"));
        marca(CheckBoxR, QStringLiteral("sp.Recobrar"));
        fechas(8, QStringLiteral("sp.FecA"));
        letra(ComboSR, QStringLiteral("sp.SitA"));
        marca(CheckBoxA, QStringLiteral("sp.Abonar"));
        fechas(10, QStringLiteral("sp.FecS"));
        letra(ComboSA, QStringLiteral("sp.SitS"));
        for (int i = 0; i < 2; ++i)
            codigo(ComboInf[i], DatosEntidad(m_decl.inferiores[i]).columna);
        // sc exists in the statement only if kContrarios was added, so this condition and the
        // contrarios flag must depend on the same test.
        codigo(ComboCC, QStringLiteral("sc.Compania"));
        codigo(ComboUR, QStringLiteral("p.UsoRie"));
        codigo(ComboCR, QStringLiteral("p.ClaRie"));
        codigo(ComboPob, QStringLiteral("s.Poblacion"));
        codigo(ComboPrv, QStringLiteral("s.Provincia"));
        // Kept for the print dialog, which sorts by group first and later returns to this column.
        // The bounds turn an index of -1, no entry, into the first order.
        m_campoOrden =
            QString::fromLatin1(kColumnasOrden[qBound(0, ComboOrden->currentIndex(), 6)]);
        // The statement without its order, to be wrapped by the totals query. The ORDER BY that
        // follows must stay a single last line, because OrdenaPor replaces exactly that one.
        const QString cuerpo = sql.join(QLatin1Char('\n'));
        sql << QStringLiteral("ORDER BY ") + m_campoOrden;

        // Read a page at a time in the chosen order, the payment's code telling rows apart.
        // A contrary insurer's join may repeat a payment: then every row is read.
        m_consulta->SetPagingKey(contrarios ? QString() : QStringLiteral("Codigo"));
        m_consulta->SetSQL(sql.join(QLatin1Char('\n')));
        for (const auto &p : m_params)
            m_consulta->ParamByName(p.first).SetValue(p.second);
        m_consulta->Open();
        if (m_consulta->IsEmpty()) {
            // Closing makes an empty result count as no selection. The progress window goes before
            // the message, so it isn't left showing behind it.
            m_consulta->Close();
            if (med)
                med->close();
            ui::error(QStringLiteral("No se han encontrado pagos."), this);
            return;
        }
        formatea();
        if (med)
            med->Mensaje(QStringLiteral("Calculando resultados"));
        // The number and the total in one pass of the database: the window holds the rows on
        // screen only. Each amount counts in the working currency: whole pesetas add as
        // pesetas.
        db::Query suma(&DApp->Base());
        // In pesetas each amount is rounded before adding: two payments of 1 euro at 166.386 count
        // 166 each and total 332, while rounding their sum would give 333.
        suma.SetSQL(
            QStringLiteral("SELECT COUNT(*), SUM(%1) FROM (%2) tramonta_tot")
                .arg(MonedaPesetas
                         ? QStringLiteral("ROUND(Importe * %1)").arg(kPesetasPorEuro.toString(3))
                         : QStringLiteral("Importe"),
                     cuerpo));
        // The inner statement carries the same parameter names, so the values must be bound again
        // for this query.
        for (const auto &p : m_params)
            suma.ParamByName(p.first).SetValue(p.second);
        suma.Open();
        const int n = suma.Fields(0).AsInteger();
        const db::Field &total = suma.Fields(1);
        // The pesetas sum is already in the working currency, while the euro sum first passes
        // through EurosAMoneda. Both end in MonedaAEuros, so m_total holds euros in either case.
        m_total = MonedaAEuros(MonedaPesetas ? Money::fromDouble(total.AsFloat())
                                             : EurosAMoneda(total.AsMoney()));
        LabelNumero->setText(QString::number(n));
        LabelTotal->setText(FormateaImporte(m_total));
        m_consulta->First();
        // Reached only with rows and totals in place; without a result the user stays on the
        // criteria.
        Paginas->setCurrentIndex(1);
    });
    modo();
}

// Reopens the same selection in another order. It splits the statement into lines and replaces the
// last, so lineaOrden must be a whole ORDER BY without line breaks; otherwise the next call would
// replace only part of it. Without an open query it does nothing. The criteria don't change, so
// count and total stay valid.
void TFormSinPago::OrdenaPor(const QString &lineaOrden)
{
    if (!m_consulta->Active())
        return;
    QStringList lineas = m_consulta->SQLText().split(QLatin1Char('\n'));
    m_consulta->Close();
    lineas.last() = lineaOrden;
    m_consulta->SetSQL(lineas.join(QLatin1Char('\n')));
    // The statement was set anew, so its parameters get their values again from the last
    // selection.
    for (const auto &p : m_params)
        m_consulta->ParamByName(p.first).SetValue(p.second);
    m_consulta->Open();
    formatea();
    modo();
}

// Called after each opening, in Selecciona and in OrdenaPor, so the fields keep their display
// format when the query is reopened.
void TFormSinPago::formatea()
{
    // Amounts in the working currency, the paid flag as "Si" or "No".
    AplicaFormatoMoneda(*m_consulta);
    m_consulta->FieldByName(QStringLiteral("Pagado")).OnGetText = [](const db::Field &f) {
        return f.AsInteger() != 0 ? QStringLiteral("Si") : QStringLiteral("No");
    };
}

// "Poliza" is the field with the policy's internal code, which joins to Poliza.Codigo. The policy
// number the user knows is the field Pol.
void TFormSinPago::Poliza()
{
    AbreDesdeFilaSin(this, *m_consulta, AccionFilaSin::Poliza, QStringLiteral("Poliza"));
}

// Uses the policy's code as well, since the receipts are reached through the policy and not
// through the claim.
void TFormSinPago::Recibos()
{
    AbreDesdeFilaSin(this, *m_consulta, AccionFilaSin::Recibos, QStringLiteral("Poliza"));
}

// The claim's code is in "Siniestro"; the row's own "Codigo" belongs to the payment.
void TFormSinPago::Siniestro()
{
    AbreDesdeFilaSin(this, *m_consulta, AccionFilaSin::Siniestro, QStringLiteral("Siniestro"));
}

// The dialog lives on the stack and runs modally, so its reference to this window holds for as
// long as it is open.
void TFormSinPago::Imprimir()
{
    if (!Seleccionada())
        return;
    TFormSinCIaPagImprimir d(*this, this);
    ui::EjecutaModal(d);
}

// Describes the criteria in use for the printed list, separated by spaces, such as "Autos Sit:
// Abiertos Pagados: Si". Unused criteria leave no trace. The caller passes the caption of the main
// party, because the short and the detailed list may spell it differently.
QString TFormSinPago::Leyenda(const QString &piezaPrincipal) const
{
    QStringList piezas;
    auto nombre = [&](TComboCodigo *c, const QString &prefijo) {
        if (c->Codigo() != 0)
            piezas << prefijo + c->currentText();
    };
    auto letra = [&](QComboBox *c, const char *a, const char *b, const char *ta, const char *tb) {
        if (c->currentText() == QLatin1String(a))
            piezas << QString::fromUtf8(ta);
        else if (c->currentText() == QLatin1String(b))
            piezas << QString::fromUtf8(tb);
    };
    auto fechas = [&](int i, const QString &prefijo) {
        // An empty field still returns its slashes, so they are removed before the test. With one
        // end filled both are printed, the open one with the mask's blanks: "F. Pago:
        // 01/02/2020-__/__/____".
        if (!EditFecha[i]->text().remove(QLatin1Char('/')).trimmed().isEmpty() ||
            !EditFecha[i + 1]->text().remove(QLatin1Char('/')).trimmed().isEmpty())
            piezas << prefijo + EditFecha[i]->displayText() + QLatin1Char('-') +
                          EditFecha[i + 1]->displayText();
    };
    auto marca = [&](QCheckBox *c, const QString &prefijo) {
        if (c->checkState() != Qt::PartiallyChecked)
            piezas << prefijo + (c->checkState() == Qt::Checked ? QStringLiteral("Si")
                                                                : QStringLiteral("No"));
    };
    nombre(ComboPrincipal, piezaPrincipal);
    letra(ComboTip, "A", "D", "Autos", "Diversos");
    letra(ComboSit, "A", "C", "Sit: Abiertos", "Sit: Cerrados");
    fechas(0, QStringLiteral("F. Sntro.: "));
    fechas(2, QStringLiteral("F. Apert.: "));
    fechas(4, QStringLiteral("F. Cierre: "));
    fechas(6, QStringLiteral("F. Pago: "));
    marca(CheckBoxPag, QStringLiteral("Pagados: "));
    nombre(ComboPrd, QStringLiteral("Producto: "));
    if (!codigoGrupo().isEmpty())
        piezas << QStringLiteral("Ramo: ") + ComboRam->currentText();
    nombre(ComboCla, QStringLiteral("Clave: "));
    marca(CheckBoxLes, QStringLiteral("Lesionados: "));
    marca(CheckBoxR, QStringLiteral("Recobrar: "));
    fechas(8, QStringLiteral("F. Recobrar: "));
    letra(ComboSR, "P", "L", "Recobros pendientes", "Recobros liquidados");
    marca(CheckBoxA, QStringLiteral("Abonar: "));
    fechas(10, QStringLiteral("F. Abonar: "));
    letra(ComboSA, "P", "L", "Abonos pendientes", "Abonos liquidados");
    for (int i = 0; i < 2; ++i)
        nombre(ComboInf[i], DatosEntidad(m_decl.inferiores[i]).leyenda);
    nombre(ComboCC, QStringLiteral("Cía contrario: "));
    nombre(ComboUR, QStringLiteral("Uso riesgo: "));
    nombre(ComboCR, QStringLiteral("Clase riesgo: "));
    nombre(ComboPob, QStringLiteral("Población sntro.: "));
    nombre(ComboPrv, QStringLiteral("Provincia sntro.: "));
    return piezas.join(QLatin1Char(' '));
}

namespace {

// Holds everything that tells the three windows apart. The lower row takes the two parties that
// are not the main one, so each party appears once among the main and lower combos. Fields not set
// here keep the defaults of the struct.
DeclaracionSinPago declaracionSinPago(EntidadSinPago e)
{
    DeclaracionSinPago d;
    d.principal = e;
    d.filtroSubagente = QStringLiteral("Estado='A' OR Estado='M'");
    switch (e) {
    case EntidadSinPago::Compania:
        d.nombre = QStringLiteral("FormSinCiaPago");
        d.titulo = QStringLiteral("Informe siniestros compañías · Pagos");
        d.ayuda = 43200;
        d.etiquetaPrincipal = QStringLiteral("Co&mpañía");
        d.inferiores[0] = EntidadSinPago::Subagente;
        d.inferiores[1] = EntidadSinPago::Proveedor;
        d.tituloImprimir = QStringLiteral("Sntro. Cía Pagos · Imprimir");
        d.separado = QStringLiteral("&Separado por compañía");
        d.tituloTrabajo = QStringLiteral("Informe siniestros compañías · Pagos");
        d.tituloCabecera = QStringLiteral("Siniestros compañías · Pagos");
        d.pieEntidad = QStringLiteral("TOTAL COMPAÑÏA");
        d.leyendaAbr = d.leyendaDet = QStringLiteral("Compañía: ");
        d.claseAbr = QStringLiteral("TQRInfSinCiaPagAbr");
        d.claseDet = QStringLiteral("TQRInfSinCiaPagDet");
        break;
    case EntidadSinPago::Subagente:
        d.nombre = QStringLiteral("FormSinSubPago");
        d.titulo = QStringLiteral("Informe siniestros sub/agentes · Pagos");
        d.ayuda = 42400;
        d.etiquetaPrincipal = QStringLiteral("Sub/&agente");
        d.inferiores[0] = EntidadSinPago::Compania;
        d.inferiores[1] = EntidadSinPago::Proveedor;
        d.filtroSubagente = QStringLiteral("Estado='A' Or Estado='M'");
        d.tituloImprimir = QStringLiteral("Sntro. sub/agentes Pagos · Imprimir");
        d.separado = QStringLiteral("&Separado por sub/agente");
        d.tituloTrabajo = QStringLiteral("Informe siniestros sub/agentes · Pagos");
        d.tituloCabecera = QStringLiteral("Siniestros sub/agentes · Pagos");
        d.pieEntidad = QStringLiteral("TOTAL SUB/AGENTE");
        d.leyendaAbr = QStringLiteral("Sub/agente: ");
        d.leyendaDet = QStringLiteral("Sub/Agente: ");
        d.claseAbr = QStringLiteral("TQRInfSinSubPagAbr");
        d.claseDet = QStringLiteral("TQRInfSinSubPagDet");
        d.cabeceraDet = 36;
        break;
    case EntidadSinPago::Proveedor:
        d.nombre = QStringLiteral("FormSinProPago");
        d.titulo = QStringLiteral("Informe siniestros proveedores · Pagos");
        d.ayuda = 42500;
        d.etiquetaPrincipal = QStringLiteral("Pro&veedor");
        d.inferiores[0] = EntidadSinPago::Compania;
        d.inferiores[1] = EntidadSinPago::Subagente;
        d.tituloImprimir = QStringLiteral("Sntro. proveedor Pagos · Imprimir");
        d.separado = QStringLiteral("&Separado por proveedor");
        d.tituloTrabajo = QStringLiteral("Informe siniestros proveedores · Pagos");
        d.tituloCabecera = QStringLiteral("Siniestros proveedores · Pagos");
        d.pieEntidad = QStringLiteral("TOTAL PROVEEDOR");
        d.leyendaAbr = d.leyendaDet = QStringLiteral("Proveedor: ");
        d.claseAbr = QStringLiteral("TQRInfSinProPagAbr");
        d.claseDet = QStringLiteral("TQRInfSinProPagDet");
        break;
    }
    return d;
}

// Each pointer goes null by itself when its window closes and is deleted, so a window that is gone
// is not taken for an open one.
QPointer<TFormSinCiaPago> VentanaSinCiaPago;
QPointer<TFormSinSubPago> VentanaSinSubPago;
QPointer<TFormSinProPago> VentanaSinProPago;

// Registration takes place when these constants are initialised, at program start. The window is
// built inside the inner lambda, when the action runs, because its constructor already needs the
// database.
const RegistroAccion regCiaPago("ActionInfPagSinCompania", [](TAnfitrion &inicio) {
    inicio.AbreUnica(VentanaSinCiaPago, [] { return new TFormSinCiaPago; });
});
const RegistroAccion regSubPago("ActionInfPagSinAgente", [](TAnfitrion &inicio) {
    inicio.AbreUnica(VentanaSinSubPago, [] { return new TFormSinSubPago; });
});
const RegistroAccion regProPago("ActionInfPagSinProveedor", [](TAnfitrion &inicio) {
    inicio.AbreUnica(VentanaSinProPago, [] { return new TFormSinProPago; });
});

// The grouping options: caption and sort column; the fifth and sixth are the lower row's.
struct OpcionAgrupa
{
    QString titulo, columna;
};
// The position in this list is the group's number: the dialog's radio buttons follow it and
// Agrupacion passes it to the report. Reordering the entries changes what the report receives.
// "Ninguno" has no column and so adds nothing to the order.
QList<OpcionAgrupa> opcionesAgrupa(const DeclaracionSinPago &d)
{
    return {{QStringLiteral("Ninguno"), QString()},
            {QStringLiteral("Producto"), QStringLiteral("s.Ramo")},
            {QStringLiteral("Ramo"), QStringLiteral("pd.Grupo")},
            {QStringLiteral("Clave sntro."), QStringLiteral("s.Clave")},
            {DatosEntidad(d.inferiores[0]).etiqueta, DatosEntidad(d.inferiores[0]).columna},
            {DatosEntidad(d.inferiores[1]).etiqueta, DatosEntidad(d.inferiores[1]).columna},
            {QStringLiteral("Uso riesgo"), QStringLiteral("p.UsoRie")},
            {QStringLiteral("Clase riesgo"), QStringLiteral("p.ClaRie")},
            {QStringLiteral("Población sntro."), QStringLiteral("s.Poblacion")},
            {QStringLiteral("Provincia sntro."), QStringLiteral("s.Provincia")}};
}

} // namespace

// The three window classes add no behaviour; each hands its own declaration to the base.
TFormSinCiaPago::TFormSinCiaPago(QWidget *parent)
    : TFormSinPago(declaracionSinPago(EntidadSinPago::Compania), parent)
{
}

TFormSinSubPago::TFormSinSubPago(QWidget *parent)
    : TFormSinPago(declaracionSinPago(EntidadSinPago::Subagente), parent)
{
}

TFormSinProPago::TFormSinProPago(QWidget *parent)
    : TFormSinPago(declaracionSinPago(EntidadSinPago::Proveedor), parent)
{
}

// Takes its captions and grouping options from the window's declaration, so one dialog serves the
// three windows.
TFormSinCIaPagImprimir::TFormSinCIaPagImprimir(TFormSinPago &ventana, QWidget *parent)
    : QDialog(parent), m_ventana(ventana)
{
    const DeclaracionSinPago &d = ventana.declaracion();
    setObjectName(d.nombre + QStringLiteral("Imprimir"));
    setWindowTitle(d.tituloImprimir);
    auto *lay = new QVBoxLayout(this);
    // Kind of list and grouping sit in separate boxes because radio buttons exclude each other
    // within the same parent; in one box, choosing a group would uncheck the kind.
    auto *inf = new QGroupBox(QStringLiteral("I&nforme"));
    auto *li = new QHBoxLayout(inf);
    RadioAbr = new QRadioButton(QStringLiteral("Abreviado"));
    RadioDet = new QRadioButton(QStringLiteral("Detallado"));
    RadioAbr->setChecked(true);
    li->addWidget(RadioAbr);
    li->addWidget(RadioDet);
    lay->addWidget(inf);
    CheckBoxSep = new QCheckBox(d.separado);
    // With a main party chosen there is only one to list and nothing to separate.
    CheckBoxSep->setEnabled(ventana.PrincipalCodigo() == 0);
    lay->addWidget(CheckBoxSep);
    auto *agr = new QGroupBox(QStringLiteral("A&grupado por"));
    auto *la = new QGridLayout(agr);
    const QList<OpcionAgrupa> opciones = opcionesAgrupa(d);
    for (int i = 0; i < 10; ++i) {
        RadioAgr[i] = new QRadioButton(opciones[i].titulo);
        // Three options to a row: number 5 goes to row 1, column 2.
        la->addWidget(RadioAgr[i], i / 3, i % 3);
    }
    RadioAgr[0]->setChecked(true);
    lay->addWidget(agr);
    auto *com = new QHBoxLayout;
    EditCom = new QLineEdit;
    auto *lCom = new QLabel(QStringLiteral("Comentario"));
    lCom->setBuddy(EditCom);
    com->addWidget(lCom);
    com->addWidget(EditCom, 1);
    lay->addLayout(com);
    CheckBoxSel = new QCheckBox(QStringLiteral("Mostrar criterios"));
    CheckBoxSel->setChecked(true);
    lay->addWidget(CheckBoxSel);
    auto *bot = new QHBoxLayout;
    ButtonCerrar = new QPushButton(QStringLiteral("&Cerrar"));
    ButtonImprimir = new QPushButton(QStringLiteral("&Impr."));
    ButtonImprimir->setToolTip(QStringLiteral("Imprimir"));
    ButtonPrevisualizar = new QPushButton(QStringLiteral("Pre&v."));
    ButtonPrevisualizar->setToolTip(QStringLiteral("Previsualizar"));
    bot->addStretch(1);
    for (QPushButton *b : {ButtonCerrar, ButtonImprimir, ButtonPrevisualizar}) {
        // Without this, pressing Enter in the comment field would trigger one of the dialog's
        // buttons.
        b->setAutoDefault(false);
        bot->addWidget(b);
    }
    lay->addLayout(bot);
    connect(ButtonCerrar, &QPushButton::clicked, this, &QDialog::reject);
    // After printing the dialog closes, also if the printer set-up was cancelled. Previewing
    // leaves it open for another try.
    connect(ButtonImprimir, &QPushButton::clicked, this, [this] {
        Imprime(false);
        accept();
    });
    connect(ButtonPrevisualizar, &QPushButton::clicked, this, [this] { Imprime(true); });
}

// Number of the chosen group, matching opcionesAgrupa; 0 is "Ninguno" and also the answer if no
// button is checked.
int TFormSinCIaPagImprimir::Agrupacion() const
{
    for (int i = 0; i < 10; ++i)
        if (RadioAgr[i]->isChecked())
            return i;
    return 0;
}

// A disabled box counts as unchecked whatever its mark.
bool TFormSinCIaPagImprimir::Separado() const
{
    return CheckBoxSep->isEnabled() && CheckBoxSep->isChecked();
}

bool TFormSinCIaPagImprimir::Detallado() const
{
    return RadioDet->isChecked();
}

// Columns that must lead the sort so that the rows of a group come together. The main party goes
// before the group, as the outer level: separated by insurer and grouped by key gives "s.Compania,
// s.Clave". Empty when neither is asked for, and then the query is left as it is.
QString TFormSinCIaPagImprimir::Prefijo() const
{
    QString prefijo = opcionesAgrupa(m_ventana.declaracion())[Agrupacion()].columna;
    if (Separado()) {
        const QString entidad = DatosEntidad(m_ventana.declaracion().principal).columna;
        prefijo = prefijo.isEmpty() ? entidad : entidad + QStringLiteral(", ") + prefijo;
    }
    return prefijo;
}

// Sorts the window's query for the report, builds the report on it and sends it to the printer or
// the preview. The window is restored after the guarded block has ended, so the rows keep the
// report's order while it is being made.
void TFormSinCIaPagImprimir::Imprime(bool previsualizar)
{
    // The window gets its own order and its grid back, also after a failure.
    struct Restaura
    {
        TFormSinPago &v;
        // Set only when the query was re-sorted, so a plain list doesn't reopen it for nothing.
        bool reordenado = false;
        ~Restaura()
        {
            // Guarded because this runs in a destructor, where an escaping exception would end the
            // program.
            if (reordenado)
                ui::guarded(&v, [&] { v.OrdenaPor(QStringLiteral("ORDER BY ") + v.CampoOrden()); });
            // Comes after the reordering, so the grid is attached to the query in its final order.
            v.DBGridPag->setDataSource(v.Fuente);
        }
    } restaura{m_ventana};
    // The report moves through the same query the grid shows; detached, the grid doesn't follow
    // row by row.
    m_ventana.DBGridPag->setDataSource(nullptr);
    ui::guarded(this, [&] {
        // Declared outside the inner block so that the report outlives it. The hourglass and the
        // progress window end with that block, before the set-up dialog or the preview appears.
        std::unique_ptr<report::Report> r;
        {
            ui::HourglassGuard reloj;
            const TrabajoEnCurso enCurso(this);
            QPointer<TFormMed> med = IniciaProgreso(this, windowTitle(), 0);
            struct Cierra
            {
                QPointer<TFormMed> &m;
                ~Cierra()
                {
                    if (m)
                        m->close();
                }
            } cierra{med};
            if (med)
                med->Mensaje(QStringLiteral("Preparando informe"));
            // Grouped or separated: the rows come sorted by them, then by the window's order.
            if (const QString prefijo = Prefijo(); !prefijo.isEmpty()) {
                restaura.reordenado = true;
                // The window's own column goes last and sorts the rows within each group, for
                // example "ORDER BY s.Compania, s.Clave, sp.FecPago".
                m_ventana.OrdenaPor(QStringLiteral("ORDER BY ") + prefijo + QStringLiteral(", ") +
                                    m_ventana.CampoOrden());
            }
            r = CreaInformeSinPago(m_ventana, {Detallado(), Separado(), Agrupacion(),
                                               CheckBoxSel->isChecked(), EditCom->text()});
        }
        // When a receiver is set, it gets the report before prepare() and nothing is printed or
        // previewed.
        if (Destino) {
            Destino(*r);
            return;
        }
        r->prepare();
        auto impresora = ImpresoraDe(*r);
        // The preview needs no printer set-up. For printing, cancelling the set-up means nothing
        // is printed.
        if (previsualizar)
            Previsualiza(impresora);
        else if (impresora->printSetup(this))
            impresora->print();
    });
}
