#pragma once
// A batch job that two workstations may run at once over the same rows (the receipts of the
// policies marked for generation, the next period of a portfolio) finds the rows still to do
// by a mark each row carries, and each row's unit of work takes the row by that mark before
// writing anything: one write, inside the unit's transaction, that changes the mark only
// where it still holds the value the job read. On PostgreSQL the write takes the row's lock,
// waiting for a unit of the other workstation that holds it and then seeing what that unit
// committed; on SQLite the unit's transaction already holds the database's write lock. When
// no row changed, the mark is gone: the other workstation did that row, and the unit writes
// nothing more and counts nothing.
//
//   db::Transaction t(base);
//   if (!db::claimMark(base, {"Poliza", "Codigo", codigo, "GenRec", true, false}))
//       continue;   // done by another workstation
//   ... the unit's writes ...
//   t.commit();

#include <QString>
#include <QVariant>

namespace db {

class Database;

struct MarkClaim
{
    QString table;
    QString keyColumn;
    QVariant key;
    QString markColumn;
    QVariant whileValue; // the mark as the job read it
    QVariant newValue;   // what the unit leaves in its place (may equal whileValue)
};

// True when this unit took the row; false when its mark no longer held whileValue. Throws
// db::Error outside a transaction (a claim that commits at once would hold nothing).
bool claimMark(Database &db, const MarkClaim &claim);

} // namespace db
