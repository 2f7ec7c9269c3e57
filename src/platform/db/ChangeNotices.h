#pragma once
// Notices of the records this program saved or deleted, so that a window holding rows read
// earlier (a list) can tell, when it comes back to the front, which of them to read again
// instead of reading everything. A dataset's save or delete tells its table and the row's
// key; any other statement that writes (a batch job's) tells its table alone. The notices
// of a transaction are told when it commits; a rolled-back one tells nothing.

#include <QString>
#include <QtGlobal>
#include <vector>

namespace db {

class Database;

enum class ChangeKind { Inserted, Updated, Deleted, Table };

struct ChangeNotice
{
    quint64 serial = 0;
    QString table; // in lower case
    ChangeKind kind = ChangeKind::Table;
    QString key; // the key's values joined by '|'; empty for ChangeKind::Table
};

// The serial of the latest notice told (0: none yet).
quint64 lastChangeSerial();
// Appends the notices told after serial, oldest first. False when some of them are no
// longer kept (too many since): the caller then takes every table as changed.
bool changesSince(quint64 serial, std::vector<ChangeNotice> *out);

// Tells a change made through db; inside a transaction of its connection, when it commits.
void noteRecordChange(Database &db, const QString &table, ChangeKind kind, const QString &key);
void noteTableChange(Database &db, const QString &table);
// Whether a record notice of the table would add nothing now: the transaction in progress
// already tells the whole table (so that a batch of saves does not spell out each key).
bool tableToldWhole(const Database &db, const QString &table);

// While one lives, the statements run on this thread tell no table-wide notice: the
// dataset layer tells its own, by key.
class QuietTableNotices
{
public:
    QuietTableNotices();
    ~QuietTableNotices();
    QuietTableNotices(const QuietTableNotices &) = delete;
    QuietTableNotices &operator=(const QuietTableNotices &) = delete;
    static bool active();
};

} // namespace db
