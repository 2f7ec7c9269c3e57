#pragma once
// The SQL fragments that differ between SQLite and PostgreSQL.

#include "Database.h"

#include <QDate>
#include <QDateTime>

namespace db::sql {

QString dateLiteral(Dialect d, const QDate &date);       // '2024-01-31' (typed in PostgreSQL)
QString dateTimeLiteral(Dialect d, const QDateTime &dt); // '2024-01-31 10:05:00'
QString year(Dialect d, const QString &expr);            // integer year of a date column
QString month(Dialect d, const QString &expr);
QString day(Dialect d, const QString &expr);
QString boolLiteral(bool b);              // 1 / 0
QString quoted(const QString &text);      // 'O''Brien'
QString upper(const QString &expr);       // Unicode-aware in both
QString foldAccents(const QString &expr); // SINACENTOS(expr): á -> a, Ñ kept
// LIKE with the user's text taken literally (a typed % or _ matches itself) in both
// dialects: like("UPPER(Nombre)", "p") gives "UPPER(Nombre) LIKE :p ESCAPE '!'", bound to
// likePrefix(text), likeContains(text) or likeLiteral(text).
QString like(const QString &expr, const QString &param);
QString likeLiteral(const QString &text);  // 50% -> 50!%
QString likePrefix(const QString &text);   // starts with text
QString likeContains(const QString &text); // contains text
// A table or column name as it must be written in a statement: unchanged, except words
// the dialect reserves ("GrAnt" is written "grant" in double quotes in PostgreSQL).
QString identifier(Dialect d, const QString &name);

} // namespace db::sql
