/*
 * Builds the client window on the master dataset Mas: header, notes tabs, bank mandates, patrimony
 * and task list, plus the toolbar actions for the open client. Construye hangs calculated fields
 * and field rules on Mas first, then creates the controls and finally wires the signals that keep
 * the panels in step. The two list queries belong to the window and read rows by client, while
 * changes to them go through other windows or direct statements followed by Actualizar. Before a
 * save, ReglasEntidad composes the full name and checks the required data. The openers at the end,
 * and the objects that register them, all create the window through one factory, creaCliente.
 */
#include "clients/FormCliente.h"
#include "clients/QRCli.h"
#include "ui/FormInformeCriterios.h"
#include "ui/ListaTareas.h"

#include "clients/FormClienteMandato.h"
#include "clients/FormPatrimonio.h"
#include "clients/FormVenCliGestion.h"

#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/DMCur.h"
#include "core/Dominio.h"
#include "core/Fechas.h"
#include "core/Mapa.h"
#include "core/Permisos.h"
#include "core/Registros.h"
#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBImage.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/DBText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FieldRow.h"
#include "platform/ui/FocusEntry.h"
#include "platform/ui/HourglassGuard.h"
#include "ui/AccionesRegistro.h"
#include "ui/DespachoTablas.h"
#include "ui/Modal.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Passed to the openers, to Autorizado and to the mandate actions, so the permissions of the
// window and of its bank mandates are looked up under the same area.
constexpr int kArea = 15;
// Marks the rows of tblDocumento that belong to a client. The record parameters and the delete
// check in Relaciones both use it, so the two must keep agreeing.
constexpr int kEnlaceDocumento = 1;

// The position in this array is the number stored in IDTipo, so entries can't be reordered,
// removed or inserted in the middle without changing the meaning of saved records. PersonaDeTipo
// and the validation of IDTipo rely on positions 17 (Particular) and 18 (Particular y autónomo). A
// new type goes at the end; TiposCliente takes care of the order on screen.
const char *const kTipos[] = {"No especificado",
                              "Agrupación de Interés Económico",
                              "Asociación",
                              "Asociación deportiva",
                              "Asociación gremial",
                              "Caja de ahorros",
                              "Comunidad de bienes",
                              "Comunidad de propietarios",
                              "Congregación o institución religiosa",
                              "Consejo regulador de denominación de origen",
                              "Consulado",
                              "Corporación de derecho público",
                              "Embaja",
                              "Entidad local",
                              "Federación deportiva",
                              "Fundación",
                              "Mutua de seguros",
                              "Particular",
                              "Particular y autónomo",
                              "Órgano de la Administración Autonómica",
                              "Órgano de la Administración Estatal",
                              "Organismo Gestor de Espacio Natural",
                              "Organismo Público Autonómico",
                              "Organismo Público Estatal",
                              "Organismo Público Local",
                              "Organización No Gubernamental",
                              "Partido político",
                              "Sindicato",
                              "Sociedad Agraria de Transformación",
                              "Sociedad Anónima",
                              "Sociedad Anónima Deportiva",
                              "Sociedad Anónima Laboral",
                              "Sociedad Civil",
                              "Sociedad Colectiva",
                              "Sociedad Comandataria",
                              "Sociedad Cooperativa",
                              "Sociedad Laboral Limitada",
                              "Sociedad Limitada",
                              "Empresa individual de responsabilidad limitada",
                              "Sociedad Anonima Cerrada",
                              "Sociedad Anonima Abierta",
                              "Sociedad Comercial de Responsabilidad Limitada"};

// "name=value" pairs shown in the order of their names.
QStringList ordenados(QStringList pares)
{
    // Only the part before '=' is compared, so the stored value has no say in the order. The
    // locale-aware comparison places accented names such as "Órgano..." where a reader expects
    // them instead of after Z, and the stable sort keeps equal names in the order they came in.
    std::stable_sort(pares.begin(), pares.end(), [](const QString &a, const QString &b) {
        return QString::localeAwareCompare(a.section(QLatin1Char('='), 0, 0),
                                           b.section(QLatin1Char('='), 0, 0)) < 0;
    });
    return pares;
}

// Display text for the two calculated year counts. A null field gives an empty text, which is what
// a client without the date shows; 1 gives "1 año", while 0 and 12 give "0 años" and "12 años".
QString anios(const db::Field &f)
{
    if (f.IsNull())
        return QString();
    const int n = f.AsInteger();
    return QString::number(n) + (n == 1 ? QStringLiteral(" año") : QStringLiteral(" años"));
}

// Gathers what the generic record window needs to know about clients: table, key names, messages
// and hints. It is called from the constructor's initializer list, before the window exists, so it
// can't depend on any member.
ParametrosRegistro parametros()
{
    ParametrosRegistro p;
    p.raiz = QStringLiteral("FormCliente");
    p.entidad = QStringLiteral("Cliente");
    p.tabla = QStringLiteral("Cliente");
    // The name field is Cliente, the text that ReglasEntidad composes from Apellidos and Nombre,
    // and not one of the two fields the user types.
    p.campoNombre = QStringLiteral("Cliente");
    p.titulo = QStringLiteral("Cliente");
    p.nombreNif = QStringLiteral("cliente");
    p.campoNif = QStringLiteral("Nif");
    p.area = kArea;
    p.noExiste = QStringLiteral("Cliente no existe");
    p.noExisteModal = QStringLiteral("Cliente no existe");
    p.cabeceraBorrado = QStringLiteral(
        "Operación cancelada. El cliente seleccionado está relacionado con registros en:");
    p.preguntaBorrar = QStringLiteral("¿Eliminar Cliente?");
    p.avisoBorrado = QStringLiteral("Cliente eliminado.");
    p.masculino = true;
    p.ayuda = QStringLiteral("clientes");
    p.entidadErrores = QStringLiteral("Cliente");
    // The same link number that Relaciones uses to find the client's stored documents before a
    // delete.
    p.enlaceDocumento = kEnlaceDocumento;
    p.camposComunicado = {QStringLiteral("Cli")};
    // Each hint is tied to its action by the action's object name, so renaming an action means
    // changing its entry here as well.
    p.pistas = {
        {QStringLiteral("ActionNuevo"), QStringLiteral("Alta nuevo cliente")},
        {QStringLiteral("ActionGuardar"), QStringLiteral("Guardar información cliente")},
        {QStringLiteral("ActionGuardarCerrar"),
         QStringLiteral("Guardar información y cerrar ventana cliente")},
        {QStringLiteral("ActionCancelar"),
         QStringLiteral("Cancelar cambios realizados del cliente")},
        {QStringLiteral("ActionEliminar"), QStringLiteral("Eliminar cliente")},
        {QStringLiteral("ActionActualizar"), QStringLiteral("Actualizar información cliente")},
        {QStringLiteral("ActionCerrar"), QStringLiteral("Cerrar ventana Cliente")},
        {QStringLiteral("ActionAyuda"), QStringLiteral("Ayuda clientes")},
    };
    return p;
}

// The factory handed to all four openers. It creates the window without a parent and sets
// AbreModal so that a client code arriving as a QVariant opens in another modal client window; the
// int which that opener returns is dropped.
TFormRegistro *creaCliente()
{
    auto *f = new TFormCliente;
    f->AbreModal = [](const QVariant &codigo) { AbreClienteModal(codigo.toInt()); };
    return f;
}

} // namespace

// Turns the array into "name=position" pairs and sorts them by name. For example "Asociación" at
// position 2 becomes "Asociación=2", and the number still travels with its name after sorting. The
// counter has to advance before the sort, as afterwards the position would be lost.
QStringList TiposCliente()
{
    QStringList l;
    int i = 0;
    for (const char *t : kTipos)
        l << QString::fromUtf8(t) + QLatin1Char('=') + QString::number(i++);
    return ordenados(l);
}

// Derives the value of PerFisJur from the type: 0 stays 0 (not specified), 17 and 18 give 1
// (Física), and any other number gives 2 (Jurídica). So 29, Sociedad Anónima, gives 2. A new type
// that stands for a natural person has to be added to this test, or its clients would lose the
// personal data panel.
int PersonaDeTipo(int tipo)
{
    if (tipo == 0)
        return 0;
    return tipo == 17 || tipo == 18 ? 1 : 2;
}

TFormCliente::TFormCliente(QWidget *parent) : TFormRegistro(parametros(), parent) {}

// The data sources are children of the window and outlive this body, whereas the queries are
// released in it. Signals are blocked first because reset() leaves the pointer null before the
// query is destroyed: a change announced at that moment would reach ActualizaCancelarMandato,
// which reads through qMan.
TFormCliente::~TFormCliente()
{
    // The lists go before the master they hang on, unheard.
    for (db::DataSource *s : findChildren<db::DataSource *>())
        s->blockSignals(true);
    qMan.reset();
    qPat.reset();
}

// Sets the window up in a fixed order. The calculated fields must exist before their display
// handlers are attached and before ConstruyeOtros binds controls to them; the tabs are added in
// the order of the numbers in their captions; and Tareas must have been created before
// PestanasConNotas receives it.
void TFormCliente::Construye()
{
    setObjectName(QStringLiteral("FormCliente"));
    resize(1100, 760);
    Mas->AddCalcField({QStringLiteral("Edad"), db::FieldType::Integer, 0});
    Mas->AddCalcField({QStringLiteral("AntiguedadCarnet"), db::FieldType::Integer, 0});
    // Both year counts come from the same pair of steps: age from the birth date, and seniority
    // from the licence date. Today is read once so that the two are measured against the same day.
    Mas->OnCalcFields = [](db::Dataset &ds) {
        const QDate hoy = QDate::currentDate();
        for (const auto &[desde, campo] :
             {std::pair{"FechaNac", "Edad"}, std::pair{"FechaCar", "AntiguedadCarnet"}}) {
            const QDate d = ds.FieldByName(QString::fromLatin1(desde)).AsDate();
            db::Field &f = ds.FieldByName(QString::fromLatin1(campo));
            // An absent or invalid date clears the field instead of leaving a number, and the
            // display handler then shows an empty text rather than "0 años".
            if (d.isValid())
                f.SetAsInteger(CalculaEdad(d, hoy));
            else
                f.Clear();
        }
    };
    Mas->FieldByName(QStringLiteral("Edad")).OnGetText = anios;
    Mas->FieldByName(QStringLiteral("AntiguedadCarnet")).OnGetText = anios;
    Mas->FieldByName(QStringLiteral("Apellidos")).SetRequired(true);

    db::Field &tipo = Mas->FieldByName(QStringLiteral("IDTipo"));
    // Refuses a type other than 17 or 18 for a client who already has patrimony of the personal
    // kind. The check runs only in Edit state, as a client still being inserted has no saved
    // patrimony, and the query comes last in the condition so that it is made only when the type
    // calls for it. Throwing rejects the new value; note that 0, not specified, is refused too.
    tipo.OnValidate = [this](db::Field &, const QVariant &nuevo) {
        const int t = nuevo.toInt();
        if (Mas->State() == db::DatasetState::Edit && t != 17 && t != 18 &&
            ClienteTienePatrimonioPersona(Mas->FieldByName(QStringLiteral("Codigo")).AsInteger()))
            throw db::Error(QStringLiteral(
                "Cliente con Parimonio persona sólo puede ser Particular o Autónomo."));
    };
    // Keeps PerFisJur in step with the type, which is why its own combo is locked. The null test
    // matters for type 0: a null field is given an explicit 0 instead of passing as already equal.
    // Otherwise the field is written only when the value differs, so moving from type 29 to type
    // 37 leaves the 2 untouched.
    tipo.OnChange = [](db::Field &f) {
        db::Field &p = f.dataset().FieldByName(QStringLiteral("PerFisJur"));
        const int persona = PersonaDeTipo(f.AsInteger());
        if (p.IsNull() || p.AsInteger() != persona)
            p.SetAsInteger(persona);
    };

    ConstruyeCabecera();
    ConstruyeOtros();
    ConstruyeMandatos();
    ConstruyePatrimonio();
    // The task list lays out its grid and buttons through the same PestanaGrid as the other lists,
    // which the lambda lends to it.
    Tareas =
        TListaTareas::EnVentana(this, TListaTareas::kDelCliente, QStringLiteral("TareaCliente"),
                                [this](ui::DBGrid *g, const QList<QAction *> &a, ui::Action *ab) {
                                    return PestanaGrid(g, a, ab);
                                });
    AgregaPestanasEnlace();
    PestanasConNotas(QStringLiteral("Observaciones"), Tareas, 290);
    ConstruyeAcciones();

    // PerFisJur can change by moving to another record, by a change of state or by a single field
    // being written. Listening to all three lets the personal panel appear or vanish as soon as
    // the user picks another type, because the type's OnChange writes PerFisJur and that raises
    // fieldChanged.
    connect(dsMas, &db::DataSource::dataChanged, this, &TFormCliente::MuestraPersona);
    connect(dsMas, &db::DataSource::stateChanged, this, &TFormCliente::MuestraPersona);
    connect(dsMas, &db::DataSource::fieldChanged, this, [this] { MuestraPersona(); });
    // These three fill in empty data when the user enters a control, not when the record loads, so
    // merely browsing a client never modifies it.
    ui::onEnter(GroupBoxCorreo, [this] { RellenaCorreo(); });
    ui::onEnter(FramePais, [this] { EntraPais(); });
    ui::onEnter(FrameIdioma, [this] { EntraIdioma(); });
    // Connected after the tabs exist, since QTabWidget already emits currentChanged when its first
    // tab is added and would move the focus in the middle of construction. Choosing the Otros tab
    // puts the focus inside GroupBoxCorreo, so it can also set off RellenaCorreo.
    connect(PageControlDet, &QTabWidget::currentChanged, this, [this](int i) {
        QWidget *p = PageControlDet->widget(i);
        if (p == TabSheetOtros)
            DBComboBoxViaCorreo->setFocus();
        else if (p == TabSheetMandatos)
            DBGridMan->setFocus();
        else if (p == TabSheetPatrimonio)
            DBGridPat->setFocus();
    });
}

// Lays the header out on a grid of three label and field pairs, with labels in columns 0, 2 and 4
// and fields in 1, 3 and 5. A field given a span of 3 swallows the next pair: Apellidos starts at
// pair 0 and runs over columns 1 to 3, so the next free place on that row is 4.
void TFormCliente::ConstruyeCabecera()
{
    auto *h = new QHBoxLayout(Cabecera());
    h->setContentsMargins(0, 0, 0, 0);

    h->addWidget(PanelImagen(QStringLiteral("Foto"), QSize(120, 140),
                             QStringLiteral("Foto o logotipo"),
                             QStringLiteral("Clientes - Foto o Logotipo")));

    auto *g = new QGridLayout;
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(4);
    h->addLayout(g, 1);
    auto *src = dsMas;
    QWidget *cab = Cabecera();
    // The width is given in digits and turned into pixels with the control's own font, plus 12 for
    // frame and margins. With digits 8 pixels wide, 11 digits ask for 11 * 8 + 12 = 100 pixels. It
    // is a minimum, so the layout may still stretch the field; 0 leaves the width to the layout.
    auto edit = [&](const QString &campo, int ancho = 0) {
        auto *e = new ui::DBEdit(src, campo, cab);
        if (ancho > 0)
            e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('0')) * ancho + 12);
        return e;
    };
    // Arguments go in the order field of the client, table looked up, key of that table, column
    // shown. The client stores the key, and the text shown comes from the other table, which is
    // why MapaDireccion takes the town from the combo and not from the record.
    auto busqueda = [&](const char *campo, const char *tabla, const char *clave,
                        const char *mostrado, QWidget *padre) {
        return new TComboBusqueda(src, QString::fromLatin1(campo), QString::fromLatin1(tabla),
                                  QString::fromLatin1(clave), QString::fromLatin1(mostrado), padre);
    };

    EditNif = edit(QStringLiteral("Nif"), 11);
    EditNif->setObjectName(QStringLiteral("DBEditNif"));
    ui::addFieldRow(g, 0, QStringLiteral("Nif o Cif"), EditNif, 0);
    EditCodigo = edit(QStringLiteral("Codigo"), 7);
    EditCodigo->setObjectName(QStringLiteral("DBEditCodigo"));
    ui::addFieldRow(g, 0, QStringLiteral("Nº Cliente"), EditCodigo, 2);
    DBDateEditFecha = new ui::DBDateEdit(src, QStringLiteral("Fecha"), cab);
    ui::addFieldRow(g, 0, QStringLiteral("Fecha de alta"), DBDateEditFecha, 4);

    DBEditApellidos = edit(QStringLiteral("Apellidos"));
    DBEditApellidos->setObjectName(QStringLiteral("DBEditApellidos"));
    ui::addFieldRow(g, 1, QStringLiteral("Apellidos o\nEmpresa/organización"), DBEditApellidos, 0,
                    3);
    DBEditNombre = edit(QStringLiteral("Nombre"));
    DBEditNombre->setObjectName(QStringLiteral("DBEditNombre"));
    ui::addFieldRow(g, 1, QStringLiteral("Nombre"), DBEditNombre, 4);

    DBComboBoxTipo = new ui::DBComboBox(src, QStringLiteral("IDTipo"), cab);
    DBComboBoxTipo->setObjectName(QStringLiteral("DBComboBoxTipo"));
    // The combo shows the names and stores the numbers, so IDTipo receives the position in kTipos
    // whatever row the name takes in the list.
    DBComboBoxTipo->setNameValueItems(TiposCliente());
    DBComboBoxTipo->setMaxVisibleItems(20);
    DBComboBoxTipo->view()->setMinimumWidth(300);
    ui::addFieldRow(g, 2, QStringLiteral("Tipo"), DBComboBoxTipo, 0, 3);
    DBComboBoxPerFisJur = new ui::DBComboBox(src, QStringLiteral("PerFisJur"), cab);
    DBComboBoxPerFisJur->setNameValueItems(
        ordenados({QStringLiteral("No especificado=0"), QStringLiteral("Física=1"),
                   QStringLiteral("Jurídica=2")}));
    // The value is derived from the type in the OnChange of IDTipo. Letting the user choose it
    // here would allow a pair that contradicts PersonaDeTipo.
    DBComboBoxPerFisJur->setFieldReadOnly(true);
    DBComboBoxPerFisJur->setEnabled(false);
    ui::addFieldRow(g, 2, QStringLiteral("Persona"), DBComboBoxPerFisJur, 4);

    ui::addFieldRow(g, 3, QStringLiteral("Teléfono 1"), edit(QStringLiteral("Telefono1"), 11), 0);
    ui::addFieldRow(g, 3, QStringLiteral("Teléfono 2"), edit(QStringLiteral("Telefono2"), 11), 2);
    ui::addFieldRow(g, 3, QStringLiteral("Móvil"), edit(QStringLiteral("Movil"), 11), 4);
    ui::addFieldRow(g, 4, QStringLiteral("Fax"), edit(QStringLiteral("Fax"), 11), 0);
    ui::addFieldRow(g, 4, QStringLiteral("Correo electrónico"), edit(QStringLiteral("Email")), 2,
                    3);

    DBComboBoxVia = new ui::DBComboBox(src, QStringLiteral("Via"), cab);
    DBComboBoxVia->setNameValueItems(ListaTiposVia());
    DBComboBoxVia->setMaxVisibleItems(16);
    ui::addFieldRow(g, 5, QStringLiteral("Via"), DBComboBoxVia, 0);
    // The street takes the rest of its row: an address is the longest text of the header.
    ui::addFieldRow(g, 5, QStringLiteral("Dirección"), edit(QStringLiteral("Direccion")), 2, 3);

    FramePais = busqueda("IDPais", "tblPais", "IDPais", "Pais", cab);
    FrameProvincia = busqueda("Provincia", "Provinci", "Codigo", "Provincia", cab);
    FramePoblacion = busqueda("Poblacion", "Poblacio", "Codigo", "Poblacion", cab);
    ui::addFieldRow(g, 6, QStringLiteral("C. postal"), edit(QStringLiteral("Postal"), 6), 0);
    ui::addFieldRow(g, 6, QStringLiteral("Provincia"), FrameProvincia, 2);
    ui::addFieldRow(g, 6, QStringLiteral("Población"), FramePoblacion, 4);
    ui::addFieldRow(g, 7, QStringLiteral("País"), FramePais, 0);
    // Ties the four fields of the main address to its three combos. The field names go in the
    // order postal code, country, province, town, which is how BuscaCodigoPostal reads them back;
    // the mailing address makes a second call with its own set.
    AgregaGeografia({QStringLiteral("Postal"), QStringLiteral("IDPais"),
                     QStringLiteral("Provincia"), QStringLiteral("Poblacion")},
                    FramePais, FrameProvincia, FramePoblacion);

    FrameAgente = busqueda("Agente", "Subagent", "Codigo", "Subagente", cab);
    ui::addFieldRow(g, 8, QStringLiteral("Subagente"), FrameAgente, 0, 3);
    ui::addFieldRow(g, 8, QStringLiteral("Marca-Alias"), edit(QStringLiteral("Marca")), 4);
    ui::addFieldRow(g, 9, QStringLiteral("Persona contacto"), edit(QStringLiteral("Persona")), 0,
                    3);
    auto *subcta = edit(QStringLiteral("SubCta"), 12);
    subcta->setObjectName(QStringLiteral("DBEditCuentaContable"));
    ui::addFieldRow(g, 9, QStringLiteral("Subcuenta contable"), subcta, 4);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 2);
    g->setColumnStretch(5, 1);
}

// Builds the first tab with the mailing address on the left and the remaining data on the right.
// Everything here edits the client record itself through dsMas, so the tab has no query of its own
// and no count.
void TFormCliente::ConstruyeOtros()
{
    TabSheetOtros = new QWidget;
    auto *h = new QHBoxLayout(TabSheetOtros);
    auto *src = dsMas;

    // A box of its own, because entering it as a whole is what offers the main address as the
    // mailing address.
    GroupBoxCorreo = new QGroupBox(QStringLiteral("Domicilio de correo"), TabSheetOtros);
    GroupBoxCorreo->setObjectName(QStringLiteral("GroupBoxCorreo"));
    auto *gc = new QGridLayout(GroupBoxCorreo);
    DBComboBoxViaCorreo = new ui::DBComboBox(src, QStringLiteral("ViaCorreo"), GroupBoxCorreo);
    DBComboBoxViaCorreo->setNameValueItems(ListaTiposVia());
    DBComboBoxViaCorreo->setMaxVisibleItems(16);
    ui::addFieldRow(gc, 0, QStringLiteral("Via"), DBComboBoxViaCorreo, 0);
    ui::addFieldRow(gc, 1, QStringLiteral("Dirección"),
                    new ui::DBEdit(src, QStringLiteral("DirCorreo"), GroupBoxCorreo), 0);
    ui::addFieldRow(gc, 2, QStringLiteral("C. postal"),
                    new ui::DBEdit(src, QStringLiteral("PosCorreo"), GroupBoxCorreo), 0);
    FramePaisCorreo =
        new TComboBusqueda(src, QStringLiteral("IDCorreoPais"), QStringLiteral("tblPais"),
                           QStringLiteral("IDPais"), QStringLiteral("Pais"), GroupBoxCorreo);
    FrameProvinciaCorreo =
        new TComboBusqueda(src, QStringLiteral("PrvCorreo"), QStringLiteral("Provinci"),
                           QStringLiteral("Codigo"), QStringLiteral("Provincia"), GroupBoxCorreo);
    FramePoblacionCorreo =
        new TComboBusqueda(src, QStringLiteral("PobCorreo"), QStringLiteral("Poblacio"),
                           QStringLiteral("Codigo"), QStringLiteral("Poblacion"), GroupBoxCorreo);
    ui::addFieldRow(gc, 3, QStringLiteral("País"), FramePaisCorreo, 0);
    ui::addFieldRow(gc, 4, QStringLiteral("Provincia"), FrameProvinciaCorreo, 0);
    ui::addFieldRow(gc, 5, QStringLiteral("Población"), FramePoblacionCorreo, 0);
    gc->setRowStretch(6, 1);
    // Second set of geographic fields, in the same order as the one of the header. Keeping the
    // sets apart stops a change in one address from touching the other.
    AgregaGeografia({QStringLiteral("PosCorreo"), QStringLiteral("IDCorreoPais"),
                     QStringLiteral("PrvCorreo"), QStringLiteral("PobCorreo")},
                    FramePaisCorreo, FrameProvinciaCorreo, FramePoblacionCorreo);
    h->addWidget(GroupBoxCorreo, 1);

    auto *datos = new QGroupBox(QStringLiteral("Otros datos"), TabSheetOtros);
    auto *v = new QVBoxLayout(datos);
    auto *go = new QGridLayout;
    v->addLayout(go);
    FrameNacionalidad =
        new TComboBusqueda(src, QStringLiteral("IDNacionalidad"), QStringLiteral("tblPais"),
                           QStringLiteral("IDPais"), QStringLiteral("Pais"), datos);
    ui::addFieldRow(go, 0, QStringLiteral("Nacionalidad"), FrameNacionalidad, 0);
    FrameIdioma = new TComboBusqueda(src, QStringLiteral("IDIdioma"), QStringLiteral("tblIdioma"),
                                     QStringLiteral("IDIdioma"), QStringLiteral("Idioma"), datos);
    ui::addFieldRow(go, 0, QStringLiteral("Idioma"), FrameIdioma, 2);
    FrameProfesion =
        new TComboBusqueda(src, QStringLiteral("Profesion"), QStringLiteral("Profesio"),
                           QStringLiteral("Codigo"), QStringLiteral("Profesion"), datos);
    ui::addFieldRow(go, 1, QStringLiteral("Profesión"), FrameProfesion, 0, 3);
    auto *marcas = new QHBoxLayout;
    marcas->addWidget(
        new ui::DBCheckBox(QStringLiteral("Publicidad"), src, QStringLiteral("Publicidad"), datos));
    marcas->addWidget(new ui::DBCheckBox(QStringLiteral("Felicitación"), src,
                                         QStringLiteral("Felicitacion"), datos));
    marcas->addStretch();
    go->addLayout(marcas, 2, 1, 1, 3);
    go->setColumnStretch(1, 1);
    go->setColumnStretch(3, 1);

    // The data that make sense only for a natural person share one container, so MuestraPersona
    // can show or hide them with a single call.
    PanelPersona = new QWidget(datos);
    PanelPersona->setObjectName(QStringLiteral("PanelPersona"));
    auto *gp = new QGridLayout(PanelPersona);
    gp->setContentsMargins(0, 6, 0, 0);
    DBComboBoxSexo = new ui::DBComboBox(src, QStringLiteral("Sexo"), PanelPersona);
    // The letters are the stored values, and N is what NuevoRegistro writes in both Sexo and
    // Estado. Were N dropped from these lists, a new client would start with a value the combo
    // can't show.
    DBComboBoxSexo->setNameValueItems(
        ordenados({QStringLiteral("No especificado=N"), QStringLiteral("Hombre=H"),
                   QStringLiteral("Mujer=M")}));
    ui::addFieldRow(gp, 0, QStringLiteral("Sexo"), DBComboBoxSexo, 0);
    DBComboBoxEstado = new ui::DBComboBox(src, QStringLiteral("Estado"), PanelPersona);
    DBComboBoxEstado->setNameValueItems(
        ordenados({QStringLiteral("No especificado=N"), QStringLiteral("Soltero/a=S"),
                   QStringLiteral("Casado/a=C"), QStringLiteral("Viudo/a=V"),
                   QStringLiteral("Divorciado/a=D"), QStringLiteral("Separado/a=E")}));
    ui::addFieldRow(gp, 0, QStringLiteral("E. civil"), DBComboBoxEstado, 2);
    DBDateEditFechaNac = new ui::DBDateEdit(src, QStringLiteral("FechaNac"), PanelPersona);
    ui::addFieldRow(gp, 1, QStringLiteral("F. nacimiento"), DBDateEditFechaNac, 0);
    // Bound to a calculated field, so it has no column in the table and can't be edited; it
    // follows FechaNac whenever the fields are calculated.
    DBTextEdad = new ui::DBText(src, QStringLiteral("Edad"), PanelPersona);
    DBTextEdad->setObjectName(QStringLiteral("DBTextEdad"));
    ui::addFieldRow(gp, 1, QStringLiteral("Edad"), DBTextEdad, 2);
    // A row of the grid takes one widget, so the edit and its unit label are wrapped together, and
    // the stretch at the end keeps the unit next to the number. Both texts are read as Latin-1,
    // which means a unit with characters beyond ASCII would need another conversion.
    auto numero = [&](const char *campo, const char *unidad) {
        auto *e = new ui::DBEdit(src, QString::fromLatin1(campo), PanelPersona);
        e->setMaximumWidth(60);
        auto *w = new QWidget(PanelPersona);
        auto *l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(e);
        l->addWidget(new QLabel(QString::fromLatin1(unidad), w));
        l->addStretch();
        return w;
    };
    ui::addFieldRow(gp, 2, QStringLiteral("Peso"), numero("Peso", "Kgrs"), 0);
    ui::addFieldRow(gp, 2, QStringLiteral("Talla"), numero("Talla", "Cms"), 2);
    auto *carnet = new ui::DBEdit(src, QStringLiteral("TipoCarnet"), PanelPersona);
    ui::addFieldRow(gp, 3, QStringLiteral("Tipo/s carnet/s"), carnet, 0);
    DBDateEditFechaCar = new ui::DBDateEdit(src, QStringLiteral("FechaCar"), PanelPersona);
    ui::addFieldRow(gp, 3, QStringLiteral("F. carnet"), DBDateEditFechaCar, 2);
    auto *zurdo = new QHBoxLayout;
    zurdo->addWidget(
        new ui::DBCheckBox(QStringLiteral("Zurdo"), src, QStringLiteral("Zurdo"), PanelPersona));
    zurdo->addWidget(new ui::DBCheckBox(QStringLiteral("Fumador"), src, QStringLiteral("Fumador"),
                                        PanelPersona));
    zurdo->addStretch();
    gp->addLayout(zurdo, 4, 1);
    DBTextAntiguedad = new ui::DBText(src, QStringLiteral("AntiguedadCarnet"), PanelPersona);
    DBTextAntiguedad->setObjectName(QStringLiteral("DBTextAntiguedad"));
    ui::addFieldRow(gp, 4, QStringLiteral("Antigüedad"), DBTextAntiguedad, 2);
    gp->setColumnStretch(1, 1);
    gp->setColumnStretch(3, 1);
    v->addWidget(PanelPersona);
    v->addStretch();
    h->addWidget(datos, 1);

    PageControlDet->addTab(TabSheetOtros, QStringLiteral("&1 Otros"));
}

// Sets up the list of the client's bank mandates, newest first, with its actions. The list is only
// for looking: a new, opened or duplicated mandate goes through its own window, and deleting or
// cancelling runs as a statement on CliMan.
void TFormCliente::ConstruyeMandatos()
{
    qMan = std::make_unique<db::Query>(
        Mas->database(),
        QStringLiteral("SELECT mas.IDClienteMandato, mas.IDCliente, mas.FechaMandato, "
                       "mas.IDTipoMandato,\n"
                       "mas.NumeroCuenta, Titular, Firmado, Cancelado\n"
                       "FROM CliMan mas\n"
                       "WHERE IDCliente = :ID\n"
                       "ORDER BY mas.FechaMandato DESC"));
    // The rows are never edited through this query, so there is no reason to hold locks on them
    // while the window stays open.
    qMan->SetLockRecords(false);
    qMan->AddCalcField({QStringLiteral("TipoMandato"), db::FieldType::String, 14});
    // Puts a name to the numeric type. Position 0 of the array is a filler that makes the number
    // usable as an index, so 3 gives "SEPA B2B"; a null, 0 or anything above 6 leaves the name
    // unset and can't read outside the array. A new type needs both an entry in the array and a
    // higher limit in the test.
    qMan->OnCalcFields = [](db::Dataset &ds) {
        static const char *const tipos[] = {"",          "Norma 19", "SEPA Core 1",    "SEPA B2B",
                                            "SEPA Core", "IBAN",     "Cuenta genérica"};
        const int t = ds.FieldByName(QStringLiteral("IDTipoMandato")).AsInteger();
        if (t >= 1 && t <= 6)
            ds.FieldByName(QStringLiteral("TipoMandato")).SetAsString(QString::fromUtf8(tipos[t]));
    };
    // The query's fields exist once it has been opened.
    qMan->AfterOpen = [](db::Dataset &ds) {
        ds.FieldByName(QStringLiteral("Cancelado")).OnGetText = [](const db::Field &f) {
            return f.AsBoolean() ? QStringLiteral("Sí") : QStringLiteral("No");
        };
    };
    // The data source is a child of the window while the query belongs to qMan, and this split is
    // what the destructor has to take into account.
    auto *dsMan = new db::DataSource(qMan.get(), this);
    DBGridMan = new ui::DBGrid(dsMan);
    DBGridMan->setObjectName(QStringLiteral("DBGridMan"));
    DBGridMan->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridMan->setColumns({{QStringLiteral("IDClienteMandato"), QStringLiteral("Nº mandato"), 80},
                           {QStringLiteral("Cancelado"), QStringLiteral("Cancelado"), 70},
                           {QStringLiteral("FechaMandato"), QStringLiteral("F. mandato"), 90},
                           {QStringLiteral("TipoMandato"), QStringLiteral("Tipo"), 110},
                           {QStringLiteral("NumeroCuenta"), QStringLiteral("Número cuenta"), 230},
                           {QStringLiteral("Titular"), QStringLiteral("Titular"), 250}});
    ui::Action *nuevo =
        AccionPestana(*this, "ActionMandatoNuevo", "Nuevo", "Nuevo mandato bancario", kArea, 2,
                      "Ctrl+N", [this] { MandatoNuevo(); });
    ui::Action *abrir =
        AccionPestana(*this, "ActionMandatoAbrir", "Abrir", "Abrir mandato bancario", kArea, 0,
                      "Ctrl+A", [this] { MandatoAbrir(); });
    ui::Action *duplicar =
        AccionPestana(*this, "ActionMandatoDuplicar", "Duplicar", "Duplicar mandato bancario",
                      kArea, 2, "", [this] { MandatoDuplicar(); });
    ui::Action *eliminar =
        AccionPestana(*this, "ActionMandatoEliminar", "Eliminar", "Eliminar mandato bancario",
                      kArea, 3, "Ctrl+E", [this] { MandatoEliminar(); });
    // Whether the sending service exists is decided once, when the window is built; if it doesn't,
    // the action gets an empty function. A service registered later therefore has no effect on
    // windows already open. When it is used, the handler does nothing if no mandate is selected.
    ui::Action *enviar = AccionPestana(
        *this, "ActionMandatoEnviar", "Enviar", "Enviar documento de mandato bancario", kArea, 5,
        "",
        ServiciosDeEnlace().enviaCombinado ? std::function<void()>([this] {
            if (const int id = MandatoSeleccionado())
                ServiciosDeEnlace().enviaCombinado(this, QStringLiteral("CliMan"), id, QString());
        })
                                           : std::function<void()>());
    ui::Action *cancelar =
        AccionPestana(*this, "ActionMandatoCancelar", "Cancelar", "Cancelar mandato bancario",
                      kArea, 2, "", [this] { MandatoCancelar(); });
    // The action abrir goes in twice: as one of the buttons and as the one the grid runs on double
    // click or Enter, as the hint tells the user.
    TabSheetMandatos = PestanaGrid(
        DBGridMan, {nuevo, abrir, duplicar, eliminar, enviar, cancelar}, abrir,
        QStringLiteral(
            "Haga doble clic o pulse 'Intro' para abrir Mandato bancario seleccionado."));
    PageControlDet->addTab(TabSheetMandatos, QStringLiteral("&2 Mandatos bancarios"));
    ConsultaPestana(TabSheetMandatos, qMan.get());
    // These actions need nothing more than a selected row. Cancelar is left out because it also
    // depends on the mandate not being cancelled yet, and Nuevo because it works on an empty list.
    SigueFilas(*this, qMan.get(),
               {QStringLiteral("ActionMandatoAbrir"), QStringLiteral("ActionMandatoDuplicar"),
                QStringLiteral("ActionMandatoEliminar"), QStringLiteral("ActionMandatoEnviar")});
    // Moving to another row or reloading the list can change whether the mandate may be cancelled,
    // so the action is worked out again at each change.
    connect(dsMan, &db::DataSource::dataChanged, this, &TFormCliente::ActualizaCancelarMandato);
}

// Sets up the list of the client's patrimony in the same way as the mandates, but its actions open
// windows through free functions and are wrapped in ConPregunta instead of asking about pending
// changes themselves.
void TFormCliente::ConstruyePatrimonio()
{
    qPat = std::make_unique<db::Query>(
        Mas->database(),
        QStringLiteral("SELECT mas.IDPatrimonio, mas.IDCliente, mas.FechaAlta, mas.Tipo,\n"
                       "mas.Estado, mas.Patrimonio, mas.MatRef, mas.Direccion\n"
                       "FROM Patrimo mas\n"
                       "WHERE IDCliente = :ID"));
    qPat->SetLockRecords(false);
    qPat->AddCalcField({QStringLiteral("EstadoNombre"), db::FieldType::String, 16});
    qPat->AddCalcField({QStringLiteral("TipoNombre"), db::FieldType::String, 16});
    // Both codes are turned into words for the grid. In Estado only A and C have a name; any other
    // value, or none, gives an empty text rather than showing the raw letter. The type's name
    // comes from TDMCur.
    qPat->OnCalcFields = [](db::Dataset &ds) {
        const QString e = ds.FieldByName(QStringLiteral("Estado")).AsString();
        ds.FieldByName(QStringLiteral("EstadoNombre"))
            .SetAsString(e == QLatin1String("A")   ? QStringLiteral("Activo")
                         : e == QLatin1String("C") ? QStringLiteral("Cancelado")
                                                   : QString());
        ds.FieldByName(QStringLiteral("TipoNombre"))
            .SetAsString(
                TDMCur::PatrimonioTipoNombre(ds.FieldByName(QStringLiteral("Tipo")).AsString()));
    };
    auto *dsPat = new db::DataSource(qPat.get(), this);
    DBGridPat = new ui::DBGrid(dsPat);
    DBGridPat->setObjectName(QStringLiteral("DBGridPat"));
    DBGridPat->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridPat->setColumns({{QStringLiteral("IDPatrimonio"), QStringLiteral("Nº patrimonio"), 90},
                           {QStringLiteral("FechaAlta"), QStringLiteral("Fecha alta"), 90},
                           {QStringLiteral("EstadoNombre"), QStringLiteral("Estado"), 80},
                           {QStringLiteral("TipoNombre"), QStringLiteral("Tipo"), 110},
                           {QStringLiteral("Patrimonio"), QStringLiteral("Patrimonio"), 250},
                           {QStringLiteral("MatRef"), QStringLiteral("Mat./Ref."), 100},
                           {QStringLiteral("Direccion"), QStringLiteral("Dirección"), 250}});
    // Gives the number of the current row, or 0 if the list is closed or empty. It captures only
    // the window, so the actions can keep copies of it after this method has ended, and it reads
    // the row at the moment of the click.
    auto seleccionado = [this] {
        return qPat->Active() && !qPat->IsEmpty()
                   ? qPat->FieldByName(QStringLiteral("IDPatrimonio")).AsInteger()
                   : 0;
    };
    ui::Action *nuevo =
        AccionPestana(*this, "ActionPatrimonioNuevo", "Nuevo", "Nuevo patrimonio", 0, 0, "Ctrl+N",
                      ConPregunta(*this, [this] {
                          if (CodigoRegistro() != 0)
                              NuevoPatrimonioModal(CodigoRegistro(), QStringLiteral("N"));
                      }));
    ui::Action *abrir = AccionPestana(*this, "ActionPatrimonioAbrir", "Abrir", "Abrir patrimonio",
                                      0, 0, "Ctrl+A", ConPregunta(*this, [seleccionado] {
                                          if (const int id = seleccionado())
                                              AbrePatrimonioModal(id);
                                      }));
    ui::Action *duplicar = AccionPestana(*this, "ActionPatrimonioDuplicar", "Duplicar",
                                         "Duplicar patrimonio", 0, 0, "",
                                         ConPregunta(
                                             *this,
                                             [seleccionado] {
                                                 if (const int id = seleccionado())
                                                     DuplicaPatrimonio(id);
                                             },
                                             false));
    // The grid's hint names what it opens.
    TabSheetPatrimonio = PestanaGrid(
        DBGridPat, {nuevo, abrir, duplicar}, abrir,
        QStringLiteral("Haga doble clic o pulse 'Intro' para abrir Patrimonio seleccionado."));
    PageControlDet->addTab(TabSheetPatrimonio, QStringLiteral("&3 Patrimonio"));
    ConsultaPestana(TabSheetPatrimonio, qPat.get());
    SigueFilas(
        *this, qPat.get(),
        {QStringLiteral("ActionPatrimonioAbrir"), QStringLiteral("ActionPatrimonioDuplicar")});
}

// Adds the actions that concern the client as a whole. It looks up ActionCerrar and
// ActionEnviarSMS by name in alMas, so both must have been created before.
void TFormCliente::ConstruyeAcciones()
{
    ui::Action *gestion = AccionPestana(*this, "ActionGestionCliente", "Gestión c&liente",
                                        "Abrir gestión cliente", 59, 0, "", [this] {
                                            if (CodigoRegistro() != 0)
                                                AbreGestionClienteModal(CodigoRegistro());
                                        });
    ui::Action *correspondencia =
        AccionPestana(*this, "ActionCorrespondenciaIncluir", "Incluir en correspondencia ...",
                      "Incluir cliente en correspondencia", 64, 0, "", [this] {
                          if (CodigoRegistro() != 0)
                              IncluyeEnCorrespondencia(CodigoRegistro(), 0, 0, 0);
                      });
    ui::Action *mapa = AccionPestana(
        *this, "ActionIntMapaDireccion", "Dirección principal ver mapa",
        "Ver dirección principal en mapa", 0, 0, "", [this] { MapaDireccion(false); });
    ui::Action *mapaCorreo =
        AccionPestana(*this, "ActionIntMapaDireccionCorreo", "Dirección correo ver mapa",
                      "Ver dirección de correo en mapa", 0, 0, "", [this] { MapaDireccion(true); });
    QAction *cerrar = alMas->action(QStringLiteral("ActionCerrar"));
    // insertAction places the new button in front of the given one, so client management stands
    // just before the close button.
    BarraHerramientas->insertAction(cerrar, gestion);
    BotonDesplegable(*this, "ActionAccesoDirecto", QStringLiteral("Acceso &directo"),
                     QStringLiteral("Acceso directo cliente"),
                     {gestion, correspondencia, alMas->action(QStringLiteral("ActionEnviarSMS"))});
    BotonDesplegable(*this, "ActionInternet", QStringLiteral("Inte&rnet"),
                     QStringLiteral("Ver dirección en mapa"), {mapa, mapaCorreo});
    // Record actions need a saved client.
    connect(dsMas, &db::DataSource::stateChanged, this, [this, gestion, mapa, mapaCorreo] {
        // Off while no record is open and while a new one is being inserted, as until it is saved
        // there is no stored client to manage. Editing an existing client keeps them on.
        const bool guardado = Mas->Active() && Mas->State() != db::DatasetState::Insert;
        for (ui::Action *a : {gestion, mapa, mapaCorreo})
            a->setStateEnabled(guardado);
    });
}

// Number of the mandate on the current row, with 0 standing for none; callers test for 0 before
// acting. The Active test must come first, as the query's fields exist only after it has been
// opened.
int TFormCliente::MandatoSeleccionado() const
{
    return qMan->Active() && !qMan->IsEmpty()
               ? qMan->FieldByName(QStringLiteral("IDClienteMandato")).AsInteger()
               : 0;
}

// Allows cancelling only for a selected mandate that isn't cancelled already. The selection is
// tested first, so Cancelado is read only from an open list that has a row.
void TFormCliente::ActualizaCancelarMandato()
{
    if (auto *a = findChild<ui::Action *>(QStringLiteral("ActionMandatoCancelar")))
        a->setStateEnabled(MandatoSeleccionado() != 0 &&
                           !qMan->FieldByName(QStringLiteral("Cancelado")).AsBoolean());
}

// Reloads the tasks of the client on screen. A client being inserted is skipped, since no task can
// be tied to it yet.
void TFormCliente::RefrescaListas()
{
    if (Mas->Active() && Mas->State() != db::DatasetState::Insert)
        Tareas->Carga(CodigoRegistro());
}

// The test covers a call that comes before the task list has been created.
void TFormCliente::CierraListas()
{
    if (Tareas)
        Tareas->Cierra();
}

// The tabs that hold lists of other records. Otros is missing because its controls edit the client
// itself.
QList<QWidget *> TFormCliente::PestanasDetalle()
{
    return {TabSheetMandatos, TabSheetPatrimonio, Tareas};
}

// The conditions run in order: permission first, so that a user without it isn't asked about
// saving; then the question about pending changes; and the client code last, so that the value
// tested is the one left after that question.
void TFormCliente::MandatoNuevo()
{
    if (!Autorizado(kArea, 1) || !PreguntaGuardarRegistro() || CodigoRegistro() == 0)
        return;
    TFormClienteMandato d(this);
    // The mandate window is shown only if it could be prepared for this client; an error while
    // preparing it is dealt with by guarded and the modal loop is skipped. The list is refreshed
    // in either case.
    if (ui::guarded(this, [&] {
            d.NuevoDeCliente(CodigoRegistro(),
                             Mas->FieldByName(QStringLiteral("Cliente")).AsString(),
                             Mas->FieldByName(QStringLiteral("Nif")).AsString());
        }))
        ui::EjecutaModal(d);
    Actualizar();
}

// The selection is tested before the question, to avoid asking for nothing, and read again after
// it, so that the mandate opened is the one on the current row at that point.
void TFormCliente::MandatoAbrir()
{
    if (MandatoSeleccionado() == 0 || !PreguntaGuardarRegistro())
        return;
    AbreMandato(MandatoSeleccionado());
    Actualizar();
}

// Copies the selected mandate for the same client, passing the name and tax number as they stand
// after the question about pending changes.
void TFormCliente::MandatoDuplicar()
{
    if (MandatoSeleccionado() == 0 || !PreguntaGuardarRegistro())
        return;
    DuplicaMandato(CodigoRegistro(), Mas->FieldByName(QStringLiteral("Cliente")).AsString(),
                   Mas->FieldByName(QStringLiteral("Nif")).AsString(), MandatoSeleccionado());
    Actualizar();
}

// Deletes a mandate only if no policy and no bank remittance refers to it. The number is taken
// once at the start, so the checks, the confirmation and the delete all concern the same mandate
// even if the current row moves in between.
void TFormCliente::MandatoEliminar()
{
    const int id = MandatoSeleccionado();
    if (id == 0 || !Autorizado(kArea, 3) || !PreguntaGuardarRegistro())
        return;
    QString lineas;
    {
        // The block limits the hourglass to the two lookups; the cursor is back to normal before a
        // message or a confirmation waits for the user.
        ui::HourglassGuard reloj;
        if (ExisteRegistro(QStringLiteral("Poliza"), QStringLiteral("IDClienteMandato"), id))
            lineas += QStringLiteral("\r\t· Propuestas pólizas.");
        if (ExisteRegistro(QStringLiteral("RecBanD"), QStringLiteral("IDClienteMandato"), id))
            lineas += QStringLiteral("\r\t· Remesas de banco.");
    }
    // Both tables are looked at before reporting, so the user gets the whole list of obstacles at
    // once instead of meeting them one at a time.
    if (!lineas.isEmpty()) {
        ui::error(QStringLiteral("Operación cancelada. El mandato seleccionado está relacionado "
                                 "con registros en:\r") +
                      lineas +
                      QStringLiteral("\r\rPara eliminar el registro seleccionado, tendrá que "
                                     "eliminar primero los registros relacionados."),
                  this);
        return;
    }
    if (!ui::confirm(QStringLiteral("Se va a eliminar el mandato seleecionado. ¿Continuar?"), this))
        return;
    // An error from the database is handled here and doesn't leave the method, so the refresh
    // below always follows and the list shows what the table really holds.
    ui::guarded(this, [&] {
        DApp->BorraRegistros(QStringLiteral("CliMan"), QStringLiteral("IDClienteMandato"), id);
    });
    Actualizar();
}

// Marks the mandate as cancelled and keeps its row, unlike MandatoEliminar; policies and
// remittances that refer to it stay valid, so no check on them is needed. The refresh afterwards
// reloads the list, and with it the state of this action.
void TFormCliente::MandatoCancelar()
{
    const int id = MandatoSeleccionado();
    if (id == 0 || !PreguntaGuardarRegistro())
        return;
    if (!ui::confirm(QStringLiteral("¿Cancelar Mandato bancario <Nº") + QString::number(id) +
                         QStringLiteral(">?"),
                     this))
        return;
    ui::guarded(this, [&] {
        Mas->database()->exec(QStringLiteral("UPDATE CliMan SET Cancelado = :si "
                                             "WHERE IDClienteMandato = :id"),
                              {{QStringLiteral("si"), true}, {QStringLiteral("id"), id}});
    });
    Actualizar();
}

// Opens the map for one of the two addresses and returns the address it opened, or an empty string
// if there is no open record, the address is incomplete or the page couldn't be opened.
QString TFormCliente::MapaDireccion(bool correo)
{
    if (!Mas->Active())
        return {};
    auto texto = [this](const char *c) {
        return Mas->FieldByName(QString::fromLatin1(c)).AsString();
    };
    TComboBusqueda *poblacion = correo ? FramePoblacionCorreo : FramePoblacion;
    // Street and town are the least a map search needs; postal code, province and country may be
    // missing. The town is tested by the text of its combo, because the record only holds its
    // code.
    if (texto(correo ? "DirCorreo" : "Direccion").isEmpty() || poblacion->currentText().isEmpty()) {
        ui::error(correo
                      ? QStringLiteral("No se puede mostrar mapa, dirección de correo incompleta.")
                      : QStringLiteral("No se puede mostrar mapa, dirección principal incompleta."),
                  this);
        return {};
    }
    const QString direccion =
        correo
            ? DireccionMapa({texto("ViaCorreo"), texto("DirCorreo"), texto("PosCorreo"),
                             FramePoblacionCorreo->currentText(),
                             FrameProvinciaCorreo->currentText(), FramePaisCorreo->currentText()})
            : DireccionMapa({texto("Via"), texto("Direccion"), texto("Postal"),
                             FramePoblacion->currentText(), FrameProvincia->currentText(),
                             FramePais->currentText()});
    if (!AbreWeb(this, direccion)) {
        ui::error(QStringLiteral("La dirección del servicio de mapas no es una dirección web."),
                  this);
        return {};
    }
    return direccion;
}

// Hides the personal data only when PerFisJur is 2. Both 1 and 0 leave them visible, so a client
// whose type hasn't been specified can still have them filled in.
void TFormCliente::MuestraPersona()
{
    if (!PanelPersona || !Mas->Active())
        return;
    PanelPersona->setVisible(Mas->FieldByName(QStringLiteral("PerFisJur")).AsInteger() != 2);
}

// Starting values of a new client. The zeros are more than cosmetic: EntraPais, EntraIdioma and
// RellenaCorreo take 0 as "not filled in yet" and only then propose a value. PerFisJur isn't set
// here, as it belongs to the rule attached to IDTipo.
void TFormCliente::NuevoRegistro(db::Dataset &ds)
{
    auto pon = [&](const char *campo, int v) {
        ds.FieldByName(QString::fromLatin1(campo)).SetAsInteger(v);
    };
    ds.FieldByName(QStringLiteral("Fecha")).SetAsDate(QDate::currentDate());
    // Proposes the broker itself as sub-agent, since ReglasEntidad doesn't accept a client whose
    // Agente is 0.
    pon("Agente", CodigoMediador);
    for (const char *c :
         {"IDPais", "IDCorreoPais", "IDTipo", "IDIdioma", "IDNacionalidad", "Profesion"})
        pon(c, 0);
    for (const char *c : {"Fumador", "Zurdo", "Publicidad", "Felicitacion"})
        ds.FieldByName(QString::fromLatin1(c)).SetAsBoolean(false);
    ds.FieldByName(QStringLiteral("Sexo")).SetAsString(QStringLiteral("N"));
    ds.FieldByName(QStringLiteral("Estado")).SetAsString(QStringLiteral("N"));
    PageControlDet->setCurrentWidget(TabSheetOtros);
}

// Composes the full name and then checks what a client can't be saved without. The name has to
// come first, as the second check looks at it. Each check names the control it concerns, next to
// the message.
void TFormCliente::ReglasEntidad()
{
    db::Field &ape = Mas->FieldByName(QStringLiteral("Apellidos"));
    const QString apellidos = ape.AsString();
    const QString nombre = Mas->FieldByName(QStringLiteral("Nombre")).AsString();
    // Surnames "A B" and first name "C" give "A B, C"; without a first name the surnames stand
    // alone, with no comma, which suits companies. With only a first name the result is ", C",
    // which isn't empty, so testing the composed name is not enough and the surnames are tested
    // too.
    const QString cliente =
        nombre.isEmpty() ? apellidos : apellidos + QStringLiteral(", ") + nombre;
    db::Field &c = Mas->FieldByName(QStringLiteral("Cliente"));
    // Written only if it differs, so saving a client whose name hasn't changed doesn't touch the
    // field.
    if (c.AsString() != cliente)
        c.SetAsString(cliente);
    Comprueba(!Mas->FieldByName(QStringLiteral("Fecha")).IsNull(),
              QStringLiteral("Falta indicar Fecha de alta."), DBDateEditFecha->lineEdit());
    // The surnames are the one required part of the name: a first name alone is no name.
    Comprueba(!c.AsString().isEmpty() && !apellidos.trimmed().isEmpty(),
              QStringLiteral("Falta indicar Nombre y/o Apellidos/Empresa."), DBEditApellidos);
    Comprueba(Mas->FieldByName(QStringLiteral("Agente")).AsInteger() != 0,
              QStringLiteral("Falta indicar Subagente."), FrameAgente);
}

// The places where a client may be in use, each with the table, the field that holds the client's
// code and the line shown to the user. Patrimo appears twice because a client can be there through
// IDCliente or as the owner, through IDPropietario. The documents carry a further condition on the
// link type, since IDEnlace alone doesn't say what kind of record it points to. A new table that
// refers to clients needs an entry here.
QList<RelacionBorrado> TFormCliente::Relaciones()
{
    return {
        {QStringLiteral("CliMan"), QStringLiteral("IDCliente"),
         QStringLiteral("· Mandatos bancarios.")},
        {QStringLiteral("Patrimo"), QStringLiteral("IDCliente"), QStringLiteral("· Patrimonios.")},
        {QStringLiteral("Patrimo"), QStringLiteral("IDPropietario"),
         QStringLiteral("· Propietario en patrimonios.")},
        {QStringLiteral("Poliza"), QStringLiteral("Tomador"),
         QStringLiteral("· Propuestas pólizas.")},
        {QStringLiteral("Recibo"), QStringLiteral("Tomador"), QStringLiteral("· Recibos.")},
        {QStringLiteral("Siniestr"), QStringLiteral("Tomador"), QStringLiteral("· Siniestros.")},
        {QStringLiteral("Entrega"), QStringLiteral("Cliente"),
         QStringLiteral("· Entregas a cuenta.")},
        {QStringLiteral("CorDet"), QStringLiteral("Cliente"), QStringLiteral("· Correspondencia.")},
        {QStringLiteral("RegCom"), QStringLiteral("Cli"),
         QStringLiteral("· Registro de comunicados.")},
        {QStringLiteral("tblDocumento"), QStringLiteral("IDEnlace"), QStringLiteral("· Archivex."),
         QStringLiteral("IDDocumentoEnlace"), kEnlaceDocumento},
    };
}

// Captions together with the table and field to count by. Otros has no table, so it carries only
// its caption. The texts repeat those given when the tabs were added, shortcut number included,
// and have to be changed in both places.
QList<PestanaContada> TFormCliente::PestanasContadas()
{
    return {{TabSheetOtros, QStringLiteral("&1 Otros")},
            {TabSheetMandatos, QStringLiteral("&2 Mandatos bancarios"), QStringLiteral("CliMan"),
             QStringLiteral("IDCliente")},
            {TabSheetPatrimonio, QStringLiteral("&3 Patrimonio"), QStringLiteral("Patrimo"),
             QStringLiteral("IDCliente")}};
}

// Prepares the lookup combos for the record just loaded. The filter of the sub-agent must be in
// place before the combos are reloaded, or the list would still be that of the previous client.
void TFormCliente::CargaFiltros()
{
    if (!Mas->Active())
        return;
    // Offers the sub-agents with Estado A and, whatever its state, the one this client already
    // has. For a client of sub-agent 7 the filter reads "Codigo = 7 OR Estado = 'A'"; without the
    // first part, a client whose sub-agent has another state would show an empty combo.
    FrameAgente->setFiltro(QStringLiteral("Codigo = ") +
                           QString::number(Mas->FieldByName(QStringLiteral("Agente")).AsInteger()) +
                           QStringLiteral(" OR Estado = 'A'"));
    for (TComboBusqueda *c : findChildren<TComboBusqueda *>())
        c->recarga();
    MuestraPersona();
    if (Mas->State() != db::DatasetState::Insert)
        Tareas->Carga(CodigoRegistro());
}

QWidget *TFormCliente::PrimerControl()
{
    return EditNif;
}

// The names of the fields arrive in c, so the same code completes either the main address or the
// mailing one.
void TFormCliente::BuscaCodigoPostal(const CamposGeograficos &c)
{
    RellenaPostal(*Mas, Mas->FieldByName(c.postal).AsString(), c.pais, c.provincia, c.poblacion);
}

// Proposes the main address as the mailing address, but only if the record is being edited and all
// six mailing fields are empty. A single filled field means the user has begun an address of their
// own, and nothing is copied.
void TFormCliente::RellenaCorreo()
{
    if (!Mas->Active() || !Mas->Editing())
        return;
    auto texto = [&](const char *c) { return Mas->FieldByName(QString::fromLatin1(c)).AsString(); };
    auto entero = [&](const char *c) {
        return Mas->FieldByName(QString::fromLatin1(c)).AsInteger();
    };
    if (!texto("ViaCorreo").isEmpty() || !texto("DirCorreo").isEmpty() ||
        !texto("PosCorreo").isEmpty() || entero("IDCorreoPais") != 0 || entero("PrvCorreo") != 0 ||
        entero("PobCorreo") != 0)
        return;
    ui::guarded(this, [&] {
        // In this order: each country and province clears what hangs from it, and the
        // postal code comes last so that its lookup may complete the town.
        const std::pair<const char *, const char *> copias[] = {
            {"Via", "ViaCorreo"},       {"Direccion", "DirCorreo"}, {"IDPais", "IDCorreoPais"},
            {"Provincia", "PrvCorreo"}, {"Poblacion", "PobCorreo"}, {"Postal", "PosCorreo"}};
        for (const auto &[desde, hacia] : copias) {
            db::Field &o = Mas->FieldByName(QString::fromLatin1(desde));
            db::Field &d = Mas->FieldByName(QString::fromLatin1(hacia));
            // Text fields are empty when they have no characters, and coded ones when they are 0,
            // so the test depends on the type of the field.
            const bool lleno = o.DataType() == db::FieldType::String ? !o.AsString().isEmpty()
                                                                     : o.AsInteger() != 0;
            const bool vacio =
                d.DataType() == db::FieldType::String ? d.AsString().isEmpty() : d.AsInteger() == 0;
            // The target is tested again for each pair because an earlier copy may have filled it
            // through the geographic rules. An empty source is skipped as well, so it can't erase
            // what those rules have put there.
            if (lleno && vacio)
                d.SetValue(o.Value());
        }
    });
}

// Proposes the nationality as the country of residence. Both fields hold keys of tblPais, so the
// code can be copied as it is; a country already chosen is left alone, and so is the record when
// it isn't being edited.
void TFormCliente::EntraPais()
{
    if (!Mas->Active() || !Mas->Editing())
        return;
    ui::guarded(this, [&] {
        db::Field &pais = Mas->FieldByName(QStringLiteral("IDPais"));
        const int nacionalidad = Mas->FieldByName(QStringLiteral("IDNacionalidad")).AsInteger();
        if (pais.AsInteger() == 0 && nacionalidad != 0)
            pais.SetAsInteger(nacionalidad);
    });
}

// Proposes the language recorded in tblPais for the client's nationality. It does nothing if a
// language is already set, and a result of 0 leaves the field as it was.
void TFormCliente::EntraIdioma()
{
    if (!Mas->Active() || !Mas->Editing() ||
        Mas->FieldByName(QStringLiteral("IDIdioma")).AsInteger() != 0)
        return;
    ui::guarded(this, [&] {
        ui::HourglassGuard reloj;
        const int idioma = LeeEntero(QStringLiteral("tblPais"), QStringLiteral("IDPais"),
                                     Mas->FieldByName(QStringLiteral("IDNacionalidad")).AsInteger(),
                                     QStringLiteral("IDIdioma"));
        if (idioma != 0)
            Mas->FieldByName(QStringLiteral("IDIdioma")).SetAsInteger(idioma);
    });
}

// ---- openers ----------------------------------------------------------------------------

namespace {

// The lookup frames open and create clients through these.
RegistroDespacho regDespacho("Cliente",
                             {[](int codigo) { AbreClienteModal(codigo); },
                              [](const Anfitrion &) { return NuevoClienteModal(); }, kArea});

// Until client management exists, the navigation bar's quick search opens this window
// through these openers.
RegistroVentanaRegistro regVentana("Cliente", {NuevoCliente, AbreCliente, NuevoClienteModal,
                                               AbreClienteModal});

// Ties the action name to the opener when the program starts, as the object is built during static
// initialization; nothing in the code has to call it.
RegistroAccion regNuevo("ActionClienteNuevo", [](TAnfitrion &) { NuevoCliente(); });
} // namespace

// Opens an empty client window that doesn't block the rest; the area goes along with the factory,
// as in the other openers.
void NuevoCliente()
{
    NuevoRegistro(kArea, creaCliente);
}

void AbreCliente(int codigo)
{
    AbreRegistro(kArea, QStringLiteral("Cliente"), codigo, creaCliente);
}

// Modal variant, also reached from the lookup frames when a client has to be created on the spot;
// its int result goes back to them.
int NuevoClienteModal()
{
    return NuevoRegistroModal(kArea, creaCliente);
}

// Unlike AbreCliente, it passes no entity name, only the area, the code and the factory. Through
// AbreModal a client window can open another one on top of itself.
int AbreClienteModal(int codigo)
{
    return AbreRegistroModal(kArea, codigo, creaCliente);
}

QList<report::ReportClass> TFormCliente::Informes()
{
    return InformesCliente();
}
