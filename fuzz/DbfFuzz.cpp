// The dBase reader of the insurers' tables.

#include "Entorno.h"
#include "import/CadenixDbf.h"
#include "platform/db/Errors.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

// Writes the input to a table file, reads its field list and then its rows, and accepts a
// db::Error from the row reading as a normal outcome.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::PreparaEntorno(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *datos, size_t n)
{
    // Static, so that the runs of a process overwrite one file instead of making a folder each.
    static QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("t.dbf"));
    QFile f(ruta);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(reinterpret_cast<const char *>(datos), qint64(n));
    f.close();
    (void)CamposDbf(ruta);
    try {
        const TTablaDbf t = LeeTablaDbf(ruta);
        (void)t.columna(QStringLiteral("NPOL"));
    } catch (const db::Error &) {
    }
    return 0;
}
