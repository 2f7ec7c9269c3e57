#pragma once
// While a WholeUnit lives, statements on its database's connection go without the PostgreSQL
// savepoint that keeps a transaction usable after a refused statement: for a unit of work
// that any failure rolls back whole (one document of a batch with its entries), where the
// savepoints would only cost two more round trips per statement.
//
//   db::WholeUnit unidad(base);   // then begin ... commit, or rollback on any error

#include <QString>

namespace db {

class Database;

class WholeUnit
{
public:
    explicit WholeUnit(Database &db);
    ~WholeUnit();
    WholeUnit(const WholeUnit &) = delete;
    WholeUnit &operator=(const WholeUnit &) = delete;

private:
    QString m_connection; // the connection's name
};

} // namespace db
