#pragma once
// Writes many rows into one table for a batch job: one prepared INSERT run again for
// each row, committed every chunk rows so that a long job neither holds the database
// locked for its whole length nor keeps an unbounded transaction.
//
//   db::BulkWriter w(db, "Recibo", {"Codigo", "Poliza", "Importe"});
//   for (...) w.add({codigo, poliza, importe});
//   w.finish();                             // commits what is left
//
// Inside a transaction already open, the chunks are part of it and the caller's commit
// or rollback decides for all of them. A writer destroyed before finish() (an error on
// the way) rolls back the chunk it had open.

#include "Database.h"

#include <memory>

struct sqlite3;

namespace db {

class LiteStatement;

class BulkWriter
{
public:
    BulkWriter(Database &db, const QString &table, const QStringList &fields, int chunk = 5000);
    ~BulkWriter();
    BulkWriter(const BulkWriter &) = delete;
    BulkWriter &operator=(const BulkWriter &) = delete;

    // One row: values in the order of the fields. Throws the database's error (a key
    // violation) with the chunk still open; the caller's handling decides.
    void add(const QVariantList &values);
    // The number the database gave to the table's generated column on the last add();
    // meaningless with several rows per statement.
    qint64 lastInsertId() const;
    // Rows sent in one INSERT (capped so that a statement binds at most 900 values). A
    // job that writes many short rows and needs no generated numbers spares a statement per
    // row; a failing row then fails its whole statement, inside the open chunk as before.
    // SQLite, a file on this machine, is given one row per statement whatever is set: its
    // rows go straight to the library through one statement prepared once, bound natively.
    void setRowsPerStatement(int rows);
    // Commits the open chunk.
    void finish();
    qint64 count() const { return m_count; }

private:
    void flush();
    QString statement(int rows) const;
    void addLite(const QVariantList &values);
    void releaseLite();

    Database &m_db;
    QString m_table, m_columns;
    QString m_sql;
    QString m_batchSql;
    int m_rowsPerStatement = 1;
    Params m_pending;
    int m_pendingRows = 0;
    QVector<FieldType> m_types;
    QStringList m_holders;
    int m_chunk;
    int m_inChunk = 0;
    qint64 m_count = 0;
    bool m_open = false;
    sqlite3 *m_lite = nullptr;                 // SQLite: the connection's handle
    std::unique_ptr<LiteStatement> m_liteStmt; // its INSERT, prepared at the first row
    QString m_liteSql;
    qint64 m_liteId = -1;
};

} // namespace db
