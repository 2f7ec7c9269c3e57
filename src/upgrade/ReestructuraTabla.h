#pragma once
// One table field change of an update package ("table,field,type,subtype,size,M|N,..."):
// a field modified (type, subtype, size) or added at the end, keeping the table's rows.

#include "platform/db/Catalog.h"

#include <QString>

namespace db {
class Database;
}

// The catalog column type of the database engine's field type and subtype codes of a
// package; FieldType::Unknown for codes that name no storable field.
db::FieldType TipoDeCodigoMotor(int tipo, int subtipo);

// Applies one line on the data directory's database. The table must be one of the catalog's
// and the field name a plain identifier; a modified field is found by its exact spelling
// (none: nothing changes). Throws db::Error on a malformed line or a refused change.
void ReestructuraTabla(const QString &dirDatos, const QString &linea);
// The same on a database already open.
void ReestructuraTabla(db::Database &base, const QString &linea);

// True when the line adds a field its table has already: an installation that is done again
// (after a crash, or the same package put back) finds its own fields there.
bool CampoYaAnadido(db::Database &base, const QString &linea);
