#pragma once
// Saved policy filters: the policy fields a condition may name, over the shared rules of
// saved filters (core/FiltroGuardado.h).

#include "core/FiltroGuardado.h"

using CampoFiltroPoliza = CampoFiltro;

// The policy filters: their fields and their tables (PolFil, PolFilDe).
const DefinicionFiltro &DefinicionFiltroPoliza();
const QList<CampoFiltroPoliza> &CamposFiltroPoliza();
const CampoFiltroPoliza *CampoFiltroPorEtiqueta(const QString &etiqueta);

// The value of a policy condition for its field; an invalid QVariant with the reason in
// error when the label, the comparison or the value does not suit.
QVariant ValorCondicion(const CondicionFiltro &c, QString *error = nullptr);

// The condition a policy filter stands for over the policy table (alias "pol" or none).
// Throws db::Error naming the condition that is not valid.
PredicadoFiltro PredicadoFiltroPoliza(const QList<CondicionFiltro> &condiciones,
                                      const QString &alias = {});

// The conditions of a stored policy filter, in their order.
QList<CondicionFiltro> LeeFiltroPoliza(db::Database &base, int filtro);
// After a condition is saved or deleted: the first condition of the filter has no operator.
void QuitaOperadorInicial(db::Database &base, int filtro);
// The criterion as the conditions grid shows it: the name a code stands for, else the value.
QString TextoCriterio(db::Database &base, const CondicionFiltro &c);
