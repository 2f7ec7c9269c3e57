#pragma once
// The seeding step of a data directory's database.

#include <QString>

namespace db {
class Database;
}

// Brings the data database's tables up to the catalog and writes the reference rows every
// subsystem registered (db::SeedRegistration), in one transaction. A new data directory, the
// data upgrade and the tests' data directories all go through it. Returns what the user must
// be told (the word searches' index could not be made), or empty.
QString PreparaDatos(db::Database &base);
