/*
 * Gives the one-letter codes of a receipt their Spanish display names, each function searching its
 * own small static table.
 */
#include "receipts/NombresRecibo.h"

namespace {

QString busca(const char *const (*pares)[2], int n, const QString &codigo)
{
    for (int i = 0; i < n; ++i)
        if (codigo == QLatin1String(pares[i][0]))
            return QString::fromUtf8(pares[i][1]);
    // An unknown or empty code gives a null string, not the code itself.
    return {};
}

} // namespace

QString NombreSituacionRecibo(const QString &sit)
{
    static const char *const pares[][2] = {{"P", "Pendiente"},
                                           {"C", "Cobrado"},
                                           {"A", "Anulado"},
                                           {"L", "Cobrado/Liquidado"},
                                           {"B", "Anulado/Baja"}};
    // The count must match the table's rows; busca has no other end mark.
    return busca(pares, 5, sit);
}

QString NombreTipoRecibo(const QString &tipRec)
{
    static const char *const pares[][2] = {
        {"P", "Producción"}, {"C", "Cartera"}, {"S", "Suplemento"}, {"E", "Extorno"}};
    return busca(pares, 4, tipRec);
}
