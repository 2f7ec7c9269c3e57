/*
 * Turns two-letter codes into list numbers or display texts by searching small tables written
 * inside each function. The functions returning numbers go through one helper that fixes 0 as the
 * fallback, while the two that fill a text call the search directly with an empty string. No state
 * is kept between calls, and an unlisted code raises no error, so a caller cannot tell it from a
 * code listed with the fallback value.
 */
#include "import/eiac/CodigosEiac.h"

#include <initializer_list>
#include <utility>

namespace {

template <typename T>
T busca(const QString &codigo, std::initializer_list<std::pair<const char *, T>> lista, T otro)
{
    // Searched in order, so if a code were listed twice the first row would win.
    for (const auto &[c, v] : lista)
        if (codigo == QLatin1String(c))
            return v;
    return otro;
}

int numero(const QString &codigo, std::initializer_list<std::pair<const char *, int>> lista)
{
    return busca<int>(codigo, lista, 0);
}

} // namespace

int ClaseVehiculoEiac(const QString &c)
{
    // Several codes share a number (CT, CV, MO, TT and TU all give 10), so the result cannot be
    // turned back into its code. IN gives 0, just as an unlisted code does.
    return numero(c, {{"AU", 1},
                      {"CA", 3},
                      {"CF", 6},
                      {"CI", 4},
                      {"CT", 10},
                      {"CV", 10},
                      {"FU", 6},
                      {"IN", 0},
                      {"MO", 10},
                      {"MT", 7},
                      {"QD", 5},
                      {"RE", 8},
                      {"TR", 9},
                      {"TT", 10},
                      {"TU", 10}});
}

int UsoVehiculoEiac(const QString &c)
{
    return numero(c, {{"AL", 3}, {"EM", 2}, {"OS", 2}, {"PA", 1}, {"SP", 3}});
}

int CombustibleEiac(const QString &c)
{
    return numero(c, {{"DI", 2}, {"EL", 4}, {"GA", 1}, {"GL", 5}, {"GE", 3}, {"HI", 6}});
}

int ZonaEiac(const QString &c)
{
    return numero(c, {{"DE", 2}, {"PO", 1}, {"UR", 3}});
}

int ClaseComunidadEiac(const QString &c)
{
    return numero(c, {{"CO", 0}, {"EG", 14}, {"EO", 18}, {"EV", 3}, {"EW", 3}});
}

int ClaseInmuebleEiac(const QString &c)
{
    // Codes have meaning only within their own table: CA is 10 here but 3 for vehicles, and GA is
    // 8 here but 1 among the fuels.
    return numero(c, {{"CA", 10},
                      {"CP", 11},
                      {"GA", 8},
                      {"LC", 4},
                      {"LT", 12},
                      {"MO", 13},
                      {"PK", 14},
                      {"PB", 7},
                      {"PI", 7},
                      {"PL", 15},
                      {"PP", 7},
                      {"PR", 16},
                      {"UD", 17},
                      {"UI", 2},
                      {"UP", 17},
                      {"UU", 2}});
}

int UsoInmuebleEiac(const QString &c)
{
    return numero(c, {{"AL", 3}, {"HA", 1}, {"SE", 1}});
}

int SexoEiac(const QString &c)
{
    return numero(c, {{"HO", 1}, {"MU", 2}});
}

int ClaseObraEiac(const QString &c)
{
    // EO and EV give the same numbers as in ClaseComunidadEiac, but GA is 14 here and 8 in
    // ClaseInmuebleEiac.
    return numero(c, {{"EO", 18}, {"EV", 3}, {"GA", 14}, {"LC", 4}, {"VU", 2}});
}

void MedioTransporteEiac(const QString &c, QString &texto)
{
    // The caller's text is replaced even when the code is unlisted, so whatever it held before is
    // lost. The accented literals must reach fromUtf8 as UTF-8 bytes.
    texto = QString::fromUtf8(busca<const char *>(c,
                                                  {{"AE", "Aéreo"},
                                                   {"FL", "Fluvial"},
                                                   {"MA", "Marítimo"},
                                                   {"TE", "Terrestre"},
                                                   {"OT", "Otros"}},
                                                  ""));
}

void ClaseEmbarcacionEiac(const QString &c, QString &texto)
{
    // MA is a craft here and a means of transport in MedioTransporteEiac, so the two tables cannot
    // be merged.
    texto = QString::fromUtf8(busca<const char *>(c,
                                                  {{"MA", "Moto acuática"},
                                                   {"MO", "Embarcación a motor"},
                                                   {"NE", "Neumática"},
                                                   {"SR", "Semirrígida"},
                                                   {"VE", "Velero"}},
                                                  ""));
}
