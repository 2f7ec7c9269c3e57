/*
 * Ties the claim filter definition to its window's name, title and button, and returns the
 * predicate of the filter picked there.
 */
#include "claims/FormSinFiltro.h"

#include "claims/FiltroSiniestro.h"

const DeclaracionFiltro &DeclaracionFiltroSiniestro()
{
    static const DeclaracionFiltro d{
        QStringLiteral("FormSinFiltro"), QStringLiteral("Filtro Siniestros"),
        QStringLiteral("Aplicar Filtro"), &DefinicionFiltroSiniestro()};
    return d;
}

PredicadoFiltro SeleccionaFiltroSiniestro(const QString &alias)
{
    return SeleccionaFiltro(DeclaracionFiltroSiniestro(), alias);
}
