#pragma once
// The saved claim filters ("Filtro Siniestros") and the routine that picks one.

#include "ui/FormFiltroGuardado.h"

const DeclaracionFiltro &DeclaracionFiltroSiniestro();

// The predicate of the filter applied with "&Filtrar" over the claim columns of alias; empty
// when the window was left otherwise.
PredicadoFiltro SeleccionaFiltroSiniestro(const QString &alias = {});
