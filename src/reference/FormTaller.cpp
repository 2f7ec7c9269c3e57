/*
 * Sets up the record window for table Taller by handing two sets of parameters to the shared party
 * window, which builds its controls and checks from them. The class adds the values of a new
 * record, the tables that refer to a workshop and two reports. The four openers pass the area and
 * the factory creaTaller to the common open functions, and two static objects register those
 * openers under "Taller" as the program starts.
 */
#include "reference/FormTaller.h"

#include "platform/db/Dataset.h"
#include "reference/QRTal.h"
#include "ui/DespachoTablas.h"

#include <QDate>

namespace {

constexpr int kArea = 21;
// Used both in the record's parameters and in the document entry of Relaciones; the two must
// agree, or the delete check would look under another link number than the window uses.
constexpr int kEnlaceDocumento = 7;

ParametrosRegistro parametros()
{
    ParametrosRegistro p;
    p.raiz = QStringLiteral("FormTaller");
    p.entidad = QStringLiteral("Taller");
    p.tabla = QStringLiteral("Taller");
    p.campoNombre = QStringLiteral("Nombre");
    p.titulo = QStringLiteral("Empresa de servicios o taller");
    p.nombreNif = QStringLiteral("taller");
    p.campoNif = QStringLiteral("Nif");
    p.area = kArea;
    p.noExiste = QStringLiteral("Taller no existe");
    p.noExisteModal = QStringLiteral("Taller/Empresa servicios no existe");
    p.cabeceraBorrado = QStringLiteral("Operación cancelada. La empresa de servicios/taller "
                                       "seleccionado está relacionado con registros en:");
    p.preguntaBorrar = QStringLiteral("¿Eliminar Empresa de servicios o taller?");
    p.avisoBorrado = QStringLiteral("Empresa de servicios o taller eliminado.");
    p.masculino = true;
    p.ayuda = QStringLiteral("talleres-y-empresas-de-servicios");
    p.enlaceDocumento = kEnlaceDocumento;
    p.camposComunicado = {QStringLiteral("Tal")};
    p.pistas = PistasRegistroDel(QStringLiteral("taller"), true);
    return p;
}

ParametrosTercero tercero()
{
    ParametrosTercero t;
    t.rotuloCodigo = QStringLiteral("Nº empresa");
    // One typed name: the header binds its only name box to campoNombre, and the save checks that
    // field without composing anything.
    t.conApellidos = false;
    t.rotuloNombre = QStringLiteral("Nombre taller/empresa");
    t.mensajeNombre = QStringLiteral("Falta indicar Nombre.");
    t.campoImagen = QStringLiteral("Foto");
    t.tituloImagen = QStringLiteral("Talleres - Foto o Logotipo");
    return t;
}

TFormRegistro *creaTaller()
{
    auto *f = new TFormTaller;
    // toInt gives 0 for a value that holds no number.
    f->AbreModal = [](const QVariant &codigo) { AbreTallerModal(codigo.toInt()); };
    return f;
}

} // namespace

TFormTaller::TFormTaller(QWidget *parent) : TFormTercero(parametros(), tercero(), parent) {}

void TFormTaller::NuevoRegistro(db::Dataset &ds)
{
    // The save checks that Fecha is not null, so today's date lets a new record pass that check
    // untouched.
    ds.FieldByName(QStringLiteral("Fecha")).SetAsDate(QDate::currentDate());
    ds.FieldByName(QStringLiteral("IDPais")).SetAsInteger(0);
    ds.FieldByName(QStringLiteral("Estado")).SetAsString(QStringLiteral("A"));
}

// The document entry carries a second condition, IDDocumentoEnlace equal to 7, because IDEnlace
// alone does not tell which kind of record a document hangs on.
QList<RelacionBorrado> TFormTaller::Relaciones()
{
    return {
        {QStringLiteral("Siniestr"), QStringLiteral("Taller"), QStringLiteral("· Siniestros.")},
        {QStringLiteral("SinCon"), QStringLiteral("Taller"),
         QStringLiteral("· Contrarios de siniestros.")},
        {QStringLiteral("RegCom"), QStringLiteral("Tal"),
         QStringLiteral("· Registro de comunicados.")},
        {QStringLiteral("tblDocumento"), QStringLiteral("IDEnlace"), QStringLiteral("· Archivex."),
         QStringLiteral("IDDocumentoEnlace"), kEnlaceDocumento},
    };
}

QList<report::ReportClass> TFormTaller::Informes()
{
    return {report::reportClass<TQRTalFic>(QStringLiteral("TQRTalFic")),
            report::reportClass<TQRTalLis>(QStringLiteral("TQRTalLis"))};
}

// ---- openers ----------------------------------------------------------------------------

namespace {

// The host is ignored on a new record, since a workshop takes no starting value from it.
RegistroDespacho regDespacho("Taller",
                             {[](int codigo) { AbreTallerModal(codigo); },
                              [](const Anfitrion &) { return NuevoTallerModal(); }, kArea});

RegistroVentanaRegistro regVentana("Taller",
                                   {NuevoTaller, AbreTaller, NuevoTallerModal, AbreTallerModal});

} // namespace

void NuevoTaller()
{
    NuevoRegistro(kArea, creaTaller);
}

void AbreTaller(int codigo)
{
    AbreRegistro(kArea, QStringLiteral("Taller"), codigo, creaTaller);
}

int NuevoTallerModal()
{
    return NuevoRegistroModal(kArea, creaTaller);
}

int AbreTallerModal(int codigo)
{
    return AbreRegistroModal(kArea, codigo, creaTaller);
}
