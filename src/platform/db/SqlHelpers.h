#pragma once
// Private helpers of the database layer shared by its source files.

#include "Database.h"

#include <QSet>
#include <QStringList>
#include <QVariant>

struct sqlite3;

namespace db {

// A parameter in the form it is stored in: ISO text for dates and times, 0/1 for
// Booleans, double for money.
QVariant storedValue(const QVariant &v);
// A date as SQLite stores it, 'yyyy-MM-dd' (what QDate::toString(Qt::ISODate) gives, made
// without its general formatter: every date written goes through here).
QString isoDateText(const QDate &date);
// A stored value in the canonical type of a field type (invalid for NULL).
QVariant valueFromStored(FieldType type, const QVariant &v);
// Table names after FROM/JOIN/INTO/UPDATE, in order.
QStringList tablesOfStatement(const QString &sql);

// Unicode-aware UPPER/LOWER and the accent fold SINACENTOS on an SQLite connection.
void registerSqliteFunctions(sqlite3 *handle);
// Settings of the SQLite library that hold for the whole process; they take effect only
// before its first connection opens, so call this before opening one (later calls do nothing).
void configureSqliteLibrary();
// The accent fold SINACENTOS(text) in a PostgreSQL schema, when missing.
void ensurePostgresFunctions(Database &db, const QString &schema);
// The accent fold as the SQL functions apply it.
QString foldAccents(const QString &text);

// Closes a dataset open on a database that is being re-pointed or closed; forget: the
// database is going away and the dataset is left without one.
void closeDataset(Dataset *ds, bool forget);

// The statement with the tables named in `tables` (lower case) that it reads or writes
// written as schema.table; names already qualified, column names, texts and the arguments
// of functions (EXTRACT(YEAR FROM x)) are left alone. The table of CREATE/DROP/ALTER TABLE
// is always qualified.
QString qualifyTables(const QString &sql, const QString &schema, const QSet<QString> &tables);

namespace sql {
// schema: empty for the database's own default, else the schema the table goes in.
QStringList createTableStatements(Dialect d, const TableDef &def, const QString &schema = {});
QString createIndexStatement(Dialect d, const TableDef &def, const IndexDef &ix,
                             const QString &schema = {});
// PostgreSQL: the index that serves lookups of a text primary key by code point (empty when
// the dialect or the key needs none), and its name.
QString keyIndexStatement(Dialect d, const TableDef &def, const QString &schema = {});
QString keyIndexName(const TableDef &def);
// PostgreSQL: the code-point twin of an index on text (empty when none is needed).
QString codePointIndexStatement(Dialect d, const TableDef &def, const IndexDef &ix,
                                const QString &schema = {});
QString codePointIndexName(const TableDef &def, const IndexDef &ix);
QString addColumnStatement(Dialect d, const QString &table, const ColumnDef &c,
                           const QString &schema = {});
QString columnType(Dialect d, const ColumnDef &c);
} // namespace sql

} // namespace db
