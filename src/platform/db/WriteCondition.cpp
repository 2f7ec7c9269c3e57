#include "WriteCondition.h"

#include "Database.h"

#include <QScopedValueRollback>
#include <algorithm>
#include <vector>

namespace db {

namespace {
std::vector<WriteCondition *> &held()
{
    static std::vector<WriteCondition *> conditions;
    return conditions;
}
bool g_checking = false;
} // namespace

WriteCondition::WriteCondition(Database &db, std::function<void()> check)
    : m_db(db), m_check(std::move(check))
{
    held().push_back(this);
}

WriteCondition::~WriteCondition()
{
    std::erase(held(), this);
}

void checkWriteConditions(Database &db, const QString &table)
{
    // What a check reads (or notes) is no write to check again.
    if (held().empty() || g_checking ||
        table.startsWith(QLatin1String("tramonta_"), Qt::CaseInsensitive))
        return;
    QScopedValueRollback<bool> checking(g_checking, true);
    // A copy: a check that refuses may end the route that holds it.
    const std::vector<WriteCondition *> now = held();
    for (WriteCondition *c : now)
        if (std::find(held().begin(), held().end(), c) != held().end() &&
            (&c->m_db == &db || c->m_db.sharesConnectionWith(db)) && c->m_check)
            c->m_check();
}

} // namespace db
