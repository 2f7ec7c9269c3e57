#pragma once
// Update files built by hand for the tests: difference streams block by block, entries and the
// whole file with its labels and checksums, the payload stored as -lh5- literals.

#include "Flujos.h"

#include "updater/Crc32.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <vector>

namespace test {

inline QByteArray Le32(qint64 v)
{
    uchar b[4];
    qToLittleEndian<quint32>(quint32(v), b);
    return QByteArray(reinterpret_cast<const char *>(b), 4);
}

struct Registro
{
    int longitud, origen, destino; // origen and destino are 1-based
};

class Diferencia
{
public:
    // A raw block taking b old bytes.
    Diferencia &crudo(const QByteArray &bytes, int b = 0, qint64 crc = -1)
    {
        m_d += Le32(b) + char(0) + Le32(bytes.size()) +
               Le32(crc < 0 ? Crc32Buffer(bytes) : quint32(crc)) + bytes;
        return *this;
    }
    // A rebuilt block over the old bytes it takes; the checksums are right unless given.
    Diferencia &reconstruido(const QByteArray &viejos, const QByteArray &nuevos,
                             const QByteArray &literales, const std::vector<Registro> &registros,
                             qint64 crcNuevo = -1, qint64 crcViejo = -1)
    {
        QByteArray r;
        for (const Registro &g : registros) {
            uchar l[2];
            qToLittleEndian<quint16>(quint16(g.longitud), l);
            r += QByteArray(reinterpret_cast<const char *>(l), 2) + QByteArray(2, '\0') +
                 Le32(g.origen) + Le32(g.destino);
        }
        m_d += Le32(viejos.size()) + char(1) +
               Le32(crcNuevo < 0 ? Crc32Buffer(nuevos) : quint32(crcNuevo)) +
               Le32(crcViejo < 0 ? Crc32Buffer(viejos) : quint32(crcViejo)) +
               Le32(literales.size()) + Le32(r.size()) + literales + r;
        return *this;
    }
    Diferencia &bruto(const QByteArray &b)
    {
        m_d += b;
        return *this;
    }
    QByteArray fin() const { return m_d + Le32(0) + char(0) + Le32(0); }

private:
    QByteArray m_d;
};

inline QByteArray Etiqueta(const QByteArray &texto, int ancho)
{
    QByteArray e(ancho, '\0');
    e[0] = char(texto.size());
    e.replace(1, texto.size(), texto);
    return e;
}

inline QByteArray Entrada(const QByteArray &nombre, quint32 crcViejo, quint32 crcNuevo,
                          const QByteArray &diferencia)
{
    return Etiqueta(nombre, 256) + Le32(crcViejo) + Le32(crcNuevo) + Le32(diferencia.size() + 4) +
           diferencia + Le32(Crc32Buffer(diferencia));
}

// An entry that turns viejo into nuevo with one raw block.
inline QByteArray EntradaCruda(const QByteArray &nombre, const QByteArray &viejo,
                               const QByteArray &nuevo)
{
    return Entrada(nombre, Crc32Buffer(viejo), Crc32Buffer(nuevo), Diferencia().crudo(nuevo).fin());
}

inline QByteArray FicheroUpd(const QByteArray &entradas, const QByteArray &vieja = "8.30",
                             const QByteArray &nueva = "8.42")
{
    const QByteArray carga = Lh5Almacenado(entradas);
    return QByteArray("Update-32  1.01") + Etiqueta(vieja, 32) + Etiqueta(nueva, 32) +
           Le32(Crc32Buffer(carga)) + carga;
}

} // namespace test
