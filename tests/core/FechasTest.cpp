#include "core/Fechas.h"

#include <gtest/gtest.h>

namespace {

QDate d(int dia, int mes, int anio)
{
    return QDate(anio, mes, dia);
}

TEST(Fechas, CalculaEdad)
{
    const struct
    {
        QDate desde, hasta;
        int anios;
    } casos[] = {
        {d(29, 2, 2000), d(28, 2, 2001), 0},  {d(29, 2, 2000), d(1, 3, 2001), 1},
        {d(15, 6, 1980), d(15, 6, 2020), 40}, {d(15, 6, 1980), d(14, 6, 2020), 39},
        {d(15, 6, 1980), d(1, 1, 2021), 40},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(CalculaEdad(c.desde, c.hasta), c.anios) << c.hasta.toString().toStdString();
        EXPECT_EQ(AniosEntreFechas(c.desde, c.hasta), c.anios);
    }
}

TEST(Fechas, SiguienteVencimiento)
{
    const struct
    {
        char codigo;
        QDate fecha, siguiente;
    } casos[] = {
        {'M', d(31, 1, 2021), d(28, 2, 2021)},  {'M', d(31, 1, 2024), d(29, 2, 2024)},
        {'B', d(31, 12, 2020), d(28, 2, 2021)}, {'T', d(30, 11, 2021), d(28, 2, 2022)},
        {'C', d(31, 10, 2021), d(28, 2, 2022)}, {'S', d(31, 8, 2021), d(28, 2, 2022)},
        {'A', d(29, 2, 2020), d(28, 2, 2021)},  {'A', d(15, 3, 2021), d(15, 3, 2022)},
        {'U', d(31, 1, 2021), d(31, 1, 2021)},  {'X', d(31, 1, 2021), d(31, 1, 2021)},
    };
    for (const auto &c : casos)
        EXPECT_EQ(SiguienteVencimiento(QChar(c.codigo), c.fecha), c.siguiente)
            << c.codigo << " " << c.fecha.toString().toStdString();
}

TEST(Fechas, AnualidadPoliza)
{
    const QDate efecto = d(1, 1, 2020);
    const struct
    {
        QDate recibo;
        int anualidad;
    } casos[] = {
        {d(1, 1, 2020), 1}, {d(30, 11, 2020), 1}, {d(1, 12, 2020), 2},
        {d(1, 1, 2021), 2}, {d(31, 12, 2019), 0}, {d(1, 12, 2021), 3},
    };
    for (const auto &c : casos)
        EXPECT_EQ(AnualidadPoliza(efecto, c.recibo), c.anualidad)
            << c.recibo.toString().toStdString();
}

TEST(Fechas, MesesAPeriodicidad)
{
    const QDate inicio = d(1, 1, 2021);
    const struct
    {
        QDate fin;
        int meses;
    } casos[] = {
        {d(1, 4, 2021), 3},       {d(1, 2, 2021), 1},        {d(15, 1, 2021), 1},
        {d(1, 1, 2021), 1},       {inicio.addDays(61), 2},   {inicio.addDays(122), 4},
        {inicio.addDays(152), 6}, {inicio.addDays(213), 12}, {inicio.addDays(365), 12},
        {inicio.addDays(400), 0},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(MesesAPeriodicidad(inicio, c.fin), c.meses) << c.fin.toString().toStdString();
        EXPECT_EQ(MesesAPeriodicidad(c.fin, inicio), c.meses);
    }
}

} // namespace
