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
//
// A starting seed (SeedKind::NewData) gives a new office the rows it starts from (its first
// premium types, lines of business...): it runs only when a data directory is created, never
// on an upgrade (the office may have emptied those lists on purpose) nor in the tests' data.

#include <QString>
#include <QStringList>
#include <functional>

namespace db {

class Database;

using SeedFunction = std::function<void(Database &)>;

enum class SeedKind { Always, NewData };

// Registers a seed; use it for a static object of the subsystem that owns the rows.
struct SeedRegistration
{
    SeedRegistration(const QString &name, SeedFunction fill, int order = 100,
                     SeedKind kind = SeedKind::Always);
};

// Writes every registered seed of the kind into db (the data database, whose tables exist),
// all in one transaction: an error leaves nothing of any seed and propagates.
void runSeeds(Database &db, SeedKind kind = SeedKind::Always);

// The names of the registered seeds, in the order they run.
QStringList seedNames();

} // namespace db
