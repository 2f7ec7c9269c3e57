#include "import/CadenixDbf.h"

#include "platform/db/Errors.h"
#include "platform/sys/Cp1252.h"

#include <QFile>

#include <algorithm>
#include <new>

namespace {

// The largest table read: the whole file is held in memory while its rows are made.
constexpr qint64 kLimiteDbf = qint64(1) << 30;

struct Campo
{
    QString nombre;
    QChar tipo;
    int longitud;
};

int entero16(const QByteArray &b, int p)
{
    return quint8(b.at(p)) | (quint8(b.at(p + 1)) << 8);
}

// The descriptors of the header; none when the bytes are not a dBase header.
std::optional<std::vector<Campo>> descriptores(const QByteArray &datos, int *largoCabecera,
                                               int *largoRegistro, qint64 *registros)
{
    if (datos.size() < 32)
        return std::nullopt;
    *largoCabecera = entero16(datos, 8);
    *largoRegistro = entero16(datos, 10);
    *registros = qint64(quint8(datos.at(4))) | (qint64(quint8(datos.at(5))) << 8) |
                 (qint64(quint8(datos.at(6))) << 16) | (qint64(quint8(datos.at(7))) << 24);
    if (*largoCabecera < 33 || *largoCabecera > datos.size())
        return std::nullopt;
    std::vector<Campo> campos;
    for (int p = 32; p + 32 <= *largoCabecera && datos.at(p) != '\r'; p += 32) {
        QByteArray nombre = datos.mid(p, 11);
        const qsizetype nul = nombre.indexOf('\0');
        if (nul >= 0)
            nombre.truncate(nul);
        campos.push_back({QString::fromLatin1(nombre).trimmed(),
                          QChar::fromLatin1(datos.at(p + 11)), quint8(datos.at(p + 16))});
    }
    if (campos.empty())
        return std::nullopt;
    return campos;
}

QString valor(const QByteArray &crudo, QChar tipo)
{
    QString t = sys::fromCp1252(crudo);
    switch (tipo.toUpper().toLatin1()) {
    case 'C':
        while (t.endsWith(QLatin1Char(' ')) || t.endsWith(QChar(0)))
            t.chop(1);
        return t;
    case 'L': {
        const QChar c = t.isEmpty() ? QChar() : t.at(0).toUpper();
        return c == QLatin1Char('T') || c == QLatin1Char('Y')   ? QStringLiteral("T")
               : c == QLatin1Char('F') || c == QLatin1Char('N') ? QStringLiteral("F")
                                                                : QString();
    }
    default:
        return t.trimmed();
    }
}

// A numeric column holds a number or nothing (a value written as asterisks overflowed its
// width: no number either).
bool numeroValido(const QString &v, QChar tipo)
{
    const char t = tipo.toUpper().toLatin1();
    if ((t != 'N' && t != 'F') || v.isEmpty())
        return true;
    qsizetype i = 0;
    if (v.at(0) == QLatin1Char('-') || v.at(0) == QLatin1Char('+'))
        ++i;
    int digitos = 0, puntos = 0;
    for (; i < v.size(); ++i) {
        if (v.at(i).isDigit())
            ++digitos;
        else if (v.at(i) == QLatin1Char('.') && ++puntos == 1)
            continue;
        else
            return false;
    }
    return digitos > 0;
}

} // namespace

namespace {
TTablaDbf leeTabla(const QString &ruta);
} // namespace

int TTablaDbf::columna(const QString &nombre) const
{
    for (int i = 0; i < campos.size(); ++i)
        if (campos.at(i).compare(nombre, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TTablaDbf LeeTablaDbf(const QString &ruta)
{
    try {
        return leeTabla(ruta);
    } catch (const std::bad_alloc &) {
        throw db::Error(QStringLiteral("No hay memoria suficiente para leer la tabla dBase ") +
                        ruta + QLatin1Char('.'));
    }
}

namespace {

TTablaDbf leeTabla(const QString &ruta)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("No se puede abrir el fichero ") + ruta +
                        QStringLiteral(": ") + f.errorString());
    if (f.size() > kLimiteDbf)
        throw db::Error(QStringLiteral("La tabla dBase ") + ruta +
                        QStringLiteral(" es demasiado grande para leerla (más de %1 MB).")
                            .arg(kLimiteDbf >> 20));
    const QByteArray datos = f.readAll();
    int largoCabecera = 0, largoRegistro = 0;
    qint64 registros = 0;
    const auto campos = descriptores(datos, &largoCabecera, &largoRegistro, &registros);
    if (!campos)
        throw db::Error(QStringLiteral("El fichero ") + ruta +
                        QStringLiteral(" no es una tabla dBase."));
    TTablaDbf t;
    for (const Campo &c : *campos) {
        t.campos << c.nombre;
        t.tipos += c.tipo;
    }
    // A record holds its deletion mark and every field: records of a shorter declared length
    // (0 among them) are no dBase table.
    qint64 suma = 1;
    for (const Campo &c : *campos)
        suma += c.longitud;
    if (registros > 0 && largoRegistro < suma)
        throw db::Error(QStringLiteral("El fichero ") + ruta +
                        QStringLiteral(" no es una tabla dBase."));
    // The loop reads no further than the file's bytes, whatever the header declares: a count
    // beyond them ends in the error below (or at the end-of-data mark), never in rows of air.
    for (qint64 n = 0; n < registros; ++n) {
        const qint64 inicio = largoCabecera + n * largoRegistro;
        if (inicio < datos.size() && datos.at(inicio) == 0x1A)
            break; // the end-of-data mark
        // A table shorter than its header says has lost rows: none of it is offered.
        if (inicio + largoRegistro > datos.size())
            throw db::Error(QStringLiteral("El fichero %1 está incompleto: su cabecera indica %2 "
                                           "registros y termina en el registro %3.")
                                .arg(ruta, QString::number(registros), QString::number(n + 1)));
        if (datos.at(inicio) == '*')
            continue; // deleted
        QStringList fila;
        QString defectos;
        qint64 p = inicio + 1;
        for (const Campo &c : *campos) {
            fila << valor(datos.mid(p, c.longitud), c.tipo);
            if (!numeroValido(fila.back(), c.tipo))
                defectos += (defectos.isEmpty() ? QString() : QStringLiteral("; ")) +
                            QStringLiteral("campo %1: '%2' no es un valor numérico válido")
                                .arg(c.nombre, fila.back());
            p += c.longitud;
        }
        t.filas.push_back(fila);
        t.defectos.push_back(defectos);
    }
    return t;
}

} // namespace

std::optional<QStringList> CamposDbf(const QString &ruta)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray cab = f.read(32);
    if (cab.size() < 32)
        return std::nullopt;
    const QByteArray datos = cab + f.read(std::max(0, entero16(cab, 8) - 32));
    int largoCabecera = 0, largoRegistro = 0;
    qint64 registros = 0;
    const auto campos = descriptores(datos, &largoCabecera, &largoRegistro, &registros);
    if (!campos)
        return std::nullopt;
    QStringList nombres;
    for (const Campo &c : *campos)
        nombres << c.nombre;
    return nombres;
}
