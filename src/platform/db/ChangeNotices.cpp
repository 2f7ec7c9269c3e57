#include "ChangeNotices.h"

#include "Database.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <deque>
#include <mutex>
#include <unordered_map>

namespace db {

namespace {

// Enough for what a user does between two visits to a list; a batch job tells one notice
// a table, so only many single saves can push the oldest out.
constexpr size_t kKept = 4096;
// More saves of one table in one transaction than this are told as the whole table.
constexpr int kRecordsPerTable = 200;

struct Log
{
    std::mutex mutex;
    std::deque<ChangeNotice> notices;
    quint64 serial = 0;
    quint64 dropped = 0; // the highest serial no longer kept
};

Log &changeLog()
{
    static Log log;
    return log;
}

// Under the log's lock.
void tell(Log &log, const QString &table, ChangeKind kind, const QString &key)
{
    // A table told again right after itself is one notice, a newer one.
    if (kind == ChangeKind::Table && !log.notices.empty()) {
        ChangeNotice &last = log.notices.back();
        if (last.kind == ChangeKind::Table && last.table == table) {
            last.serial = ++log.serial;
            return;
        }
    }
    log.notices.push_back({++log.serial, table, kind, key});
    while (log.notices.size() > kKept) {
        log.dropped = log.notices.front().serial;
        log.notices.pop_front();
    }
}

// The notices of a transaction in progress, by database, told when it commits.
struct Pending
{
    std::vector<ChangeNotice> records;
    QHash<QString, int> perTable;
    QSet<QString> tables;
};

std::mutex &pendingMutex()
{
    static std::mutex m;
    return m;
}

std::unordered_map<const Database *, Pending> &pendingByDatabase()
{
    static std::unordered_map<const Database *, Pending> m;
    return m;
}

void flush(const Database *db, bool committed)
{
    Pending p;
    {
        std::lock_guard<std::mutex> lock(pendingMutex());
        auto it = pendingByDatabase().find(db);
        if (it == pendingByDatabase().end())
            return;
        p = std::move(it->second);
        pendingByDatabase().erase(it);
    }
    if (!committed)
        return;
    Log &log = changeLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    for (const ChangeNotice &n : p.records)
        if (!p.tables.contains(n.table))
            tell(log, n.table, n.kind, n.key);
    for (const QString &t : std::as_const(p.tables))
        tell(log, t, ChangeKind::Table, QString());
}

// The name a table's notices carry: lower case, without schema or quotes. A batch of saves
// names the same table again and again: the last one is kept.
QString noticeName(const QString &table)
{
    thread_local QString lastTable, lastName;
    if (table == lastTable && !lastTable.isNull())
        return lastName;
    QString name = table.section(QLatin1Char('.'), -1).toLower();
    name.remove(QLatin1Char('"'));
    lastTable = table;
    lastName = name;
    return name;
}

void note(Database &db, const QString &table, ChangeKind kind, const QString &key)
{
    const QString name = noticeName(table);
    if (name.isEmpty())
        return;
    if (!db.inTransaction()) {
        Log &log = changeLog();
        std::lock_guard<std::mutex> lock(log.mutex);
        tell(log, name, kind, key);
        return;
    }
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(pendingMutex());
        auto [it, added] = pendingByDatabase().try_emplace(&db);
        first = added;
        Pending &p = it->second;
        if (kind == ChangeKind::Table) {
            p.tables.insert(name);
        } else if (!p.tables.contains(name)) {
            if (++p.perTable[name] > kRecordsPerTable)
                p.tables.insert(name);
            else
                p.records.push_back({0, name, kind, key});
        }
    }
    if (first) {
        const Database *key = &db;
        db.whenTransactionEnds([key](bool committed) { flush(key, committed); });
    }
}

thread_local int t_quiet = 0;

} // namespace

quint64 lastChangeSerial()
{
    Log &log = changeLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    return log.serial;
}

bool changesSince(quint64 serial, std::vector<ChangeNotice> *out)
{
    Log &log = changeLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    if (serial < log.dropped)
        return false;
    auto it = std::lower_bound(log.notices.begin(), log.notices.end(), serial + 1,
                               [](const ChangeNotice &n, quint64 s) { return n.serial < s; });
    // A table told again moves its notice to the end with a new serial: still in order.
    for (; it != log.notices.end(); ++it)
        out->push_back(*it);
    return true;
}

void noteRecordChange(Database &db, const QString &table, ChangeKind kind, const QString &key)
{
    note(db, table, kind, key);
}

bool tableToldWhole(const Database &db, const QString &table)
{
    if (!db.inTransaction())
        return false;
    const QString name = noticeName(table);
    std::lock_guard<std::mutex> lock(pendingMutex());
    auto it = pendingByDatabase().find(&db);
    return it != pendingByDatabase().end() && it->second.tables.contains(name);
}

void noteTableChange(Database &db, const QString &table)
{
    note(db, table, ChangeKind::Table, QString());
}

QuietTableNotices::QuietTableNotices()
{
    ++t_quiet;
}

QuietTableNotices::~QuietTableNotices()
{
    --t_quiet;
}

bool QuietTableNotices::active()
{
    return t_quiet > 0;
}

} // namespace db
