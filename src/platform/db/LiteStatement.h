#pragma once
// One SQLite statement prepared once on a database's connection and run again for each row
// with its values bound natively: what the batch writers use on SQLite, a file on this
// machine, where a statement per row costs no round trip and one statement of many rows
// would only cost its parsing.

#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

class Database;
enum class Dialect;
enum class FieldType;

// A value as the batch writers bind it: converted for a column of the type (money as its
// double) and in its stored form (dates as ISO text, Booleans as 0/1).
QVariant batchValue(Dialect dialect, FieldType type, const QVariant &v);

class LiteStatement
{
public:
    // The library handle of a database open on SQLite, nullptr otherwise.
    static sqlite3 *handleOf(const Database &db);

    // table: named in the errors (a busy or damaged table).
    LiteStatement(sqlite3 *handle, const QString &sql, const QString &table);
    ~LiteStatement();
    LiteStatement(const LiteStatement &) = delete;
    LiteStatement &operator=(const LiteStatement &) = delete;

    // A value in its stored form (see storedValue) for the parameter col (from 1).
    void bind(int col, const QVariant &stored);
    // Runs the statement with the values bound: the rows it changed. Throws the errors of
    // Database::exec (KeyViolation, Busy, DamagedIndex, SqlError).
    int run();
    qint64 lastInsertId() const;

private:
    [[noreturn]] void fail(int rc);
    sqlite3 *m_handle;
    sqlite3_stmt *m_stmt = nullptr;
    QString m_sql, m_table;
};

} // namespace db
