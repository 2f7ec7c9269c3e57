#include "PlannerStats.h"

#include <QByteArray>
#include <QList>
#include <algorithm>
#include <sqlite3.h>

namespace db::plannerstats {

namespace {

// Pages of rows (beyond one root page per table and index) from which a file counts as
// large: 4 MB at the usual page size, some tens of thousands of rows. A new installation's
// file holds a few hundred empty tables and indexes and stays under it.
constexpr sqlite3_int64 kLargePages = 1024;

sqlite3_int64 number(sqlite3 *lite, const QByteArray &sql)
{
    sqlite3_stmt *st = nullptr;
    sqlite3_int64 v = -1;
    if (sqlite3_prepare_v2(lite, sql.constData(), int(sql.size()), &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return v;
}

QByteArray quoted(const char *schema)
{
    QByteArray s(schema);
    s.replace('"', "\"\"");
    return '"' + s + '"';
}

bool large(sqlite3 *lite, const QByteArray &schema)
{
    const sqlite3_int64 pages = number(lite, "PRAGMA " + schema + ".page_count");
    const sqlite3_int64 free = number(lite, "PRAGMA " + schema + ".freelist_count");
    if (pages - std::max<sqlite3_int64>(free, 0) < kLargePages)
        return false;
    const sqlite3_int64 trees =
        number(lite, "SELECT COUNT(*) FROM " + schema + ".sqlite_master WHERE rootpage > 0");
    return pages - free - trees >= kLargePages;
}

bool hasStatistics(sqlite3 *lite, const QByteArray &schema)
{
    return number(lite, "SELECT COUNT(*) FROM " + schema +
                            ".sqlite_master WHERE type = 'table' AND name = 'sqlite_stat1'") > 0;
}

// Statistics are a help, never a condition: a file that cannot take them (read-only, busy
// with another workstation's save) is planned without them.
void run(sqlite3 *lite, const QByteArray &sql)
{
    sqlite3_exec(lite, sql.constData(), nullptr, nullptr, nullptr);
}

} // namespace

void limitAnalysis(sqlite3 *lite)
{
    run(lite, "PRAGMA analysis_limit = " + QByteArray::number(kAnalysisLimit));
}

void takeIfMissing(sqlite3 *lite, const char *schema)
{
    const QByteArray s = quoted(schema);
    if (!hasStatistics(lite, s) && large(lite, s))
        run(lite, "ANALYZE " + s);
}

void refresh(sqlite3 *lite)
{
    QList<QByteArray> schemas;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(lite, "PRAGMA database_list", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            if (const auto *name = reinterpret_cast<const char *>(sqlite3_column_text(st, 1));
                name && qstrcmp(name, "temp") != 0)
                schemas << QByteArray(name);
    sqlite3_finalize(st);
    for (const QByteArray &name : schemas) {
        const QByteArray s = quoted(name.constData());
        if (!large(lite, s))
            continue;
        if (!hasStatistics(lite, s))
            run(lite, "ANALYZE " + s);
        else
            run(lite, "PRAGMA " + s + ".optimize");
    }
}

} // namespace db::plannerstats
