/*
 * Keeps one process-wide list of seeds, filled by registration objects, and runs those of one kind
 * inside a single transaction, sorted by order and then by name.
 */
#include "Seed.h"

#include "Database.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace db {

namespace {

struct Seed
{
    QString name;
    SeedFunction fill;
    int order = 100;
    SeedKind kind = SeedKind::Always;
};

std::vector<Seed> &seeds()
{
    // Built on first use, so static registrations in other source files can add to it whatever
    // order static objects are constructed in.
    static std::vector<Seed> s;
    return s;
}

std::vector<const Seed *> ordered()
{
    // Pointers into the registry's vector: registering a seed while they are in use would
    // invalidate them.
    std::vector<const Seed *> out;
    for (const Seed &s : seeds())
        out.push_back(&s);
    std::stable_sort(out.begin(), out.end(), [](const Seed *a, const Seed *b) {
        return std::tie(a->order, a->name) < std::tie(b->order, b->name);
    });
    return out;
}

} // namespace

SeedRegistration::SeedRegistration(const QString &name, SeedFunction fill, int order, SeedKind kind)
{
    // A name registered again replaces the earlier seed (as the catalog does with tables).
    auto &all = seeds();
    all.erase(std::remove_if(all.begin(), all.end(), [&](const Seed &s) { return s.name == name; }),
              all.end());
    all.push_back({name, std::move(fill), order, kind});
}

void runSeeds(Database &db, SeedKind kind)
{
    Transaction t(db);
    for (const Seed *s : ordered())
        if (s->kind == kind)
            s->fill(db);
    t.commit();
}

QStringList seedNames()
{
    QStringList out;
    for (const Seed *s : ordered())
        out << s->name;
    return out;
}

} // namespace db
