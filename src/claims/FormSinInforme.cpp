/*
 * Searches claims and shows them in a grid with the current row's details beneath, in windows that
 * filter by company, sub-agent or provider. A DeclaracionInformeSin carries what differs and
 * TFormSinInforme builds itself from it. Selecciona turns the filled controls into SQL lines and
 * bound values and opens the query; OrdenaPor later swaps the last line and reopens it with the
 * same values. The row buttons hand the current row to AbreDesdeFilaSin. Printing goes through
 * TFormSinCiaImprimir, which uses the window's own query and then puts its order and grid back.
 */
#include "claims/FormSinInforme.h"

#include "claims/FilaSiniestro.h"
#include "claims/FormSinClave.h"
#include "claims/FormSiniestro.h"
#include "claims/QRSinInforme.h"
#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Ayuda.h"
#include "core/DApp.h"
#include "core/Permisos.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/report/ReportPrinter.h"
#include "platform/sys/Formats.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FieldRow.h"
#include "platform/ui/HourglassGuard.h"
#include "platform/ui/Modal.h"
#include "policies/FormPoliza.h"
#include "receipts/FormDlgPolLisRecibo.h"
#include "ui/BotonInforme.h"
#include "ui/ComboCodigo.h"
#include "ui/FormPrevisualizar.h"
#include "ui/Selecciona.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The base text, one line a row; the names the grid shows are looked up before the inner
// joins, whose last condition the criteria lines extend.
const QStringList kBase = {
    QStringLiteral("SELECT sin.Codigo, sin.Compania, sin.FecAlta, sin.FecBaja, sin.FecSin,"),
    QStringLiteral("sin.SinCia, sin.Ramo, sin.Sit, prd.Tipo, sin.Tomador, sin.Conductor,"),
    QStringLiteral("sin.MatRef, sin.Riesgo, sin.Via, sin.Direccion, sin.Postal,"),
    QStringLiteral("sin.Poblacion, sin.Provincia, sin.Clave, sin.Perito, sin.FecPer,"),
    QStringLiteral("sin.Taller, sin.FecTal, sin.Subagente, sin.Proveedor,"),
    QStringLiteral("sin.Poliza as IDPoliza,"),
    QStringLiteral("pol.Poliza,"),
    QStringLiteral("sub.Subagente as lSub, tom.Cliente as lTom, cla.Clave as lCla, "
                   "cia.Compania as lCia, pro.Proveedor as lPro"),
    QStringLiteral("FROM Siniestr sin"),
    QStringLiteral("LEFT OUTER JOIN Subagent sub on sub.Codigo = sin.Subagente"),
    QStringLiteral("LEFT OUTER JOIN Cliente tom on tom.Codigo = sin.Tomador"),
    QStringLiteral("LEFT OUTER JOIN SinCla cla on cla.Codigo = sin.Clave"),
    QStringLiteral("LEFT OUTER JOIN Compania cia on cia.Codigo = sin.Compania"),
    QStringLiteral("LEFT OUTER JOIN Proveedo pro on pro.Codigo = sin.Proveedor"),
    QStringLiteral("INNER JOIN poliza pol on pol.Codigo = sin.Poliza"),
    QStringLiteral("INNER JOIN Ramo prd on prd.Codigo = sin.Ramo"),
};

// The provider window offers the eighth.
const char *const kOrdenes[] = {"Nº Sntro.", "Póliza Nº",  "Sntro. Cía. Nº", "F. Alta",
                                "F. Sntro.", "Sub/agente", "Compañía",       "Proveedor"};

// The mask fixes the slashes and shows an underscore for a digit not yet typed.
QLineEdit *editFecha()
{
    auto *e = new QLineEdit;
    e->setInputMask(QStringLiteral("99/99/9999;_"));
    ui::fitToMask(e);
    return e;
}

// A date field holding no valid date is no criterion.
QDate fechaDe(const QLineEdit *e)
{
    // An untouched field reads as "//" and a half-typed one as something like "05/03/"; neither
    // parses, so both give an invalid date.
    return QDate::fromString(e->text(), QStringLiteral("dd/MM/yyyy"));
}

} // namespace

// Builds the query, the controls and the connections in that order and ends with Nuevo, which
// leaves the window blank with the query closed. No claim is read until the user asks for a
// selection.
TFormSinInforme::TFormSinInforme(const DeclaracionInformeSin &decl, QWidget *parent)
    : QWidget(parent), m_decl(decl)
{
    setObjectName(decl.nombre);
    setWindowTitle(decl.titulo);
    // Closing the window destroys it, which also clears the QPointer that refers to it at the end
    // of this file.
    setAttribute(Qt::WA_DeleteOnClose);
    m_consulta = std::make_unique<db::Query>(&DApp->Base());
    // Read a page at a time in the chosen order; the claim number tells rows apart.
    m_consulta->SetPagingKey(QStringLiteral("Codigo"));
    m_consulta->SetLockRecords(false);
    m_consulta->AddCalcField({QStringLiteral("Lugar"), db::FieldType::String, 100});
    // Joins the parts that hold text with single spaces, so a missing one leaves no gap: "Calle",
    // "Mayor 5" and "28001" give "Calle Mayor 5 28001", and without the first "Mayor 5 28001".
    m_consulta->OnCalcFields = [](db::Dataset &ds) {
        QStringList partes;
        for (const char *f : {"Via", "Direccion", "Postal"})
            if (const QString t = ds.FieldByName(QString::fromLatin1(f)).AsString(); !t.isEmpty())
                partes << t;
        ds.FieldByName(QStringLiteral("Lugar")).SetValue(partes.join(QLatin1Char(' ')));
    };
    // The source holds a plain pointer to the query, which the window's m_consulta owns.
    Fuente = new db::DataSource(m_consulta.get(), this);

    auto *lay = new QVBoxLayout(this);
    auto *criterios = new QGroupBox;
    auto *g = new QGridLayout(criterios);
    ComboParte = new TComboCodigo;
    // The party decides which table the first combo looks up and which pick list its button opens.
    switch (decl.parte) {
    case ParteInformeSin::Subagente:
        // The same condition is given to the combo and to its pick list; changing one alone would
        // let the list offer sub-agents that the combo leaves out.
        ComboParte->Restringe(QStringLiteral("Estado='A' Or Estado='M'"));
        ComboParte->Configura(QStringLiteral("Subagent"), QStringLiteral("Subagente"), [](int c) {
            return SeleccionaSubAgenteFiltro(c, QStringLiteral("Estado='A' Or Estado='M'"));
        });
        break;
    case ParteInformeSin::Proveedor:
        ComboParte->Configura(QStringLiteral("Proveedo"), QStringLiteral("Proveedor"),
                              &SeleccionaProveedor);
        break;
    case ParteInformeSin::Compania:
        ComboParte->Configura(QStringLiteral("Compania"), QStringLiteral("Compania"),
                              &SeleccionaCompania);
        break;
    }
    auto *lParte = new QLabel(decl.etiquetaParte);
    lParte->setBuddy(ComboParte);
    ComboTipo = new QComboBox;
    ComboTipo->addItems({QString(), QStringLiteral("A"), QStringLiteral("D")});
    ComboTipo->setToolTip(QStringLiteral("(A) Autos y (D) Diversos"));
    ComboSit = new QComboBox;
    ComboSit->addItems({QString(), QStringLiteral("A"), QStringLiteral("C")});
    ComboSit->setToolTip(QStringLiteral("(A) Abiertos y (C) Cerrados"));
    ComboClave = new TComboCodigo(QStringLiteral("SinCla"), QStringLiteral("Clave"),
                                  &SeleccionaClaveSiniestro);
    ComboOrden = new QComboBox;
    // The position in this combo is the number LineaOrden hands to CampoOrdenSin, so the texts in
    // kOrdenes must stay in that function's order. The declaration says how many of them are
    // offered.
    for (int i = 0; i < decl.ordenes; ++i)
        ComboOrden->addItem(QString::fromUtf8(kOrdenes[i]));
    // Taken by reference to the pointer, so the array itself is filled. The six fields are pairs
    // of from and to: 0 and 1 for the loss, 2 and 3 for the opening, 4 and 5 for the closing.
    // Selecciona works out column and operator from these positions.
    for (QLineEdit *&e : EditFecha)
        e = editFecha();
    g->addWidget(lParte, 0, 0);
    g->addWidget(ComboParte, 0, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Tip.")), 0, 4);
    g->addWidget(ComboTipo, 0, 5);
    g->addWidget(new QLabel(QStringLiteral("Sit.")), 0, 6);
    g->addWidget(ComboSit, 0, 7);
    g->addWidget(new QLabel(QStringLiteral("Fecha Siniestro")), 1, 0);
    g->addWidget(EditFecha[0], 1, 1);
    g->addWidget(EditFecha[1], 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Fecha de alta")), 1, 4);
    g->addWidget(EditFecha[2], 1, 5);
    g->addWidget(EditFecha[3], 1, 6);
    g->addWidget(new QLabel(QStringLiteral("Clave")), 2, 0);
    g->addWidget(ComboClave, 2, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Fecha de baja")), 2, 4);
    g->addWidget(EditFecha[4], 2, 5);
    g->addWidget(EditFecha[5], 2, 6);
    g->addWidget(new QLabel(QStringLiteral("Ordenado")), 3, 0);
    g->addWidget(ComboOrden, 3, 1, 1, 3);
    g->setColumnStretch(8, 1);
    lay->addWidget(criterios);

    auto *lGrid = new QLabel(QStringLiteral("Sinies&tros"));
    Grid = new ui::DBGrid(Fuente);
    lGrid->setBuddy(Grid);
    QList<ui::GridColumn> columnas = {{QStringLiteral("Codigo"), QStringLiteral("Nº Sntro."), 70},
                                      {QStringLiteral("Tipo"), QStringLiteral("T"), 25},
                                      {QStringLiteral("Poliza"), QStringLiteral("Póliza Nº"), 100},
                                      {QStringLiteral("lTom"), QStringLiteral("Tomador"), 200},
                                      {QStringLiteral("lCia"), QStringLiteral("Compañía"), 160},
                                      {QStringLiteral("Sit"), QStringLiteral("Sit."), 35},
                                      {QStringLiteral("FecSin"), QStringLiteral("F. Sntro."), 80},
                                      {QStringLiteral("FecAlta"), QStringLiteral("F. Alta"), 80}};
    // The eight columns above are common to the windows; the rest depends on the party. The
    // company window adds neither sub-agent nor provider.
    if (decl.parte == ParteInformeSin::Subagente)
        columnas += {{QStringLiteral("lSub"), QStringLiteral("Sub/agente"), 160},
                     {QStringLiteral("SinCia"), QStringLiteral("Nº Sntro. Cía."), 110},
                     {QStringLiteral("lCla"), QStringLiteral("Clave"), 130}};
    else if (decl.parte == ParteInformeSin::Proveedor)
        columnas += {{QStringLiteral("lCla"), QStringLiteral("Clave"), 130},
                     {QStringLiteral("lPro"), QStringLiteral("Proveedor"), 160},
                     {QStringLiteral("SinCia"), QStringLiteral("Nº Sntro. Cía."), 110}};
    else
        columnas += {{QStringLiteral("lCla"), QStringLiteral("Clave"), 130},
                     {QStringLiteral("SinCia"), QStringLiteral("Nº Sntro. Cía."), 110}};
    Grid->setColumns(columnas);
    lay->addWidget(lGrid);
    lay->addWidget(Grid, 1);

    auto *pie = new QGridLayout;
    // Makes a framed label for a value of the footer.
    auto valor = [] {
        auto *l = new QLabel;
        l->setFrameShape(QFrame::StyledPanel);
        l->setMinimumWidth(120);
        return l;
    };
    LabelRiesgo = valor();
    LabelMatRef = valor();
    LabelLugar = valor();
    LabelNumero = valor();
    LabelNumero->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pie->addWidget(new QLabel(QStringLiteral("Riesgo")), 0, 0);
    pie->addWidget(LabelRiesgo, 0, 1);
    pie->addWidget(new QLabel(QStringLiteral("Matr./Ref.")), 0, 2);
    pie->addWidget(LabelMatRef, 0, 3);
    pie->addWidget(new QLabel(QStringLiteral("Nº Sin.")), 0, 4);
    pie->addWidget(LabelNumero, 0, 5);
    pie->addWidget(new QLabel(QStringLiteral("Lugar")), 1, 0);
    pie->addWidget(LabelLugar, 1, 1, 1, 5);
    pie->setColumnStretch(1, 3);
    pie->setColumnStretch(3, 1);
    lay->addLayout(pie);

    auto *bot = new QHBoxLayout;
    auto boton = [bot](const QString &t, const QString &pista) {
        return BotonInforme(bot, t, pista);
    };
    ButtonCerrar = boton(QStringLiteral("&Cerrar"), QString());
    bot->addStretch(1);
    ButtonImprimir = boton(QStringLiteral("&Impr."), QStringLiteral("Imprimir"));
    ButtonAyuda = boton(QStringLiteral("A&yud."), QStringLiteral("Ayuda"));
    ButtonSeleccionar = boton(QStringLiteral("Se&l."), QStringLiteral("Seleccionar"));
    ButtonNuevo = boton(QStringLiteral("&Nuev."), QStringLiteral("Nuevo"));
    ButtonPoliza = boton(QStringLiteral("&Pól."), QStringLiteral("Póliza"));
    ButtonRecibos = boton(QStringLiteral("&Rec."), QStringLiteral("Recibos"));
    ButtonSiniestro = boton(QStringLiteral("&Sin."), QStringLiteral("Siniestros"));
    lay->addLayout(bot);

    connect(ButtonCerrar, &QPushButton::clicked, this, [this] { close(); });
    connect(ButtonImprimir, &QPushButton::clicked, this, [this] { Imprimir(); });
    connect(ButtonAyuda, &QPushButton::clicked, this,
            [this] { AbreAyuda(this, QString::number(m_decl.ayuda)); });
    connect(ButtonSeleccionar, &QPushButton::clicked, this, [this] { Selecciona(); });
    connect(ButtonNuevo, &QPushButton::clicked, this, [this] { Nuevo(); });
    connect(ButtonPoliza, &QPushButton::clicked, this, [this] { Poliza(); });
    connect(ButtonRecibos, &QPushButton::clicked, this, [this] { Recibos(); });
    connect(ButtonSiniestro, &QPushButton::clicked, this, [this] { Siniestro(); });
    // The activated signal comes from a choice by the user, not from setCurrentIndex, so setting
    // the combo from code does not reopen the query.
    connect(ComboOrden, &QComboBox::activated, this, [this] { CambiaOrden(); });
    // Moving to another row refreshes the footer.
    m_consulta->AfterScroll = [this](db::Dataset &) { muestraActual(); };

    ComboOrden->setCurrentIndex(0);
    // Has to come after the labels and combos exist, because it clears them and writes the footer.
    Nuevo();
    resize(1000, 620);
}

// The body runs before the members and the child widgets are destroyed, so the query is closed
// while the source, the grid and the labels are still there.
TFormSinInforme::~TFormSinInforme()
{
    m_consulta->Close();
}

// Selecciona closes a result without rows, so an active query also means that the last search
// found something.
bool TFormSinInforme::Seleccionada() const
{
    return m_consulta->Active();
}

// Clears the criteria and closes the query, which empties the grid. The chosen order is left as it
// is.
void TFormSinInforme::Nuevo()
{
    ComboTipo->setCurrentIndex(0);
    ComboSit->setCurrentIndex(0);
    for (QLineEdit *e : EditFecha)
        e->clear();
    ComboParte->PonCodigo(0);
    ComboClave->PonCodigo(0);
    ComboParte->setFocus();
    m_consulta->Close();
    muestraActual();
}

QString TFormSinInforme::LineaOrden(int orden) const
{
    // The index is kept within the orders this window offers: a combo with nothing selected gives
    // -1 and is taken as 0, and with eight orders a 9 would become 7.
    return QStringLiteral("ORDER BY ") + CampoOrdenSin(qBound(0, orden, m_decl.ordenes - 1));
}

// The statement is kBase, one line for each criterion in use, and the order line. The criteria
// begin with "And" because they extend the condition of the last inner join, and there is no
// WHERE. The values go to m_params as well, so that OrdenaPor can bind them again.
void TFormSinInforme::Selecciona()
{
    ui::guarded(this, [&] {
        ui::HourglassGuard reloj;
        m_consulta->Close();
        QStringList sql = kBase;
        m_params.clear();
        // Adds the SQL line and its value together, so the text never names a parameter without a
        // value: "And sin.Sit =" with the name sit becomes "And sin.Sit = :sit".
        auto linea = [&](const QString &texto, const QString &nombre, const QVariant &v) {
            sql << texto + QStringLiteral(" :") + nombre;
            m_params.append({nombre, v});
        };
        // Code 0 means that no party was chosen, and the search then covers them all.
        if (ComboParte->Codigo() != 0)
            linea(m_decl.lineaParte, QStringLiteral("parte"), ComboParte->Codigo());
        // The declaration gives the column without its operator, which is added here.
        if (!ComboTipo->currentText().isEmpty())
            linea(m_decl.lineaTipo + QStringLiteral(" ="), QStringLiteral("tipo"),
                  ComboTipo->currentText());
        if (!ComboSit->currentText().isEmpty())
            linea(QStringLiteral("And sin.Sit ="), QStringLiteral("sit"), ComboSit->currentText());
        // i / 2 picks the column and i % 2 the operator. For i = 3 that is sin.FecAlta with "<=",
        // giving "And sin.FecAlta <= :f3". Both ends of a range are included, and either may be
        // left blank.
        const char *const campos[] = {"sin.FecSin", "sin.FecAlta", "sin.FecBaja"};
        for (int i = 0; i < 6; ++i) {
            // The key comes between the opening and the closing dates, as the Part lists them.
            if (i == 4 && ComboClave->Codigo() != 0)
                linea(QStringLiteral("And sin.Clave ="), QStringLiteral("clave"),
                      ComboClave->Codigo());
            // A blank or incomplete field adds no line, so that end of the range stays open.
            const QDate f = fechaDe(EditFecha[i]);
            if (f.isValid())
                linea(QStringLiteral("And %1 %2")
                          .arg(QLatin1String(campos[i / 2]),
                               i % 2 ? QStringLiteral("<=") : QStringLiteral(">=")),
                      QStringLiteral("f%1").arg(i), f);
        }
        // The order must be the last line of the text, since OrdenaPor replaces whatever is there.
        sql << LineaOrden(ComboOrden->currentIndex());
        m_consulta->SetSQL(sql.join(QLatin1Char('\n')));
        // The values are bound after SetSQL, once the text that names the parameters is in place.
        for (const auto &p : m_params)
            m_consulta->ParamByName(p.first).SetValue(p.second);
        m_consulta->Open();
        // An empty result is closed again, so the window behaves as if nothing had been selected:
        // the row buttons refuse and Imprimir does nothing.
        if (m_consulta->IsEmpty()) {
            m_consulta->Close();
            m_numero = 0;
        } else {
            m_consulta->First();
            m_numero = m_consulta->RecordCount();
        }
    });
    LabelNumero->setText(QString::number(m_numero));
    muestraActual();
}

// Reopens the current selection in another order and returns to the same claim. lineaOrden must be
// a single line: the next call replaces one line, and a remainder would stay in the statement.
// Errors are left to the callers, which run it inside ui::guarded.
void TFormSinInforme::OrdenaPor(const QString &lineaOrden)
{
    if (!m_consulta->Active())
        return;
    // The claim's code and the statement are read before Close, while the row is still available.
    const int actual = m_consulta->FieldByName(QStringLiteral("Codigo")).AsInteger();
    QStringList lineas = m_consulta->SQLText().split(QLatin1Char('\n'));
    m_consulta->Close();
    lineas.last() = lineaOrden;
    m_consulta->SetSQL(lineas.join(QLatin1Char('\n')));
    // The values come from the last search, not from the controls, so criteria changed on screen
    // since then have no effect until the next Selecciona.
    for (const auto &p : m_params)
        m_consulta->ParamByName(p.first).SetValue(p.second);
    m_consulta->Open();
    m_consulta->Locate(QStringLiteral("Codigo"), actual);
}

void TFormSinInforme::CambiaOrden()
{
    // Before a search there is nothing to reorder and OrdenaPor returns at once; the chosen order
    // is then used by the next Selecciona.
    ui::guarded(this, [&] { OrdenaPor(LineaOrden(ComboOrden->currentIndex())); });
}

// Runs on row changes and after the query is opened or closed by Selecciona or Nuevo. Without a
// current row the three labels are blanked, so no text of an earlier claim remains.
void TFormSinInforme::muestraActual()
{
    const bool hay = m_consulta->Active() && !m_consulta->IsEmpty();
    auto texto = [&](const char *f) {
        return hay ? m_consulta->FieldByName(QString::fromLatin1(f)).AsString() : QString();
    };
    LabelRiesgo->setText(texto("Riesgo"));
    LabelMatRef->setText(texto("MatRef"));
    LabelLugar->setText(texto("Lugar"));
}

void TFormSinInforme::Poliza()
{
    // IDPoliza is the policy's code as the claim stores it. The column called Poliza in this query
    // is the policy's own number and would not serve to open it.
    AbreDesdeFilaSin(this, *m_consulta, AccionFilaSin::Poliza, QStringLiteral("IDPoliza"));
}

void TFormSinInforme::Recibos()
{
    AbreDesdeFilaSin(this, *m_consulta, AccionFilaSin::Recibos, QStringLiteral("IDPoliza"));
}

void TFormSinInforme::Siniestro()
{
    // The claim's own code identifies it here, not the policy's as in the two methods above.
    AbreDesdeFilaSin(this, *m_consulta, AccionFilaSin::Siniestro, QStringLiteral("Codigo"));
}

void TFormSinInforme::Imprimir()
{
    // With nothing selected there are no rows to print, so the dialog is not opened.
    if (!Seleccionada())
        return;
    TFormSinCiaImprimir d(*this, this);
    ui::EjecutaModal(d);
}

QString TFormSinInforme::Situacion() const
{
    return ComboSit->currentText();
}

QString TFormSinInforme::Tipo() const
{
    return ComboTipo->currentText();
}

QString TFormSinInforme::FechaTexto(int i) const
{
    // Returns the text as displayed, mask included: a blank date reads "__/__/____". An index
    // outside 0 to 5 is brought to the nearest end.
    return EditFecha[qBound(0, i, 5)]->displayText();
}

QString TFormSinInforme::ClaveTexto() const
{
    // With code 0 the combo's text is not a chosen key, so an empty text is returned. ParteNombre
    // does the same for the party.
    return ComboClave->Codigo() != 0 ? ComboClave->currentText() : QString();
}

int TFormSinInforme::ParteCodigo() const
{
    return ComboParte->Codigo();
}

QString TFormSinInforme::ParteNombre() const
{
    return ComboParte->Codigo() != 0 ? ComboParte->currentText() : QString();
}

namespace {

// The provider window has an eighth order and a report of its own, the one grouped by provider at
// position 4. That moves the key grouping to 5 and the follow-up list to 6, while in the other
// windows they are 4 and 5.
DeclaracionInformeSin declaracionProveedor()
{
    DeclaracionInformeSin d;
    d.parte = ParteInformeSin::Proveedor;
    d.nombre = QStringLiteral("FormSinProveedor");
    d.titulo = QStringLiteral("Informe siniestros proveedores");
    d.ayuda = 42200;
    d.etiquetaParte = QStringLiteral("&Proveedor");
    d.lineaParte = QStringLiteral("And sin.Proveedor =");
    d.lineaTipo = QStringLiteral("And sin.Tipo");
    d.tituloImprimir = QStringLiteral("Siniestros proveedor · Imprimir");
    // The position in this list is the kind number that Imprime passes to GrupoInformeSin and
    // CreaInformeSinInforme, so moving an entry changes which report is made.
    d.informes = {QStringLiteral("Listado"),
                  QStringLiteral("Listado apaisado"),
                  QStringLiteral("Listado agrup. compañía apais."),
                  QStringLiteral("Listado agrup. sub/agente apais."),
                  QStringLiteral("Listado agrup. proveedor apais."),
                  QStringLiteral("Listado agrup. clave apais."),
                  QStringLiteral("Listado seguimiento apais.")};
    d.ordenes = 8;
    return d;
}

// One declaration serves the sub-agent and the company windows, which have the same six reports.
// It leaves ordenes at the type's default.
DeclaracionInformeSin declaracionInforme(bool subagente)
{
    DeclaracionInformeSin d;
    d.parte = subagente ? ParteInformeSin::Subagente : ParteInformeSin::Compania;
    d.nombre = subagente ? QStringLiteral("FormSinSubAgente") : QStringLiteral("FormSinCompania");
    d.titulo = subagente ? QStringLiteral("Informe siniestros sub/agentes")
                         : QStringLiteral("Informe siniestros compañías");
    d.ayuda = subagente ? 42100 : 42000;
    d.etiquetaParte = subagente ? QStringLiteral("S&ub/agente") : QStringLiteral("C&ompañía");
    d.lineaParte =
        subagente ? QStringLiteral("And sin.Subagente =") : QStringLiteral("And sin.Compania =");
    // The company window tests the kind held by the product, the sub-agent one the kind stored in
    // the claim. The grid shows the product's kind in both cases.
    d.lineaTipo = subagente ? QStringLiteral("And sin.Tipo") : QStringLiteral("And prd.Tipo");
    d.tituloImprimir = subagente ? QStringLiteral("Siniestros sub/agente · Imprimir")
                                 : QStringLiteral("Siniestros compañía · Imprimir");
    d.informes = {QStringLiteral("Listado"),
                  QStringLiteral("Listado apaisado"),
                  subagente ? QStringLiteral("Listado agrup. compañía apais.")
                            : QStringLiteral("Listado agrup. compañías apais."),
                  QStringLiteral("Listado agrup. sub/agente apais."),
                  QStringLiteral("Listado agrup. clave apais."),
                  QStringLiteral("Listado seguimiento apais.")};
    return d;
}

// A QPointer turns null when its window is destroyed, and these windows destroy themselves on
// closing. A plain pointer would be left pointing at a deleted window.
QPointer<TFormSinCompania> VentanaSinCompania;
QPointer<TFormSinSubAgente> VentanaSinSubAgente;
QPointer<TFormSinProveedor> VentanaSinProveedor;

// Registered at start-up under the action's name; the window itself is created when the action
// runs.
const RegistroAccion regCompania("ActionInfSinCompania", [](TAnfitrion &inicio) {
    inicio.AbreUnica(VentanaSinCompania, [] { return new TFormSinCompania; });
});
const RegistroAccion regSubAgente("ActionInfSinAgente", [](TAnfitrion &inicio) {
    inicio.AbreUnica(VentanaSinSubAgente, [] { return new TFormSinSubAgente; });
});
const RegistroAccion regProveedor("ActionInfSinProveedor", [](TAnfitrion &inicio) {
    inicio.AbreUnica(VentanaSinProveedor, [] { return new TFormSinProveedor; });
});

} // namespace

TFormSinCompania::TFormSinCompania(QWidget *parent)
    : TFormSinInforme(declaracionInforme(false), parent)
{
}

TFormSinSubAgente::TFormSinSubAgente(QWidget *parent)
    : TFormSinInforme(declaracionInforme(true), parent)
{
}

TFormSinProveedor::TFormSinProveedor(QWidget *parent)
    : TFormSinInforme(declaracionProveedor(), parent)
{
}

// Keeps a reference to the report window, whose query and order it uses, so that window has to
// outlive the dialog. Imprimir ensures this by running it modally from the window itself.
TFormSinCiaImprimir::TFormSinCiaImprimir(TFormSinInforme &ventana, QWidget *parent)
    : QDialog(parent), m_ventana(ventana)
{
    const ParteInformeSin parte = ventana.declaracion().parte;
    setObjectName(parte == ParteInformeSin::Subagente   ? QStringLiteral("FormSinSubImprimir")
                  : parte == ParteInformeSin::Proveedor ? QStringLiteral("FormSinProImprimir")
                                                        : QStringLiteral("FormSinCiaImprimir"));
    setWindowTitle(ventana.declaracion().tituloImprimir);
    auto *lay = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    ComboInforme = new QComboBox;
    ComboInforme->addItems(ventana.declaracion().informes);
    ComboOrden = new QComboBox;
    // The orders are copied from the window's combo, so both lists have the same positions and an
    // index can go from one to the other.
    for (int i = 0; i < ventana.ComboOrden->count(); ++i)
        ComboOrden->addItem(ventana.ComboOrden->itemText(i));
    ComboOrden->setCurrentIndex(ventana.ComboOrden->currentIndex());
    auto *lInf = new QLabel(QStringLiteral("I&nforme"));
    lInf->setBuddy(ComboInforme);
    g->addWidget(lInf, 0, 0);
    g->addWidget(ComboInforme, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Ordenado")), 1, 0);
    g->addWidget(ComboOrden, 1, 1);
    auto *todo = new QCheckBox(QStringLiteral("Imprimir &todo"));
    todo->setChecked(true);
    todo->setEnabled(false);
    g->addWidget(todo, 2, 1);
    lay->addLayout(g);
    auto *bot = new QHBoxLayout;
    ButtonCerrar = BotonInforme(bot, QStringLiteral("&Cerrar"));
    ButtonImprimir = BotonInforme(bot, QStringLiteral("&Impr."), QStringLiteral("Imprimir"));
    ButtonAyuda = BotonInforme(bot, QStringLiteral("A&yud."));
    ButtonPrevisualizar =
        BotonInforme(bot, QStringLiteral("Pre&v."), QStringLiteral("Previsualizar"));
    lay->addLayout(bot);
    connect(ButtonCerrar, &QPushButton::clicked, this, &QDialog::reject);
    // Printing closes the dialog, even when the printer setup was cancelled. Previewing leaves it
    // open for another report.
    connect(ButtonImprimir, &QPushButton::clicked, this, [this] {
        Imprime(false);
        accept();
    });
    connect(ButtonPrevisualizar, &QPushButton::clicked, this, [this] { Imprime(true); });
    // Setting the window's combo from code does not emit activated, so CambiaOrden has to be
    // called to reorder the rows.
    connect(ComboOrden, &QComboBox::activated, this, [this](int i) {
        m_ventana.ComboOrden->setCurrentIndex(i);
        m_ventana.CambiaOrden();
    });
}

// Detaches the grid, reorders the rows if the kind is grouped, creates the report and then
// previews or prints it. The window's query is used directly, which is why its state has to be put
// back at the end.
void TFormSinCiaImprimir::Imprime(bool previsualizar)
{
    const int tipo = ComboInforme->currentIndex();
    // Grouped kinds: the group first, then the window's order; the window's own order and
    // its grid come back whatever happens.
    struct Restaura
    {
        TFormSinInforme &v;
        bool agrupado;
        ~Restaura()
        {
            // The order is restored before the grid is attached again, so the grid does not follow
            // the reopening. The guard matters here because an exception leaving a destructor
            // would end the program.
            if (agrupado)
                ui::guarded(&v, [&] { v.OrdenaPor(v.LineaOrden(v.ComboOrden->currentIndex())); });
            v.Grid->setDataSource(v.Fuente);
        }
    } restaura{m_ventana, !GrupoInformeSin(m_ventana, tipo).isEmpty()};
    // The grid is detached so that it does not move along while the report walks the rows. The
    // restoring object already exists, so leaving by any path from here on attaches it again.
    m_ventana.Grid->setDataSource(nullptr);
    ui::guarded(this, [&] {
        if (restaura.agrupado)
            m_ventana.OrdenaPor(LineaOrdenAgrupada(GrupoInformeSin(m_ventana, tipo),
                                                   m_ventana.ComboOrden->currentIndex()));
        // Created after the reordering, so the report starts from the query in its grouped order.
        std::unique_ptr<report::Report> r = CreaInformeSinInforme(m_ventana, tipo);
        // When Destino is set it receives the report before prepare, and nothing is previewed or
        // printed.
        if (Destino) {
            Destino(*r);
            return;
        }
        r->prepare();
        auto impresora = ImpresoraDe(*r);
        // A preview needs no printer setup. When printing, cancelling the setup leaves the report
        // unprinted.
        if (previsualizar)
            Previsualiza(impresora);
        else if (impresora->printSetup(this))
            impresora->print();
    });
}
