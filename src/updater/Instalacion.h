#pragma once
// The installation of a downloaded update: the package's signatures checked, the package
// unpacked flat, its update files applied, whole files copied and table fields changed, all
// prepared first and put in place together, so that a failure leaves the installation as it
// was.

#include "updater/Act.h"

#include <QString>

// Where the updater works (the run context).
struct TContextoActualizador
{
    int Aplicacion = 0; // the product's folder on the update service
    QString Nombre;     // names the settings file, the program and the package
    QString DirApp;
    QString DirDatos;
    QString FicheroIni; // the settings file as found; empty: <data folder>/<name>.ini

    QString Ini() const
    {
        return FicheroIni.isEmpty() ? DirDatos + QLatin1Char('/') + Nombre + QStringLiteral(".ini")
                                    : FicheroIni;
    }
    QString DirDocumentos() const { return DirDatos + QStringLiteral("/Documentos"); }
    QString DirDescarga() const { return DirDatos + QStringLiteral("/TEMP"); }
    QString DirDesempaquetado() const { return DirDatos + QStringLiteral("/Act"); }
    QString Paquete() const { return Nombre + QStringLiteral("001.zip"); }
};

// The extension of a file's detached signature, downloaded beside it.
inline constexpr char kExtensionFirma[] = ".sig";

// Deletes every ordinary, not hidden file of the folder; false when the folder cannot be read.
bool EmptyFolder(const QString &carpeta);

// True when firma holds the detached Ed25519 signature of the whole file made with the key
// whose public half is clavePublica (hexadecimal).
bool VerificaFirma(const QString &fichero, const QString &firma, const QString &clavePublica);

// What a package may unpack to: no entry larger than `entrada`, all of them together no larger
// than `total` (bytes, uncompressed).
struct LimitesPaquete
{
    qint64 entrada = qint64(128) << 20;
    qint64 total = qint64(512) << 20;
};

// Unpacks every entry of the zip archive, without its folders, into the folder. False (with a
// message for the user) when the archive cannot be read, an entry cannot be written, a name
// would leave the folder, two entries have the same name, or an entry or the whole goes beyond
// the limits; what was unpacked then stays for the caller to empty.
bool DesempaquetaPaquete(const QString &zip, const QString &carpeta,
                         const LimitesPaquete &limites = {});

// Writes "Version=" + version on the first line named Version of the file (whatever its
// section, letter case ignored), or as a new last line; the file's other bytes are kept.
// Throws std::runtime_error when the file cannot be written.
void RegistraVersion(const QString &fichero, const QString &version);

// The signed manifest's own section: the version the package brings (compared as
// [Aplicacion] Version is) and the SHA-256 of the archive, in hexadecimal. A package is
// installed only when it is newer than the installed version and the archive is the one the
// manifest names, so that an old signed package cannot be put back, nor an old manifest paired
// with another archive.
inline constexpr char kSeccionPaquete[] = "Paquete";

// Installs what the download folder holds and records its version in the settings file
// ([Aplicacion] Version), as one change with the files and the tables. False when nothing was
// installed: no package (manifest and archive) in the download folder, a signature that does
// not hold, a manifest that does not name a newer version or whose archive differs, a package
// that cannot be unpacked, a name outside its folder or one of the settings file, a target
// folder this system has not, a new file that could not be written, a copy or field change
// that failed, or files that could not be put in place. An update file that cannot be used
// and an entry for a missing file or one at another version are passed over. The work
// folders are emptied in every case but an unusable unpack folder.
// On success version (when given) receives the version installed.
bool InstalaActualizacion(const TContextoActualizador &contexto, const QString &clavePublica,
                          const ProgresoActualizacion &progreso = {}, QString *version = nullptr);
