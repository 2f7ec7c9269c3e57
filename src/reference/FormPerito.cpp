/*
 * Specialises the shared third-party window for table Perito. parametros() and tercero() hold its
 * texts and field names, and the overrides supply the linked list of insurers, the values of a new
 * record, the relations that block a deletion, the counted tab and the reports. The openers pass
 * the area and the creaPerito factory to the shared functions, in a plain and a modal form. Two
 * static registrations make those openers reachable by the name Perito.
 */
#include "reference/FormPerito.h"

#include "core/Registros.h"
#include "platform/db/Dataset.h"
#include "reference/FormCompania.h"
#include "reference/QRPer.h"
#include "ui/DespachoTablas.h"

#include <QDate>
#include <QTabWidget>

namespace {

constexpr int kArea = 20;
// The same number goes into the window's parameters and into the tblDocumento entry of
// Relaciones(), so both refer to the same group of stored documents; change it in one place only.
constexpr int kEnlaceDocumento = 6;

ParametrosRegistro parametros()
{
    ParametrosRegistro p;
    p.raiz = QStringLiteral("FormPerito");
    p.entidad = QStringLiteral("Perito");
    p.tabla = QStringLiteral("Perito");
    p.campoNombre = QStringLiteral("Perito");
    p.titulo = QStringLiteral("Perito");
    p.nombreNif = QStringLiteral("perito");
    p.campoNif = QStringLiteral("Nif");
    p.area = kArea;
    p.noExiste = QStringLiteral("Perito no existe");
    p.noExisteModal = p.noExiste;
    p.cabeceraBorrado = QStringLiteral(
        "Operación cancelada. El perito seleccionado está relacionado con registros en:");
    p.preguntaBorrar = QStringLiteral("¿Eliminar Perito?");
    p.avisoBorrado = QStringLiteral("Perito eliminado.");
    p.masculino = true;
    p.ayuda = QStringLiteral("peritos");
    p.enlaceDocumento = kEnlaceDocumento;
    p.camposComunicado = {QStringLiteral("Per")};
    p.pistas = PistasRegistroDel(QStringLiteral("perito"), true);
    return p;
}

ParametrosTercero tercero()
{
    ParametrosTercero t;
    t.rotuloCodigo = QStringLiteral("Nº perito");
    t.campoImagen = QStringLiteral("Foto");
    t.tituloImagen = QStringLiteral("Peritos - Foto o Logotipo");
    return t;
}

TFormRegistro *creaPerito()
{
    auto *f = new TFormPerito;
    // The modal opener's result is dropped here, and toInt() turns a code that is not a number
    // into 0.
    f->AbreModal = [](const QVariant &codigo) { AbrePeritoModal(codigo.toInt()); };
    return f;
}

} // namespace

TFormPerito::TFormPerito(QWidget *parent) : TFormTercero(parametros(), tercero(), parent) {}

ListaEnlazada TFormPerito::Lista()
{
    ListaEnlazada l;
    l.titulo = QStringLiteral("&1 Compañías");
    // An insurer that uses the adjuster in both roles is one row.
    l.sql = QStringLiteral("SELECT mas.Codigo, mas.Compania, mas.Cif, mas.PeritoA, mas.PeritoD\n"
                           "FROM Compania mas\n"
                           "WHERE PeritoA = :ID OR PeritoD = :ID\n"
                           "ORDER BY mas.Codigo");
    l.columnas = {{QStringLiteral("Codigo"), QStringLiteral("Nº compañía"), 90},
                  {QStringLiteral("Compania"), QStringLiteral("Compañía"), 320},
                  {QStringLiteral("Cif"), QStringLiteral("Cif"), 100}};
    // The chosen row's code is read from this column, so the query has to keep selecting it for
    // abre to receive an insurer's number.
    l.campoCodigo = QStringLiteral("Codigo");
    l.accion = QStringLiteral("ActionCompaniaAbrir");
    l.pista = QStringLiteral("Abrir compañía seleccionada");
    l.area = 16;
    l.ayudaGrid =
        QStringLiteral("Haga doble clic o pulse 'Intro' para abrir Compañía seleccionada.");
    l.abre = [](int codigo) { AbreCompaniaModal(codigo); };
    return l;
}

void TFormPerito::NuevoRegistro(db::Dataset &ds)
{
    ds.FieldByName(QStringLiteral("Fecha")).SetAsDate(QDate::currentDate());
    ds.FieldByName(QStringLiteral("IDPais")).SetAsInteger(0);
    ds.FieldByName(QStringLiteral("Estado")).SetAsString(QStringLiteral("A"));
    // Brings the insurers tab to the front, whichever tab was showing before the new record.
    PageControlDet->setCurrentWidget(TabSheetLista);
}

QList<RelacionBorrado> TFormPerito::Relaciones()
{
    // One line for the insurers, whichever role they give the adjuster.
    const int codigo = CodigoRegistro();
    // A relation tests one field, so the one that will find something is picked first. Adjuster 12
    // named only in PeritoD yields PeritoD; named in PeritoA, in both or in neither, it yields
    // PeritoA. With PeritoA fixed, an adjuster used only in the other role would look unrelated
    // and could be deleted.
    const QString campoCia =
        !ExisteRegistro(QStringLiteral("Compania"), QStringLiteral("PeritoA"), codigo) &&
                ExisteRegistro(QStringLiteral("Compania"), QStringLiteral("PeritoD"), codigo)
            ? QStringLiteral("PeritoD")
            : QStringLiteral("PeritoA");
    // The last entry carries an extra field and value because IDEnlace alone is just a number,
    // which a document linked to another kind of record may share.
    return {
        {QStringLiteral("Compania"), campoCia, QStringLiteral("· Compañías.")},
        {QStringLiteral("Siniestr"), QStringLiteral("Perito"), QStringLiteral("· Siniestros.")},
        {QStringLiteral("SinCon"), QStringLiteral("Perito"),
         QStringLiteral("· Contrarios de siniestros.")},
        {QStringLiteral("RegCom"), QStringLiteral("Per"),
         QStringLiteral("· Registro de comunicados.")},
        {QStringLiteral("tblDocumento"), QStringLiteral("IDEnlace"), QStringLiteral("· Archivex."),
         QStringLiteral("IDDocumentoEnlace"), kEnlaceDocumento},
    };
}

// The count has to cover the same insurers as the query in Lista(), or the tab would disagree with
// its grid. The main field tests PeritoA and the added text the other role: for adjuster 12 it is
// OR PeritoD = 12.
QList<PestanaContada> TFormPerito::PestanasContadas()
{
    // The key is the program's own integer.
    return {{TabSheetLista, QStringLiteral("&1 Compañías"), QStringLiteral("Compania"),
             QStringLiteral("PeritoA"),
             QStringLiteral("OR PeritoD = ") + QString::number(CodigoRegistro())}};
}

QList<report::ReportClass> TFormPerito::Informes()
{
    return {report::reportClass<TQRPerFic>(QStringLiteral("TQRPerFic")),
            report::reportClass<TQRPerLis>(QStringLiteral("TQRPerLis"))};
}

// ---- openers ----------------------------------------------------------------------------

namespace {

// The create handler returns the int from NuevoPeritoModal() to the caller, while the open handler
// discards its result.
RegistroDespacho regDespacho("Perito",
                             {[](int codigo) { AbrePeritoModal(codigo); },
                              [](const Anfitrion &) { return NuevoPeritoModal(); }, kArea});

// The four functions are matched by position: new, open, new modal, open modal. The header
// declares them, so they can be named here ahead of their definitions.
RegistroVentanaRegistro regVentana("Perito",
                                   {NuevoPerito, AbrePerito, NuevoPeritoModal, AbrePeritoModal});

} // namespace

void NuevoPerito()
{
    NuevoRegistro(kArea, creaPerito);
}

void AbrePerito(int codigo)
{
    AbreRegistro(kArea, QStringLiteral("Perito"), codigo, creaPerito);
}

int NuevoPeritoModal()
{
    return NuevoRegistroModal(kArea, creaPerito);
}

int AbrePeritoModal(int codigo)
{
    return AbreRegistroModal(kArea, codigo, creaPerito);
}
