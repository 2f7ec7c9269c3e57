#include "Instalacion.h"
#include "RecuperaInstalacion.h"

#include "core/DApp.h"
#include "core/Version.h"
#include "platform/db/Database.h"
#include "platform/sys/Cp1252.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/Dialogs.h"
#include "upgrade/ReestructuraTabla.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <sodium.h>
#include <zip.h>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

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

void aviso(const QString &texto)
{
    ui::message(ui::Icon::Information, texto, ui::Ok);
}

// The installation's settings file, by name in any letter case: a package never replaces it
// (it names the database, the update service and the users' scrambled passwords).
bool esFicheroAjustes(const TContextoActualizador &c, const QString &nombre)
{
    return nombre.compare(QFileInfo(c.Ini()).fileName(), Qt::CaseInsensitive) == 0 ||
           nombre.compare(c.Nombre + QStringLiteral(".ini"), Qt::CaseInsensitive) == 0;
}

void rechazaFicheroAjustes(const QString &nombre)
{
    aviso(QStringLiteral("La actualización intenta sustituir el fichero de configuración \"%1\", "
                         "que ninguna actualización puede cambiar. No se ha instalado nada.")
              .arg(nombre));
}

bool instala(const TContextoActualizador &c, const QString &version,
             const ProgresoActualizacion &progreso)
{
    const QString act = c.DirDesempaquetado();
    if (!DesempaquetaPaquete(c.DirDescarga() + QLatin1Char('/') + c.Paquete(), act))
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
            if (esFicheroAjustes(c, v)) {
                rechazaFicheroAjustes(v);
                return false;
            }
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
        // An update file that cannot be used, or an entry for a file that is missing or at
        // another version, is passed over (with its box, where it has one); a file that could
        // not be written, or a name outside its folder, stops the whole package.
        bool grave = false;
        AplicaFicheroActualizacion(carpeta, upd, progreso, &preparados, &grave);
        bien = !grave && bien;
    }
    // An update file's entries name their targets inside the file: the settings file is
    // refused there too.
    for (const Destino &d : destinos(c)) {
        if (d.carpeta.isEmpty())
            continue;
        for (const QString &n : QDir(d.carpeta).entryList(QDir::Files | QDir::Hidden))
            if (esFicheroAjustes(c, n) && preparados.Contiene(RutaDentroDe(d.carpeta, n))) {
                rechazaFicheroAjustes(n);
                return false;
            }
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
            // A field this installation added before (the same package put back after a
            // crash) is there already.
            for (const QString &linea : campos)
                if (!CampoYaAnadido(*base, linea))
                    ReestructuraTabla(*base, linea);
        } catch (const std::exception &e) {
            if (base->inTransaction())
                base->rollback();
            ui::error(QStringLiteral("No se ha podido cambiar la estructura de las tablas:\n") +
                      QString::fromUtf8(e.what()));
            return false;
        }
    }
    // A crash from here on is finished, version included, or undone at the next start
    // (RecuperaInstalacion).
    preparados.Diario(RutaDiarioInstalacion(c), c.DirDatos, campos, c.Ini(), version);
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
    // The version belongs to the installation: the main program decides its data upgrade
    // from it, and an installation recorded at an older version would be offered again.
    preparados.Paso();
    try {
        RegistraVersion(c.Ini(), version);
    } catch (const std::runtime_error &e) {
        // The tables have committed: what is installed stays, and the journal too, so that the
        // next start records the version.
        preparados.Conserva();
        ui::error(QString::fromUtf8(e.what()));
        return false;
    }
    preparados.Paso();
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

void RegistraVersion(const QString &fichero, const QString &version)
{
    QByteArray datos;
    {
        QFile f(fichero);
        if (f.exists() && !f.open(QIODevice::ReadOnly))
            throw std::runtime_error(
                QStringLiteral("No se puede leer %1.").arg(fichero).toStdString());
        datos = f.readAll();
    }
    // The file keeps its encoding: UTF-8 when it is valid UTF-8, Windows-1252 otherwise.
    const bool utf8 = QString::fromUtf8(datos).toUtf8() == datos;
    const QString texto = QStringLiteral("Version=") + version;
    const QByteArray linea = utf8 ? texto.toUtf8() : sys::toCp1252(texto);
    qsizetype inicio = 0;
    bool hecho = false;
    while (inicio < datos.size()) {
        qsizetype fin = datos.indexOf('\n', inicio);
        if (fin < 0)
            fin = datos.size();
        qsizetype finTexto = fin;
        if (finTexto > inicio && datos[finTexto - 1] == '\r')
            --finTexto;
        const QByteArray actual = datos.mid(inicio, finTexto - inicio);
        const qsizetype igual = actual.indexOf('=');
        if (igual >= 0 && actual.left(igual).trimmed().toLower() == "version") {
            datos.replace(inicio, finTexto - inicio, linea);
            hecho = true;
            break;
        }
        inicio = fin + 1;
    }
    if (!hecho) {
        const QByteArray eol = datos.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
        if (!datos.isEmpty() && !datos.endsWith('\n'))
            datos += eol;
        datos += linea + eol;
    }
    QSaveFile f(fichero);
    if (!f.open(QIODevice::WriteOnly) || f.write(datos) != datos.size() || !f.commit())
        throw std::runtime_error(
            QStringLiteral("No se puede escribir la versión en %1.").arg(fichero).toStdString());
}

bool DesempaquetaPaquete(const QString &zipPath, const QString &carpeta,
                         const LimitesPaquete &limites)
{
    const auto danado = [] {
        aviso(QStringLiteral("El paquete de actualización está dañado. No se ha instalado nada."));
        return false;
    };
    int error = 0;
    std::unique_ptr<zip_t, ZipDeleter> z(
        zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &error));
    if (!z)
        return danado();
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    // Names and sizes as the archive declares them are checked before anything is written.
    struct Entrada
    {
        zip_uint64_t indice;
        QString ruta;
        qint64 tamano;
    };
    std::vector<Entrada> entradas;
    QSet<QString> nombres;
    qint64 total = 0;
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS, &st) != 0 || !st.name ||
            !(st.valid & ZIP_STAT_SIZE))
            return danado();
        QString nombre = QString::fromUtf8(st.name);
        nombre.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (nombre.endsWith(QLatin1Char('/')))
            continue; // a folder
        const QString plano = nombre.section(QLatin1Char('/'), -1);
        const QString ruta = RutaDentroDe(carpeta, plano);
        if (ruta.isEmpty())
            return danado();
        // Unpacked flat, two entries of one name would leave only the last one.
        if (nombres.contains(plano.toLower())) {
            aviso(QStringLiteral("El paquete de actualización contiene dos ficheros llamados "
                                 "\"%1\". No se ha instalado nada.")
                      .arg(plano));
            return false;
        }
        nombres.insert(plano.toLower());
        const qint64 tamano =
            st.size > zip_uint64_t(limites.entrada) ? limites.entrada + 1 : qint64(st.size);
        total += tamano;
        if (tamano > limites.entrada || total > limites.total) {
            aviso(QStringLiteral("El paquete de actualización supera el tamaño permitido "
                                 "(%1 MB por fichero, %2 MB en total). No se ha instalado nada.")
                      .arg(limites.entrada >> 20)
                      .arg(limites.total >> 20));
            return false;
        }
        entradas.push_back({zip_uint64_t(i), ruta, tamano});
    }
    // What is read is counted too: an entry never yields more than it declared.
    for (const Entrada &e : entradas) {
        std::unique_ptr<zip_file_t, ZipFileDeleter> f(zip_fopen_index(z.get(), e.indice, 0));
        QFile salida(e.ruta);
        if (!f || !salida.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return danado();
        std::vector<char> buffer(65536);
        qint64 escritos = 0;
        for (;;) {
            const zip_int64_t leidos = zip_fread(f.get(), buffer.data(), buffer.size());
            if (leidos < 0)
                return danado();
            if (leidos == 0)
                break;
            escritos += leidos;
            if (escritos > e.tamano || salida.write(buffer.data(), leidos) != leidos)
                return danado();
        }
        if (escritos != e.tamano)
            return danado();
    }
    return true;
}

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
    // The whole file is signed, so it is read whole: no larger than a package may unpack to.
    if (f.size() > LimitesPaquete{}.total)
        return false;
    QByteArray datos;
    try {
        datos = f.readAll();
    } catch (const std::bad_alloc &) {
        return false;
    }
    if (datos.size() != f.size())
        return false;
    return crypto_sign_verify_detached(
               reinterpret_cast<const unsigned char *>(sig.constData()),
               reinterpret_cast<const unsigned char *>(datos.constData()), quint64(datos.size()),
               reinterpret_cast<const unsigned char *>(clave.constData())) == 0;
}

namespace {

// The archive's SHA-256 in hexadecimal, read in pieces; empty when it cannot be read.
QByteArray resumenSha256(const QString &fichero)
{
    QFile f(fichero);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    crypto_hash_sha256_state estado;
    crypto_hash_sha256_init(&estado);
    std::vector<char> buffer(65536);
    for (;;) {
        const qint64 leidos = f.read(buffer.data(), qint64(buffer.size()));
        if (leidos < 0)
            return {};
        if (leidos == 0)
            break;
        crypto_hash_sha256_update(&estado, reinterpret_cast<const unsigned char *>(buffer.data()),
                                  quint64(leidos));
    }
    QByteArray resumen(crypto_hash_sha256_BYTES, '\0');
    crypto_hash_sha256_final(&estado, reinterpret_cast<unsigned char *>(resumen.data()));
    return resumen.toHex();
}

// The signed manifest names a version newer than the installed one and this very archive.
bool compruebaManifiesto(const TContextoActualizador &c, const QString &manifiesto,
                         const QString &paquete, QString *version)
{
    const sys::IniFile m(manifiesto);
    const QString seccion = QLatin1String(kSeccionPaquete);
    *version = m.readString(seccion, QStringLiteral("Version"));
    const QByteArray resumen = m.readString(seccion, QStringLiteral("SHA256")).toLatin1().toLower();
    if (NumeroVersion(*version) <= 0 || resumen.size() != 2 * crypto_hash_sha256_BYTES) {
        aviso(QStringLiteral("El manifiesto de la actualización no indica su versión y el resumen "
                             "de su paquete. No se ha instalado nada."));
        return false;
    }
    // The version the settings file records, and never below the one this updater came with;
    // the refusal names the one it was compared with.
    const QString instalada =
        sys::IniFile(c.Ini()).readString(QStringLiteral("Aplicacion"), QStringLiteral("Version"));
    const QString propia = QString::fromLatin1(kVersionDatos);
    const bool contraPropia = NumeroVersion(propia) > NumeroVersion(instalada);
    if (NumeroVersion(*version) <= NumeroVersion(contraPropia ? propia : instalada)) {
        aviso(contraPropia
                  ? QStringLiteral("La actualización %1 no es posterior a la versión de este "
                                   "actualizador (%2). No se ha instalado nada.")
                        .arg(*version, propia)
                  : QStringLiteral("La actualización %1 no es posterior a la versión instalada "
                                   "(%2). No se ha instalado nada.")
                        .arg(*version, instalada));
        return false;
    }
    if (resumenSha256(paquete) != resumen) {
        aviso(QStringLiteral("El paquete de actualización no es el que indica su manifiesto. "
                             "No se ha instalado nada."));
        return false;
    }
    return true;
}

} // namespace

bool InstalaActualizacion(const TContextoActualizador &c, const QString &clavePublica,
                          const ProgresoActualizacion &progreso, QString *version)
{
    const QString descarga = c.DirDescarga();
    const QString manifiesto = descarga + QStringLiteral("/Actual.ini");
    const QString paquete = descarga + QLatin1Char('/') + c.Paquete();
    const QString firma = QLatin1String(kExtensionFirma);
    // Nothing downloaded, or the package already installed (the folder is emptied after each
    // run): there is nothing whose signature could be checked.
    if (!QFileInfo(manifiesto).isFile() || !QFileInfo(paquete).isFile()) {
        aviso(QStringLiteral("No se encuentra el paquete de actualización en la carpeta de "
                             "descarga (") +
              QDir::toNativeSeparators(descarga) + QStringLiteral("). No se ha instalado nada."));
        EmptyFolder(descarga);
        return false;
    }
    // Nothing is unpacked from a package the publisher did not sign.
    if (!VerificaFirma(manifiesto, manifiesto + firma, clavePublica) ||
        !VerificaFirma(paquete, paquete + firma, clavePublica)) {
        aviso(QStringLiteral("El paquete de actualización no tiene una firma válida. "
                             "No se ha instalado nada."));
        EmptyFolder(descarga);
        return false;
    }
    QString nueva;
    if (!compruebaManifiesto(c, manifiesto, paquete, &nueva)) {
        EmptyFolder(descarga);
        return false;
    }
    const QString act = c.DirDesempaquetado();
    QDir().mkpath(act);
    if (!EmptyFolder(act))
        return false;
    bool resultado = false;
    try {
        resultado = instala(c, nueva, progreso);
    } catch (const std::bad_alloc &) {
        aviso(QStringLiteral("No hay memoria suficiente para instalar la actualización. "
                             "No se ha instalado nada."));
        resultado = false;
    }
    EmptyFolder(act);
    EmptyFolder(descarga);
    if (resultado && version)
        *version = nueva;
    return resultado;
}
