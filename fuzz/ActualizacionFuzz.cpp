// Update files (".upd") applied to a folder of one file, and bare difference streams applied to
// an old file in memory. Failures are the updater's own answers, never a crash.

#include "Entorno.h"
#include "updater/Act.h"
#include "updater/Lh5Unit.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::PreparaEntorno(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *datos, size_t n)
{
    const QByteArray bytes(reinterpret_cast<const char *>(datos), qsizetype(n));
    // The first byte chooses: a whole update file, or a difference stream alone.
    if (!bytes.isEmpty() && (bytes[0] & 1)) {
        QBuffer diferencia, viejo, nuevo;
        diferencia.setData(bytes.mid(1));
        viejo.setData(QByteArray("programa 8.34, el fichero viejo de la prueba"));
        diferencia.open(QIODevice::ReadOnly);
        viejo.open(QIODevice::ReadOnly);
        nuevo.open(QIODevice::WriteOnly);
        try {
            AplicaDiferencia(diferencia, viejo, nuevo);
        } catch (const EDifferenceError &) {
        }
        return 0;
    }
    static QTemporaryDir dir;
    QFile objetivo(dir.filePath(QStringLiteral("Tramonta")));
    if (objetivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        objetivo.write("programa 8.34");
    objetivo.close();
    const QString fichero = dir.filePath(QStringLiteral("p.upd"));
    QFile f(fichero);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes.mid(1));
    f.close();
    try {
        AplicaFicheroActualizacion(dir.path(), fichero);
    } catch (const ELh5TablaInconsistente &) {
        // The updater ends on it, as it must.
    }
    return 0;
}
