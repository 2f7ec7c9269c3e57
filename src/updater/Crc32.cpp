/*
 * Computes the CRC-32 of a memory block or of the rest of a device with zlib, piece by piece.
 */
#include "Crc32.h"

#include <QIODevice>
#include <zlib.h>

uint32_t Crc32Buffer(const char *datos, qint64 longitud)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    while (longitud > 0) {
        // zlib takes the length as uInt, so a piece is at most 1 GiB: 2.5 GiB go in as 1, 1 and
        // 0.5.
        const uInt n = uInt(std::min<qint64>(longitud, 1 << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef *>(datos), n);
        datos += n;
        longitud -= n;
    }
    return uint32_t(crc);
}

uint32_t Crc32Stream(QIODevice &d)
{
    const qint64 inicio = d.pos();
    uLong crc = crc32(0L, Z_NULL, 0);
    QByteArray trozo(65520, Qt::Uninitialized);
    for (;;) {
        const qint64 n = d.read(trozo.data(), trozo.size());
        if (n <= 0)
            break;
        crc = crc32(crc, reinterpret_cast<const Bytef *>(trozo.constData()), uInt(n));
    }
    d.seek(inicio);
    return uint32_t(crc);
}
