#pragma once
// Keeps the planner's statistics of the tables a batch job grows up to date.

#include <QString>
#include <QStringList>
#include <vector>

namespace db {

class Database;

// A batch that writes thousands of units into a table makes it many times larger than it
// was when its statistics were last taken (often empty: a new year's entries); statements
// planned on those statistics read the whole table for each unit. Once a table has grown by
// half since its statistics were taken, it is analysed again (PostgreSQL: ANALYZE, which
// also makes the server plan again every statement kept prepared on it). SQLite: the
// large files' statistics are refreshed where SQLite finds them outgrown (see PlannerStats.h).
class GrowingTables
{
public:
    // tables: (database, table) pairs on one connection; the tables are checked once now, so
    // that a batch plans on what the last one left.
    explicit GrowingTables(std::vector<std::pair<Database *, QString>> tables, int every = 50);
    // Called after each unit of work; every `every` units, outside a transaction, the
    // tables are measured (one statement) and those grown by half are analysed.
    void unitDone();
    // The tables analysed so far, for the tests.
    int analysed() const { return m_analysed; }

private:
    void check();
    // Named again at each check: a set of books may be re-pointed to another year meanwhile.
    std::vector<std::pair<Database *, QString>> m_tables;
    int m_every;
    int m_units = 0;
    bool m_due = false;
    int m_analysed = 0;
};

} // namespace db
