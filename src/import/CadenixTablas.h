#pragma once
// The import's tables in the private scratch database (DBTMP): the incident table, declared
// once, and the receipt and policy work tables, whose columns each reader declares and
// which every check pass creates afresh.

#include "platform/db/Catalog.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {
class Database;
}

inline const QString kTablaCadenixRecibo = QStringLiteral("tblCadenixRecibo");
inline const QString kTablaCadenixPoliza = QStringLiteral("tblCadenixPoliza");
inline const QString kTablaCadenixInforme = QStringLiteral("tblCadenixInforme");

// Replaces a table of the private database by an empty one of that declaration.
void RecreaTablaCadenix(db::Database &tmp, const db::TableDef &def);
// The incident table emptied (created afresh).
void RecreaInformeCadenix(db::Database &tmp);

// A value as a text column stores it: cut to the width, trailing blanks dropped, an empty
// text as NULL.
QVariant TextoAncho(const QString &texto, int ancho);
