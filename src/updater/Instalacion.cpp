#include "Instalacion.h"
#include "RecuperaInstalacion.h"

#include "core/DApp.h"
#include "platform/db/Database.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/Dialogs.h"
#include "upgrade/ReestructuraTabla.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sodium.h>
#include <zip.h>

#include <memory>

namespace {

struct Destino
{
    const char *codigo;
    QString carpeta; // empty: a folder this system has not
};

QVector<Destino> destinos(const TContextoActualizador &c)
{
    // Windows, its system and help folders have no counterpart here.
    return {{"App", c.DirApp}, {"Dat", c.DirDatos}, {"Doc", c.DirDocumentos()},
            {"Win", {}},       {"Sys", {}},         {"Hlp", {}}};
}

// Key "1" upward, up to the first missing or empty one.
QStringList lista(const sys::IniFile &ini, const QString &seccion)
{
    QStringList valores;
    for (int n = 1;; ++n) {
        const QString v = ini.readString(seccion, QString::number(n));
        if (v.isEmpty())
            return valores;
        valores << v;
    }
}

struct ZipDeleter
{
    void operator()(zip_t *z) const { zip_discard(z); }
};
struct ZipFileDeleter
{
    void operator()(zip_file_t *f) const { zip_fclose(f); }
};

// Every entry, without its folders, into the folder. False when the archive cannot be read, an
// entry cannot be written, or a name would leave the folder.
bool desempaqueta(const QString &zipPath, const QString &carpeta)
{
    int error = 0;
    std::unique_ptr<zip_t, ZipDeleter> z(
        zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &error));
    if (!z)
        return false;
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char *nombreZip = zip_get_name(z.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!nombreZip)
            return false;
        QString nombre = QString::fromUtf8(nombreZip);
        nombre.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (nombre.endsWith(QLatin1Char('/')))
            continue; // a folder
        const QString ruta = RutaDentroDe(carpeta, nombre.section(QLatin1Char('/'), -1));
        if (ruta.isEmpty())
            return false;
        std::unique_ptr<zip_file_t, ZipFileDeleter> e(zip_fopen_index(z.get(), zip_uint64_t(i), 0));
        QFile salida(ruta);
        if (!e || !salida.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        char buffer[65536];
        for (;;) {
            const zip_int64_t leidos = zip_fread(e.get(), buffer, sizeof buffer);
            if (leidos < 0)
                return false;
            if (leidos == 0)
                break;
            if (salida.write(buffer, leidos) != leidos)
                return false;
        }
    }
    return true;
}

void aviso(const QString &texto)
{
    ui::message(ui::Icon::Information, texto, ui::Ok);
}

bool instala(const TContextoActualizador &c, const ProgresoActualizacion &progreso)
{
    const QString act = c.DirDesempaquetado();
    if (!desempaqueta(c.DirDescarga() + QLatin1Char('/') + c.Paquete(), act))
        return false;
    const sys::IniFile manifiesto(c.DirDescarga() + QStringLiteral("/Actual.ini"));

    // Everything the manifest names is checked before anything is prepared.
    struct Copia
    {
        QString origen, destino;
    };
    QVector<QPair<QString, QString>> parches; // folder, update file
    QVector<Copia> copias;
    for (const Destino &d : destinos(c)) {
        const QStringList actFic =
            lista(manifiesto, QStringLiteral("ActFic") + QLatin1String(d.codigo));
        const QStringList copFic =
            lista(manifiesto, QStringLiteral("CopFic") + QLatin1String(d.codigo));
        if (d.carpeta.isEmpty()) {
            if (!actFic.isEmpty() || !copFic.isEmpty()) {
                aviso(QStringLiteral("La actualización incluye ficheros para la carpeta \"%1\" "
                                     "del sistema, que no existe en este equipo.")
                          .arg(QLatin1String(d.codigo)));
                return false;
            }
            continue;
        }
        for (const QString &v : actFic) {
            const QString upd = RutaDentroDe(act, v + QStringLiteral(".upd"));
            if (upd.isEmpty())
                return false;
            parches.append({d.carpeta, upd});
        }
        for (const QString &v : copFic) {
            if (v.toUpper() == QLatin1String("VEK5.EXE"))
                continue;
            const QString origen = RutaDentroDe(act, v), destino = RutaDentroDe(d.carpeta, v);
            if (origen.isEmpty() || destino.isEmpty())
                return false;
            if (EsProgramaPropio(destino))
                continue; // the updater never replaces itself
            copias.append({origen, destino});
        }
    }
    const QStringList campos = lista(manifiesto, QStringLiteral("Campos"));

    TCambiosPreparados preparados;
    bool bien = true;
    for (const auto &[carpeta, upd] : parches) {
        if (progreso)
            progreso(0, 100);
        bien = AplicaFicheroActualizacion(carpeta, upd, progreso, &preparados) && bien;
    }
    for (const Copia &k : copias) {
        const QString carpeta = QFileInfo(k.destino).path();
        const QString temporal = NombreTemporalActualizacion(carpeta);
        QFile origen(k.origen);
        const QDateTime fecha = QFileInfo(k.origen).lastModified();
        if (!origen.copy(temporal)) {
            bien = false;
            continue;
        }
        preparados.Anade(k.destino, temporal);
        QFile t(temporal);
        if (t.open(QIODevice::ReadWrite))
            t.setFileTime(fecha, QFileDevice::FileModificationTime);
    }
    if (!bien)
        return false;

    // The field changes in one transaction, committed only once the files are in place.
    std::unique_ptr<db::Database> base;
    if (!campos.isEmpty()) {
        base = std::make_unique<db::Database>(QStringLiteral("DBREESTRUCTURA"));
        db::Location ubicacion = TDApp::UbicacionDatos(c.DirDatos);
        ubicacion.shared = false;
        try {
            base->open(ubicacion);
            base->begin();
            for (const QString &linea : campos)
                ReestructuraTabla(*base, linea);
        } catch (const std::exception &e) {
            if (base->inTransaction())
                base->rollback();
            ui::error(QStringLiteral("No se ha podido cambiar la estructura de las tablas:\n") +
                      QString::fromUtf8(e.what()));
            return false;
        }
    }
    // A crash from here on is finished or undone at the next start (RecuperaInstalacion).
    preparados.Diario(RutaDiarioInstalacion(c), c.DirDatos, campos);
    if (!preparados.Confirma()) {
        if (base)
            base->rollback();
        return false;
    }
    if (base) {
        try {
            base->commit();
        } catch (const std::exception &) {
            preparados.Deshaz();
            return false;
        }
    }
    preparados.Termina();

    // A Windows library cannot run here: it is reported and removed.
    const QString dll = c.DirApp + QStringLiteral("/actual.dll");
    if (QFileInfo::exists(dll)) {
        aviso(QStringLiteral("La actualización incluye una rutina de instalación para Windows "
                             "(actual.dll) que no se ejecuta en este sistema."));
        QFile::remove(dll);
    }
    return true;
}

} // namespace

bool EmptyFolder(const QString &carpeta)
{
    const QDir d(carpeta);
    if (!d.exists())
        return false;
    for (const QString &n : d.entryList(QDir::Files | QDir::NoDotAndDotDot))
        QFile::remove(d.filePath(n));
    return true;
}

bool VerificaFirma(const QString &fichero, const QString &firma, const QString &clavePublica)
{
    static const bool listo = sodium_init() >= 0;
    const QByteArray clave = QByteArray::fromHex(clavePublica.trimmed().toLatin1());
    if (!listo || clave.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    QFile f(fichero), s(firma);
    if (!f.open(QIODevice::ReadOnly) || !s.open(QIODevice::ReadOnly))
        return false;
    const QByteArray sig = s.read(crypto_sign_BYTES + 1);
    if (sig.size() != crypto_sign_BYTES)
        return false;
    const QByteArray datos = f.readAll();
    return crypto_sign_verify_detached(
               reinterpret_cast<const unsigned char *>(sig.constData()),
               reinterpret_cast<const unsigned char *>(datos.constData()), quint64(datos.size()),
               reinterpret_cast<const unsigned char *>(clave.constData())) == 0;
}

bool InstalaActualizacion(const TContextoActualizador &c, const QString &clavePublica,
                          const ProgresoActualizacion &progreso)
{
    const QString descarga = c.DirDescarga();
    const QString manifiesto = descarga + QStringLiteral("/Actual.ini");
    const QString paquete = descarga + QLatin1Char('/') + c.Paquete();
    const QString firma = QLatin1String(kExtensionFirma);
    // Nothing is unpacked from a package the publisher did not sign.
    if (!VerificaFirma(manifiesto, manifiesto + firma, clavePublica) ||
        !VerificaFirma(paquete, paquete + firma, clavePublica)) {
        aviso(QStringLiteral("El paquete de actualización no tiene una firma válida. "
                             "No se ha instalado nada."));
        EmptyFolder(descarga);
        return false;
    }
    const QString act = c.DirDesempaquetado();
    QDir().mkpath(act);
    if (!EmptyFolder(act))
        return false;
    const bool resultado = instala(c, progreso);
    EmptyFolder(act);
    EmptyFolder(descarga);
    return resultado;
}
