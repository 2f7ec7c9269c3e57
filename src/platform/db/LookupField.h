#pragma once
// A calculated field that shows a value of another table's row: the one whose keyColumn
// equals this row's keyField ("CliPro" -> Cuenta.Cuenta -> Titulo), empty when there is none.
//
// A table reads it in its own statement, so a page of a list costs one statement and not one
// more per row; a row typed or changed here (or read by a query) looks it up alone. It is
// filled before OnCalcFields runs, which may read it. Declared before Open(), like the others.
//
//   db::AddLookupField(t, {"CPTit", db::FieldType::String, 150},
//                      {"CliPro", "Cuenta", "Cuenta", "Titulo"});

#include "Dataset.h"

namespace db {

void AddLookupField(Dataset &ds, const CalcFieldDef &field, const LookupDef &lookup);

} // namespace db
