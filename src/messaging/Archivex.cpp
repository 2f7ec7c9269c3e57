/*
 * Files documents in a numbered store and opens them, or the records they are linked to.
 * ArchivaDocumento writes the database row and has CopiaAlArchivo place the file, whose path is
 * derived again later from the document's number and date. Windows are reached through the
 * callbacks in VentanasDeArchivex, which do nothing until they are registered. The link kind
 * numbers in kEnlaces tie together the seeded rows, the permission areas and the switch in
 * AbreRegistroEnlazado. Static objects register the areas, the seed and the services that other
 * windows call, so no explicit start-up call is made here.
 */
#include "Archivex.h"

#include "clients/FormVenCliGestion.h"

#include "claims/FormSiniestro.h"
#include "clients/FormCliente.h"
#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Ayuda.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Dominio.h"
#include "core/Permisos.h"
#include "messaging/FormVenArchivexDocumento.h"
#include "platform/db/Database.h"
#include "platform/db/Seed.h"
#include "platform/sys/Paths.h"
#include "platform/ui/Action.h"
#include "platform/ui/CarpetaDialogos.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/Modal.h"
#include "policies/FormPoliza.h"
#include "receipts/FormRecBanco.h"
#include "receipts/FormRecibo.h"
#include "reference/FormColaborador.h"
#include "reference/FormCompania.h"
#include "reference/FormPerito.h"
#include "reference/FormProducto.h"
#include "reference/FormProveedor.h"
#include "reference/FormTaller.h"
#include "settlements/FormCiaLiquidacion.h"
#include "ui/AbridoresRegistro.h"
#include "ui/FormRegistro.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The same set of types as the patterns in kFiltro. A type added to just one of the two lists
// would be either refused after being chosen or not offered by the dialog.
const char *const kExtensiones[] = {".jpg", ".jpeg", ".eml", ".msg",  ".tif", ".pdf",
                                    ".doc", ".docx", ".xls", ".xlsx", ".bmp"};

// The link kinds: rows delivered with every data directory.
struct Enlace
{
    // Stored as IDDocumentoEnlace in the document rows and matched by number in
    // AbreRegistroEnlazado, so an existing code must keep its meaning.
    int codigo;
    const char *nombre;
    int modulo;
};
// Adding a kind here gives it an area and a database row, but it opens nothing until
// AbreRegistroEnlazado has a case for it.
const Enlace kEnlaces[] = {
    {1, "Cliente", 1},
    {2, "Compañía", 2},
    {3, "Producto", 2},
    {4, "Sub/agente o cobrador", 2},
    {5, "Proveedor", 2},
    {6, "Perito", 2},
    {7, "Taller o empresa de servicios", 2},
    {8, "Póliza", 1},
    {9, "Recibo", 1},
    {10, "Remesa banco", 3},
    {11, "Liquidación compañía", 3},
    {12, "Liquidación sub/agente o cobrador", 3},
    {13, "Liquidación proveedor", 3},
    {14, "Siniestro", 1},
    {15, "Entrega a cuenta", 3},
    {16, "Anticipo", 3},
    {17, "Inspector", 2},
    {18, "Patrimonio", 1},
};

// The documents of each kind of record are an area of their own.
const bool regAreas = [] {
    // The area number comes from the link code and the label from its name, so code 2 is labelled
    // "Archivex compañía". The names are UTF-8 literals, hence fromUtf8 before the lower-casing.
    for (const Enlace &e : kEnlaces)
        RegistraArea(AreaDocumentosArchivex(e.codigo),
                     QStringLiteral("Archivex ") + QString::fromUtf8(e.nombre).toLower(),
                     "ActionMenArchivex");
    // The value itself is of no interest; initialising the constant is what makes the lambda run
    // at start-up.
    return true;
}();

// Inserts just the codes that are absent, so it can run repeatedly on the same database. A row
// that already exists is left as it is, which means that a name or module changed in kEnlaces does
// not reach databases that already hold that code.
const db::SeedRegistration semilla(QStringLiteral("Enlaces de documentos"), [](db::Database &base) {
    for (const Enlace &e : kEnlaces)
        if (base.scalar(QStringLiteral("SELECT COUNT(*) FROM tblDocumentoEnlace WHERE "
                                       "IDDocumentoEnlace = :c"),
                        {{QStringLiteral("c"), e.codigo}})
                .toInt() == 0)
            base.exec(QStringLiteral("INSERT INTO tblDocumentoEnlace (IDDocumentoEnlace, "
                                     "DocumentoEnlace, Modulo) VALUES (:c, :n, :m)"),
                      {{QStringLiteral("c"), e.codigo},
                       {QStringLiteral("n"), QString::fromUtf8(e.nombre)},
                       {QStringLiteral("m"), e.modulo}});
});

// Entries are separated by ";;" and ImportaDocumentoArchivex splits them there for the dialog. The
// first entry repeats the patterns of the others, so a new type goes into both its own entry and
// that one.
const QString kFiltro = QStringLiteral(
    "Todos (*.pdf *.jpg *.jpeg *.eml *.msg *.doc *.docx *.xls *.xlsx *.tif *.bmp);;"
    "Adobe Acrobat (PDF) (*.pdf);;JPEG Bitmap (JPG y JPEG) (*.jpg *.jpeg);;"
    "Mensaje de correo (EML) (*.eml);;Mensaje de correo MS Outlook/Exchange (MSG) (*.msg);;"
    "Microsoft Word (DOC y DOCX) (*.doc *.docx);;Microsoft Excel (XLS y XLSX) (*.xls *.xlsx);;"
    "Windows Bitmap (BMP) (*.bmp);;TIFF Bitmap (TIF) (*.tif)");

} // namespace

// Compares the end of the name without regard to case, so "INFORME.PDF" passes. The name must also
// be longer than the extension: a file called just ".pdf" is refused.
bool ExtensionArchivable(const QString &fichero)
{
    for (const char *ext : kExtensiones)
        if (fichero.endsWith(QLatin1String(ext), Qt::CaseInsensitive) &&
            fichero.size() > qsizetype(qstrlen(ext)))
            return true;
    return false;
}

// The static is created on the first call, so a window's unit can register from its own static
// initialiser whatever order the units start in. The callbacks are empty until then, and callers
// test them before use.
VentanasArchivex &VentanasDeArchivex()
{
    static VentanasArchivex v;
    return v;
}

// Takes the folder from RutaDocumento and builds the name from the number padded to eight digits:
// document 1234 from "Informe.PDF" is stored as "00001234.PDF".
QString CopiaAlArchivo(int numero, const QDate &fecha, const QString &origen)
{
    // Dropping the folders first keeps a dot in a directory name from being taken for the start of
    // the extension.
    const QString nombre = QFileInfo(origen).fileName();
    // The last dot counts, so "a.b.pdf" yields ".pdf"; without a dot the result is -1 and the
    // stored name gets no extension.
    const int punto = nombre.lastIndexOf(QLatin1Char('.'));
    // The number's own path, without any extension found before, and the source's as written.
    const QString destino =
        sys::joinPath(QFileInfo(RutaDocumento(numero, fecha)).path(),
                      QStringLiteral("%1").arg(numero, 8, 10, QLatin1Char('0'))) +
        (punto < 0 ? QString() : nombre.mid(punto));
    // QFile::copy does not overwrite, so a file already at that path has to go first. If it cannot
    // be removed, the copy below fails and throws.
    if (QFileInfo::exists(destino))
        QFile::remove(destino);
    if (!QFile::copy(origen, destino))
        throw db::Error(QStringLiteral("No se ha podido copiar el fichero '%1' al archivo de "
                                       "documentos.")
                            .arg(nombre));
    return destino;
}

// The checks come before the transaction, so a refused file uses no number and leaves no row.
// Failures are thrown, not shown, and the caller has to report them.
int ArchivaDocumento(const DatosDocumento &d, const QString &origen, bool conservar)
{
    const QFileInfo fi(origen);
    // A file the store cannot find again by its extension would be lost in it.
    if (!ExtensionArchivable(fi.fileName()))
        throw db::Error(QStringLiteral("No se puede archivar '%1': tipo de fichero no admitido.")
                            .arg(fi.fileName()));
    // Also refuses a directory whose name ends in an accepted extension.
    if (!fi.isFile())
        throw db::Error(QStringLiteral("No se encuentra el fichero '%1'.").arg(origen));
    db::Database &base = DApp->Base();
    // Read once and used for both the row's FechaHora and the store path. Two readings on either
    // side of midnight could give different dates, and the file would then not be where
    // AbreFicheroArchivex looks, since that derives the path from the stored date.
    const QDateTime ahora = QDateTime::currentDateTime();
    int numero = 0;
    {
        // The row and the copy succeed together: an exception from the insert or the copy leaves
        // this block before commit, so the row is not kept.
        db::Transaction t(base);
        // Taken inside the transaction that inserts it, so number and row belong to the same unit
        // of work.
        numero = SiguienteCodigo(QStringLiteral("tblDocumento"), QStringLiteral("IDDocumento"));
        // The title is cut to 50 characters without notice, and an empty note is stored as NULL,
        // not as an empty string.
        base.exec(QStringLiteral("INSERT INTO tblDocumento (IDDocumento, FechaHora, IDUsuario, "
                                 "Documento, IDDocumentoClase, IDDocumentoEnlace, IDEnlace, Nota) "
                                 "VALUES (:n, :f, :u, :d, :c, :e, :i, :o)"),
                  {{QStringLiteral("n"), numero},
                   {QStringLiteral("f"), ahora},
                   {QStringLiteral("u"), UsuarioActual},
                   {QStringLiteral("d"), d.documento.left(50)},
                   {QStringLiteral("c"), d.clase},
                   {QStringLiteral("e"), d.enlace},
                   {QStringLiteral("i"), d.idEnlace},
                   {QStringLiteral("o"), d.nota.isEmpty() ? QVariant() : QVariant(d.nota)}});
        // Has to stay before the commit, so that its exception can still undo the row.
        CopiaAlArchivo(numero, ahora.date(), origen);
        t.commit();
    }
    // Reached only after the commit, so the source is never deleted while its filing could still
    // be undone. The outcome of the removal is not checked: a source that cannot be deleted stays
    // behind and the document still counts as filed.
    if (!conservar)
        QFile::remove(origen);
    return numero;
}

// Files nothing itself: it picks and checks the file, then hands it to the registered document
// window.
void ImportaDocumentoArchivex(int enlace, int idEnlace)
{
    const QString fichero = ui::PideArchivoAbrir(nullptr, QStringLiteral("Importar documento"),
                                                 kFiltro.split(QStringLiteral(";;")));
    // No file was chosen, so it ends without a message.
    if (fichero.isEmpty())
        return;
    // The dialog's filters do not replace this check, which applies the store's own list to
    // whatever name comes back.
    if (!ExtensionArchivable(fichero)) {
        ui::error(QStringLiteral("Tipo de fichero no admitido."));
        return;
    }
    // The final true asks for the source to be kept, since the file is the user's own.
    if (const auto &nuevo = VentanasDeArchivex().nuevoDocumento)
        nuevo(fichero, enlace, idEnlace, true);
}

// The date must be the one stored with the document, because the folder is worked out from it.
void AbreFicheroArchivex(int documento, const QDateTime &fechaHora)
{
    AbreFichero(nullptr, RutaDocumento(documento, fechaHora.date()));
}

void AbreDocumentoArchivex(int documento)
{
    if (const auto &abre = VentanasDeArchivex().abreDocumento)
        abre(documento);
}

void DigitalizaArchivex(int enlace, int idEnlace)
{
    if (const auto &digitaliza = VentanasDeArchivex().digitaliza)
        digitaliza(enlace, idEnlace);
}

namespace {

// Answers false when there is no host window or it does not know the action, so the caller treats
// the operation as not allowed.
bool AccionHabilitada(const char *nombre)
{
    ui::Action *a =
        AnfitrionActual() ? AnfitrionActual()->Accion(QString::fromLatin1(nombre)) : nullptr;
    return a && a->isEnabled();
}
// Unlike AccionHabilitada this runs the action, and its result tells whether that succeeded.
bool EjecutaAccion(const char *nombre)
{
    return AnfitrionActual() && AnfitrionActual()->EjecutaAccion(QString::fromLatin1(nombre));
}
// An opener another window's unit registers under its entity word.
void AbreRegistrado(const char *entidad, int id)
{
    // With no opener registered for the word, nothing opens and no message appears.
    if (const AbridorRegistro abre = AbridorRegistroModalDe(QString::fromLatin1(entidad)))
        abre(id);
}

} // namespace

// Picks a check and an opener by link kind, then runs them in that order at the end. The checks
// are of three sorts: a numbered permission area, an action that must be enabled, or an action
// that is actually executed and must succeed.
void AbreRegistroEnlazado(int enlace, int id)
{
    struct Paso
    {
        // Some of these have effects, as those made by ejecuta run an action, so it must be called
        // just once for each opening.
        std::function<bool()> puede;
        std::function<void(int)> abre;
    };
    // These helpers return closures that outlive the helper's own call, so they capture by value.
    // The captured char pointers refer to string literals, which last for the whole program.
    auto permiso = [](int area) { return [area] { return TienePermiso(area, 0); }; };
    auto habilitada = [](const char *n) { return [n] { return AccionHabilitada(n); }; };
    auto ejecuta = [](const char *n) { return [n] { return EjecutaAccion(n); }; };
    auto registrado = [](const char *e) { return [e](int i) { AbreRegistrado(e, i); }; };
    Paso p;
    switch (enlace) {
    case 1:
        p = {permiso(15), [](int i) { AbreClienteModal(i); }};
        break;
    case 2:
        p = {habilitada("ActionCompania"), [](int i) { AbreCompaniaModal(i); }};
        break;
    case 3:
        // The action is run first, and the record window follows only if it reports success.
        p = {ejecuta("ActionProducto"), [](int i) { AbreProductoModal(i); }};
        break;
    case 4:
        p = {ejecuta("ActionAgente"), [](int i) { AbreColaboradorModal(i); }};
        break;
    case 5:
        p = {habilitada("ActionProveedor"), [](int i) { AbreProveedorModal(i); }};
        break;
    case 6:
        p = {ejecuta("ActionPerito"), [](int i) { AbrePeritoModal(i); }};
        break;
    case 7:
        p = {ejecuta("ActionTaller"), [](int i) { AbreTallerModal(i); }};
        break;
    case 8:
        p = {permiso(22), [](int i) { AbrePolizaModal(i); }};
        break;
    case 9:
        p = {permiso(35), [](int i) { AbreRecibo(i); }};
        break;
    case 10:
        p = {permiso(43), [](int i) { AbreRemesaBanco(i); }};
        break;
    case 11:
        p = {permiso(40), [](int i) { AbreLiqCompaniaModal(i); }};
        break;
    case 12:
        // The opener is looked up by entity word when the record is opened, so this unit needs no
        // header of that window.
        p = {permiso(41), registrado("LiqSubagente")};
        break;
    case 13:
        p = {permiso(42), registrado("LiqProveedor")};
        break;
    case 14:
        p = {permiso(48), [](int i) { AbreSiniestro(i); }};
        break;
    case 15:
        p = {permiso(60), registrado("Entrega")};
        break;
    case 16:
        p = {permiso(61), registrado("Anticipo")};
        break;
    // Leaving here also avoids calling p.puede while it is empty, which would throw.
    default:
        return; // insured objects, inspectors and unlinked documents open nothing
    }
    if (!p.puede()) {
        ui::error(QStringLiteral("No autorizado a realizar esta operación"));
        return;
    }
    p.abre(id);
}

namespace {

// The record windows' documents tabs file and open through the store.
const bool servicios = [] {
    // The parent widget the service receives is not used; the import dialog opens without a
    // parent.
    ServiciosDeEnlace().importa = [](QWidget *, int enlace, int id) {
        ImportaDocumentoArchivex(enlace, id);
    };
    ServiciosDeEnlace().digitaliza = [](QWidget *, int enlace, int id) {
        DigitalizaArchivex(enlace, id);
    };
    return true;
}();

// The client's management window acts on the client's stored documents.
const RegistroServicioGestion regAbre("AbreDocumentoArchivex", [](const ArgumentosGestion &a) {
    // Here and in the next service a.id is the document's number; in the two after them it is the
    // id of the linked record, accompanied by the link kind.
    AbreDocumentoArchivex(a.id);
});
// Needs fechaHora as well as the number, because the file's folder depends on the date.
const RegistroServicioGestion regFichero("AbreFicheroArchivex", [](const ArgumentosGestion &a) {
    AbreFicheroArchivex(a.id, a.fechaHora);
});
const RegistroServicioGestion regDigitaliza("DigitalizaArchivex", [](const ArgumentosGestion &a) {
    DigitalizaArchivex(a.enlace, a.id);
});
const RegistroServicioGestion regImporta("ImportaDocumentoArchivex",
                                         [](const ArgumentosGestion &a) {
                                             ImportaDocumentoArchivex(a.enlace, a.id);
                                         });

} // namespace
