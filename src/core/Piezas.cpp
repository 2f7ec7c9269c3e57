/*
 * Builds printed lines by dropping blank pieces before joining, so no separator is left over; the
 * address and code helpers all end in UnePiezas.
 */
#include "Piezas.h"

namespace {

bool vacio(const QString &s)
{
    return s.trimmed().isEmpty();
}

} // namespace

QString UnePiezas(const QStringList &piezas, const QString &separador)
{
    QStringList llenas;
    for (const QString &p : piezas)
        if (!vacio(p))
            llenas << p;
    return llenas.join(separador);
}

QString ConRotulo(const QString &antes, const QString &valor, const QString &despues)
{
    return vacio(valor) ? QString() : antes + valor + despues;
}

QString CodigoYNombre(const QVariant &codigo, const QString &nombre)
{
    const QString c = codigo.toString().trimmed();
    bool numero = false;
    // Only text that parses as a number equal to 0 is dropped here: "0" and "00" go, "A12" fails
    // to parse and stays, and an empty code is left to UnePiezas.
    const bool ninguno = c.toLongLong(&numero) == 0 && numero;
    return UnePiezas({ninguno ? QString() : c, nombre});
}

QString UneDireccion(const QString &via, const QString &direccion)
{
    return UnePiezas({via, direccion});
}

QString UnePoblacion(const QString &postal, const QString &poblacion, const QString &provincia)
{
    return UnePiezas(
        {postal, poblacion, ConRotulo(QStringLiteral("("), provincia, QStringLiteral(")"))});
}
