/*
 * Builds the claim window on the shared record form, together with the functions and registrations
 * through which the rest of the program creates and opens claims. Construye lays out the header,
 * the detail tabs, the lists of opposing parties and payments and the actions, and ties them to
 * the record in Mas. Its calculated fields supply the product type and policy state that
 * SegunTipo, CargaFiltros, AvisosPoliza and the saving rules work from. Creation stores the claim
 * through DApp->CreaSiniestro first and then opens it by its code. The registration objects at the
 * end run at program start and publish the openers by name.
 */
#include "claims/FormSiniestro.h"
#include "claims/QRSin.h"

#include "accounting/core/DCnt.h"
#include "claims/FormDlgPolLisSiniestro.h"
#include "claims/FormSiniestroContrario.h"
#include "claims/FormSiniestroPago.h"
#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Dominio.h"
#include "core/Permisos.h"
#include "core/Piezas.h"
#include "core/Registros.h"
#include "messaging/merge/FormDocEnviar.h"
#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FieldRow.h"
#include "platform/ui/HourglassGuard.h"
#include "platform/ui/MdiHelpers.h"
#include "settlements/FormCiaLiquidacion.h"
#include "ui/AbridoresRegistro.h"
#include "ui/CamposRegistro.h"
#include "ui/DespachoTablas.h"
#include "ui/FormLisBusca.h"
#include "ui/FrameDBEditLU.h"
#include "ui/FrameDBLookupComboBox.h"
#include "ui/IntroCampos.h"
#include "ui/ListaTareas.h"

#include <QCursor>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

using namespace campos;

// The claim's area in the rights. Bit 1 of it guards creation in creaDe, bit 2 the payments and
// the plate search, bit 5 the sending of payment documents.
constexpr int kArea = 48;
constexpr int kAreaContrario = 49;
// Marks a row of tblDocumento as linked to a claim. The form's parameters and the deletion check
// in Relaciones share it, so both speak of the same documents.
constexpr int kEnlaceDocumento = 14;
constexpr int kEnlaceTarea = 3;

// Evaluated as an argument of the base constructor, before the window's own members exist, hence a
// free function that touches no member.
ParametrosRegistro parametros()
{
    ParametrosRegistro p;
    p.raiz = QStringLiteral("FormSiniestro");
    p.entidad = QStringLiteral("Siniestro");
    p.tabla = QStringLiteral("Siniestr");
    p.campoNombre = QStringLiteral("Riesgo");
    p.titulo = QStringLiteral("Siniestro");
    p.area = kArea;
    p.noExiste = QStringLiteral("Siniestro no existe");
    p.noExisteModal = QStringLiteral("Siniestro no existe");
    p.cabeceraBorrado = QStringLiteral(
        "Operación cancelada. El siniestro seleccionado está relacionado con registros en:");
    p.preguntaBorrar = QStringLiteral("¿Eliminar siniestro?");
    p.avisoBorrado = QStringLiteral("Siniestro eliminado.");
    p.masculino = true;
    p.ayuda = QStringLiteral("siniestros");
    p.enlaceDocumento = kEnlaceDocumento;
    p.areaDocumentos = 122;
    p.camposComunicado = {QStringLiteral("Sin")};
    p.pistas = PistasRegistroDel(QStringLiteral("siniestro"), true);
    return p;
}

// The factory handed to AbreRegistro and AbreRegistroModal. The window is created without a
// parent, so nothing in this function frees it. AbreModal lets the form open another claim modally
// without knowing this class.
TFormRegistro *creaSiniestro()
{
    auto *f = new TFormSiniestro;
    f->AbreModal = [](const QVariant &codigo) { AbreSiniestro(codigo.toInt()); };
    return f;
}

// "P" Pendiente, "L" Liquidado, nothing else.
QString estadoLado(const QString &sit)
{
    // Any other value, the empty one included, gives an empty text, so the list's cell stays blank
    // instead of showing an unknown letter.
    if (sit == QLatin1String("P"))
        return QStringLiteral("Pendiente");
    if (sit == QLatin1String("L"))
        return QStringLiteral("Liquidado");
    return {};
}

// The window is both the action's parent and the connection's context, so the effect is
// disconnected when the window goes. Without an effect nothing is connected and the action carries
// the property "sinServicio" instead.
ui::Action *accion(QObject *padre, const char *nombre, const char *texto, int area, int bit,
                   const std::function<void()> &efecto)
{
    // Only area 0 together with bit 0 means "no right attached". Area 59 with bit 0, as the client
    // action passes, still takes the constructor with rights.
    auto *a = area == 0 && bit == 0 ? new ui::Action(QString::fromUtf8(texto), padre)
                                    : new ui::Action(QString::fromUtf8(texto), area, bit, padre);
    a->setObjectName(QString::fromLatin1(nombre));
    if (efecto)
        QObject::connect(a, &QAction::triggered, padre, efecto);
    else
        a->setProperty("sinServicio", true);
    return a;
}

} // namespace

// The claim's own controls do not exist yet after this; Construye creates them. Code that may run
// earlier has to test for them, as SegunTipo does with LabelMatRef.
TFormSiniestro::TFormSiniestro(QWidget *parent) : TFormRegistro(parametros(), parent) {}

// The data sources are children of the window and are deleted by the QObject base, after this
// class's members are gone. Their signals are silenced first, because releasing the queries could
// otherwise reach the lambdas connected in Construye and sigue while the window is half destroyed.
// Tareas is tested because the window may be destroyed before it was built.
TFormSiniestro::~TFormSiniestro()
{
    for (db::DataSource *s : findChildren<db::DataSource *>())
        s->blockSignals(true);
    qCon.reset();
    qPag.reset();
    if (Tareas)
        Tareas->Cierra();
}

// Whole years elapsed between two dates, or -1 when there is no date; 30 December 1899, day zero
// of OLE dates, counts as none. A date later than today also comes out negative, which TextoAnos
// shows as blank.
int TFormSiniestro::AnosCumplidos(const QDate &desde, const QDate &hoy)
{
    if (!desde.isValid() || desde == QDate(1899, 12, 30))
        return -1;
    // The difference of years is one too many until the anniversary arrives. From 15 June 2000 to
    // 14 June 2024 it is 24, and the same month with a smaller day lowers it to 23; on 15 June it
    // stays 24. For 29 February the year is completed on 1 March when there is no leap day.
    int anos = hoy.year() - desde.year();
    if (hoy.month() < desde.month() || (hoy.month() == desde.month() && hoy.day() < desde.day()))
        --anos;
    return anos;
}

// Turns the result of AnosCumplidos into text: -1 gives an empty string, 0 gives "0 años", 1 gives
// "1 año" and 23 gives "23 años".
QString TFormSiniestro::TextoAnos(int anos)
{
    if (anos < 0)
        return {};
    return QString::number(anos) + (anos == 1 ? QStringLiteral(" año") : QStringLiteral(" años"));
}

// ---- building -------------------------------------------------------------------------------

void TFormSiniestro::Construye()
{
    setObjectName(QStringLiteral("FormSiniestro"));
    resize(1300, 860);
    // These fields are not stored in Siniestr; OnCalcFields below fills them. The header and
    // driver boxes bind to them by name, so a name changed here must change there and in
    // SegunTipo, TextoTitulo, AvisosPoliza and ReglasEntidad too.
    Mas->AddCalcField({QStringLiteral("ProductoTipo"), db::FieldType::String, 1});
    Mas->AddCalcField({QStringLiteral("ConductorEdad"), db::FieldType::String, 10});
    Mas->AddCalcField({QStringLiteral("ConductorAntiguedad"), db::FieldType::String, 10});
    Mas->AddCalcField({QStringLiteral("PolizaCompania"), db::FieldType::String, 18});
    Mas->AddCalcField({QStringLiteral("PolizaEstado"), db::FieldType::String, 1});
    Mas->AddCalcField({QStringLiteral("TomadorNombre"), db::FieldType::String, 77});
    // Product, policy and holder are read once per code, not on every change of a field.
    struct Cache
    {
        // Starting at -1 makes the first calculation look up even a code of 0, which would
        // otherwise match and leave the texts unset.
        int ramo = -1, poliza = -1, tomador = -1;
        QString tipo, numero, estado, nombre;
    };
    // The cache lives inside the lambda, which is why it is mutable. A lookup is repeated only
    // when the code differs from the previous one, so a change made in the product, policy or
    // client table does not show while the claim keeps the same code.
    Mas->OnCalcFields = [c = Cache()](db::Dataset &ds) mutable {
        const int ramo = entero(ds, "Ramo");
        if (ramo != c.ramo) {
            c.ramo = ramo;
            // "N" stands in when the claim has no product or the product no longer exists. It is
            // neither "A" nor "D", so SegunTipo hides the driver and disables the plate search.
            c.tipo =
                ramo == 0 || !ExisteRegistro(QStringLiteral("Ramo"), QStringLiteral("Codigo"), ramo)
                    ? QStringLiteral("N")
                    : LeeTexto(QStringLiteral("Ramo"), QStringLiteral("Codigo"), ramo,
                               QStringLiteral("Tipo"));
        }
        const int poliza = entero(ds, "Poliza");
        if (poliza != c.poliza) {
            c.poliza = poliza;
            // One query brings both the insurer's policy number and the policy's state. When the
            // policy is missing both become empty, so no text of a previous policy remains.
            const db::ResultSet r = DApp->Base().select(
                QStringLiteral("SELECT Poliza, Sit FROM Poliza WHERE Codigo = :p"),
                {{QStringLiteral("p"), poliza}});
            c.numero = r.rows.isEmpty() ? QString() : r.rows[0].value(0).toString();
            c.estado = r.rows.isEmpty() ? QString() : r.rows[0].value(1).toString();
        }
        const int tomador = entero(ds, "Tomador");
        if (tomador != c.tomador) {
            c.tomador = tomador;
            c.nombre = LeeTexto(QStringLiteral("Cliente"), QStringLiteral("Codigo"), tomador,
                                QStringLiteral("Cliente"));
        }
        campo(ds, "ProductoTipo").SetAsString(c.tipo);
        campo(ds, "PolizaCompania").SetAsString(c.numero);
        campo(ds, "PolizaEstado").SetAsString(c.estado);
        campo(ds, "TomadorNombre").SetAsString(c.nombre);
        // Today is read at each calculation and is not cached, so the ages stay right in a window
        // left open past midnight once the fields are recalculated.
        const QDate hoy = QDate::currentDate();
        campo(ds, "ConductorEdad")
            .SetAsString(TextoAnos(AnosCumplidos(campo(ds, "NacCond").AsDate(), hoy)));
        campo(ds, "ConductorAntiguedad")
            .SetAsString(TextoAnos(AnosCumplidos(campo(ds, "CarCond").AsDate(), hoy)));
    };

    ConstruyeCabecera();

    // The tabs on the left, notes and tasks on the right.
    PestanasConNotas(QStringLiteral("Obs"), ConstruyeTareas(), 300);

    // The order of these calls is the order of the tabs: ConstruyeDatos adds 1 and 2,
    // ConstruyeListas adds 3 and 4, and the link tabs follow. The numbers in the captions are
    // their keyboard shortcuts and depend on it.
    ConstruyeDatos();
    ConstruyeListas();
    AgregaPestanasEnlace();
    ConstruyeAcciones();

    // Field reactions.
    campo(*Mas, "Ramo").OnChange = [this](db::Field &) {
        // The claim stores its own copy of the product's type in Tipo, while the window is
        // governed by the calculated ProductoTipo. The "N" used there for a missing product is not
        // applied to this copy.
        campo(*Mas, "Tipo")
            .SetAsString(LeeTexto(QStringLiteral("Ramo"), QStringLiteral("Codigo"),
                                  entero(*Mas, "Ramo"), QStringLiteral("Tipo")));
        SegunTipo();
    };
    // Closing a claim proposes today as its closing date and unlocks the box so that the user can
    // correct it. Reopening clears the date and locks the box, so an open claim keeps no closing
    // date. ReglasEntidad checks the date again on saving.
    campo(*Mas, "Sit").OnChange = [this](db::Field &) {
        const bool abierto = texto(*Mas, "Sit") == QLatin1String("A");
        DateFecBaja->setEnabled(!abierto);
        if (abierto)
            campo(*Mas, "FecBaja").Clear();
        else
            campo(*Mas, "FecBaja").SetAsDate(QDate::currentDate());
    };
    NifConLetra(DBEditNifCond);

    // OnChange above answers to edits of a field; this one brings the controls into line when the
    // data source reports new data. With the dataset closed there is no row to read, hence the
    // early return.
    connect(dsMas, &db::DataSource::dataChanged, this, [this] {
        if (!Mas->Active())
            return;
        SegunTipo();
        DateFecBaja->setEnabled(texto(*Mas, "Sit") != QLatin1String("A"));
    });
    // The task list is keyed by the claim's code, so it stays hidden while the dataset is closed
    // or a row is being inserted.
    connect(dsMas, &db::DataSource::stateChanged, this, [this] {
        Tareas->setVisible(Mas->Active() && Mas->State() != db::DatasetState::Insert);
    });
    // Puts the focus where work on the chosen tab starts. Tabs not named here, such as the link
    // tabs, keep Qt's own focus, and an index of -1 yields a null page that matches none of them.
    connect(PageControlDet, &QTabWidget::currentChanged, this, [this](int i) {
        QWidget *p = PageControlDet->widget(i);
        if (p == TabSheetDetalle)
            MemoDes->setFocus();
        else if (p == TabSheetPeritacion)
            FramePerito->Enfoca();
        else if (p == TabSheetContrarios)
            DBGridCon->setFocus();
        else if (p == TabSheetPagos)
            DBGridPag->setFocus();
    });
}

// Lays out the header in bands. Each call of banda() starts a new grid, after which g and w are
// reassigned, so controls created from then on belong to the new band. Row and column numbers
// start again at 0 in each one.
void TFormSiniestro::ConstruyeCabecera()
{
    Cabecera()->setObjectName(QStringLiteral("PanelSin"));
    auto banda = [this] { return BandaCabecera(); };
    auto edit = [this](const char *c, QWidget *padre, int ancho = 0) {
        return EditCampo(QString::fromLatin1(c), padre, ancho);
    };
    auto fecha = [this](const char *c, QWidget *padre) {
        return FechaCampo(QString::fromLatin1(c), padre);
    };
    auto combo = [this](const char *nombre, const char *c, const char *etiqueta, const char *tabla,
                        const char *clave, const QStringList &campos, const QStringList &columnas,
                        QWidget *padre) {
        // The label goes through fromUtf8 because labels carry accents, as in "Compañía". Object,
        // table and field names are plain ASCII, for which fromLatin1 is enough.
        return ComboCampo(QString::fromLatin1(nombre), QString::fromLatin1(c),
                          QString::fromUtf8(etiqueta), QString::fromLatin1(tabla),
                          QString::fromLatin1(clave), campos, columnas, padre);
    };

    // Numbers and dates.
    QGridLayout *g = banda();
    QWidget *w = g->parentWidget();
    EditCodigo = edit("Codigo", w, 80);
    EditCodigo->setFieldReadOnly(true);
    ui::addFieldAbove(g, 0, 0, QStringLiteral("Nº siniestro"), EditCodigo);
    auto *poliza = edit("Poliza", w, 80);
    poliza->setFieldReadOnly(true);
    ui::addFieldAbove(g, 0, 1, QStringLiteral("Nº contrato"), poliza);
    // Shows a calculated field, which has no column in the claim's table to write to, so the box
    // must stay read-only.
    auto *polCia = edit("PolizaCompania", w, 150);
    polCia->setFieldReadOnly(true);
    ui::addFieldAbove(g, 0, 2, QStringLiteral("Nº póliza compañía"), polCia);
    DBEditSinCia = edit("SinCia", w, 150);
    ui::addFieldAbove(g, 0, 3, QStringLiteral("Nº siniestro compañía"), DBEditSinCia);
    // Date and time share one cell under one label, so they go into a holder widget. Its margins
    // are zero to keep both boxes aligned with the neighbouring fields.
    auto *apertura = new QWidget(w);
    auto *la = new QHBoxLayout(apertura);
    la->setContentsMargins(0, 0, 0, 0);
    la->addWidget(fecha("FecAlta", apertura));
    la->addWidget(edit("HorAlta", apertura, 70));
    ui::addFieldAbove(g, 0, 4, QStringLiteral("Fecha hora apertura"), apertura);
    DateFecBaja = fecha("FecBaja", w);
    ui::addFieldAbove(g, 0, 5, QStringLiteral("Fecha cierre"), DateFecBaja);
    ComboSit = new ui::DBComboBox(dsMas, QStringLiteral("Sit"), w);
    ComboSit->setObjectName(QStringLiteral("DBComboBoxSit"));
    // Each item is "shown text=stored value": the user sees "Cerrado" and the field holds "C". The
    // rest of this class compares the letters, while ReglasEntidad uses the shown text in its
    // message.
    ComboSit->setNameValueItems({QStringLiteral("Abierto=A"), QStringLiteral("Cerrado=C")});
    ui::addFieldAbove(g, 0, 6, QStringLiteral("Estado"), ComboSit);
    auto *siniestro = new QWidget(w);
    auto *ls = new QHBoxLayout(siniestro);
    ls->setContentsMargins(0, 0, 0, 0);
    ls->addWidget(fecha("FecSin", siniestro));
    ls->addWidget(edit("HorSin", siniestro, 70));
    ui::addFieldAbove(g, 0, 7, QStringLiteral("Fecha hora siniestro"), siniestro);
    g->setColumnStretch(8, 1);

    // Insurer, product and parties.
    g = banda();
    w = g->parentWidget();
    FrameCompania = combo("FrameCompania", "Compania", "Compañía", "Compania", "Codigo",
                          {"Compania", "Codigo", "Cif"}, {"Compania", "Codigo", "Cif"}, w);
    FrameCompania->SoloLectura(true);
    g->addWidget(FrameCompania, 0, 0);
    // The first list names more fields than the second. Compania and Estado are among the extra
    // ones because the restriction that CargaFiltros sets on this drop-down tests them; Estado
    // plays the same part for the sub-agent, provider and inspector.
    FrameRamo =
        combo("FrameRamo", "Ramo", "Producto", "Ramo", "Codigo",
              {"Ramo", "Grupo", "Compania", "Tipo", "Estado", "Codigo"}, {"Ramo", "Grupo"}, w);
    FrameRamo->SoloLectura(true);
    g->addWidget(FrameRamo, 0, 1);
    FrameSubAgente =
        combo("FrameSubAgente", "SubAgente", "Subagente", "Subagent", "Codigo",
              {"Subagente", "Codigo", "Nif", "Estado"}, {"Subagente", "Codigo", "Nif"}, w);
    g->addWidget(FrameSubAgente, 0, 2);
    FrameProveedor =
        combo("FrameProveedor", "Proveedor", "Proveedor", "Proveedo", "Codigo",
              {"Proveedor", "Codigo", "Nif", "Estado"}, {"Proveedor", "Codigo", "Nif"}, w);
    g->addWidget(FrameProveedor, 0, 3);
    FrameInspector = combo("FrameInspector", "Inspector", "Inspector", "tblInspector",
                           "IDInspector", {"Inspector", "IDInspector", "Nif", "Estado"},
                           {"Inspector", "IDInspector", "Nif"}, w);
    g->addWidget(FrameInspector, 0, 4);
    FrameClave = combo("FrameClave", "Clave", "Clave", "SinCla", "Codigo",
                       {"Clave", "Codigo", "Tipo"}, {"Clave", "Codigo"}, w);
    g->addWidget(FrameClave, 0, 5);
    // Names of insurers, products and parties are longer than inspectors' and keys'.
    for (int c = 0; c < 6; ++c)
        g->setColumnStretch(c, c < 4 ? 3 : 2);

    // The risk, its plate and the place of the loss.
    g = banda();
    w = g->parentWidget();
    DBEditRiesgo = edit("Riesgo", w);
    ui::addFieldAbove(g, 0, 0, QStringLiteral("Riesgo asegurado"), DBEditRiesgo);
    DBEditMatRef = edit("MatRef", w, 160);
    // The label is kept because SegunTipo rewrites it as plate or reference according to the
    // product.
    LabelMatRef = ui::addFieldAbove(g, 0, 1, QStringLiteral("Matrícula »"), DBEditMatRef);
    LabelMatRef->setObjectName(QStringLiteral("LabelMatRef"));
    LabelMatRef->setCursor(Qt::PointingHandCursor);
    // A plain QLabel has no clicked signal, so the window watches the label's events and opens the
    // menu from eventFilter.
    LabelMatRef->installEventFilter(this);
    FrameTomador = new TFrameDBEditLU(w);
    FrameTomador->setObjectName(QStringLiteral("FrameTomador"));
    FrameTomador->Configura(
        QStringLiteral("Tomador"), QStringLiteral("Cliente"), QStringLiteral("Tomador"),
        QStringLiteral("Codigo"), QStringLiteral("Cliente"),
        {QStringLiteral("Cliente"), QStringLiteral("Nif"), QStringLiteral("Codigo")}, dsMas, true,
        0);
    // addFieldAbove uses two grid rows, one for the label and the next for the control. This frame
    // brings its own label, so it spans both rows to line up with its neighbours.
    g->addWidget(FrameTomador, 0, 2, 2, 1);
    FramePropietario = new TFrameDBEditLU(w);
    FramePropietario->setObjectName(QStringLiteral("FramePropietario"));
    FramePropietario->Configura(
        QStringLiteral("Propietario"), QStringLiteral("Cliente"), QStringLiteral("Propietario"),
        QStringLiteral("Codigo"), QStringLiteral("Cliente"),
        {QStringLiteral("Cliente"), QStringLiteral("Nif"), QStringLiteral("Codigo")}, dsMas, true,
        0);
    g->addWidget(FramePropietario, 0, 3, 2, 1);
    g->setColumnStretch(0, 2);
    g->setColumnStretch(2, 1);
    g->setColumnStretch(3, 1);

    g = banda();
    w = g->parentWidget();
    auto *via = new ui::DBComboBox(dsMas, QStringLiteral("Via"), w);
    via->setObjectName(QStringLiteral("DBComboBoxVia"));
    via->setNameValueItems(ListaTiposVia());
    via->setMaxVisibleItems(16);
    ui::addFieldAbove(g, 0, 0, QStringLiteral("Via"), via);
    DBEditDireccion = edit("Direccion", w);
    ui::addFieldAbove(g, 0, 1, QStringLiteral("Dirección siniestro"), DBEditDireccion);
    DBEditPostal = edit("Postal", w, 80);
    ui::addFieldAbove(g, 0, 2, QStringLiteral("C. postal"), DBEditPostal);
    // Created here but not placed in this grid. The band that follows takes it over, so it has no
    // cell beside the street.
    FramePais = combo("FramePais", "IDPais", "País", "tblPais", "IDPais", {"Pais", "IDPais"},
                      {"Pais", "IDPais"}, w);
    g->setColumnStretch(1, 1);
    // Country, province and town on a band of their own: beside the street, neither they nor
    // the street would read whole at the program's default size.
    g = banda();
    w = g->parentWidget();
    // The country box was created as a child of the street's band; it moves to the band whose grid
    // places it now.
    FramePais->setParent(w);
    g->addWidget(FramePais, 0, 0);
    FrameProvincia = combo("FrameProvincia", "Provincia", "Provincia", "Provinci", "Codigo",
                           {"Provincia", "Codigo", "IDPais"}, {"Provincia", "Codigo"}, w);
    g->addWidget(FrameProvincia, 0, 1);
    FramePoblacion =
        combo("FramePoblacion", "Poblacion", "Población", "Poblacio", "Codigo",
              {"Poblacion", "Codigo", "Provincia", "Postal"}, {"Poblacion", "Postal", "Codigo"}, w);
    g->addWidget(FramePoblacion, 0, 2);
    // Links the place of the loss: postal code, country, province and town fields with their three
    // drop-downs. The postal field's name, "Postal", is what BuscaCodigoPostal later uses to tell
    // this group from the driver's.
    AgregaGeografia({QStringLiteral("Postal"), QStringLiteral("IDPais"),
                     QStringLiteral("Provincia"), QStringLiteral("Poblacion")},
                    FramePais, FrameProvincia, FramePoblacion);
    for (int c = 0; c < 3; ++c)
        g->setColumnStretch(c, 1);
}

// Builds the first two tabs, whose controls all edit the claim's own record through dsMas. In both
// grids a label sits on an even row and its control on the odd row below, so consecutive blocks
// start at rows 0, 2 and 4.
void TFormSiniestro::ConstruyeDatos()
{
    auto edit = [this](const char *c, QWidget *padre, int ancho = 0) {
        return EditCampo(QString::fromLatin1(c), padre, ancho);
    };
    auto memo = [this](const char *c, QWidget *padre) {
        return MemoCampo(QString::fromLatin1(c), padre);
    };
    auto combo = [this](const char *nombre, const char *c, const char *etiqueta, const char *tabla,
                        const char *clave, const QStringList &campos, const QStringList &columnas,
                        QWidget *padre) {
        return ComboCampo(QString::fromLatin1(nombre), QString::fromLatin1(c),
                          QString::fromUtf8(etiqueta), QString::fromLatin1(tabla),
                          QString::fromLatin1(clave), campos, columnas, padre);
    };

    // "&1 Detalle": injuries, description, damages and the driver.
    TabSheetDetalle = new QWidget;
    TabSheetDetalle->setObjectName(QStringLiteral("TabSheetDetalle"));
    auto *g = new QGridLayout(TabSheetDetalle);
    g->setContentsMargins(4, 4, 4, 4);
    auto *lesion = new ui::DBComboBox(dsMas, QStringLiteral("Lesion"), TabSheetDetalle);
    lesion->setObjectName(QStringLiteral("DBComboBoxLesion"));
    // A yes/no field edited through a list: the texts after the equals sign, false and true, are
    // what goes to the field.
    lesion->setNameValueItems({QStringLiteral("No=false"), QStringLiteral("Sí=true")});
    ui::addFieldAbove(g, 0, 0, QStringLiteral("Lesionados"), lesion);
    ui::addFieldAbove(g, 0, 1, QStringLiteral("Víctimas"), edit("Victima", TabSheetDetalle, 60));
    ui::addFieldAbove(g, 0, 2, QStringLiteral("Nombre lesionados y descripción lesiones"),
                      memo("DesLes", TabSheetDetalle));
    MemoDes = memo("Des", TabSheetDetalle);
    ui::addFieldAbove(g, 2, 0, QStringLiteral("Descripción del siniestro"), MemoDes, 3);
    auto *dano = memo("Dano", TabSheetDetalle);
    ui::addFieldAbove(g, 4, 0, QStringLiteral("Daños"), dano, 3);
    g->setColumnStretch(2, 1);

    // The driver's controls share one box so that SegunTipo can hide them in a single step for
    // products that are not of type "A".
    GroupConductor = new QGroupBox(QStringLiteral("Conductor"), TabSheetDetalle);
    GroupConductor->setObjectName(QStringLiteral("GroupConductor"));
    auto *c = new QGridLayout(GroupConductor);
    c->setContentsMargins(4, 4, 4, 4);
    c->setVerticalSpacing(1);
    DBEditNifCond = edit("NifCond", GroupConductor, 100);
    ui::addFieldAbove(c, 0, 0, QStringLiteral("Nif"), DBEditNifCond);
    ui::addFieldAbove(c, 0, 1, QStringLiteral("Nombre"), edit("NomCond", GroupConductor));
    ui::addFieldAbove(c, 0, 2, QStringLiteral("Apellidos"), edit("ApeCond", GroupConductor));
    ui::addFieldAbove(c, 0, 3, QStringLiteral("Teléfono"), edit("TlfCOnd", GroupConductor, 110));
    ui::addFieldAbove(c, 2, 0, QStringLiteral("Tipo carnet"),
                      edit("TipCarCond", GroupConductor, 50));
    auto *car = new ui::DBDateEdit(dsMas, QStringLiteral("CarCond"), GroupConductor);
    ui::addFieldAbove(c, 2, 1, QStringLiteral("Fecha carnet"), car);
    auto *nac = new ui::DBDateEdit(dsMas, QStringLiteral("NacCond"), GroupConductor);
    ui::addFieldAbove(c, 2, 2, QStringLiteral("Fecha nacimiento"), nac);
    auto *anos = new QWidget(GroupConductor);
    auto *la = new QHBoxLayout(anos);
    la->setContentsMargins(0, 0, 0, 0);
    auto *edad = edit("ConductorEdad", anos, 70);
    // Age and years of licence are calculated from NacCond and CarCond in OnCalcFields, so they
    // can only be read here. They are blank while the date they depend on is missing.
    edad->setFieldReadOnly(true);
    auto *antig = edit("ConductorAntiguedad", anos, 70);
    antig->setFieldReadOnly(true);
    la->addWidget(edad);
    la->addWidget(antig);
    ui::addFieldAbove(c, 2, 3, QStringLiteral("Edad / Años carnet"), anos);
    auto *viaCond = new ui::DBComboBox(dsMas, QStringLiteral("ViaCond"), GroupConductor);
    viaCond->setNameValueItems(ListaTiposVia());
    viaCond->setMaxVisibleItems(16);
    ui::addFieldAbove(c, 4, 0, QStringLiteral("Via"), viaCond);
    ui::addFieldAbove(c, 4, 1, QStringLiteral("Dirección conductor"),
                      edit("DirCond", GroupConductor), 2);
    ui::addFieldAbove(c, 4, 3, QStringLiteral("C. postal"), edit("PosCond", GroupConductor, 80));
    auto *paisC = combo("FramePaisCond", "IDPaisCond", "País", "tblPais", "IDPais",
                        {"Pais", "IDPais"}, {"Pais", "IDPais"}, GroupConductor);
    auto *prvC = combo("FrameProvinciaCond", "PrvCond", "Provincia", "Provinci", "Codigo",
                       {"Provincia", "Codigo", "IDPais"}, {"Provincia", "Codigo"}, GroupConductor);
    auto *pobC = combo("FramePoblacionCond", "PobCond", "Población", "Poblacio", "Codigo",
                       {"Poblacion", "Codigo", "Provincia", "Postal"},
                       {"Poblacion", "Postal", "Codigo"}, GroupConductor);
    c->addWidget(paisC, 6, 0);
    c->addWidget(prvC, 6, 1);
    c->addWidget(pobC, 6, 2, 1, 2);
    // The driver has a second, independent set of address fields. Its postal field is PosCond, so
    // BuscaCodigoPostal passes it to the base class.
    AgregaGeografia({QStringLiteral("PosCond"), QStringLiteral("IDPaisCond"),
                     QStringLiteral("PrvCond"), QStringLiteral("PobCond")},
                    paisC, prvC, pobC);
    c->setColumnStretch(1, 1);
    c->setColumnStretch(2, 1);
    c->setRowStretch(8, 1);
    g->addWidget(GroupConductor, 0, 3, 6, 1);
    // SegunTipo sets this same stretch again, 2 with the driver shown and 0 without, so a change
    // here has to be made there as well.
    g->setColumnStretch(3, 2);
    // The stretch goes to the odd rows, which hold the memos; the label rows between them keep
    // their natural height.
    g->setRowStretch(1, 1);
    g->setRowStretch(3, 2);
    g->setRowStretch(5, 2);
    PageControlDet->addTab(TabSheetDetalle, QStringLiteral("&1 Detalle"));

    // "&2 Peritación y servicio".
    TabSheetPeritacion = new QWidget;
    TabSheetPeritacion->setObjectName(QStringLiteral("TabSheetPeritacion"));
    auto *p = new QGridLayout(TabSheetPeritacion);
    p->setContentsMargins(4, 4, 4, 4);
    ui::addFieldAbove(p, 0, 0, QStringLiteral("Fecha servicio"),
                      new ui::DBDateEdit(dsMas, QStringLiteral("FecTal"), TabSheetPeritacion));
    FrameTaller = combo("FrameTaller", "Taller", "Empresa servicios/Taller", "Taller", "Codigo",
                        {"Nombre", "Codigo", "Estado"}, {"Nombre", "Codigo"}, TabSheetPeritacion);
    p->addWidget(FrameTaller, 0, 1, 2, 1);
    auto *infTal = memo("InfTal", TabSheetPeritacion);
    ui::addFieldAbove(p, 2, 0, QStringLiteral("Notas servicio"), infTal, 2);
    ui::addFieldAbove(p, 0, 2, QStringLiteral("Fecha peritación"),
                      new ui::DBDateEdit(dsMas, QStringLiteral("FecPer"), TabSheetPeritacion));
    FramePerito = combo("FramePerito", "Perito", "Perito", "Perito", "Codigo",
                        {"Perito", "Codigo", "Estado"}, {"Perito", "Codigo"}, TabSheetPeritacion);
    p->addWidget(FramePerito, 0, 3, 2, 1);
    auto *infPer = memo("InfPer", TabSheetPeritacion);
    ui::addFieldAbove(p, 2, 2, QStringLiteral("Notas peritación"), infPer, 2);
    p->setColumnStretch(1, 1);
    p->setColumnStretch(3, 1);
    PageControlDet->addTab(TabSheetPeritacion, QStringLiteral("&2 Peritación y servicio"));
}

// Builds the opposing-parties and payments tabs, each a query on the claim's code with its grid
// and actions. The :ID parameter is not given a value here: ConsultaPestana receives each query
// together with its tab. The outer join keeps parties whose insurer is missing, with a blank name.
void TFormSiniestro::ConstruyeListas()
{
    auto consulta = [&](const QString &sql) {
        auto q = std::make_unique<db::Query>(Mas->database(), sql);
        // The lists only show rows; changes go through the windows opened by their actions. For
        // that reason no record is locked and the grids take no typing.
        q->SetLockRecords(false);
        return q;
    };
    auto rejilla = [this](db::Query *q, const char *nombre) {
        // The window owns the data source, which makes it reachable through findChildren. Both
        // sigue, which looks for the source of a given query, and the destructor rely on that.
        auto *ds = new db::DataSource(q, this);
        auto *g = new ui::DBGrid(ds);
        g->setObjectName(QString::fromLatin1(nombre));
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        return g;
    };
    auto segunda = [](const char *que) {
        return QStringLiteral("Haga doble clic o pulse 'Intro' para abrir\n") +
               QString::fromUtf8(que);
    };

    // Opposing parties.
    qCon = consulta(QStringLiteral(
        "SELECT con.Codigo, con.Compania, con.Poliza, con.SinCia, con.Riesgo, con.MatRef, "
        "con.Tomador, con.NifTom, cia.Compania AS CompaniaNombre\nFROM SinCon con\n"
        "LEFT OUTER JOIN Compania cia ON cia.Codigo = con.Compania\n"
        "WHERE con.Siniestro = :ID\nORDER BY con.Tomador"));
    // Plate and risk share one column: MatRef "1234" with Riesgo "Furgoneta" gives "1234
    // Furgoneta", and without a plate the risk stands alone with no leading blank.
    qCon->AddCalcField({QStringLiteral("RiesgoMat"), db::FieldType::String, 50});
    qCon->OnCalcFields = [](db::Dataset &ds) {
        const QString mat = texto(ds, "MatRef");
        campo(ds, "RiesgoMat")
            .SetAsString(mat.isEmpty() ? texto(ds, "Riesgo")
                                       : mat + QLatin1Char(' ') + texto(ds, "Riesgo"));
    };
    DBGridCon = rejilla(qCon.get(), "DBGridCon");
    DBGridCon->setColumns({{QStringLiteral("Poliza"), QStringLiteral("Nº póliza"), 110},
                           {QStringLiteral("SinCia"), QStringLiteral("Nº siniestro cía"), 110},
                           {QStringLiteral("NifTom"), QStringLiteral("Nif"), 90},
                           {QStringLiteral("Tomador"), QStringLiteral("Tomador"), 200},
                           {QStringLiteral("RiesgoMat"), QStringLiteral("Riesgo"), 200},
                           {QStringLiteral("CompaniaNombre"), QStringLiteral("Compañía"), 160}});
    // Opposing parties have an area of their own in the rights: bit 0 opens, 1 creates, 3 deletes
    // and 5 sends.
    auto *conAbrir = accion(this, "ActionContrarioAbrir", "Abrir", kAreaContrario, 0,
                            [this] { ContrarioAbrir(); });
    // Of the two lists, this one gets the keys. Qt treats a key shared by two enabled actions of
    // the same window as ambiguous and triggers neither, so the payments' actions below are
    // created without shortcuts.
    conAbrir->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    auto *conNuevo = accion(this, "ActionContrarioNuevo", "Nuevo", kAreaContrario, 1,
                            [this] { ContrarioNuevo(); });
    conNuevo->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    auto *conEliminar = accion(this, "ActionContrarioEliminar", "Eliminar", kAreaContrario, 3,
                               [this] { ContrarioEliminar(); });
    conEliminar->setShortcut(QKeySequence(QStringLiteral("Ctrl+E")));
    // The first argument is the kind of merged document, 12 for a party and 20 for a payment. It
    // must go with the code of a row of that same list.
    auto *conEnviar = accion(this, "ActionContrarioEnviar", "Enviar", kAreaContrario, 5,
                             [this] { EnviaDeSiniestro(12, ContrarioSeleccionado()); });
    // The open action is passed twice: once for its place among the tab's actions and once as the
    // one that the hint announces for double click and Intro.
    TabSheetContrarios = PestanaGrid(DBGridCon, {conNuevo, conAbrir, conEliminar, conEnviar},
                                     conAbrir, segunda("Contrario seleccionado."));
    TabSheetContrarios->setObjectName(QStringLiteral("TabSheetContrarios"));
    PageControlDet->addTab(TabSheetContrarios, QStringLiteral("&3 Contrarios"));

    // Payments.
    qPag = consulta(QStringLiteral("SELECT Codigo, FecPago, Importe, Concepto, Pagado,Recobrar, "
                                   "FecA, SitA, Abonar, FecS, SitS\nFROM SinPag\n"
                                   "WHERE Siniestro = :ID\nORDER BY FecPago"));
    // Ten characters hold either text of estadoLado, "Pendiente" and "Liquidado", which have nine
    // letters each.
    qPag->AddCalcField({QStringLiteral("EstadoProveedor"), db::FieldType::String, 10});
    qPag->AddCalcField({QStringLiteral("EstadoColaborador"), db::FieldType::String, 10});
    // The names are the stored fields' names plus "SiNo". The calculation below builds them in the
    // same way, so a field added to one list must be added to the other.
    for (const char *c : {"PagadoSiNo", "RecobrarSiNo", "AbonarSiNo"})
        qPag->AddCalcField({QString::fromLatin1(c), db::FieldType::String, 2});
    // SitA is the settlement state on the insurer's or provider's side and SitS the one on the
    // sub-agent's, matching the grid's "Sit. cía." and "Sit. sub." columns.
    qPag->OnCalcFields = [](db::Dataset &ds) {
        campo(ds, "EstadoProveedor").SetAsString(estadoLado(texto(ds, "SitA")));
        campo(ds, "EstadoColaborador").SetAsString(estadoLado(texto(ds, "SitS")));
        for (const char *c : {"Pagado", "Recobrar", "Abonar"})
            campo(ds, (QByteArray(c) + "SiNo").constData())
                .SetAsString(campo(ds, c).AsBoolean() ? QStringLiteral("Sí")
                                                      : QStringLiteral("No"));
    };
    DBGridPag = rejilla(qPag.get(), "DBGridPag");
    DBGridPag->setColumns({{QStringLiteral("FecPago"), QStringLiteral("Fecha de pago"), 90},
                           {QStringLiteral("Concepto"), QStringLiteral("Concepto"), 200},
                           {QStringLiteral("Importe"), QStringLiteral("Importe"), 90},
                           {QStringLiteral("PagadoSiNo"), QStringLiteral("Pagado"), 60},
                           {QStringLiteral("RecobrarSiNo"), QStringLiteral("Recobrar cía"), 80},
                           {QStringLiteral("FecA"), QStringLiteral("Fecha liquidar cía"), 110},
                           {QStringLiteral("EstadoProveedor"), QStringLiteral("Sit. cía."), 80},
                           {QStringLiteral("AbonarSiNo"), QStringLiteral("Abonar sub."), 80},
                           {QStringLiteral("FecS"), QStringLiteral("Fecha liquidar sub."), 110},
                           {QStringLiteral("EstadoColaborador"), QStringLiteral("Sit. sub."), 80}});
    // Opening, creating and deleting a payment all need the same right, bit 2 of the claim's own
    // area; payments have no area of their own as the opposing parties do.
    auto *pagAbrir = accion(this, "ActionPagoAbrir", "Abrir", kArea, 2, [this] { PagoAbrir(); });
    auto *pagNuevo = accion(this, "ActionPagoNuevo", "Nuevo", kArea, 2, [this] { PagoNuevo(); });
    auto *pagEliminar =
        accion(this, "ActionPagoEliminar", "Eliminar", kArea, 2, [this] { PagoEliminar(); });
    auto *pagEnviar = accion(this, "ActionPagoEnviar", "Enivar", kArea, 5,
                             [this] { EnviaDeSiniestro(20, PagoSeleccionado()); });
    // The settlement holding the payment: the provider's when the claim has one.
    auto *liqCia = accion(this, "ActionPagoLiqCompania", "Abrir liquidación compañía/proveedor", 40,
                          0, [this] {
                              // Read when the action is triggered, so it is the row selected at
                              // that moment. With no payment selected there is nothing to look up
                              // and the action ends.
                              const int pago = PagoSeleccionado();
                              if (pago == 0)
                                  return;
                              // The choice follows the claim's provider at the time of the click:
                              // code 0 leads to the insurer's settlement, any other to the
                              // provider's. The opener is looked up by that name, and if none is
                              // registered the click does nothing.
                              const QString que = entero(*Mas, "Proveedor") != 0
                                                      ? QStringLiteral("LiqProveedorPagoSiniestro")
                                                      : QStringLiteral("LiqCompaniaPagoSiniestro");
                              if (const AbridorRegistro abre = AbridorRegistroDe(que))
                                  ui::guarded(this, [&] { abre(pago); });
                          });
    // It may lead to either side's settlement: both settlement rights are needed.
    liqCia->addRequirement(41, 0);
    auto *liqSub =
        accion(this, "ActionPagoLiqSubagente", "Abrir liquidación colaborador", 41, 0, [this] {
            const int pago = PagoSeleccionado();
            if (const AbridorRegistro abre =
                    AbridorRegistroDe(QStringLiteral("LiqSubagentePagoSiniestro"));
                abre && pago != 0)
                ui::guarded(this, [&] { abre(pago); });
        });
    // Evaluated once, while the window is being built. The insurer's opener is registered by
    // regAbridores at the end of these sources, during static initialisation and so before a
    // window can exist.
    if (!AbridorRegistroDe(QStringLiteral("LiqCompaniaPagoSiniestro")))
        liqCia->setProperty("sinServicio", true);
    if (!AbridorRegistroDe(QStringLiteral("LiqSubagentePagoSiniestro")))
        liqSub->setProperty("sinServicio", true);
    TabSheetPagos =
        PestanaGrid(DBGridPag, {pagNuevo, pagAbrir, pagEliminar, pagEnviar, liqCia, liqSub},
                    pagAbrir, segunda("Pago seleccionado."));
    TabSheetPagos->setObjectName(QStringLiteral("TabSheetPagos"));
    PageControlDet->addTab(TabSheetPagos, QStringLiteral("&4 Pagos"));

    ConsultaPestana(TabSheetContrarios, qCon.get());
    ConsultaPestana(TabSheetPagos, qPag.get());
    // Keeps the row actions in step with their list: whenever the query's data source reports a
    // change, the named actions are enabled if the query is open and has rows. They are found by
    // the object name given in accion, so those names and these lists must agree.
    auto sigue = [this](db::Query *q, const QStringList &nombres) {
        auto *ds = q == qCon.get() ? DBGridCon->findChild<db::DataSource *>() : nullptr;
        Q_UNUSED(ds);
        for (db::DataSource *s : findChildren<db::DataSource *>())
            if (s->dataset() == q)
                connect(s, &db::DataSource::dataChanged, this, [this, q, nombres] {
                    const bool filas = q->Active() && !q->IsEmpty();
                    for (const QString &n : nombres)
                        if (auto *a = findChild<ui::Action *>(n))
                            a->setStateEnabled(filas);
                });
    };
    sigue(qCon.get(), {"ActionContrarioAbrir", "ActionContrarioEliminar", "ActionContrarioEnviar"});
    sigue(qPag.get(), {"ActionPagoAbrir", "ActionPagoEliminar", "ActionPagoEnviar",
                       "ActionPagoLiqCompania", "ActionPagoLiqSubagente"});
    // sigue acts only on the first change of data, so the row actions start disabled until their
    // query is opened. The result of findChild is used directly, which requires each name here to
    // be that of an action created above.
    for (const char *n : {"ActionContrarioAbrir", "ActionContrarioEliminar",
                          "ActionContrarioEnviar", "ActionPagoAbrir", "ActionPagoEliminar",
                          "ActionPagoEnviar", "ActionPagoLiqCompania", "ActionPagoLiqSubagente"})
        findChild<ui::Action *>(QString::fromLatin1(n))->setStateEnabled(false);
}

// Called while the arguments of PestanasConNotas are evaluated, so Tareas is already set when
// Construye connects the handler that shows and hides it. The lambda lends the list this window's
// PestanaGrid, so that it is laid out like the other tabs.
QWidget *TFormSiniestro::ConstruyeTareas()
{
    // The task dialog comes with the agenda: its openers are registered there.
    Tareas = TListaTareas::EnVentana(this, kEnlaceTarea, QStringLiteral("TareaSiniestro"),
                                     [this](ui::DBGrid *g, const QList<QAction *> &a,
                                            ui::Action *ab) { return PestanaGrid(g, a, ab); });
    return Tareas;
}

QList<report::ReportClass> TFormSiniestro::Informes()
{
    return InformesSiniestro();
}

QDialog *TFormSiniestro::CreaOpcionesImprimir()
{
    return new TFormSiniestroImprimirOpcion(this);
}

void TFormSiniestro::ConstruyeAcciones()
{
    // What other parts of the program open from here, once they exist.
    auto abridor = [this](const char *nombre, const char *texto, int area, const char *entidad,
                          bool pregunta, std::function<int()> codigo) {
        const QString e = QString::fromLatin1(entidad);
        // Stays empty when no modal opener is registered for the entity; accion then marks the
        // action "sinServicio" instead of connecting it.
        std::function<void()> efecto;
        // The claim window waits for what it opens.
        if (AbridorRegistroModalDe(e))
            efecto = [this, e, pregunta, codigo] {
                // Where the question is asked, a refusal ends the action before anything opens.
                // The code is obtained afterwards through codigo(), so it belongs to the claim
                // shown at that moment and not to the one present when the window was built.
                if (pregunta && !PreguntaGuardarRegistro())
                    return;
                if (const AbridorRegistro abre = AbridorRegistroModalDe(e))
                    ui::guarded(this, [&] { abre(codigo()); });
            };
        return accion(this, nombre, texto, area, 0, efecto);
    };
    // The client opens without the question about saving, as does the correspondence entry; the
    // policy below asks it first.
    auto *cliente = abridor("ActionGestionCliente", "Gestión c&liente", 59, "GestionCliente", false,
                            [this] { return entero(*Mas, "Tomador"); });
    auto *poliza = abridor("ActionPoliza", "&Póliza", 22, "Poliza", true,
                           [this] { return entero(*Mas, "Poliza"); });
    // Its effect lies within this class, so it needs no registered opener. SegunTipo finds it by
    // this object name to set its text and state, and the plate label's menu shows the same
    // action.
    auto *matricula = accion(this, "ActionBuscarMatricula",
                             "Buscar todos los siniestros de la matrícula/referencia", kArea, 2,
                             [this] { BuscarMatricula(); });
    auto *correspondencia = abridor("ActionCorrespondencia", "Incluir en correspondencia ...", 64,
                                    "CorrespondenciaSiniestro", false, [this] { return Codigo(); });
    // Each insertion goes immediately before "ActionCerrar", so the toolbar reads client, policy,
    // direct access, close.
    for (ui::Action *a : {cliente, poliza})
        BarraHerramientas->insertAction(alMas->action(QStringLiteral("ActionCerrar")), a);
    auto *menu = new QMenu(this);
    menu->addActions({cliente, poliza, matricula, correspondencia});
    auto *directo = new ui::Action(QStringLiteral("Acceso &directo"), this);
    directo->setObjectName(QStringLiteral("ActionAccesoDirecto"));
    directo->setMenu(menu);
    BarraHerramientas->insertAction(alMas->action(QStringLiteral("ActionCerrar")), directo);
}

// ---- state ----------------------------------------------------------------------------------

void TFormSiniestro::SegunTipo()
{
    // Field and data events can call this before the header is built or while the dataset is
    // closed; in either case there is nothing to adjust.
    if (!Mas->Active() || !LabelMatRef)
        return;
    // Type "A" shows the plate label and the driver, and "D" the reference label with the search
    // still usable. Any other type, including the "N" of a missing product, also reads
    // "Referencia" but has its search disabled.
    const QString tipo = texto(*Mas, "ProductoTipo");
    const bool autos = tipo == QLatin1String("A");
    LabelMatRef->setText(autos ? QStringLiteral("Matrícula »") : QStringLiteral("Referencia »"));
    GroupConductor->setVisible(autos);
    // Without the driver the texts take the tab's whole width.
    if (auto *g = qobject_cast<QGridLayout *>(TabSheetDetalle->layout()))
        g->setColumnStretch(3, autos ? 2 : 0);
    const QString mat = texto(*Mas, "MatRef");
    if (auto *a = findChild<ui::Action *>(QStringLiteral("ActionBuscarMatricula"))) {
        // The action's text carries the value it will search for: type "A" with plate 1234 ends in
        // "de la matrícula 1234". With an empty plate it is disabled, as there would be nothing to
        // search.
        if (autos || tipo == QLatin1String("D")) {
            a->setText((autos ? QStringLiteral("Buscar todos los siniestros de la matrícula ")
                              : QStringLiteral("Buscar todos los siniestros de la referencia ")) +
                       mat);
            a->setStateEnabled(!mat.isEmpty());
        } else {
            a->setText(QStringLiteral("Buscar todos los siniestros de la matrícula/referencia"));
            a->setStateEnabled(false);
        }
    }
}

// Receives the events of the plate label, on which Construye's header installed it. Everything
// else goes on to the base class, which may have filters of its own.
bool TFormSiniestro::eventFilter(QObject *o, QEvent *e)
{
    // The plate label drops its one-entry menu where it is clicked.
    if (o == LabelMatRef && e->type() == QEvent::MouseButtonRelease) {
        // The menu lives on the stack because exec returns only once it is closed. The action
        // belongs to the window and not to the menu, so it outlives it. Returning true ends the
        // handling of the click here.
        QMenu menu(this);
        menu.addAction(findChild<ui::Action *>(QStringLiteral("ActionBuscarMatricula")));
        menu.exec(QCursor::pos());
        return true;
    }
    return TFormRegistro::eventFilter(o, e);
}

// The connection is made on the first showing, when the form already sits in its MDI subwindow if
// it has one. A window can be shown many times, and the flag prevents a second connection that
// would repeat the warnings.
void TFormSiniestro::showEvent(QShowEvent *e)
{
    TFormRegistro::showEvent(e);
    if (m_avisosEnlazados)
        return;
    m_avisosEnlazados = true;
    // The warnings come each time the user brings the claim forward among the windows (not
    // when a box of its own closes), and once when a modal claim shows.
    QMdiSubWindow *sub = ui::mdiSubWindowOf(this);
    // The warnings are message boxes, so they are deferred by a zero timer until the activation
    // has finished. Giving this as context drops the pending call if the window is destroyed
    // first.
    if (sub)
        connect(sub, &QMdiSubWindow::aboutToActivate, this,
                [this] { QTimer::singleShot(0, this, [this] { AvisosPoliza(); }); });
    // Covers the two cases in which the signal will not announce this first showing: a form with
    // no subwindow, and a subwindow that is already the active one.
    if (!sub || (sub->mdiArea() && sub->mdiArea()->activeSubWindow() == sub))
        QTimer::singleShot(0, this, [this] { AvisosPoliza(); });
}

// Shows the warnings about the claim's policy one box at a time and also returns them. Only an
// open claim has any: a closed one, an empty dataset or a closed dataset gives an empty list.
QStringList TFormSiniestro::AvisosPoliza()
{
    QStringList avisos;
    if (!Mas->Active() || Mas->IsEmpty() || texto(*Mas, "Sit") != QLatin1String("A"))
        return avisos;
    // The same letter differs between the two tables: "A" in the claim's Sit is open, while "A" in
    // the policy's state is cancelled. A policy in any state other than these three adds no
    // warning.
    const QString sit = texto(*Mas, "PolizaEstado");
    if (sit == QLatin1String("P"))
        avisos << QStringLiteral("Póliza en situación de PROPUESTA");
    else if (sit == QLatin1String("A"))
        avisos << QStringLiteral("Póliza en situación de ANULADA");
    else if (sit == QLatin1String("S"))
        avisos << QStringLiteral("Póliza en situación de SUSPENDIDA");
    if (PolizaTieneRecibosPendientes(entero(*Mas, "Poliza")))
        avisos << QStringLiteral("Póliza con Recibo pendiente.");
    for (const QString &a : avisos)
        ui::warning(a, this);
    return avisos;
}

// For example, claim 125 on policy 9001 reads "Siniestro Nº125 - ", the holder's name, " - Póliza
// 9001", with " (Modificado)" added while the record is being edited. Holder and policy number
// come from the calculated fields.
QString TFormSiniestro::TextoTitulo()
{
    if (!Mas->Active() || Mas->IsEmpty())
        return QStringLiteral("Siniestro");
    QString t = QStringLiteral("Siniestro Nº") + texto(*Mas, "Codigo") + QStringLiteral(" - ") +
                texto(*Mas, "TomadorNombre") + QStringLiteral(" - ") + QStringLiteral("Póliza ") +
                texto(*Mas, "PolizaCompania");
    if (Mas->Editing())
        t += QStringLiteral(" (Modificado)");
    return t;
}

QWidget *TFormSiniestro::PrimerControl()
{
    return DBEditSinCia;
}

// Restricts the drop-downs to what can still be chosen, while keeping the claim's present value.
// Sub-agent 7 gives "Codigo = 7 Or Estado = 'A'", so a sub-agent who is no longer active still
// shows by name on old claims. The restrictions hold the current codes as text, so they must be
// set again when another claim is loaded.
void TFormSiniestro::CargaFiltros()
{
    if (!Mas->Active())
        return;
    auto actual = [this](const char *c) { return QString::number(entero(*Mas, c)); };
    // Here the active products are further limited to the claim's insurer. Product 12 of insurer 3
    // gives "Codigo = 12 Or (Compania = 3 And Estado ='A')"; the brackets keep the insurer and
    // state tests together.
    FrameRamo->EstableceFiltro(QStringLiteral("Codigo = ") + actual("Ramo") +
                               QStringLiteral(" Or (Compania = ") + actual("Compania") +
                               QStringLiteral(" And Estado ='A')"));
    FrameSubAgente->EstableceFiltro(QStringLiteral("Codigo = ") + actual("SubAgente") +
                                    QStringLiteral(" Or Estado = 'A'"));
    FrameProveedor->EstableceFiltro(QStringLiteral("Codigo = ") + actual("Proveedor") +
                                    QStringLiteral(" Or Estado = 'A'"));
    FrameInspector->EstableceFiltro(QStringLiteral("IDInspector = ") + actual("Inspector") +
                                    QStringLiteral(" Or Estado = 'A'"));
    FrameTaller->EstableceFiltro(QStringLiteral("Codigo = ") + actual("Taller") +
                                 QStringLiteral(" Or Estado = 'A'"));
    FramePerito->EstableceFiltro(QStringLiteral("Codigo = ") + actual("Perito") +
                                 QStringLiteral(" Or Estado = 'A'"));
    QString tipo = texto(*Mas, "ProductoTipo");
    // The type goes into the restriction as quoted text, so a quote inside it is doubled as SQL
    // requires. The codes above are integers and need no such step.
    tipo.replace(QLatin1Char('\''), QStringLiteral("''"));
    FrameClave->EstableceFiltro(QStringLiteral("Tipo = '") + tipo + QLatin1Char('\''));
    SegunTipo();
    CargaTareas();
}

// ---- lists ----------------------------------------------------------------------------------

void TFormSiniestro::RefrescaListas()
{
    CargaTareas();
}

// Loads the tasks of the claim now shown. It is called again after creating, loading, refreshing
// and saving a new claim, because the list does not follow the dataset by itself.
void TFormSiniestro::CargaTareas()
{
    if (Mas->Active())
        Tareas->Carga(Codigo());
}

int TFormSiniestro::ContrarioSeleccionado() const
{
    // The tests run in this order so that the code is read only from an existing, open query with
    // a row. 0 means no selection, and the actions that use it stop there.
    return qCon && qCon->Active() && !qCon->IsEmpty() ? entero(*qCon, "Codigo") : 0;
}

int TFormSiniestro::PagoSeleccionado() const
{
    return qPag && qPag->Active() && !qPag->IsEmpty() ? entero(*qPag, "Codigo") : 0;
}

void TFormSiniestro::ContrarioNuevo()
{
    // The claim's code is read after the question, so it is that of the record as it stands once
    // saved. The new party is stored under that code, and 0 means there is no claim to attach it
    // to.
    if (!PreguntaGuardarRegistro() || Codigo() == 0)
        return;
    NuevoSiniestroContrario(Codigo());
    Actualizar();
}

void TFormSiniestro::ContrarioAbrir()
{
    // The code is taken before the question because saving refreshes the tabs, which could move
    // the list to another row. The window then opens the party the user picked.
    const int c = ContrarioSeleccionado();
    if (c == 0 || !PreguntaGuardarRegistro())
        return;
    AbreSiniestroContrario(c);
    Actualizar();
}

void TFormSiniestro::ContrarioEliminar()
{
    const int c = ContrarioSeleccionado();
    if (c == 0 || !PreguntaGuardarRegistro())
        return;
    // The same guard and questions as the party's own window.
    if (EliminaSiniestroContrario(c, this))
        Actualizar();
}

void TFormSiniestro::PagoNuevo()
{
    // Payments ask nothing about saving the claim, unlike the opposing parties; having a claim
    // code is the only condition.
    if (Codigo() == 0)
        return;
    NuevoPagoSiniestro(Codigo());
}

void TFormSiniestro::PagoAbrir()
{
    if (const int p = PagoSeleccionado())
        AbrePagoSiniestro(p);
}

// Sends a merged document for one row of a tab, or nothing when the selection is 0. For claim 125
// the restriction passed along is "Siniestro=125".
void TFormSiniestro::EnviaDeSiniestro(int tipo, int clave)
{
    // The merged documents of a tab's rows: "Enviar a todos" takes every row of this claim.
    if (clave != 0)
        ui::guarded(this, [&] {
            EnviarDocumentoCombinado(
                tipo, clave, QStringLiteral("Siniestro=") + QString::number(Codigo()), this);
        });
}

void TFormSiniestro::PagoEliminar()
{
    const int p = PagoSeleccionado();
    // EliminaPagoSiniestro asks the given question itself. The window is refreshed only when it
    // reports that the payment was deleted.
    if (p != 0 && EliminaPagoSiniestro(p, this, QStringLiteral("¿Eliminar pago?")))
        Actualizar();
}

void TFormSiniestro::BuscarMatricula()
{
    const QString mat = texto(*Mas, "MatRef");
    if (mat.isEmpty())
        return;
    ui::guarded(this, [&] { MuestraSiniestrosMatricula(mat); });
}

// ---- new, save and delete -------------------------------------------------------------------

void TFormSiniestro::AccionNuevo()
{
    if (!PreguntaGuardarRegistro())
        return;
    // A claim cannot exist without a policy, so the user picks one first. Leaving without a choice
    // gives 0 and closes this window.
    const int poliza = SeleccionaPoliza();
    if (poliza == 0) {
        Cerrar();
        return;
    }
    // CreaSiniestro stores the claim and AbreClave then loads it by its code, so a new claim is
    // edited as an existing record. When no code comes back the window stays on the claim it had.
    ui::guarded(this, [&] {
        const int codigo = DApp->CreaSiniestro(poliza);
        if (codigo == 0)
            return;
        AbreClave(codigo);
    });
    CargaTareas();
}

// The conditions a claim must meet to be saved, checked in roughly the order in which the window
// shows them. Each check states what must hold and names the control concerned. The last step
// writes the driver's full name into the record.
void TFormSiniestro::ReglasEntidad()
{
    // A drop-down without a choice leaves 0 in its field, and a text made only of blanks counts as
    // empty.
    auto cero = [this](const char *c) { return entero(*Mas, c) == 0; };
    auto vacio = [this](const char *c) { return texto(*Mas, c).trimmed().isEmpty(); };
    Comprueba(!cero("Ramo"), QStringLiteral("Falta indicar Producto."), FrameRamo);
    Comprueba(!cero("Tomador"), QStringLiteral("Falta indicar Tomador."), FrameTomador);
    Comprueba(!vacio("Riesgo"), QStringLiteral("Falta introducir Riesgo asegurado."), DBEditRiesgo);
    // The plate is required only for type "A": for any other type the first half is already true
    // and an empty plate passes.
    Comprueba(texto(*Mas, "ProductoTipo") != QLatin1String("A") || !vacio("MatRef"),
              QStringLiteral("Falta introducir Matrícula."), DBEditMatRef);
    Comprueba(!cero("SubAgente"), QStringLiteral("Falta introducir Subagente."), FrameSubAgente);
    Comprueba(!cero("Clave"), QStringLiteral("Falta indicar Clave siniestro."), FrameClave);
    Comprueba(!vacio("Direccion"), QStringLiteral("Falta introducir Dirección."), DBEditDireccion);
    Comprueba(!vacio("Postal"), QStringLiteral("Falta introducir Código postal."), DBEditPostal);
    Comprueba(!cero("IDPais"), QStringLiteral("Falta introducir País."), FramePais);
    Comprueba(!cero("Provincia"), QStringLiteral("Falta introducir Provincia."), FrameProvincia);
    Comprueba(!cero("Poblacion"), QStringLiteral("Falta introducir Población."), FramePoblacion);
    Comprueba(!vacio("Des"), QStringLiteral("Falta introducir Descripción siniestro."), MemoDes);
    // The closing date proposed on closing can be erased or changed by the user, so both its
    // presence and its order are checked here. Opening and closing on the same day is accepted:
    // opened on 10 May, closing on 10 May passes and on 9 May does not.
    if (texto(*Mas, "Sit") == QLatin1String("C")) {
        const QDate baja = campo(*Mas, "FecBaja").AsDate();
        Comprueba(baja.isValid(),
                  QStringLiteral("Siniestro ") + ComboSit->currentText() +
                      QStringLiteral(". Especifique Fecha de cierre."),
                  DateFecBaja);
        Comprueba(campo(*Mas, "FecAlta").AsDate() <= baja,
                  QStringLiteral("Fecha de cierre no puede ser menor que Fecha de apertura."),
                  DateFecBaja);
    }
    // The driver's full name, as lists and printed cards show it; a name kept from elsewhere
    // stays while the window has none of its own.
    const QString conductor =
        UnePiezas({texto(*Mas, "ApeCond"), texto(*Mas, "NomCond")}, QStringLiteral(", "));
    // Surname and first name are joined as "surname, name". The field is written only when the
    // result differs, so checking an unchanged claim does not alter it.
    if (!conductor.isEmpty() && conductor != texto(*Mas, "Conductor"))
        campo(*Mas, "Conductor").SetAsString(conductor);
}

// Brings the window up to date once the claim is stored. The record is read again only when it is
// not being edited, so that edits in progress are left alone. The tabs come last, after the record
// they depend on.
void TFormSiniestro::DespuesDeConfirmar(bool nuevo)
{
    if (nuevo)
        CargaTareas();
    ActualizaAgendaSiniestro(Codigo(), QDateTime());
    if (!Mas->Editing())
        Mas->Refresh();
    ActualizaPestanas();
}

// The tables whose rows refer to a claim, with the column that holds its code and the line shown
// to the user. For tblDocumento the code alone is not enough, since IDEnlace needs its link kind:
// a claim 125 matches rows with IDEnlace 125 and IDDocumentoEnlace 14.
QList<RelacionBorrado> TFormSiniestro::Relaciones()
{
    return {
        {QStringLiteral("SinPag"), QStringLiteral("Siniestro"), QStringLiteral("· Pagos.")},
        {QStringLiteral("SinCon"), QStringLiteral("Siniestro"), QStringLiteral("· Contrarios.")},
        {QStringLiteral("RegCom"), QStringLiteral("Sin"),
         QStringLiteral("· Registro de comunicados.")},
        {QStringLiteral("CorDet"), QStringLiteral("Siniestro"),
         QStringLiteral("· Correspondencia.")},
        {QStringLiteral("tblDocumento"), QStringLiteral("IDEnlace"), QStringLiteral("· Archivex."),
         QStringLiteral("IDDocumentoEnlace"), kEnlaceDocumento}};
}

// Two questions in a row; answering no to the first skips the second, and deletion needs a yes to
// both.
bool TFormSiniestro::ConfirmaBorrado()
{
    return ui::confirm(QStringLiteral("¿Eliminar siniestro?"), this) &&
           ui::confirm(QStringLiteral("¿Está seguro?"), this);
}

// Gives the two list tabs with their plain caption and the table and column by which their rows
// are counted. The captions repeat those used in ConstruyeListas and must change together with
// them.
QList<PestanaContada> TFormSiniestro::PestanasContadas()
{
    return {{TabSheetContrarios, QStringLiteral("&3 Contrarios"), QStringLiteral("SinCon"),
             QStringLiteral("Siniestro")},
            {TabSheetPagos, QStringLiteral("&4 Pagos"), QStringLiteral("SinPag"),
             QStringLiteral("Siniestro")}};
}

// The two address groups are told apart by the name of their postal field, as given to
// AgregaGeografia: "Postal" for the loss, "PosCond" for the driver.
void TFormSiniestro::BuscaCodigoPostal(const CamposGeograficos &campos)
{
    // The place of the loss is filled as a client's address is; the driver's by the towns.
    if (campos.postal == QLatin1String("Postal"))
        RellenaPostal(*Mas, texto(*Mas, "Postal"), campos.pais, campos.provincia, campos.poblacion);
    else
        TFormRegistro::BuscaCodigoPostal(campos);
}

// ---- openers --------------------------------------------------------------------------------

namespace {

// Stores a new claim and returns its code, without opening it. The result is 0 when the right is
// lacking, when no policy is chosen or when the creation yields no code, so callers open a window
// only for another value. Passing 0 as policy makes the user pick one.
int creaDe(int poliza)
{
    // The claim is stored before its window opens: its right first.
    if (!Autorizado(kArea, 1))
        return 0;
    if (poliza == 0)
        poliza = SeleccionaPoliza();
    if (poliza == 0)
        return 0;
    // Starts at 0 so that a creation that does not complete inside guarded still returns "no
    // claim". The parent is null because no claim window exists yet.
    int codigo = 0;
    ui::guarded(nullptr, [&] { codigo = DApp->CreaSiniestro(poliza); });
    return codigo;
}

} // namespace

void NuevoSiniestro(int poliza)
{
    if (const int codigo = creaDe(poliza))
        AbreSiniestro(codigo);
}

// Does the same as NuevoSiniestro but hands the code back, so that the caller can refer to the new
// claim; 0 tells it that none was created.
int NuevoSiniestroPoliza(int poliza)
{
    const int codigo = creaDe(poliza);
    if (codigo != 0)
        AbreSiniestro(codigo);
    return codigo;
}

// Opens the claim modally, so the caller goes on only after it is closed. AbreSiniestroVentana
// below uses the same factory for a window among the others.
int AbreSiniestro(int codigo)
{
    return AbreRegistroModal(kArea, codigo, creaSiniestro);
}

void AbreSiniestroVentana(int codigo)
{
    AbreRegistro(kArea, QStringLiteral("Siniestro"), codigo, creaSiniestro);
}

namespace {

// This object and the ones after it exist for what their constructors do: they run during static
// initialisation and leave the openers registered under a name. The lambdas themselves run later,
// when something asks for that name.
RegistroDespacho regDespacho("Siniestr", {[](int codigo) { AbreSiniestro(codigo); },
                                          [](const Anfitrion &a) {
                                              // A new claim started from another record takes that
                                              // record's policy. If its Poliza is 0, creaDe asks
                                              // for one.
                                              return NuevoSiniestroPoliza(a.entero("Poliza"));
                                          },
                                          kArea});

// In order: new claim, open in its own window, new claim returning its code, and open modally. The
// 0 in both creations makes the user choose the policy.
RegistroVentanaRegistro regVentana("Siniestro",
                                   {[] { NuevoSiniestro(0); }, AbreSiniestroVentana,
                                    [] { return NuevoSiniestroPoliza(0); }, AbreSiniestro});

RegistroAccion regNuevo("ActionSiniestroNuevo", [](TAnfitrion &) { NuevoSiniestro(0); });

// Every other place that opens one claim does it modally.
const bool regAbridores = [] {
    // The lambda is called on the spot to give regAbridores its value; the registrations are its
    // purpose and the bool only provides something to initialise.
    RegistraAbridorRegistro(QStringLiteral("SiniestroNuevoPoliza"),
                            [](int poliza) { NuevoSiniestroPoliza(poliza); });
    // This is the name that the payments tab looks up for claims without a provider, and whose
    // presence decides whether its settlement action is marked "sinServicio".
    RegistraAbridorRegistro(QStringLiteral("LiqCompaniaPagoSiniestro"),
                            [](int pago) { AbreLiqCompaniaPagoSiniestro(pago); });
    return true;
}();

// A claim payment's entry opens its claim.
RegistroDocumentoOrigen regSps("SPS", [](int pago) {
    // The entry carries the payment's code, so the claim is found through the payment's row. When
    // that gives 0 there is no claim to show and nothing opens.
    const int siniestro = LeeEntero(QStringLiteral("SinPag"), QStringLiteral("Codigo"), pago,
                                    QStringLiteral("Siniestro"));
    if (siniestro != 0)
        AbreSiniestro(siniestro);
});

} // namespace
