// The -lh5- decoder of the update files: any bytes either decode or end in its own exception.

#include "updater/Lh5Unit.h"

#include <QBuffer>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *datos, size_t n)
{
    QBuffer origen;
    origen.setData(reinterpret_cast<const char *>(datos), qsizetype(n));
    origen.open(QIODevice::ReadOnly);
    QBuffer destino;
    destino.open(QIODevice::WriteOnly);
    try {
        // A small limit keeps each run fast; sizes above it are refused unread.
        Lh5Expand(origen, destino, 1 << 20);
    } catch (const ELh5TablaInconsistente &) {
    } catch (const ELh5TamanoExcesivo &) {
    }
    return 0;
}
