#pragma once
// The CRC-32 of zip and PNG that guards update files at every level.

#include <QByteArray>
#include <cstdint>

class QIODevice;

uint32_t Crc32Buffer(const char *datos, qint64 longitud); // 0 for no bytes
inline uint32_t Crc32Buffer(const QByteArray &b)
{
    return Crc32Buffer(b.constData(), b.size());
}
// From the device's position to its end, in pieces of 65520 bytes; the position is put back.
uint32_t Crc32Stream(QIODevice &d);
