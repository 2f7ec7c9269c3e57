#include "GrowingTables.h"

#include "Database.h"
#include "PagedUnits.h"
#include "PlannerStats.h"

namespace db {

namespace {

// A table smaller than this is read whole by any plan at little cost.
constexpr qint64 kMinPages = 16;

} // namespace

GrowingTables::GrowingTables(std::vector<std::pair<Database *, QString>> tables, int every)
    : m_tables(std::move(tables)), m_every(qMax(every, 1))
{
    check();
}

void GrowingTables::unitDone()
{
    // A check falling inside a transaction (a batch that commits a page of units at a time)
    // is made at the first unit done outside one.
    if (++m_units % m_every == 0)
        m_due = true;
    if (m_due)
        check();
}

void GrowingTables::check()
{
    Database *db = nullptr;
    QString list;
    Params p;
    bool liteDone = false;
    for (const auto &[base, table] : m_tables) {
        if (base && base->isOpen() && base->dialect() == Dialect::SQLite && !liteDone) {
            // SQLite measures the tables itself: those planned on whose statistics are
            // outgrown are analysed again.
            if (base->inTransaction() && !PagedUnits::betweenDocuments(*base))
                return;
            refreshPlannerStatistics(*base);
            liteDone = true;
        }
        if (!base || !base->isOpen() || base->dialect() != Dialect::PostgreSQL)
            continue;
        db = db ? db : base;
        list += (p.isEmpty() ? QStringLiteral("to_regclass(:t%1)")
                             : QStringLiteral(", to_regclass(:t%1)"))
                    .arg(p.size());
        p.append({QStringLiteral(":t%1").arg(p.size()),
                  base->schemaName() + QLatin1Char('.') + table.toLower()});
    }
    // ANALYZE holds its lock until the transaction ends: only between units (also between
    // the units of a page, whose transaction goes on; the page's own rows are counted).
    if (!db) {
        m_due = false;
        return;
    }
    if (db->inTransaction() && !PagedUnits::betweenDocuments(*db))
        return;
    m_due = false;
    // relpages: the size when the statistics were taken (0: never); the file's size now.
    const ResultSet rs = db->select(
        QStringLiteral(
            "SELECT quote_ident(n.nspname) || '.' || quote_ident(c.relname), c.relpages, "
            "pg_relation_size(c.oid) / CAST(current_setting('block_size') AS INTEGER) "
            "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
            "WHERE c.oid IN (%1)")
            .arg(list),
        p);
    for (const auto &row : rs.rows) {
        const qint64 before = row.value(1).toLongLong();
        const qint64 now = row.value(2).toLongLong();
        if (now >= kMinPages && now >= before + before / 2 + 1) {
            db->exec(QStringLiteral("ANALYZE ") + row.value(0).toString());
            ++m_analysed;
        }
    }
}

} // namespace db
