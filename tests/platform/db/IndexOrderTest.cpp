// The first page of a table opened on any of its indexes is read from that index, without
// sorting the table: the indexes order blanks and the key as the paging statements do.

#include "platform/db/Table.h"
#include "support/TestDb.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace db;

namespace {

class IndexOrderTest : public test::DbTest
{
protected:
    // The plan of a statement, one line per step.
    QStringList plan(const QString &sql, const Params &params)
    {
        const bool lite = dialect() == Dialect::SQLite;
        const ResultSet rs = db().select(
            (lite ? QStringLiteral("EXPLAIN QUERY PLAN ") : QStringLiteral("EXPLAIN ")) + sql,
            params);
        QStringList lines;
        for (const auto &row : rs.rows)
            lines << row.value(lite ? 3 : 0).toString();
        return lines;
    }
    // A sort of the whole result (not the sort of the rows of one value of the index).
    static bool sortsAll(const QStringList &plan)
    {
        static const QRegularExpression pg(QStringLiteral("(^|->)\\s*Sort\\b"));
        for (const QString &l : plan)
            if (pg.match(l).hasMatch() || l.contains(QLatin1String("TEMP B-TREE FOR ORDER BY")))
                return true;
        return false;
    }
};

TEST_P(IndexOrderTest, TheFirstPageOfEveryIndexOfClientsIsReadFromTheIndex)
{
    const TableDef *def = Catalog::instance().find(QStringLiteral("Cliente"));
    ASSERT_TRUE(def);
    db().createTable(*def);
    {
        // Blanks in every indexed column on some rows, repeated values on others.
        Transaction tx(db());
        for (int i = 1; i <= 3000; ++i) {
            const bool blank = i % 5 == 0;
            auto t = [&](const QString &s) { return blank ? QVariant() : QVariant(s); };
            db().exec(QStringLiteral("INSERT INTO Cliente (Codigo, Cliente, Nif, Telefono1, "
                                     "Telefono2, Fax, Movil, Direccion, Persona, Email, Marca, "
                                     "Fecha) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {{QString(), i},
                       {QString(), t(QStringLiteral("Cliente %1").arg(i % 700))},
                       {QString(),
                        t(QStringLiteral("%1X").arg(i * 7919 % 100000, 8, 10, QLatin1Char('0')))},
                       {QString(), t(QString::number(600000000 + i % 900))},
                       {QString(), t(QString::number(910000000 + i))},
                       {QString(), t(QString::number(920000000 + i % 50))},
                       {QString(), t(QString::number(630000000 + i))},
                       {QString(), t(QStringLiteral("Calle %1").arg(i % 300))},
                       {QString(), t(QStringLiteral("Persona %1").arg(i % 40))},
                       {QString(), t(QStringLiteral("c%1@correo.es").arg(i))},
                       {QString(), t(QStringLiteral("M%1").arg(i % 3))},
                       {QString(), blank ? QVariant() : QVariant(QDate(2020, 1, 1).addDays(i))}});
        }
        tx.commit();
    }
    db().exec(QStringLiteral("ANALYZE"));
    // The planner is left no way to order but an index: a plan that still sorts has none.
    if (dialect() == Dialect::PostgreSQL)
        db().exec(QStringLiteral("SET enable_sort = off"));

    int indexes = 0;
    for (const IndexDef &ix : def->indexes) {
        QString sql;
        Params params;
        db().setTrace([&](const QString &s, const Params &p) {
            if (sql.isEmpty() && s.contains(QLatin1String(" ORDER BY ")) &&
                s.contains(QLatin1String(" LIMIT "))) {
                sql = s;
                params = p;
            }
        });
        Table t(&db(), QStringLiteral("Cliente"));
        t.SetIndexName(ix.name);
        t.Open();
        db().setTrace({});
        ASSERT_FALSE(sql.isEmpty()) << "no first page read on " << ix.name.toStdString();
        const QStringList p = plan(sql, params);
        EXPECT_FALSE(sortsAll(p)) << ix.name.toStdString() << ": " << sql.toStdString() << "\n"
                                  << p.join(QLatin1Char('\n')).toStdString();
        // And read back to front (the last page) as well.
        sql.clear();
        db().setTrace([&](const QString &s, const Params &pp) {
            if (sql.isEmpty() && s.contains(QLatin1String(" ORDER BY ")) &&
                s.contains(QLatin1String(" LIMIT "))) {
                sql = s;
                params = pp;
            }
        });
        t.Last();
        db().setTrace({});
        if (!sql.isEmpty()) {
            const QStringList q = plan(sql, params);
            EXPECT_FALSE(sortsAll(q)) << ix.name.toStdString() << ": " << sql.toStdString() << "\n"
                                      << q.join(QLatin1Char('\n')).toStdString();
        }
        ++indexes;
    }
    EXPECT_EQ(indexes, int(def->indexes.size()));
    if (dialect() == Dialect::PostgreSQL)
        db().exec(QStringLiteral("RESET enable_sort"));
}

TRAMONTA_DB_TEST_SUITE(IndexOrderTest);

} // namespace
