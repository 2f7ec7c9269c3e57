#pragma once
// What a PostgreSQL connection text carries, read as libpq reads it.

#include <QString>

namespace db {

// True when a libpq connection text ("key=value ..." or a postgresql:// address) carries a
// password, which belongs in the user's password file and never in a shared settings file.
bool connectionHasPassword(const QString &connection);

} // namespace db
