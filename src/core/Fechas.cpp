#include "Fechas.h"

#include <cmath>
#include <cstdlib>

int AniosEntreFechas(const QDate &primera, const QDate &segunda)
{
    int anios = segunda.year() - primera.year();
    if (segunda.month() < primera.month() ||
        (segunda.month() == primera.month() && segunda.day() < primera.day()))
        --anios;
    return anios;
}

int CalculaEdad(const QDate &primera, const QDate &segunda)
{
    return AniosEntreFechas(primera, segunda);
}

QDate SiguienteVencimiento(QChar periodicidad, const QDate &fecha)
{
    int meses = 0;
    switch (periodicidad.unicode()) {
    case 'A':
        meses = 12;
        break;
    case 'S':
        meses = 6;
        break;
    case 'C':
        meses = 4;
        break;
    case 'T':
        meses = 3;
        break;
    case 'B':
        meses = 2;
        break;
    case 'M':
        meses = 1;
        break;
    default:
        return fecha;
    }
    // QDate::addMonths already moves a missing day to the end of the month.
    return fecha.addMonths(meses);
}

int AnualidadPoliza(const QDate &efectoPoliza, const QDate &fechaRecibo)
{
    const qint64 d = efectoPoliza.daysTo(fechaRecibo);
    if (d < 0)
        return 0;
    int anualidad = int(d / 365) + 1;
    if (d % 365 >= 335)
        ++anualidad;
    return anualidad;
}

int MesesAPeriodicidad(const QDate &primera, const QDate &segunda)
{
    const double meses = std::llabs(primera.daysTo(segunda)) / 30.4375;
    const long n = long(std::floor(meses + 0.5));
    if (n <= 1)
        return 1;
    if (n <= 4)
        return int(n);
    if (n <= 6)
        return 6;
    if (n <= 12)
        return 12;
    return 0;
}
