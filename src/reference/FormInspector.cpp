/*
 * Sets up the inspector window over tblInspector by passing two parameter blocks to the
 * third-party base form, one for the record and one for its contact, image and address fields. The
 * overrides supply the list of subagents, starting values, deletion relations, counted tab and
 * reports. The openers pass the same factory and area to the shared record functions, which create
 * the form through it. Static registrations make those openers reachable by table name and by
 * entity name.
 */
#include "reference/FormInspector.h"

#include "platform/db/Dataset.h"
#include "reference/FormColaborador.h"
#include "reference/QRIns.h"
#include "ui/DespachoTablas.h"

#include <QDate>
#include <QTabWidget>

namespace {

constexpr int kArea = 135;
// Used both for the window's document link and for the tblDocumento relation; the two must agree,
// or deletion would look at other documents than the window's own.
constexpr int kEnlaceDocumento = 17;

ParametrosRegistro parametros()
{
    ParametrosRegistro p;
    p.raiz = QStringLiteral("FormInspector");
    p.entidad = QStringLiteral("Inspector");
    p.tabla = QStringLiteral("tblInspector");
    p.campoClave = QStringLiteral("IDInspector");
    p.campoNombre = QStringLiteral("Inspector");
    p.titulo = QStringLiteral("Inspector");
    p.nombreNif = QStringLiteral("inspector");
    p.campoNif = QStringLiteral("Nif");
    p.area = kArea;
    p.noExiste = QStringLiteral("Inspector no existe");
    // Copies the text set just above, so noExiste has to be assigned first.
    p.noExisteModal = p.noExiste;
    p.cabeceraBorrado = QStringLiteral(
        "Operación cancelada. El inspector seleccionado está relacionado con registros en:");
    p.preguntaBorrar = QStringLiteral("¿Eliminar Inspector?");
    p.avisoBorrado = QStringLiteral("Inspector eliminado.");
    p.masculino = true;
    // The help file's context of the window, not a topic of the on-line help.
    p.ayuda = QStringLiteral("15000");
    p.enlaceDocumento = kEnlaceDocumento;
    p.camposComunicado = {QStringLiteral("Ins")};
    p.pistas = PistasRegistroDel(QStringLiteral("inspector"), true);
    return p;
}

ParametrosTercero tercero()
{
    ParametrosTercero t;
    t.rotuloCodigo = QStringLiteral("Nº inspector");
    t.rotuloFecha = QStringLiteral("Fecha alta");
    t.campoCorreo = QStringLiteral("Correo");
    t.campoImagen = QStringLiteral("Logo");
    t.tituloImagen = QStringLiteral("Inspectores - Foto o Logotipo");
    t.geografia = {QStringLiteral("Postal"), QStringLiteral("IDPais"),
                   QStringLiteral("IDProvincia"), QStringLiteral("IDPoblacion")};
    return t;
}

// The factory behind all four openers. It also sets AbreModal, so code holding only the base form
// can open another inspector by id without knowing this class.
TFormRegistro *creaInspector()
{
    auto *f = new TFormInspector;
    f->AbreModal = [](const QVariant &id) { AbreInspectorModal(id.toInt()); };
    return f;
}

} // namespace

TFormInspector::TFormInspector(QWidget *parent) : TFormTercero(parametros(), tercero(), parent) {}

// Describes the tab that lists the subagents whose Inspector field matches the :ID parameter. The
// value of campoCodigo is the code that abre needs to open the chosen subagent, so the query must
// keep selecting Codigo.
ListaEnlazada TFormInspector::Lista()
{
    ListaEnlazada l;
    l.titulo = QStringLiteral("&1 Subagentes");
    l.sql = QStringLiteral("SELECT mas.Codigo, mas.Subagente, mas.Nif, mas.Inspector\n"
                           "FROM Subagent mas\n"
                           "WHERE Inspector = :ID\n"
                           "ORDER BY mas.Codigo");
    l.columnas = {{QStringLiteral("Codigo"), QStringLiteral("Nº subagente"), 90},
                  {QStringLiteral("Subagente"), QStringLiteral("Subagente"), 320},
                  {QStringLiteral("Nif"), QStringLiteral("Nif"), 100}};
    l.campoCodigo = QStringLiteral("Codigo");
    l.accion = QStringLiteral("ActionSubagenteAbrir");
    l.pista = QStringLiteral("Abrir subagente seleccionado");
    l.area = 18;
    l.ayudaGrid =
        QStringLiteral("Haga doble clic o pulse 'Intro' para abrir Subagente seleccionada.");
    l.abre = [](int codigo) { AbreColaboradorModal(codigo); };
    return l;
}

// A new inspector starts with today's date, country id 0 and state "A".
void TFormInspector::NuevoRegistro(db::Dataset &ds)
{
    ds.FieldByName(QStringLiteral("Fecha")).SetAsDate(QDate::currentDate());
    ds.FieldByName(QStringLiteral("IDPais")).SetAsInteger(0);
    ds.FieldByName(QStringLiteral("Estado")).SetAsString(QStringLiteral("A"));
}

QList<RelacionBorrado> TFormInspector::Relaciones()
{
    return {
        {QStringLiteral("Poliza"), QStringLiteral("Inspector"),
         QStringLiteral("· Propuestas pólizas.")},
        {QStringLiteral("Recibo"), QStringLiteral("Inspector"), QStringLiteral("· Recibos.")},
        {QStringLiteral("Siniestr"), QStringLiteral("Inspector"), QStringLiteral("· Siniestros.")},
        {QStringLiteral("Subagent"), QStringLiteral("Inspector"),
         QStringLiteral("· Sub/agentes y cobradores.")},
        {QStringLiteral("RegCom"), QStringLiteral("Ins"),
         QStringLiteral("· Registro de comunicados.")},
        {QStringLiteral("tblDocumento"), QStringLiteral("IDEnlace"), QStringLiteral("· Archivex."),
         QStringLiteral("IDDocumentoEnlace"), kEnlaceDocumento},
    };
}

QList<PestanaContada> TFormInspector::PestanasContadas()
{
    // The title, table and field repeat those in Lista; change them together, or the count on the
    // tab won't match the rows it shows.
    return {{TabSheetLista, QStringLiteral("&1 Subagentes"), QStringLiteral("Subagent"),
             QStringLiteral("Inspector")}};
}

QList<report::ReportClass> TFormInspector::Informes()
{
    return {report::reportClass<TQRInsFic>(QStringLiteral("TQRInsFic")),
            report::reportClass<TQRInsLis>(QStringLiteral("TQRInsLis"))};
}

// ---- openers ----------------------------------------------------------------------------

namespace {

// Dispatch by table name uses the modal openers, and the create handler returns the result of
// NuevoInspectorModal to its caller.
RegistroDespacho regDespacho("tblInspector",
                             {[](int id) { AbreInspectorModal(id); },
                              [](const Anfitrion &) { return NuevoInspectorModal(); }, kArea});

// The order matters: new, open, new modal, open modal. Functions of the same signature could be
// swapped here without a compile error.
RegistroVentanaRegistro regVentana("Inspector", {NuevoInspector, AbreInspector, NuevoInspectorModal,
                                                 AbreInspectorModal});

} // namespace

// The function called here is the shared opener taking an area and a factory, not the class's
// NuevoRegistro, which fills in a dataset.
void NuevoInspector()
{
    NuevoRegistro(kArea, creaInspector);
}

void AbreInspector(int id)
{
    AbreRegistro(kArea, QStringLiteral("Inspector"), id, creaInspector);
}

int NuevoInspectorModal()
{
    return NuevoRegistroModal(kArea, creaInspector);
}

// The subagent-style calls by id end here: both the dispatch entry and the form's own AbreModal
// open an inspector through this function.
int AbreInspectorModal(int id)
{
    return AbreRegistroModal(kArea, id, creaInspector);
}
