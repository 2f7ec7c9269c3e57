#pragma once
// Streams the updater's tests build by hand: bits written most significant first, an -lh5-
// stream behind its 4-byte size, and a "stored" -lh5- stream whose literals cost 8 bits each.

#include "updater/Lh5Unit.h"

#include <QBuffer>
#include <QByteArray>
#include <QtEndian>
#include <cstdint>

namespace test {

class Bits
{
public:
    Bits &pon(uint32_t valor, int n)
    {
        for (int i = n - 1; i >= 0; --i) {
            m_actual = uint8_t((m_actual << 1) | ((valor >> i) & 1));
            if (++m_llenos == 8) {
                m_bytes += char(m_actual);
                m_actual = 0;
                m_llenos = 0;
            }
        }
        return *this;
    }
    QByteArray bytes() const
    {
        QByteArray b = m_bytes;
        if (m_llenos)
            b += char(uint8_t(m_actual << (8 - m_llenos)));
        return b;
    }

private:
    QByteArray m_bytes;
    uint8_t m_actual = 0;
    int m_llenos = 0;
};

inline QByteArray ConTamano(uint32_t tamano, const QByteArray &flujo)
{
    uchar t[4];
    qToLittleEndian<quint32>(tamano, t);
    return QByteArray(reinterpret_cast<const char *>(t), 4) + flujo;
}

// Blocks of at most 65535 literals, each block with a code of 8 bits for every byte value: the
// code-length code and the distance code of one symbol that take no bits.
inline QByteArray Lh5Almacenado(const QByteArray &datos)
{
    Bits b;
    for (qsizetype i = 0; i < datos.size(); i += 65535) {
        const qsizetype n = std::min<qsizetype>(65535, datos.size() - i);
        b.pon(uint32_t(n), 16);
        b.pon(0, 5).pon(10, 5); // every code length is coded as 10: length 8
        b.pon(256, 9);          // 256 lengths follow, none of which takes a bit
        b.pon(0, 4).pon(0, 4);
        for (qsizetype k = 0; k < n; ++k)
            b.pon(uint8_t(datos[i + k]), 8);
    }
    b.pon(0, 16);
    return ConTamano(uint32_t(datos.size()), b.bytes());
}

// What the decoder makes of a stream behind its size.
inline QByteArray Expande(const QByteArray &flujo)
{
    QBuffer origen;
    origen.setData(flujo);
    origen.open(QIODevice::ReadOnly);
    QBuffer destino;
    destino.open(QIODevice::WriteOnly);
    Lh5Expand(origen, destino);
    return destino.data();
}

} // namespace test
