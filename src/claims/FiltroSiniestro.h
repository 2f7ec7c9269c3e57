#pragma once
// Saved claim filters: the claim fields a condition may name and the predicate of a stored
// filter over the claim list's rows.

#include "policies/FiltroPoliza.h"

const CamposFiltro &CamposFiltroSiniestro();
// The fixed values offered for a field's criterion ("Tipo": A, D), by label; empty: none.
QStringList ValoresFijosFiltroSiniestro(const QString &etiqueta);
// Throws db::Error naming the condition that does not suit its field.
PredicadoFiltro PredicadoFiltroSiniestro(const QList<CondicionFiltro> &condiciones,
                                         const QString &alias = {});
