/*
 * Builds and runs the record window of an insurer: a header, four tabs, a notes box, and the rules
 * applied when the record is created, saved or deleted. The openers at the end hand a factory to
 * the shared record functions, and the base window does its work through the overridden methods.
 * The controls of the record are bound to dsMas, so what is typed goes to the master table Mas.
 * Contacts are a detail table linked to that master and products are a separate read-only query. A
 * change of a contact first puts the master in edit mode, and a changed retention can be carried
 * over to the receipts once the insurer is saved.
 */
#include "reference/FormCompania.h"

#include "core/Acciones.h"
#include "core/DApp.h"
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
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FieldRow.h"
#include "platform/ui/HourglassGuard.h"
#include "platform/ui/Modal.h"
#include "reference/QRCia.h"
#include "ui/CascadaRetencion.h"
#include "ui/DespachoTablas.h"
#include "ui/FrameDBLookupComboBox.h"
#include "ui/Selecciona.h"

#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <string_view>

namespace {

// The permission area of insurers. The record parameters, the actions, the openers and the
// dispatch entry take it from here, so a change moves them all together.
constexpr int kArea = 16;

// A lookup frame over a reference table; the first of its fields orders the list.
TFrameDBLookupComboBox *marco(QWidget *padre, db::DataSource *fuente, const char *nombre,
                              const char *tabla, const char *campo, const char *rotulo,
                              const char *clave, const QStringList &campos,
                              const QStringList &columnas)
{
    // The frame belongs to its Qt parent, which deletes it; the caller only keeps a plain pointer.
    auto *f = new TFrameDBLookupComboBox(padre);
    f->setObjectName(QString::fromLatin1(nombre));
    // The caption is decoded as UTF-8 because it can carry accents, as in "País" or "Población".
    // The other texts are table, field and object names in plain ASCII, for which Latin-1 is
    // enough.
    f->Configura(fuente, QString::fromLatin1(tabla), QString::fromLatin1(campo),
                 QString::fromUtf8(rotulo), QString::fromLatin1(clave), campos, columnas);
    return f;
}

// Country, province and town of one address, side by side from the grid's column 0.
void marcosGeografia(QGridLayout *g, int fila, QWidget *padre, db::DataSource *fuente,
                     const QString &sufijo, const char *pais, const char *provincia,
                     const char *poblacion, TFrameDBLookupComboBox *&fPais,
                     TFrameDBLookupComboBox *&fProvincia, TFrameDBLookupComboBox *&fPoblacion)
{
    // The joined names below are temporaries that live until the end of each call, long enough
    // because marco turns them into a QString. With the suffix "Social" the frames are named
    // FramePaisSocial, FrameProvinciaSocial and FramePoblacionSocial.
    const QByteArray s = sufijo.toLatin1();
    fPais = marco(padre, fuente, ("FramePais" + s).constData(), "tblPais", pais, "País", "IDPais",
                  {QStringLiteral("Pais"), QStringLiteral("IDPais")}, {QStringLiteral("Pais")});
    fProvincia = marco(
        padre, fuente, ("FrameProvincia" + s).constData(), "Provinci", provincia, "Provincia",
        "Codigo", {QStringLiteral("Provincia"), QStringLiteral("IDPais"), QStringLiteral("Codigo")},
        {QStringLiteral("Provincia")});
    fPoblacion =
        marco(padre, fuente, ("FramePoblacion" + s).constData(), "Poblacio", poblacion, "Población",
              "Codigo",
              {QStringLiteral("Poblacion"), QStringLiteral("Codigo"), QStringLiteral("Provincia")},
              {QStringLiteral("Poblacion")});
    // The three frames share one grid row across eight columns. The stretch factors 1, 1 and 2
    // give the town half of the spare width and the country and the province a quarter each.
    auto *fila3 = new QHBoxLayout;
    fila3->addWidget(fPais, 1);
    fila3->addWidget(fProvincia, 1);
    fila3->addWidget(fPoblacion, 2);
    g->addLayout(fila3, fila, 0, 1, 8);
}
// Marks a document link as belonging to an insurer. It is used both in the record parameters and
// in the delete check of Relaciones, and the two must agree or the check would look at other links
// than the window's own.
constexpr int kEnlaceDocumento = 2;

// The constants that make the general record window an insurer window. It is a free function
// because it runs before the base class is built, when no member of the form can be used yet.
ParametrosRegistro parametros()
{
    ParametrosRegistro p;
    p.raiz = QStringLiteral("FormCompania");
    p.entidad = QStringLiteral("Compania");
    p.tabla = QStringLiteral("Compania");
    p.campoNombre = QStringLiteral("Compania");
    p.titulo = QStringLiteral("Compañía");
    p.nombreNif = QStringLiteral("compañía");
    p.campoNif = QStringLiteral("Cif");
    p.area = kArea;
    p.noExiste = QStringLiteral("Compania no existe");
    p.noExisteModal = QStringLiteral("Compañía no existe");
    p.cabeceraBorrado = QStringLiteral(
        "Operación cancelada. La compañía seleccionada está relacionada con registros en:");
    p.preguntaBorrar = QStringLiteral("¿Eliminar Compañía?");
    p.avisoBorrado = QStringLiteral("Compania eliminada.");
    p.ayuda = QStringLiteral("companias");
    p.enlaceDocumento = kEnlaceDocumento;
    p.camposComunicado = {QStringLiteral("Cia")};
    p.pistas = {
        {QStringLiteral("ActionNuevo"), QStringLiteral("Alta nueva compañía")},
        {QStringLiteral("ActionGuardar"), QStringLiteral("Guardar información compañía")},
        {QStringLiteral("ActionGuardarCerrar"),
         QStringLiteral("Guardar información y cerrar ventana compañía")},
        {QStringLiteral("ActionCancelar"),
         QStringLiteral("Cancelar cambios realizados de la compañía")},
        {QStringLiteral("ActionEliminar"), QStringLiteral("Eliminar compañía")},
        {QStringLiteral("ActionActualizar"), QStringLiteral("Actualizar información compañía")},
        {QStringLiteral("ActionImprimir"), QStringLiteral("Imprimir compañía")},
        {QStringLiteral("ActionEnviar"), QStringLiteral("Enviar documento combinado con compañía")},
        {QStringLiteral("ActionEnviarCorreo"), QStringLiteral("Enviar correo electrónico")},
        {QStringLiteral("ActionEnviarSMS"), QStringLiteral("Enviar mensaje SMS a móvil")},
        {QStringLiteral("ActionCerrar"), QStringLiteral("Cerrar ventana Compañía")},
        {QStringLiteral("ActionAyuda"), QStringLiteral("Ayuda compañías")},
    };
    return p;
}

// The factory given to the openers. The window is made without a parent, and its AbreModal hook
// leads back to this file's own modal opener; a code that cannot be read as a number becomes 0 in
// toInt.
TFormRegistro *creaCompania()
{
    auto *f = new TFormCompania;
    f->AbreModal = [](const QVariant &codigo) { AbreCompaniaModal(codigo.toInt()); };
    return f;
}

} // namespace

// Only the parameters are passed on here. The control pointers are not usable until Construye has
// run, and a base constructor could not reach that override.
TFormCompania::TFormCompania(QWidget *parent) : TFormRegistro(parametros(), parent) {}

// The data sources are children of the window, so Qt deletes them after this body, later than the
// datasets they point to. That is why the datasets are released here by hand.
TFormCompania::~TFormCompania()
{
    // The lists and the contacts go before the master they hang on, unheard.
    for (db::DataSource *s : findChildren<db::DataSource *>())
        s->blockSignals(true);
    // The pointer is already null while the query is being destroyed. A dataChanged heard at that
    // moment would run the lambda of ConstruyeListas, which reads through qPrd, hence the blocked
    // signals above.
    qPrd.reset();
    Ctt.reset();
}

void TFormCompania::Construye()
{
    setObjectName(QStringLiteral("FormCompania"));
    resize(1100, 680);
    // Each of the four calls after the header adds one tab, so their order is the order of the
    // tabs and must match the numbers &1 to &4 in the captions.
    ConstruyeCabecera();
    ConstruyeMas();
    ConstruyeContactos();
    ConstruyeCentral();
    ConstruyeListas();

    auto *notas = new QGroupBox(QStringLiteral("Notas"), this);
    auto *ln = new QVBoxLayout(notas);
    auto *memo = new ui::DBMemo(dsMas, QStringLiteral("Nota"), notas);
    memo->setMaximumHeight(48);
    ln->addWidget(memo);
    Cuerpo()->addWidget(notas);

    // The callback receives the new percentage and the date of effect, and rewrites the receipts
    // in one statement. With a retention of 15, a receipt whose ComA is 200 gets RetA 15 and IRA
    // 200 * 15 / 100 = 30. Receipts that take effect on the given date itself are included. The
    // percentage is bound twice, as r and r2, one for each place where it appears.
    CascadaRetencion = new TCascadaRetencion(
        dsMas, QStringLiteral("Retencion"),
        QStringLiteral("Ha modificado el porcentaje de retención. Ahora puede indicar la fecha "
                       "de efecto para que Tramonta cambie la rentención de todos los recibos "
                       "sin liquidar de la compañía."),
        [this](double retencion, const QDate &desde) {
            // Unsettled receipts of the insurer that came without a provider (0 or, in rows
            // written without one, null) and carry a commission.
            DApp->Base().exec(
                QStringLiteral("UPDATE Recibo SET RetA = :r, IRA = ComA * :r2 / 100\n"
                               "WHERE Compania = :c\n"
                               "AND COALESCE(Proveedor, 0) = 0\n"
                               "AND SitA IN ('P', 'C', 'A')\n"
                               "AND ComA <> 0\n"
                               "AND Efecto >= :d"),
                {{QStringLiteral("r"), retencion},
                 {QStringLiteral("r2"), retencion},
                 {QStringLiteral("c"), Mas->FieldByName(QStringLiteral("Codigo")).AsInteger()},
                 {QStringLiteral("d"), desde}});
        },
        this);

    // Moves the focus into the main control of the tab just chosen. It is connected after the tabs
    // are added, because QTabWidget also emits currentChanged when the first tab goes in.
    connect(PageControlDet, &QTabWidget::currentChanged, this, [this](int i) {
        QWidget *p = PageControlDet->widget(i);
        if (p == TabSheetMas)
            DBEditLiqDia->setFocus();
        else if (p == TabSheetContactos)
            DBGridCtt->setFocus();
        else if (p == TabSheetCentral)
            DBComboBoxViaSocial->setFocus();
        else if (p == TabSheetProductos)
            DBGridPrd->setFocus();
    });
}

// Labels and fields go in pairs that start at the even columns 0, 2, 4 and 6 of the grid, and a
// last number above 1 widens the field over the following columns. A new field has to keep to that
// pattern or it will overlap its neighbours.
void TFormCompania::ConstruyeCabecera()
{
    QGridLayout *g = RejillaCabecera(PanelImagen(QStringLiteral("Logo"), QSize(120, 90),
                                                 QStringLiteral("Logotipo"),
                                                 QStringLiteral("Proveedores - Foto o Logotipo")));
    auto *src = dsMas;
    auto edit = [this](const QString &campo, int ancho = 0) { return EditCabecera(campo, ancho); };

    NifYCodigo(g, QStringLiteral("Cif"), QStringLiteral("Nº compañía"));
    DBEditNombre = edit(QStringLiteral("Compania"));
    DBEditNombre->setObjectName(QStringLiteral("DBEditNombre"));
    ui::addFieldRow(g, 0, QStringLiteral("Compañía"), DBEditNombre, 4, 3);

    DBDateEditFecha = new ui::DBDateEdit(src, QStringLiteral("Fecha"), Cabecera());
    ui::addFieldRow(g, 1, QStringLiteral("Fecha de alta"), DBDateEditFecha, 0);
    ui::addFieldRow(g, 1, QStringLiteral("Marca"), edit(QStringLiteral("Marca")), 2, 5);

    ui::addFieldRow(g, 2, QStringLiteral("Teléfono 1"), edit(QStringLiteral("Telefono1"), 11), 0);
    ui::addFieldRow(g, 2, QStringLiteral("Teléfono 2"), edit(QStringLiteral("Telefono2"), 11), 2);
    ui::addFieldRow(g, 2, QStringLiteral("Fax"), edit(QStringLiteral("Fax"), 11), 4);
    ui::addFieldRow(g, 2, QStringLiteral("Móvil"), edit(QStringLiteral("Movil"), 11), 6);
    ui::addFieldRow(g, 3, QStringLiteral("Correo electrónico"), edit(QStringLiteral("Email")), 0,
                    7);

    DBComboBoxVia = FilaDireccion(g, 4, QStringLiteral("Postal"), 3);

    marcosGeografia(g, 5, Cabecera(), src, QString(), "IDPais", "Provincia", "Poblacion", FramePais,
                    FrameProvincia, FramePoblacion);
    // The field names go in the order postcode, country, province, town, and the frames in the
    // same order without the postcode. ConstruyeCentral registers the head office address in the
    // same way, as a second group with its own fields.
    AgregaGeografia({QStringLiteral("Postal"), QStringLiteral("IDPais"),
                     QStringLiteral("Provincia"), QStringLiteral("Poblacion")},
                    FramePais, FrameProvincia, FramePoblacion);

    // The stored value is a code, not the text shown. Two of the codes matter elsewhere:
    // NuevoRegistro starts with "A", and ReglasEntidad tests for "C".
    DBComboBoxEstado = new ui::DBComboBox(src, QStringLiteral("Estado"), Cabecera());
    DBComboBoxEstado->setNameValueItems(EstadosRegistro());
    ui::addFieldRow(g, 6, QStringLiteral("Estado"), DBComboBoxEstado, 0);
    auto *ret = edit(QStringLiteral("Retencion"), 5);
    ui::addFieldRow(g, 6, QStringLiteral("Retenciones"), ret, 2);
    ui::addFieldRow(g, 6, QStringLiteral("Fecha contrato"),
                    new ui::DBDateEdit(src, QStringLiteral("FecCon"), Cabecera()), 4);
    ui::addFieldRow(g, 6, QStringLiteral("Código mediador"), edit(QStringLiteral("Agencia"), 10),
                    6);

    FramePago =
        marco(Cabecera(), src, "FramePago", "Pago", "Pago", "Medio de pago", "Codigo",
              {QStringLiteral("Forma"), QStringLiteral("Codigo")}, {QStringLiteral("Forma")});
    // The payment frame fills columns 0 to 3 of row 7, which is why the account field beside it
    // starts at column 4.
    g->addWidget(FramePago, 7, 0, 1, 4);
    auto *subcta = edit(QStringLiteral("SubCta"), 12);
    subcta->setObjectName(QStringLiteral("DBEditCuentaContable"));
    ui::addFieldRow(g, 7, QStringLiteral("Subcuenta contable"), subcta, 4, 3)
        ->setObjectName(QStringLiteral("LabelCuentaContable"));
    // Columns 5 and 7 hold fields, not labels, so the spare width of the window goes to the
    // fields.
    g->setColumnStretch(5, 1);
    g->setColumnStretch(7, 1);
}

void TFormCompania::ConstruyeMas()
{
    TabSheetMas = new QWidget;
    auto *v = new QVBoxLayout(TabSheetMas);
    auto *g = new QGridLayout;
    v->addLayout(g);
    DBEditLiqDia = new ui::DBEdit(dsMas, QStringLiteral("LiqDia"), TabSheetMas);
    DBEditLiqDia->setMaximumWidth(90);
    ui::addFieldRow(g, 0, QStringLiteral("Límite liquid."), DBEditLiqDia, 0);
    const QStringList columnasProveedor{QStringLiteral("Proveedor"), QStringLiteral("Codigo"),
                                        QStringLiteral("Nif")};
    // Estado is added to the fields of the list but not to the visible columns. It has to be there
    // because CargaFiltros filters the three frames by it.
    FrameProveedor =
        marco(TabSheetMas, dsMas, "FrameProveedor", "Proveedo", "IDProveedor", "Proveedor",
              "Codigo", columnasProveedor + QStringList{"Estado"}, columnasProveedor);
    const QStringList columnasPerito{QStringLiteral("Perito"), QStringLiteral("Codigo"),
                                     QStringLiteral("Nif")};
    FramePeritoA = marco(TabSheetMas, dsMas, "FramePeritoA", "Perito", "PeritoA", "Perito autos",
                         "Codigo", columnasPerito + QStringList{"Estado"}, columnasPerito);
    FramePeritoD = marco(TabSheetMas, dsMas, "FramePeritoD", "Perito", "PeritoD", "Perito diversos",
                         "Codigo", columnasPerito + QStringList{"Estado"}, columnasPerito);
    // Side by side: the tab stays as low as the header lets it.
    auto *marcos = new QHBoxLayout;
    for (TFrameDBLookupComboBox *c : {FrameProveedor, FramePeritoA, FramePeritoD}) {
        c->setMinimumWidth(240);
        marcos->addWidget(c, 1);
    }
    g->addLayout(marcos, 1, 0, 1, 3);
    g->setColumnStretch(2, 1);

    auto *convenios = new QGroupBox(QStringLiteral("Convenios"), TabSheetMas);
    auto *gc = new QGridLayout(convenios);
    int fila = 0;
    // Each name yields three fields by its spelling: "Cide" gives the check box Cide, captioned
    // CIDE, and the dates CideAlta and CideBaja. Another agreement added to the list therefore
    // needs all three columns in the table.
    for (const char *c : {"Cide", "Cico", "Ascide", "Fiva"}) {
        const QString campo = QString::fromLatin1(c);
        gc->addWidget(new ui::DBCheckBox(campo.toUpper(), dsMas, campo, convenios), fila, 0);
        ui::addFieldRow(gc, fila, QStringLiteral("F. Alta"),
                        new ui::DBDateEdit(dsMas, campo + QStringLiteral("Alta"), convenios), 1);
        ui::addFieldRow(gc, fila, QStringLiteral("F. Baja"),
                        new ui::DBDateEdit(dsMas, campo + QStringLiteral("Baja"), convenios), 3);
        ++fila;
    }
    gc->setColumnStretch(5, 1);
    v->addWidget(convenios);
    v->addStretch();
    PageControlDet->addTab(TabSheetMas, QStringLiteral("&1 Más"));
}

void TFormCompania::ConstruyeContactos()
{
    Ctt = std::make_unique<db::Table>(Mas->database(), QStringLiteral("CiaCon"));
    Ctt->SetIndexFieldNames(QStringLiteral("Cia"));
    // Ties the contacts to the insurer on screen: only rows of CiaCon whose Cia equals the
    // master's Codigo are seen. The index on Cia, set just before, serves this link.
    Ctt->SetMasterSource(dsMas, QStringLiteral("Codigo"), QStringLiteral("Cia"));
    dsCtt = new db::DataSource(Ctt.get(), this);
    auto *nuevo = new ui::Action(QStringLiteral("Nuevo"), kArea, 2, this);
    nuevo->setObjectName(QStringLiteral("ActionContactoNuevo"));
    nuevo->setToolTip(QStringLiteral("Nuevo contacto"));
    nuevo->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    // Keeps the shortcut to the widget that holds the action and its children, so that Ctrl+N acts
    // on contacts only while the focus is there. The other two contact actions do the same.
    nuevo->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    auto *modificar = new ui::Action(QStringLiteral("Modificar"), kArea, 2, this);
    modificar->setObjectName(QStringLiteral("ActionContactoModificar"));
    modificar->setToolTip(QStringLiteral("Modificar contacto"));
    modificar->setShortcut(QKeySequence(QStringLiteral("Ctrl+M")));
    modificar->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    auto *eliminar = new ui::Action(QStringLiteral("Eliminar"), kArea, 2, this);
    eliminar->setObjectName(QStringLiteral("ActionContactoEliminar"));
    eliminar->setToolTip(QStringLiteral("EliminarContacto"));
    eliminar->setShortcut(QKeySequence(QStringLiteral("Ctrl+E")));
    eliminar->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(nuevo, &QAction::triggered, this, &TFormCompania::ContactoNuevo);
    connect(modificar, &QAction::triggered, this, &TFormCompania::ContactoModificar);
    connect(eliminar, &QAction::triggered, this, &TFormCompania::ContactoEliminar);
    // Only the actions that need an existing row are handed over with the table; a new contact can
    // be added to an empty list.
    AgregaDetalle(Ctt.get(), modificar, eliminar);

    DBGridCtt = new ui::DBGrid(dsCtt);
    DBGridCtt->setColumns({{QStringLiteral("Nombre"), QStringLiteral("Nombre"), 220},
                           {QStringLiteral("Cargo"), QStringLiteral("Cargo"), 140},
                           {QStringLiteral("Telefono"), QStringLiteral("Teléfono"), 100},
                           {QStringLiteral("Fax"), QStringLiteral("Fax"), 100},
                           {QStringLiteral("Movil"), QStringLiteral("Móvil"), 100}});
    // Enter or a double click changes the contact through its action (refused without
    // the right to modify).
    TabSheetContactos = PestanaGrid(DBGridCtt, {nuevo, modificar, eliminar}, modificar);
    PageControlDet->addTab(TabSheetContactos, QStringLiteral("&2 Contacto"));
}

void TFormCompania::ConstruyeCentral()
{
    TabSheetCentral = new QWidget;
    auto *v = new QVBoxLayout(TabSheetCentral);
    auto *g = new QGridLayout;
    v->addLayout(g);
    v->addStretch();
    auto edit = [&](const QString &campo) { return new ui::DBEdit(dsMas, campo, TabSheetCentral); };
    DBComboBoxViaSocial = new ui::DBComboBox(dsMas, QStringLiteral("ViaSocial"), TabSheetCentral);
    DBComboBoxViaSocial->setNameValueItems(ListaTiposVia());
    DBComboBoxViaSocial->setMaxVisibleItems(16);
    ui::addFieldRow(g, 0, QStringLiteral("Vía"), DBComboBoxViaSocial, 0);
    ui::addFieldRow(g, 0, QStringLiteral("Dirección"), edit(QStringLiteral("DirSocial")), 2, 3);
    ui::addFieldRow(g, 0, QStringLiteral("C. postal"), edit(QStringLiteral("PosSocial")), 6);
    // The suffix keeps the object names of these frames apart from those of the postal address,
    // which are built by the same function.
    marcosGeografia(g, 1, TabSheetCentral, dsMas, QStringLiteral("Social"), "IDPaisSocial",
                    "PrvSocial", "PobSocial", FramePaisSocial, FrameProvinciaSocial,
                    FramePoblacionSocial);
    AgregaGeografia({QStringLiteral("PosSocial"), QStringLiteral("IDPaisSocial"),
                     QStringLiteral("PrvSocial"), QStringLiteral("PobSocial")},
                    FramePaisSocial, FrameProvinciaSocial, FramePoblacionSocial);
    ui::addFieldRow(g, 2, QStringLiteral("Teléfono 1"), edit(QStringLiteral("Tlf1Social")), 0);
    ui::addFieldRow(g, 2, QStringLiteral("Teléfono 2"), edit(QStringLiteral("Tlf2Social")), 2);
    ui::addFieldRow(g, 2, QStringLiteral("Fax"), edit(QStringLiteral("FaxSocial")), 4);
    ui::addFieldRow(g, 3, QStringLiteral("Correo electrónico"), edit(QStringLiteral("EmaSocial")),
                    0, 3);
    ui::addFieldRow(g, 3, QStringLiteral("Código DGSFP"), edit(QStringLiteral("CodDgs")), 4);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(5, 1);
    PageControlDet->addTab(TabSheetCentral, QStringLiteral("&3 Datos central"));
}

void TFormCompania::ConstruyeListas()
{
    // The query is only prepared here. Its :ID parameter, the insurer's code, has no value yet,
    // and the query is handed to the base window together with its tab at the end of this method.
    qPrd = std::make_unique<db::Query>(Mas->database(),
                                       QStringLiteral("SELECT mas.Codigo, mas.Ramo, mas.Compania\n"
                                                      "FROM Ramo mas\n"
                                                      "WHERE Compania = :ID"));
    qPrd->SetLockRecords(false);
    dsPrd = new db::DataSource(qPrd.get(), this);

    DBGridPrd = new ui::DBGrid(dsPrd);
    DBGridPrd->setColumns({{QStringLiteral("Codigo"), QStringLiteral("Nº producto"), 90},
                           {QStringLiteral("Ramo"), QStringLiteral("Producto"), 320}});
    // The grid is a list for looking up, so typing in it never starts an edit; a product is
    // changed in its own window.
    DBGridPrd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto *abrir = new ui::Action(QStringLiteral("Abrir"), kArea, 0, this);
    abrir->setObjectName(QStringLiteral("ActionProductoAbrir"));
    abrir->setToolTip(QStringLiteral("Abrir producto seleccionado"));
    // Disabled to begin with, since the query is not open yet. The dataChanged handler below
    // enables it when there is at least one row.
    abrir->setStateEnabled(false);
    connect(abrir, &QAction::triggered, this, [this] {
        if (qPrd->Active() && !qPrd->IsEmpty())
            // The product window tests its own area; the insurer window is not refreshed.
            DespachoTablas::Abre(MarcoLookup::Combo, QStringLiteral("Ramo"),
                                 qPrd->FieldByName(QStringLiteral("Codigo")).AsInteger());
    });
    // The action is the context of the connection, so the handler goes away with it. Both
    // conditions are tested in this order because a closed query has no rows to ask about.
    connect(dsPrd, &db::DataSource::dataChanged, abrir,
            [this, abrir] { abrir->setStateEnabled(qPrd->Active() && !qPrd->IsEmpty()); });
    TabSheetProductos = PestanaGrid(
        DBGridPrd, {abrir}, abrir,
        QStringLiteral("Haga doble clic o pulse 'Intro' para abrir Producto seleccionado."));
    PageControlDet->addTab(TabSheetProductos, QStringLiteral("&4 Productos"));
    ConsultaPestana(TabSheetProductos, qPrd.get());
}

// Starting values of a new insurer, written into the dataset before the user types anything.
void TFormCompania::NuevoRegistro(db::Dataset &ds)
{
    // The date is read once, so the entry date and the contract date are equal even if the window
    // is opened at midnight.
    const QDate hoy = QDate::currentDate();
    ds.FieldByName(QStringLiteral("Fecha")).SetAsDate(hoy);
    ds.FieldByName(QStringLiteral("FecCon")).SetAsDate(hoy);
    ds.FieldByName(QStringLiteral("IDPais")).SetAsInteger(0);
    ds.FieldByName(QStringLiteral("Pago")).SetAsInteger(0);
    ds.FieldByName(QStringLiteral("Retencion")).SetAsInteger(0);
    ds.FieldByName(QStringLiteral("Estado")).SetAsString(QStringLiteral("A"));
}

// Each entry holds the field, the message and the control to fill in. For the date that control is
// the line edit inside the date box.
QList<CampoRequerido> TFormCompania::Requeridos()
{
    return {{QStringLiteral("Fecha"), QStringLiteral("Falta indicar Fecha de alta."),
             DBDateEditFecha->lineEdit()},
            {QStringLiteral("Compania"), QStringLiteral("Falta indicar Compañía."), DBEditNombre}};
}

// An insurer can be cancelled only when its products are. With one product in state A and another
// in C the save is stopped; with all in C, or with no products, it goes on. The rule applies to an
// existing record only, as a new insurer has no products yet.
void TFormCompania::ReglasEntidad()
{
    if (Mas->State() != db::DatasetState::Edit ||
        Mas->FieldByName(QStringLiteral("Estado")).AsString() != QLatin1String("C"))
        return;
    if (ExisteRegistro(QStringLiteral("Ramo"), QStringLiteral("Compania"),
                       Mas->FieldByName(QStringLiteral("Codigo")).AsInteger(),
                       QStringLiteral("AND Estado <> 'C'"))) {
        // Shows the normal arrow while the message waits for an answer. The guard lasts until the
        // block is left, also when it is left by the throw.
        ui::HourglassGuard normal(Qt::ArrowCursor);
        ui::error(QStringLiteral("Para cancelar compañía, todos los productos de la compañía "
                                 "deben estar cancelados."),
                  this);
        DBComboBoxEstado->setFocus();
        // The user has already been told the reason, so the exception serves to leave the save
        // before the record is written.
        throw db::Abort{};
    }
}

// Tables whose rows keep an insurer from being deleted, each with the column that holds its code
// and the line shown in the refusal. The documents need one more condition, IDDocumentoEnlace
// equal to kEnlaceDocumento, because IDEnlace alone does not say what kind of record it points to.
QList<RelacionBorrado> TFormCompania::Relaciones()
{
    return {
        {QStringLiteral("Poliza"), QStringLiteral("Compania"),
         QStringLiteral("· Propuestas pólizas.")},
        {QStringLiteral("Recibo"), QStringLiteral("Compania"), QStringLiteral("· Recibos.")},
        {QStringLiteral("Siniestr"), QStringLiteral("Compania"), QStringLiteral("· Siniestros.")},
        {QStringLiteral("SinCon"), QStringLiteral("Compania"),
         QStringLiteral("· Siniestros - Contrarios.")},
        {QStringLiteral("Anticipo"), QStringLiteral("Compania"), QStringLiteral("· Anticipos.")},
        {QStringLiteral("RegCom"), QStringLiteral("Cia"),
         QStringLiteral("· Registro de comunicados.")},
        {QStringLiteral("tblDocumento"), QStringLiteral("IDEnlace"), QStringLiteral("· Archivex."),
         QStringLiteral("IDDocumentoEnlace"), kEnlaceDocumento},
    };
}

// The tabs that come with a table and a key column, contacts and products, can have their rows
// counted for the insurer. The other two give only their caption. The captions repeat the numbers
// used when the tabs were built.
QList<PestanaContada> TFormCompania::PestanasContadas()
{
    return {
        {TabSheetMas, QStringLiteral("&1 Más")},
        {TabSheetContactos, QStringLiteral("&2 Contactos"), QStringLiteral("CiaCon"),
         QStringLiteral("Cia")},
        {TabSheetCentral, QStringLiteral("&3 Datos central")},
        {TabSheetProductos, QStringLiteral("&4 Productos"), QStringLiteral("Ramo"),
         QStringLiteral("Compania")},
    };
}

QList<QWidget *> TFormCompania::PestanasDetalle()
{
    return {TabSheetContactos, TabSheetProductos};
}

void TFormCompania::CargaFiltros()
{
    // Without an open master there is no current record from which to read the chosen codes.
    if (!Mas->Active())
        return;
    // The active rows and the one already chosen.
    auto estado = [&](TFrameDBLookupComboBox *c, const QString &campo) {
        // An insurer whose provider is 7 gets the filter "Codigo = 7 OR Estado = 'A'", so provider
        // 7 still shows its name after it stops being active. The code is written into the text,
        // so the filter is right only for the record it was built from.
        c->EstableceFiltro(QStringLiteral("Codigo = ") +
                           QString::number(Mas->FieldByName(campo).AsInteger()) +
                           QStringLiteral(" OR Estado = 'A'"));
    };
    estado(FrameProveedor, QStringLiteral("IDProveedor"));
    estado(FramePeritoA, QStringLiteral("PeritoA"));
    estado(FramePeritoD, QStringLiteral("PeritoD"));
}

// Runs after the save, so the receipts are not touched on behalf of a retention that was never
// stored.
void TFormCompania::DespuesDeConfirmar(bool nuevo)
{
    // A new insurer has no receipts to rewrite.
    if (!nuevo)
        CascadaRetencion->Pregunta(this);
}

QList<report::ReportClass> TFormCompania::Informes()
{
    return {report::reportClass<TQRCiaFic>(QStringLiteral("TQRCiaFic")),
            report::reportClass<TQRCiaLis>(QStringLiteral("TQRCiaLis"))};
}

QWidget *TFormCompania::PrimerControl()
{
    return EditNif;
}

// ---- contacts ---------------------------------------------------------------------------

bool TFormCompania::DialogoContacto()
{
    // When this hook is set it takes the place of the dialog. It receives the table already in
    // insert or edit mode and must return true to keep the changes, just as the dialog does.
    if (EditaContacto)
        return EditaContacto(*Ctt);
    QDialog d(this);
    d.setWindowTitle(QStringLiteral("Contacto"));
    auto *g = new QGridLayout(&d);
    int fila = 0;
    // The first pair gives the type that the remaining entries take. The name field is 40 wide and
    // the others 15; the comparison goes through string_view because comparing two char pointers
    // would compare addresses, not text.
    for (const auto &[campo, texto] : {std::pair{"Nombre", "Nombre"},
                                       {"Cargo", "Cargo"},
                                       {"Telefono", "Teléfono"},
                                       {"Fax", "Fax"},
                                       {"Movil", "Móvil"}})
        ui::addEditRow(g, fila++, QString::fromUtf8(texto), dsCtt, QString::fromLatin1(campo),
                       campo == std::string_view("Nombre") ? 40 : 15);
    auto *botones = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    botones->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Aceptar"));
    botones->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    connect(botones, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    connect(botones, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    g->addWidget(botones, fila, 0, 1, 2);
    // The edits are bound to dsCtt and write into the current contact, so the result only says
    // whether to keep them. The caller must follow with Post or Cancel; closing the dialog with
    // Escape counts as Cancel.
    return ui::EjecutaModal(d) == QDialog::Accepted;
}

void TFormCompania::ContactoNuevo()
{
    ui::guarded(this, [&] {
        // A change of a contact is a change of the insurer: both are saved together.
        if (!Mas->Editing())
            Mas->Edit();
        // The new row is opened before the dialog, whose fields need a record to write into.
        Ctt->Append();
        if (DialogoContacto())
            Ctt->Post();
        else
            Ctt->Cancel();
        // Reached after Post and after Cancel alike, since the row shown can have changed in both
        // cases. An exception thrown earlier skips it and ends in guarded.
        ActualizaDetalles();
    });
}

void TFormCompania::ContactoModificar()
{
    // With no contacts there is no current row to edit.
    if (Ctt->IsEmpty())
        return;
    ui::guarded(this, [&] {
        if (!Mas->Editing())
            Mas->Edit();
        // Same course as for a new contact, but on the row selected in the grid; Cancel brings
        // back its former values.
        Ctt->Edit();
        if (DialogoContacto())
            Ctt->Post();
        else
            Ctt->Cancel();
        ActualizaDetalles();
    });
}

void TFormCompania::ContactoEliminar()
{
    if (Ctt->IsEmpty())
        return;
    ui::guarded(this, [&] {
        if (!Mas->Editing())
            Mas->Edit();
        // The insurer is put in edit mode first, so a deletion also counts as a pending change of
        // the insurer.
        Ctt->Delete();
        ActualizaDetalles();
    });
}

// ---- openers ----------------------------------------------------------------------------

namespace {

// The lookup frames open and create insurers through these.
RegistroDespacho regDespacho("Compania",
                             {[](int codigo) { AbreCompaniaModal(codigo); },
                              [](const Anfitrion &) { return NuevaCompaniaModal(); }, kArea});

// Like the object above, this one does its work in its constructor when the program starts, and no
// code here calls it. The four functions go by position: new, open, new modal, open modal.
RegistroVentanaRegistro regVentana("Compania", {NuevaCompania, AbreCompania, NuevaCompaniaModal,
                                                AbreCompaniaModal});

} // namespace

void NuevaCompania()
{
    // This is the shared free function, not the method of the same name that fills in the starting
    // values.
    NuevoRegistro(kArea, creaCompania);
}

void AbreCompania(int codigo)
{
    AbreRegistro(kArea, QStringLiteral("Compania"), codigo, creaCompania);
}

int NuevaCompaniaModal()
{
    // The value returned reaches the lookup frames through the dispatch entry above, for an
    // insurer created from another window.
    return NuevoRegistroModal(kArea, creaCompania);
}

int AbreCompaniaModal(int codigo)
{
    return AbreRegistroModal(kArea, codigo, creaCompania);
}
