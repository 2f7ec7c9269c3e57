#pragma once
// Saved claim filters: the claim fields a condition may name, over the shared rules of saved
// filters (core/FiltroGuardado.h).

#include "core/FiltroGuardado.h"

// The claim filters: their fields and their tables (SinFil, SinFilDe).
const DefinicionFiltro &DefinicionFiltroSiniestro();
// Throws db::Error naming the condition that does not suit its field.
PredicadoFiltro PredicadoFiltroSiniestro(const QList<CondicionFiltro> &condiciones,
                                         const QString &alias = {});
