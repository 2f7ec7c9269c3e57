#pragma once
// Conditions every write on a database meets while they are held. A window working under a
// record it read holds one while it runs a route, so that no row is written under that record
// once another session deleted it, or a new record took its number.

#include <QString>
#include <functional>

namespace db {

class Database;

class WriteCondition
{
public:
    // check runs before each statement that writes a table of db (or of a database on its
    // connection), inside the statement's unit of work; it throws to refuse the write.
    WriteCondition(Database &db, std::function<void()> check);
    ~WriteCondition();
    WriteCondition(const WriteCondition &) = delete;
    WriteCondition &operator=(const WriteCondition &) = delete;

private:
    Database &m_db;
    std::function<void()> m_check;
    friend void checkWriteConditions(Database &db, const QString &table);
};

// Runs the conditions held over db before a statement writes table (the sessions' and locks'
// own tables aside): the database calls it.
void checkWriteConditions(Database &db, const QString &table);

} // namespace db
