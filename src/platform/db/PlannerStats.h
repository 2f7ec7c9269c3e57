#pragma once
// Statistics for SQLite's query planner on the program's own files.
//
// Without statistics (sqlite_stat1) SQLite takes every table for one of a million rows and
// every equality for one that keeps ten: it may join a large table first or read a
// criterion's index that keeps a quarter of the rows. With them it knows each table's size
// and how many rows each index value holds. (A range it still cannot measure: SQLite here
// keeps no histogram; the report windows choose their reading from a count.) Statistics are
// taken with a limit on the rows read per index, so that even the largest file is done in a
// moment, and only on files large enough for a plan to matter: the many small files (a new
// installation, a workstation's scratch file, a young year's books) pay nothing.

struct sqlite3;

namespace db {

class Database;

// SQLite: after a batch that added many rows, refresh() on the large files of the
// database's connection. Outside a transaction or between the documents of a page (inside a
// document it would be undone with it); otherwise the next call or the close takes it.
// PostgreSQL keeps its own statistics (autoanalyze): nothing to do there.
void refreshPlannerStatistics(Database &db);

// PostgreSQL: how many times the database's connection has had every kept statement planned
// again because a table it writes to grew (1,000 rows written there, then at each doubling;
// a table emptied whole counts from nothing again).
int plansRenewed(const Database &db);

namespace plannerstats {

// Rows read per index when statistics are taken.
constexpr int kAnalysisLimit = 1000;

// Once per connection: the limit on the rows any analysis reads.
void limitAnalysis(sqlite3 *lite);
// A large file (schema "main" or an attached file's alias) that has no statistics yet gets
// them now.
void takeIfMissing(sqlite3 *lite, const char *schema);
// On every large file attached: what SQLite marks as worth it is analysed again, the tables
// this connection's statements planned on whose statistics are missing or that have grown 25
// times since they were taken. Before the connection closes and after a batch that added
// many rows. With takeIfMissing first.
void refresh(sqlite3 *lite);

} // namespace plannerstats

} // namespace db
