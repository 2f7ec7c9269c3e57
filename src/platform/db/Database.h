#pragma once
// A logical database of the program (DBSEG, DBTMP, DBEMP, DBGESEMP) on one SQL
// connection: an SQLite file in a folder, or a schema of a PostgreSQL server.
//
// Both dialects are given the same SQL: dates are ISO text in SQLite ('yyyy-MM-dd',
// 'yyyy-MM-dd HH:mm:ss', 'HH:mm:ss') and DATE/TIMESTAMP/TIME in PostgreSQL; Booleans are
// 0/1; LIKE is case-sensitive; UPPER() is Unicode-aware and SINACENTOS(x) folds accents.
// Parameters of type QDate/QDateTime/QTime/bool/Money are bound in their stored form.
//
// Tables created from the catalog that have no key get a hidden column kRowIdColumn
// numbered by the database. A column numbered by the database (TableDef::generatedColumn)
// must be left out of the INSERT; lastInsertId() then gives its value in both dialects
// (PostgreSQL: the INSERT of a catalog table is run with RETURNING that column).
//
// One connection per process reaches the data and the sets of books in use, so that a
// document, its journal entry and the account totals commit or roll back together: a set of
// books (DBEMP, DBGESEMP) is a view on the connection of the data database it sees (DBSEG).
// SQLite: the year's file attached beside the data file; PostgreSQL: the year's schema.
// Statements of a set of books name their tables unqualified: the names of the set's own
// tables are written with its schema before they reach the database, other names resolve
// to the data tables. SQLite cannot attach inside a transaction, so a set of books is
// opened (re-pointed) outside one unless it is already attached to the connection: in use,
// or kept there by keepSetsReachable.
//
// Sessions and record locks live in two tables of the data database (tramonta_sesion,
// tramonta_bloqueo). A session proves it is alive by holding, for its whole life, an
// exclusive lock on the file <data folder>/.sesiones/<id>.lck (SQLite) or an advisory lock
// on its id (PostgreSQL), so that a killed process leaves nothing that others take for a
// live session. A record lock of a set of books carries the set in its key.
//
// PostgreSQL: when the server drops the connection (a restart, a network cut), the unit of
// work in progress fails whole with ConnectionLost and nothing more of it runs; the next
// statement outside a unit of work connects again (the data, the sets of books on it and the
// session list), sets the session up as at the start (search_path, lock_timeout, the session
// on the list) and takes again the record locks and the exclusive hold it held. A lock that
// another session took meanwhile is lost: checkRecordLock refuses the save it protected.

#include "Catalog.h"
#include "platform/sys/Money.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <set>
#include <vector>

class QSqlDatabase;
class QSqlQuery;

namespace db {

class Dataset;

enum class Dialect { SQLite, PostgreSQL };

// Where a logical database lives.
struct Location
{
    Dialect dialect = Dialect::SQLite;

    // SQLite: the folder that holds the database file (Datos, the private folder, 202400).
    QString folder;
    // SQLite, a set of books: the data folder whose connection it goes on. Empty for none.
    QString attachFolder;

    // PostgreSQL: libpq connection text ("host=/tmp/x user=u dbname=d" ...).
    QString connection;
    // PostgreSQL: the schema of this database ("datos", "ej202400"); a set of books names
    // in alsoSearch the data schema whose connection it goes on.
    QString schema;
    QStringList alsoSearch;

    // False for the workstation's private database (DBTMP): it registers no session and
    // takes no record locks.
    bool shared = true;

    // How long a statement waits for a table or row another session holds before it fails
    // with db::Busy.
    int lockTimeoutMs = 10000;

    static Location sqlite(const QString &folder, const QString &attachFolder = {});
    static Location postgres(const QString &connection, const QString &schema,
                             const QStringList &alsoSearch = {});
    // The private scratch database: always SQLite, never shared.
    static Location scratch(const QString &folder);
};

// File name of the SQLite database inside its folder.
inline constexpr const char *kSqliteFileName = "tramonta.db";

// Metadata of one result column.
struct ColumnInfo
{
    QString name;
    FieldType type = FieldType::Unknown;
    int size = 0;
    QString table; // catalog table the column was found in, when known
};

// A whole result, values already in canonical types: QString, int/qint64, double,
// bool, QDate, QTime, QDateTime, QByteArray; SQL NULL is an invalid QVariant.
struct ResultSet
{
    QVector<ColumnInfo> columns;
    QVector<QVector<QVariant>> rows;
    // The columns every value was read for, when each already is its type's canonical value
    // (db::canonicalValue would give it back unchanged): a dataset whose columns have these
    // types takes the rows as they are. Empty when not known.
    QVector<ColumnInfo> canonicalFor;
    int columnIndex(const QString &name) const; // -1 when absent; case-insensitive
    // A value as money at the money scale (a sum of money columns done in SQL reads back
    // with the binary noise of double precision: 0.1 + 0.2 is 0.30 here); NULL is 0.
    Money money(int row, int column) const;
};

// Named parameters (":name" in the text) or positional ("?"), bound, never spliced.
using Params = QVector<QPair<QString, QVariant>>;

class Database
{
public:
    // name: the logical name ("DBSEG"); registers it so that byName() finds it.
    explicit Database(const QString &name);
    ~Database(); // closes every dataset open on it, then the connection

    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    static Database *byName(const QString &name); // nullptr when none

    QString name() const { return m_name; }
    Dialect dialect() const { return m_location.dialect; }
    const Location &location() const { return m_location; }

    // Connects to a location. Connecting a connected database first closes every
    // dataset open on it (re-pointing a set of books to another year). PostgreSQL: when the
    // server does not answer, throws ConnectionLost (stillDown) and stays on the location,
    // not open: its next statement connects (awaitsServer() until then).
    void open(const Location &location);
    void close();
    bool isOpen() const;
    bool awaitsServer() const;
    // True when both reach the database through one connection (one transaction).
    bool sharesConnectionWith(const Database &other) const;
    // The sets of books (locations as for open()) that a transaction on this connection may
    // have to reach, in order of preference. SQLite cannot attach a file inside a
    // transaction: the connection keeps these attached from now on (those whose file exists,
    // as many as SQLite's limit on attached files allows, two places left for other sets),
    // attaching the missing ones before its next transaction begins. PostgreSQL reaches any
    // schema at any time: the list changes nothing there.
    void keepSetsReachable(const std::vector<Location> &sets);
    // The schema of this database's own tables in statements ("main", "ej202400", "datos").
    QString schemaName() const;

    // Statements. A refused statement throws SqlError (KeyViolation, DamagedIndex).
    // Statements with parameters are prepared once per text and reused.
    int exec(const QString &sql, const Params &params = {}); // rows affected
    // As exec(), without the PostgreSQL savepoint that keeps a transaction usable after a
    // refused statement: for statements whose failure ends their transaction anyway (a
    // dataset's writes, a bulk load), where the savepoint would only cost time.
    int execUnguarded(const QString &sql, const Params &params = {});
    // width: each row is made that many values wider than the result, the values after the
    // result's own left empty (room for a dataset's calculated fields, so that its rows are
    // read in place, never grown and copied afterwards).
    ResultSet select(const QString &sql, const Params &params = {}, int width = 0);
    QVariant scalar(const QString &sql, const Params &params = {}); // first column of first row
    // The first column of the first row as money (see ResultSet::money); 0 when none.
    Money scalarMoney(const QString &sql, const Params &params = {});
    qint64 lastInsertId() const; // the number given by the last INSERT (see above); -1: none
    // Called with each statement this database runs, before it runs (to read a statement's
    // plan, or log what a window does); empty: none.
    void setTrace(std::function<void(const QString &sql, const Params &params)> f);
    // SQLite: what mends the schema when a write is refused because a table it reaches is
    // missing ("no such table", one a trigger of the written table feeds, dropped by hand).
    // Told the table as SQLite names it (with its schema or without); true when it mended
    // the schema, in the transaction in progress: the write then runs once more. One for the
    // whole program; empty: none.
    static void setMissingTableRepair(std::function<bool(Database &db, const QString &table)> f);

    // Transactions nest: only the outermost begin/commit reach the database; a rollback
    // at any depth rolls the whole transaction back. A transaction belongs to the
    // connection: begun on DBSEG it also holds what the sets of books on it write.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const;
    // Runs once, when the outermost transaction in progress ends: true when it committed,
    // false when it rolled back. Work done inside a nested transaction (cached rows marked
    // as written) can be undone in memory when the whole save fails afterwards.
    void whenTransactionEnds(std::function<void(bool committed)> f);

    // Schema.
    bool tableExists(const QString &table);
    QStringList columnNames(const QString &table);
    void createTable(const TableDef &def);   // table and its indexes
    void createIndexes(const TableDef &def); // missing indexes only
    void dropTable(const QString &table);
    // Creates every catalog table of the scope that is missing and adds missing columns.
    void ensureSchema(Scope scope);
    // The tables of this database (not those of the sessions and locks), sorted.
    QStringList tableNames();
    // Adds one column at the end of a table, nullable.
    void addColumn(const QString &table, const ColumnDef &column);
    // Gives an existing column another type or width, keeping the rows and the indexes
    // (SQLite rebuilds the table). A value that the new type cannot hold throws.
    void alterColumn(const QString &table, const ColumnDef &column);
    // The indexes of a table as the database names them ("patrimo_idcliente"), lower case,
    // without the primary key's.
    QStringList indexNames(const QString &table);
    // Drops the index of a catalog-style name (table, index) with its code-point twin; an
    // index that does not exist is no error.
    void dropIndex(const QString &table, const QString &index);
    // Drops every index of the table but the primary key's, rebuilds the key's and creates
    // the indexes the definition declares.
    void rebuildIndexes(const TableDef &def);
    // Gives the database's free space back to the disk: PostgreSQL the table's, SQLite the
    // whole file's (it has no smaller unit). Outside a transaction.
    void compact(const QString &table);

    // Sessions and record locks, shared by every process that opens the same data.
    // The session's user name is what other sessions see as a lock holder.
    void setUserName(const QString &user);
    QString userName() const;
    // How long a statement waits from now on for a table or row another session holds
    // (Location::lockTimeoutMs), also on the connection made again after a loss.
    void setLockTimeout(int ms);
    // Programs (processes) connected to this data now (1: alone); the databases of one
    // process (DBSEG and a set of books) count once.
    int sessionCount();
    void lockRecord(const QString &table, const QString &key);   // throws RecordLocked*
    void unlockRecord(const QString &table, const QString &key); // no-op when not held
    // Saving a record edited under its lock, inside the unit of work that saves it (its
    // begin finds a lost connection and makes it again): throws RecordLockLost when another
    // session took the lock while the connection was lost and holds it still. True when the
    // lock went with a lost connection and was taken again on the new one: another session
    // may have taken, written and released the record meanwhile, and the caller saves only
    // if the stored record is still the one its edit started from.
    bool checkRecordLock(const QString &table, const QString &key);
    void clearStaleLocks(); // removes entries of sessions that no longer exist
    // Rows deleted by a session, each by its key and a fingerprint of the row as that session
    // read it: a session still showing a row whose key now holds another one tells a new
    // record under the same key (the one it read was deleted) from the same record changed.
    // Noted with the deletion (inside its transaction, once it commits); kept while a session
    // that may have read it lives.
    void noteRowDeleted(const QString &table, const QString &key, const QByteArray &fingerprint);
    bool rowDeleted(const QString &table, const QString &key, const QByteArray &fingerprint);

    // The raw connection, for the dialect helpers and the datasets.
    QSqlDatabase connection() const;

    // Datasets attach themselves so that re-pointing can close them.
    void attach(Dataset *ds);
    void detach(Dataset *ds);
    // The datasets attached now (open or not), in no particular order.
    std::vector<Dataset *> datasets() const;

private:
    void connectTo(const Location &location);
    int execStatement(const QString &sql, const Params &params, bool guard);
    int execOnce(const QString &sql, const Params &params, bool guard);
    QVector<ColumnInfo> describe(const QString &sql, const QSqlQuery &query) const;
    struct Impl;
    QString m_name;
    Location m_location;
    std::unique_ptr<Impl> d;
};

// Rolls back in its destructor unless commit() was called.
class Transaction
{
public:
    explicit Transaction(Database &db);
    ~Transaction();
    void commit();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    Database &m_db;
    bool m_done = false;
};

} // namespace db
