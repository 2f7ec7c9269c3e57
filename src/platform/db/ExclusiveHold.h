#pragma once
// The exclusive hold of the data, for work that must have it alone (the accounting check,
// the index rebuild): while one session holds it no other session starts on the data, and
// it is only taken while no other session is connected. Two databases of one program are
// two sessions unless they share a connection (a set of books on its data).
//
// The hold is an entry among the record locks of the holder's session, so it rests on the
// session's proof of life: a killed holder leaves nothing that keeps others out. Starting a
// session and taking the hold are serialised on the session list (SQLite: its write lock;
// PostgreSQL: a transaction-level advisory lock of the data's class), so neither misses
// the other.

#include "Errors.h"

#include <QString>

namespace db {

class Database;

// Another session stands in the way of the data: held() when it holds the data exclusively
// (no session may start), else it is connected while this one asked for the exclusive hold.
// user() and workstation() name that session.
class DataInUse : public ConnectionError
{
public:
    DataInUse(const QString &user, const QString &workstation, bool held);
    QString user() const { return m_user; }
    QString workstation() const { return m_workstation; }
    bool held() const { return m_held; }

private:
    QString m_user, m_workstation;
    bool m_held;
};

// Takes the hold for db's session; throws DataInUse naming another live session (of any
// program) or the holder. Holding already: nothing. The private database holds nothing.
void holdExclusive(Database &db);
// Gives it back; nothing when not held. Closing the session gives it back too.
void releaseExclusive(Database &db);
bool holdsExclusive(const Database &db);

// Holds the data for its lifetime, given back also when the work fails.
class ExclusiveHold
{
public:
    explicit ExclusiveHold(Database &db);
    ~ExclusiveHold();
    ExclusiveHold(const ExclusiveHold &) = delete;
    ExclusiveHold &operator=(const ExclusiveHold &) = delete;

private:
    Database &m_db;
};

} // namespace db
