#pragma once
// The batch passes' reads and writes in pages: rows read a page at a time in the order of
// an index, and each page's updates of one table sent as one statement (PostgreSQL: the
// values as bound arrays, one round trip for the page) or through one statement prepared
// once and run per row (SQLite, a library in this process). A pass's memory is a page.
//
//   db::GroupedUpdate u(base, "Recibo", "Codigo", {"Cobrado", "SitS"}, {"Cobrado", "SitS"});
//   u.add(codigo, {cobrado, "C"}, {cobradoLeido, sitSLeida});
//   const QSet<qint64> cambiados = u.send();   // rows changed by others since the read
//
// A row is written only while the check columns still hold what was read: one that another
// workstation changed (or deleted) between the read and the write is left as it is and its
// key answered, for the pass to leave its dependent rows and list it.

#include "Database.h"
#include "Errors.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

namespace db {

class LiteStatement;

class GroupedUpdate
{
public:
    // set: the columns written, each a column given a value in add() ("Cobrado") or a
    // column set from the row itself (program text: "FecA = FSitA"). check: the columns
    // whose value as read must still be stored for the row to be written.
    GroupedUpdate(Database &db, const QString &table, const QString &key, const QStringList &set,
                  const QStringList &check = {});
    ~GroupedUpdate();
    GroupedUpdate(const GroupedUpdate &) = delete;
    GroupedUpdate &operator=(const GroupedUpdate &) = delete;

    // One row: the values of the set columns that take one, in order, and the check
    // columns' values as they were read. A row added again before send() is written once,
    // with its last values, checked against the values first read.
    void add(qint64 key, const QVariantList &values, const QVariantList &asRead = {});
    int pending() const { return int(m_keys.size()); }
    // A row added, taken back before send(); clear() takes back every one.
    void forget(qint64 key);
    void clear();
    // Writes the rows added since the last send; answers the keys of the rows left as they
    // were (gone, or changed since they were read). Database errors are thrown with the
    // rows still pending.
    QSet<qint64> send();

private:
    QSet<qint64> sendLite();
    QSet<qint64> sendArrays();

    Database &m_db;
    QString m_table, m_key;
    QStringList m_setText; // "col = expr" of every set column
    QVector<FieldType> m_valueTypes, m_checkTypes;
    QStringList m_valueNames, m_checkNames;
    QVector<qint64> m_keys;
    QHash<qint64, int> m_row; // pending row of a key
    QVector<QVariantList> m_values, m_read;
    QString m_sql;
    std::unique_ptr<LiteStatement> m_lite;
};

// The condition "expr is one of keys" for a page of integer keys, the keys bound as the one
// parameter `name` appended to params (SQLite: a JSON list read through json_each;
// PostgreSQL: an array), so that a page costs one statement whatever its size.
QString keyIn(Dialect dialect, const QString &expr, const QVector<qint64> &keys,
              const QString &name, Params &params);

// Deletes the rows of a table whose integer key is one of keys, in one statement (a page's
// rows); answers the rows deleted.
int deleteRows(Database &db, const QString &table, const QString &key, const QVector<qint64> &keys);
// Sets the rows of a table whose integer key is one of keys, in one statement (a page's
// rows): set is the statement's SET list ("Veri = :si"), params its values; answers the rows
// written.
int updateRows(Database &db, const QString &table, const QString &key, const QVector<qint64> &keys,
               const QString &set, const Params &params = {});

// Reads the rows of a statement in pages of `page` rows in the ascending order of an integer
// key, the next page starting after the last key read, and hands each page to `pagina` (false
// stops). `sql` is a SELECT with its WHERE, whose result has the key in column keyColumn;
// keyExpr is the key as the statement names it ("d.Codigo"), with an index in that order.
// Answers the rows read.
int readPages(Database &db, const QString &sql, const Params &params, const QString &keyExpr,
              int keyColumn, int page, const std::function<bool(const ResultSet &)> &pagina);

// One page of a batch read (select()). Every page read by a batch goes through here, so that
// a test can act as another workstation between a page's read and its write.
ResultSet readPage(Database &db, const QString &sql, const Params &params);
// Tests only: called after each page is read, before the batch works on it (empty: none).
std::function<void()> &afterPageRead();

// Records of one table locked together for a page of a batch (one statement on PostgreSQL, one
// commit on SQLite), as lockRecord locks them one by one: answers the keys not taken, whose
// holder lockRecord() then names. unlockRecords releases those of the keys this session holds.
QStringList lockRecords(Database &db, const QString &table, const QStringList &keys);
void unlockRecords(Database &db, const QString &table, const QStringList &keys);

// One record locked for a job's while, as a window locks the record it edits (lockRecord:
// throws when another session holds it), and released when the hold goes, however the job
// ends (a lock that cannot be released goes with the session).
class HeldRecord
{
public:
    HeldRecord(Database &db, const QString &table, const QString &key);
    ~HeldRecord();
    HeldRecord(const HeldRecord &) = delete;
    HeldRecord &operator=(const HeldRecord &) = delete;

private:
    Database &m_db;
    QString m_table, m_key;
};

// A record a batch job met locked among many, named as the job knows it (registro: "Recibo
// nº 12"), so that its text says which one: "Recibo nº 12 bloqueado por: puesto2".
class RecordLockedNamed : public RecordLocked
{
public:
    RecordLockedNamed(const RecordLocked &e, const QString &registro)
        : RecordLocked(e), m_texto(registro + QStringLiteral(" bloqueado por: ") + e.user())
    {
    }
    QString text() const { return m_texto; }

private:
    QString m_texto;
};

// Removes the record locks that another session of user holds, though alive (a workstation
// that stopped answering keeps its connection): the supervisor's decision, after asking.
// Answers how many went.
int clearLocksOf(Database &db, const QString &user);

namespace sql {
// A PostgreSQL array literal of values in their stored form ({"1","a \"b\"",NULL}), bound as
// one text parameter and cast to the array type in the statement.
QString arrayLiteral(const QVector<QVariant> &values);
} // namespace sql

} // namespace db
