#pragma once
// The reference rows of a data directory: each subsystem registers the rows it needs in
// every installation (chart templates, master lists), and one seeding step writes them into
// a new data directory, into an older one brought forward by the upgrade, and into the
// data directories of the tests.
//
//   static db::SeedRegistration seed(QStringLiteral("Provincias"), [](db::Database &base) {
//       ... insert the rows that are missing ...
//   });
//
// A seed runs again on every upgrade: it writes what is missing and leaves rows that exist
// (perhaps changed by the users) as they are. Seeds run in (order, name) order.

#include <QString>
#include <QStringList>
#include <functional>

namespace db {

class Database;

using SeedFunction = std::function<void(Database &)>;

// Registers a seed; use it for a static object of the subsystem that owns the rows.
struct SeedRegistration
{
    SeedRegistration(const QString &name, SeedFunction fill, int order = 100);
};

// Writes every registered seed into db (the data database, whose tables exist), all in
// one transaction: an error leaves nothing of any seed and propagates.
void runSeeds(Database &db);

// The names of the registered seeds, in the order they run.
QStringList seedNames();

} // namespace db
