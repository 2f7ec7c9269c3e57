#pragma once
// The saved filters of the policy, receipt and claim lists share one shape: a named filter
// and its condition lines. Each list declares its own pair of tables with these.

#include "platform/db/Catalog.h"

namespace tablas {

// Saved filters: Codigo, Nombre, Fecha.
db::TableDef filtroGuardado(const QString &nombre);
// Their condition lines: operator, field, comparison and criterion of each line.
db::TableDef filtroGuardadoDetalle(const QString &nombre);

} // namespace tablas
