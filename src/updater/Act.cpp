/*
 * Applies a packed update file to the installed files of a folder, and can hold the results back
 * so that several replacements take effect together. AplicaFicheroActualizacion checks and expands
 * the file, then passes its entries one by one to aplicaEntrada, which rebuilds the new file
 * through AplicaDiferencia and either renames it into place or stages it in a TCambiosPreparados.
 * A staged set goes Anade, then Diario if a journal is wanted, then Confirma, and ends with
 * Termina, Deshaz or Conserva. The journal lists the moves before the first one happens, and
 * LeeDiarioInstalacion reads it back after an interrupted run.
 */
#include "Act.h"

#include "Crc32.h"
#include "Lh5Unit.h"
#include "platform/ui/Dialogs.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <new>
#include <vector>

namespace {

// lee refuses longer fields, so a corrupt length cannot ask for a huge allocation, and a rebuilt
// block is held to the same size.
constexpr qint64 kLimiteBloque = 2 * 1024 * 1024; // each buffer of a block

// Bad lengths, short reads and unknown block types end here too, not only checksum mismatches.
[[noreturn]] void errorCrc()
{
    throw EDifferenceError(QStringLiteral("CRC Error"));
}

[[noreturn]] void fallo(ErrorActualizacion codigo, const char *texto)
{
    throw EDifferenceError(QString::fromLatin1(texto), codigo);
}

// A short write is no fault of the stream: the new file cannot be written.
void escribe(QIODevice &nuevo, const QByteArray &bytes)
{
    // A QFile buffers what it is given, so a full disk may only show later; aplicaEntrada flushes
    // for that reason.
    if (nuevo.write(bytes) != bytes.size())
        throw EDifferenceError(QStringLiteral("Write error"), ErrorActualizacion::Escritura);
}

// Gives exactly n bytes or throws, so callers index the result without checking its size. Zero is
// valid and gives an empty array.
QByteArray lee(QIODevice &d, qint64 n)
{
    if (n < 0 || n > kLimiteBloque)
        errorCrc();
    QByteArray b = d.read(n);
    if (b.size() != n)
        errorCrc();
    return b;
}

// Lengths are read signed: a negative one passes through here and is refused by lee when it is
// used.
qint32 leeEntero(QIODevice &d)
{
    const QByteArray b = lee(d, 4);
    return qFromLittleEndian<qint32>(b.constData());
}

// Checksums are read unsigned so that they compare directly with the quint32 of the Crc32
// functions.
quint32 leeNatural(QIODevice &d)
{
    const QByteArray b = lee(d, 4);
    return qFromLittleEndian<quint32>(b.constData());
}

// A copy-record block: literals fill the gaps before each record's new offset, records copy
// from the block's old bytes.
QByteArray reconstruyeBloque(QIODevice &d, const QByteArray &viejos, QIODevice &viejo,
                             const ProgresoActualizacion &progreso)
{
    // The block starts with two byte counts, literals first and records second, followed by both
    // areas in that order.
    const qint32 a = leeEntero(d);
    const qint32 r = leeEntero(d);
    const QByteArray literales = lee(d, a);
    const QByteArray registros = lee(d, r);
    QByteArray salida;
    salida.reserve(int(std::min<qint64>(kLimiteBloque, viejos.size() + literales.size())));
    qint64 q = 0; // next literal (0-based)
    // Records take 12 bytes; a remainder is read but not used, so r = 30 gives 2 records.
    const int n = r / 12;
    for (int i = 0; i < n; ++i) {
        if (i % 16 == 0 && progreso) {
            // An old file of up to about 4 MiB reports progress by records within the block; a
            // larger one reports how far the old file has been read.
            if (viejo.size() / 2 <= kLimiteBloque)
                progreso(i, n);
            else
                progreso(viejo.pos(), viejo.size());
        }
        const char *reg = registros.constData() + i * 12;
        // Length at byte 0, old offset at 4, new offset at 8; bytes 2 and 3 are not looked at.
        // Both offsets count from 1.
        const quint16 longitud = qFromLittleEndian<quint16>(reg);
        const qint32 origen = qFromLittleEndian<qint32>(reg + 4);
        const qint32 destino = qFromLittleEndian<qint32>(reg + 8);
        // With 10 bytes already out and destino 15, the gap is 15 - 1 - 10 = 4 literals, and the
        // copy then begins at byte 15. A negative gap means that records overlap or are out of
        // order.
        const qint64 hueco = qint64(destino) - 1 - salida.size();
        // The sign test comes first: once it passes, destino is at least 1 and the subtraction in
        // the last test cannot overflow.
        if (hueco < 0 || q + hueco > literales.size() ||
            destino - 1 + qint64(longitud) > kLimiteBloque)
            errorCrc();
        salida.append(literales.constData() + q, hueco);
        q += hueco;
        // A record of length 0 only brings in its literals, and its origin is not checked.
        // Literals beyond the last record's gap are never appended, so a block ending in literals
        // needs such a closing record.
        if (longitud > 0) {
            if (origen < 1 || qint64(origen) - 1 + longitud > viejos.size())
                errorCrc();
            // origen 5 with longitud 3 copies the old bytes at indexes 4 to 6.
            salida.append(viejos.constData() + origen - 1, longitud);
        }
    }
    return salida;
}

struct Entrada
{
    // Exactly as the update file gives it; it becomes a path only through RutaDentroDe.
    QString nombre;
    quint32 crcViejo = 0, crcNuevo = 0;
};

// The first byte holds the length and the text follows. The length is cut to what the field can
// hold: a 32-byte field claiming 200 gives 31 characters. The field must not be empty.
QString etiqueta(const QByteArray &campo)
{
    const int n = std::min<int>(quint8(campo.at(0)), int(campo.size()) - 1);
    return QString::fromLatin1(campo.constData() + 1, n);
}

void aviso(const char *texto)
{
    ui::message(ui::Icon::Information, QString::fromUtf8(texto), ui::Ok);
}

// Applies one entry whose header was read; the payload stands at its L field.
// grave is set when the entry failed for a reason that is neither the update file's nor the
// installed file's version: a name outside the folder, a new file that could not be written.
void aplicaEntrada(const QString &carpeta, const Entrada &e, QBuffer &datos,
                   const QString &versionVieja, const QString &versionNueva,
                   const ProgresoActualizacion &progreso, TCambiosPreparados *preparados,
                   bool &grave)
{
    const QString objetivo = RutaDentroDe(carpeta, e.nombre);
    if (objetivo.isEmpty() || !QFileInfo(objetivo).isFile()) {
        aviso("Actualización. Fichero no encontrado.");
        // An empty path means that RutaDentroDe refused the name or could not resolve the folder;
        // a file that is merely not installed is not grave.
        grave = grave || objetivo.isEmpty();
        fallo(ErrorActualizacion::DestinoNoEncontrado, "File not found.");
    }
    // The updater never rewrites itself while it runs: its entry is passed over.
    if (EsProgramaPropio(objetivo))
        return;
    // A staged target still has its old contents on disk, so a second entry for it would be built
    // from the wrong base and the two would compete for one name.
    if (preparados && preparados->Contiene(objetivo))
        fallo(ErrorActualizacion::NoSeReemplaza, "Cannot replace file. The file may be read-only. "
                                                 "If so, change the attribute and try again.");
    QFile viejo(objetivo);
    // The temporary file lies in the target's own folder because rename cannot move a file between
    // file systems.
    const QString nombreTemporal = NombreTemporalActualizacion(carpeta);
    QFile temporal(nombreTemporal);
    bool propio = false; // the temporary file was made here and is not kept
    struct Limpia
    {
        QFile &t;
        // Held by reference, so the destructor sees the value at the moment of leaving, whether by
        // return or by exception.
        const bool &propio;
        ~Limpia()
        {
            t.close();
            // After a successful rename the temporary name is already gone and this removes
            // nothing.
            if (propio)
                QFile::remove(t.fileName());
        }
    } limpia{temporal, propio};
    // Created new: a name that something took meanwhile (a link planted in a shared folder
    // among them) is never written through.
    const bool abierto = viejo.open(QIODevice::ReadOnly);
    if (!abierto || !temporal.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        aviso("Error fichero de actualización no se puede abrir.");
        // The temporary file is tried only once the old one is open, so abierto being true here
        // means that the temporary file is what failed.
        grave = grave || abierto;
        fallo(ErrorActualizacion::NoSePuedeAbrir, "Cannot open file containing changes.");
    }
    // Set only after the creation succeeded; otherwise Limpia would delete a file that somebody
    // else made under that name.
    propio = true;
    const quint32 actual = Crc32Stream(viejo);
    // Tested before the old checksum, so a file that already has the new contents is reported as
    // updated and not as an unexpected version.
    if (actual == e.crcNuevo)
        throw EDifferenceError(
            QStringLiteral("File already updated to version \"%1\"").arg(versionNueva),
            ErrorActualizacion::YaActualizado);
    if (actual != e.crcViejo)
        throw EDifferenceError(
            QStringLiteral("File is not expected version \"%1\"").arg(versionVieja),
            ErrorActualizacion::VersionInesperada);
    // Lets windows repaint between files, while clicks and keys wait and cannot start anything in
    // the middle of an entry.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    // The length covers the difference stream and its 4-byte checksum, but not itself: l = 104
    // means 100 bytes of stream and 4 of checksum.
    const qint64 l = qint64(leeEntero(datos));
    if (l < 4 || datos.pos() + l > datos.size())
        fallo(ErrorActualizacion::CambiosInvalidos,
              "Invalid changes. The Update File may be corrupt.");
    // The stream gets a buffer of its own, so a damaged difference runs out of data instead of
    // reading on into the next entry.
    QBuffer diferencia;
    diferencia.setData(datos.read(l - 4));
    diferencia.open(QIODevice::ReadOnly);
    const quint32 crcDiferencia = leeNatural(datos);
    if (Crc32Stream(diferencia) != crcDiferencia)
        fallo(ErrorActualizacion::CambiosInvalidos,
              "Invalid changes. The Update File may be corrupt.");
    try {
        AplicaDiferencia(diferencia, viejo, temporal, progreso);
    } catch (const EDifferenceError &err) {
        // The code thrown below replaces the one caught, so a write failure has to be noted in
        // grave first.
        grave = grave || err.codigo == ErrorActualizacion::Escritura;
        fallo(ErrorActualizacion::ErrorAplicando, "Error applying changes.");
    }
    // Pushes out the buffered bytes, so that a write that fails late is noticed before the file is
    // checked.
    if (!temporal.flush()) {
        grave = true;
        fallo(ErrorActualizacion::ErrorAplicando, "Error applying changes.");
    }
    temporal.close();
    // Reopened so that the checksum covers what the file holds, not what was computed in memory.
    if (!temporal.open(QIODevice::ReadOnly)) {
        grave = true;
        fallo(ErrorActualizacion::FallaCrc, "Updated file fails CRC check.");
    }
    if (Crc32Stream(temporal) != e.crcNuevo)
        fallo(ErrorActualizacion::FallaCrc, "Updated file fails CRC check.");
    temporal.close();
    viejo.close();
    // The rename brings the temporary file's mode along with it; without this copy the target
    // would lose its own permissions, execute bits included.
    QFile::setPermissions(nombreTemporal, QFileInfo(objetivo).permissions());
    if (preparados) {
        preparados->Anade(objetivo, nombreTemporal);
        // The staged set owns the temporary file from here on, so Limpia must leave it alone.
        propio = false;
        return;
    }
    // One rename puts the new file in place: whatever fails before it keeps the old one.
    if (std::rename(QFile::encodeName(nombreTemporal).constData(),
                    QFile::encodeName(objetivo).constData()) != 0) {
        grave = true;
        fallo(ErrorActualizacion::NoSeReemplaza, "Cannot replace file. The file may be read-only. "
                                                 "If so, change the attribute and try again.");
    }
}

} // namespace

// Gives the path of nombre directly inside carpeta, or an empty string when the name is not a
// plain file name or leads elsewhere. A name that does not exist yet is accepted, so callers check
// for the file themselves.
QString RutaDentroDe(const QString &carpeta, const QString &nombre)
{
    if (nombre.isEmpty() || nombre == QLatin1String(".") || nombre == QLatin1String("..") ||
        nombre.contains(QLatin1Char('/')) || nombre.contains(QLatin1Char('\\')) ||
        nombre.contains(QChar(0)))
        return {};
    const QString base = QFileInfo(carpeta).canonicalFilePath();
    if (base.isEmpty())
        return {};
    const QString ruta = base + QLatin1Char('/') + nombre;
    const QFileInfo info(ruta);
    // A link may point anywhere: what it resolves to must still be in the folder.
    if (info.isSymLink() || info.exists()) {
        // With the folder /srv/app, a link to /etc/x resolves to the parent /etc and is refused,
        // while a link to a sibling file passes. A link that leads nowhere resolves to an empty
        // path and is refused.
        const QString destino = info.canonicalFilePath();
        if (destino.isEmpty() || QFileInfo(destino).path() != base)
            return {};
    }
    return ruta;
}

// Both sides are resolved, so reaching the program through a link still counts. A missing file
// resolves to an empty path and cannot match.
bool EsProgramaPropio(const QString &ruta)
{
    const QString propio = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    return !propio.isEmpty() && QFileInfo(ruta).canonicalFilePath() == propio;
}

// The last two letters count upwards: with ~aa and ~ab taken the answer is ~ac, and ~az is
// followed by ~ba. The name is free only at the time of the check, so the caller must still create
// the file as new.
QString NombreTemporalActualizacion(const QString &carpeta)
{
    QString nombre = carpeta + QStringLiteral("/$UpdTmp$.~aa");
    // A link takes its name even when it leads nowhere.
    while (QFileInfo::exists(nombre) || QFileInfo(nombre).isSymLink()) {
        const qsizetype u = nombre.size() - 1;
        if (nombre[u] == QLatin1Char('z')) {
            nombre[u - 1] = QChar(nombre[u - 1].unicode() + 1);
            nombre[u] = QLatin1Char('a');
        } else
            nombre[u] = QChar(nombre[u].unicode() + 1);
    }
    return nombre;
}

// A block gives an old length, whose bytes are taken from viejo in sequence, and a type: 1 for
// copy records, 0 for raw bytes. A raw block of length 0 ends the stream; running out of data
// before it throws. Blocks are written as they are verified, so after an exception nuevo may hold
// part of the file.
void AplicaDiferencia(QIODevice &d, QIODevice &viejo, QIODevice &nuevo,
                      const ProgresoActualizacion &progreso)
{
    for (;;) {
        const qint32 b = leeEntero(d);
        // Raw blocks consume their old bytes as well, which keeps viejo in step for the next
        // block.
        const QByteArray viejos = lee(viejo, b);
        const QByteArray tipo = lee(d, 1);
        if (tipo.at(0) == 1) {
            const quint32 crcNuevo = leeNatural(d);
            const quint32 crcViejo = leeNatural(d);
            if (Crc32Buffer(viejos) != crcViejo)
                errorCrc();
            const QByteArray bloque = reconstruyeBloque(d, viejos, viejo, progreso);
            if (Crc32Buffer(bloque) != crcNuevo)
                errorCrc();
            escribe(nuevo, bloque);
        } else if (tipo.at(0) == 0) {
            const qint32 a = leeEntero(d);
            if (a == 0)
                return;
            const quint32 crc = leeNatural(d);
            const QByteArray crudos = lee(d, a);
            if (Crc32Buffer(crudos) != crc)
                errorCrc();
            escribe(nuevo, crudos);
        } else
            errorCrc();
    }
}

// Answers true when no entry failed; entries already at the new version and the updater's own
// count as done. A failed entry does not stop the later ones, and without preparados the files
// already replaced stay replaced.
bool AplicaFicheroActualizacion(const QString &carpeta, const QString &fichero,
                                const ProgresoActualizacion &progreso,
                                TCambiosPreparados *preparados, bool *grave)
{
    bool sinUso = false;
    // Bound to a local when the caller passes null, so the code below can set it without asking.
    bool &sinEscribir = grave ? *grave : sinUso;
    sinEscribir = false;
    try {
        if (!QFileInfo(fichero).isFile())
            throw EUpdateFileError(
                ErrorActualizacion::FicheroNoEncontrado,
                QStringLiteral("Can't find file containing changes\r\n   %1").arg(fichero));
        QFile f(fichero);
        const auto lecturaFallida = [&] {
            aviso("Error cargando fichero de actualización.");
            return EUpdateFileError(
                ErrorActualizacion::LecturaCambios,
                QStringLiteral("Error reading the changes in file\r\n   %1").arg(fichero));
        };
        QByteArray cabecera;
        if (f.open(QIODevice::ReadOnly))
            cabecera = f.read(15);
        if (cabecera.size() != 15)
            throw lecturaFallida();
        if (cabecera != QByteArray(kEtiquetaActualizacion)) {
            aviso("Error fichero de actualización incorrecto.");
            throw EUpdateFileError(ErrorActualizacion::EtiquetaIncorrecta,
                                   QStringLiteral("The file\r\n   %1\r\nis not an Update File "
                                                  "supported by this version of Update.")
                                       .arg(fichero));
        }
        // Two version labels of 32 bytes and a checksum follow the 15-byte tag, so the packed data
        // begins at byte 83.
        const QByteArray versiones = f.read(64);
        const QByteArray crc = f.read(4);
        if (versiones.size() != 64 || crc.size() != 4)
            throw lecturaFallida();
        const QString versionVieja = etiqueta(versiones.left(32));
        const QString versionNueva = etiqueta(versiones.mid(32));
        // The checksum covers the packed data, so it is verified before anything is expanded.
        // Nothing seeks before Lh5Expand, which starts wherever Crc32Stream leaves f.
        if (Crc32Stream(f) != qFromLittleEndian<quint32>(crc.constData())) {
            aviso("Fichero no puede ser actualizado con nueva versión.");
            throw EUpdateFileError(
                ErrorActualizacion::CambiosInvalidos,
                QStringLiteral("Invalid changes. The Update File may be corrupt."));
        }
        QBuffer datos;
        datos.open(QIODevice::ReadWrite);
        try {
            Lh5Expand(f, datos);
        } catch (const ELh5TamanoExcesivo &) {
            aviso("Fichero no puede ser actualizado con nueva versión.");
            throw EUpdateFileError(
                ErrorActualizacion::CambiosInvalidos,
                QStringLiteral("Invalid changes. The Update File may be corrupt."));
        }
        datos.seek(0);

        bool todo = true;
        // An entry header is 256 bytes of name and two 4-byte checksums, 264 in all; a shorter
        // remainder ends the loop without counting as an error.
        while (datos.size() - datos.pos() >= 264) {
            const QByteArray cab = datos.read(264);
            Entrada e;
            e.nombre = etiqueta(cab.left(256));
            e.crcViejo = qFromLittleEndian<quint32>(cab.constData() + 256);
            e.crcNuevo = qFromLittleEndian<quint32>(cab.constData() + 260);
            const qint64 inicio = datos.pos();
            try {
                aplicaEntrada(carpeta, e, datos, versionVieja, versionNueva, progreso, preparados,
                              sinEscribir);
            } catch (const EDifferenceError &err) {
                // A file already at the new version is what this entry was for.
                if (err.codigo != ErrorActualizacion::YaActualizado)
                    todo = false;
            }
            // The next entry begins after this one's difference stream and checksum.
            datos.seek(inicio);
            const QByteArray campo = datos.read(4);
            if (campo.size() != 4)
                return false;
            const qint64 l = qFromLittleEndian<qint32>(campo.constData());
            // Without a valid length the start of the next entry cannot be found, so the rest is
            // given up.
            if (l < 4 || inicio + 4 + l > datos.size())
                return false;
            // An entry whose length field is at 264 with l = 104 puts the next header at 264 + 4 +
            // 104 = 372.
            datos.seek(inicio + 4 + l);
        }
        return todo;
    } catch (const EUpdateFileError &) {
        return false;
    } catch (const std::bad_alloc &) {
        aviso("Fichero no puede ser actualizado con nueva versión.");
        // Running out of memory is not the update file's fault, so it is marked as grave.
        sinEscribir = true;
        return false;
    }
}

TCambiosPreparados::~TCambiosPreparados()
{
    if (m_confirmado)
        Termina();
    else
        Descarta();
}

// Takes over the staged file, which this object will later move or delete. The backup name stays
// empty until Confirma chooses it.
void TCambiosPreparados::Anade(const QString &destino, const QString &preparado)
{
    m_cambios.append({destino, preparado, {}});
}

// Compares the text of the paths, which works because aplicaEntrada passes paths built by
// RutaDentroDe on the resolved folder.
bool TCambiosPreparados::Contiene(const QString &destino) const
{
    for (const Cambio &c : m_cambios)
        if (c.destino == destino)
            return true;
    return false;
}

namespace {

int pasos = 0; // steps of the change in progress, for AntesDePaso

bool renombra(const QString &de, const QString &a)
{
    // The hook runs before the move, so it sees the disk as the previous step left it.
    if (TCambiosPreparados::AntesDePaso)
        TCambiosPreparados::AntesDePaso(++pasos);
    return std::rename(QFile::encodeName(de).constData(), QFile::encodeName(a).constData()) == 0;
}

// Writes a file whole or not at all, on the disk before it answers.
bool escribeSeguro(const QString &ruta, const QByteArray &datos)
{
    // Whatever has the name is removed, a link itself and not what it leads to, and the file
    // is made anew: the journal lies in the shared data folder.
    const QString nuevo = ruta + QStringLiteral(".nuevo");
    QFile::remove(nuevo);
    // O_EXCL makes the call fail if something took the name again after the removal.
    const int fd = ::open(QFile::encodeName(nuevo).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
    if (fd < 0)
        return false;
    bool bien = ::write(fd, datos.constData(), size_t(datos.size())) == datos.size();
    // The contents must reach the disk before the rename; otherwise a power cut could leave the
    // final name on an incomplete file.
    bien = ::fsync(fd) == 0 && bien;
    ::close(fd);
    bien = bien && std::rename(QFile::encodeName(nuevo).constData(),
                               QFile::encodeName(ruta).constData()) == 0;
    if (!bien) {
        QFile::remove(nuevo);
        return false;
    }
    // The rename is a change to the folder, so the folder is synced too.
    const int dir = ::open(QFile::encodeName(QFileInfo(ruta).path()).constData(), O_RDONLY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// escribeDiario writes it as the first line and LeeDiarioInstalacion insists on it, so changing it
// makes existing journals unreadable.
const char kCabeceraDiario[] = "Tramonta instalacion 1";

} // namespace

// Has to come before Confirma. With an empty ruta no journal is kept, and escribeDiario simply
// answers true.
void TCambiosPreparados::Diario(const QString &ruta, const QString &dirDatos,
                                const QStringList &campos, const QString &ficheroIni,
                                const QString &version)
{
    m_diario = ruta;
    m_dirDatos = dirDatos;
    m_campos = campos;
    m_ficheroIni = ficheroIni;
    m_version = version;
}

void TCambiosPreparados::Paso()
{
    if (AntesDePaso)
        AntesDePaso(++pasos);
}

// Writes the whole journal anew, one record a line with fields parted by tabs. Values go in
// unescaped, so they must contain no tab or line break.
bool TCambiosPreparados::escribeDiario(bool colocado)
{
    if (m_diario.isEmpty())
        return true;
    QStringList l{QString::fromLatin1(kCabeceraDiario), QStringLiteral("datos\t") + m_dirDatos};
    for (const QString &c : m_campos)
        l << QStringLiteral("campo\t") + c;
    if (!m_version.isEmpty())
        l << QStringLiteral("version\t%1\t%2").arg(m_ficheroIni, m_version);
    // Passing the three paths in one arg call fills the markers in a single pass, so a path
    // containing %2 stays intact. An empty backup still leaves its field, and the reader finds the
    // four parts it requires.
    for (const Cambio &c : m_cambios)
        l << QStringLiteral("cambio\t%1\t%2\t%3").arg(c.destino, c.preparado, c.respaldo);
    if (colocado)
        l << QStringLiteral("colocado");
    return escribeSeguro(m_diario, (l.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

void TCambiosPreparados::quitaDiario()
{
    if (!m_diario.isEmpty())
        QFile::remove(m_diario);
}

// Answers false for a missing file, another first line, or a line it does not know. d is left
// untouched until the first line matches, but may be partly filled when a later line is refused.
bool LeeDiarioInstalacion(const QString &ruta, DiarioInstalacion *d)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QStringList lineas = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    if (lineas.value(0) != QLatin1String(kCabeceraDiario))
        return false;
    *d = {};
    for (const QString &linea : lineas.mid(1)) {
        const QStringList p = linea.split(QLatin1Char('\t'));
        if (p[0] == QLatin1String("datos") && p.size() == 2)
            d->dirDatos = p[1];
        else if (p[0] == QLatin1String("campo") && p.size() == 2)
            d->campos << p[1];
        else if (p[0] == QLatin1String("version") && p.size() == 3) {
            d->ficheroIni = p[1];
            d->version = p[2];
        } else if (p[0] == QLatin1String("cambio") && p.size() == 4)
            d->cambios.append({p[1], p[2], p[3]});
        else if (p[0] == QLatin1String("colocado"))
            d->colocado = true;
        else if (!linea.isEmpty())
            return false;
    }
    return true;
}

// Moves the installed files to backups and the staged ones into place, and undoes the moves if one
// fails. After true the backups remain, so Deshaz is possible until Termina or the destructor
// removes them.
bool TCambiosPreparados::Confirma()
{
    // The names the old files go to are chosen, and written down, before anything moves.
    for (Cambio &c : m_cambios) {
        // An empty backup name records that there was no installed file; going back then means
        // deleting the new one.
        c.respaldo.clear();
        if (QFileInfo::exists(c.destino)) {
            // Named after its staged file, so it never takes a name another change holds.
            c.respaldo = c.preparado + QLatin1Char('~');
            while (QFileInfo::exists(c.respaldo))
                c.respaldo += QLatin1Char('~');
        }
    }
    // Nothing has moved yet, so dropping the staged files is all the undoing needed.
    if (!escribeDiario(false)) {
        Descarta();
        return false;
    }
    pasos = 0;
    int hechos = 0;
    for (Cambio &c : m_cambios) {
        if (!c.respaldo.isEmpty() && !renombra(c.destino, c.respaldo)) {
            // The installed file never moved, so there is no backup to bring back.
            c.respaldo.clear();
            break;
        }
        if (!renombra(c.preparado, c.destino)) {
            // vuelve handles only completed changes, so the one that failed halfway gets its old
            // file back here.
            if (!c.respaldo.isEmpty() && renombra(c.respaldo, c.destino))
                c.respaldo.clear();
            break;
        }
        ++hechos;
    }
    // If the second of three changes fails, hechos is 1 and vuelve restores only the first.
    // Failing to record that everything is in place also undoes the whole set.
    if (hechos < m_cambios.size() || !escribeDiario(true)) {
        vuelve(hechos);
        return false;
    }
    Paso();
    m_confirmado = true;
    return true;
}

void TCambiosPreparados::vuelve(int hechos)
{
    // Back to the old files, last replaced first.
    for (int i = hechos - 1; i >= 0; --i) {
        Cambio &c = m_cambios[i];
        // No backup means the file is new with this set, so going back deletes it.
        if (c.respaldo.isEmpty())
            QFile::remove(c.destino);
        else if (renombra(c.respaldo, c.destino))
            c.respaldo.clear();
    }
    m_confirmado = false;
    // Placed files have already left their staged names, so this deletes only those that never
    // moved.
    Descarta();
    // The journal goes last, so an interruption while going back still leaves a record of the
    // moves.
    quitaDiario();
}

void TCambiosPreparados::Deshaz()
{
    // Does nothing unless Confirma succeeded, in which case all the changes are undone.
    if (m_confirmado)
        vuelve(int(m_cambios.size()));
}

// Makes the change final: once the backups are gone Deshaz has nothing to return to. The journal
// is removed after them, so it outlives the files it names.
void TCambiosPreparados::Termina()
{
    for (const Cambio &c : m_cambios)
        if (!c.respaldo.isEmpty())
            QFile::remove(c.respaldo);
    m_cambios.clear();
    m_confirmado = false;
    quitaDiario();
}

// Lets go of the set without touching the disk: files, backups and journal stay as they are, and
// the destructor finds an empty list.
void TCambiosPreparados::Conserva()
{
    m_cambios.clear();
    m_confirmado = false;
}

void TCambiosPreparados::Descarta()
{
    for (const Cambio &c : m_cambios)
        QFile::remove(c.preparado);
    m_cambios.clear();
}
