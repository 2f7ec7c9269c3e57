#pragma once
// One SQLite statement prepared once on a database's connection and run again for each row
// with its values bound natively: what the batch writers use on SQLite, a file on this
// machine, where a statement per row costs no round trip and one statement of many rows
// would only cost its parsing.

#include <QString>
#include <QPair>
#include <QVariant>
#include <QVector>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

class Database;
enum class Dialect;
enum class FieldType;

// A value as the batch writers bind it: converted for a column of the type (money as its
// double) and in its stored form (dates as ISO text, Booleans as 0/1).
QVariant batchValue(Dialect dialect, FieldType type, const QVariant &v);

// A statement SQLite refused with the (extended) result code, as the error the callers catch:
// a taken key, a busy or damaged table, and a full disk, a failed read or write or a database
// that cannot be written told in words; the library's own text otherwise. Both Qt's driver and
// LiteStatement report through here.
[[noreturn]] void raiseSqlite(int code, const QString &text, const QString &sql,
                              const QString &table);

// What the database's storage refused: a full disk, a failed read or write, a database that
// may not be written. Thrown as an SqlError whose message says which and names the table (the
// statement wrote nothing); SQLite's and PostgreSQL's codes for them come here.
enum class StorageFault { DiskFull, InputOutput, ReadOnly };
[[noreturn]] void raiseStorageFault(StorageFault fault, const QString &sql, const QString &code,
                                    const QString &table);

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
    // Binds every parameter of the statement (named ":x" or positional, as Database::exec
    // takes them) and runs it: the rows it changed. Refuses, as Qt does, a list whose
    // parameters do not match the statement's.
    int run(const QVector<QPair<QString, QVariant>> &params);
    // The same binding alone, for a statement whose rows are read: step() until it is false,
    // then reset() (a statement left half-read holds its read lock).
    void bindAll(const QVector<QPair<QString, QVariant>> &params);
    bool step(); // true: a row is there; throws the errors of run()
    void reset();
    sqlite3_stmt *statement() const { return m_stmt; }
    // Runs the statement with the values bound: the rows it changed. Throws the errors of
    // Database::exec (KeyViolation, Busy, DamagedIndex, SqlError).
    int run();
    qint64 lastInsertId() const;

private:
    [[noreturn]] void fail(int rc);
    sqlite3 *m_handle;
    sqlite3_stmt *m_stmt = nullptr;
    QString m_sql, m_table;
    // The parameter index of each name, as last looked up: the same statement comes back
    // with the same names in the same order.
    std::vector<std::pair<QString, int>> m_names;
};

} // namespace db
