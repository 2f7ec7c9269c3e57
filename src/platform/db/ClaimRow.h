#pragma once
// A batch job's unit of work takes what it is about to do by a write that changes the row
// only while it still holds what the job read (its mark still set, its state still pending):
// on PostgreSQL the write takes the row's lock, waits for another workstation's transaction
// that holds it and tests the condition again on what that one committed; on SQLite it runs
// under the write lock the transaction took at its start. When no row changed, another
// workstation got there first (or the row is gone) and the unit does nothing.
//
//   db::Transaction tx(base);
//   if (!db::claimRow(base, "Recibo", "Remesa = :r", "Codigo = :k AND Remesa IS NULL", p))
//       return; // done by the other workstation
//
// With set "Codigo = Codigo" and no condition but the key, it takes the row's lock alone:
// the statements after it in the transaction see whatever the other workstation committed
// on that row's behalf.

#include "Database.h"

namespace db {

// Call inside the unit's transaction; true when the row was taken.
inline bool claimRow(Database &db, const QString &table, const QString &set,
                     const QString &condition, const Params &params)
{
    return db.exec(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + set +
                       QStringLiteral(" WHERE ") + condition,
                   params) > 0;
}

} // namespace db
