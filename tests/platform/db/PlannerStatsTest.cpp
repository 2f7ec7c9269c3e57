// SQLite's planner gets statistics on large files: when a file is opened (the data, a year's
// books) and after a batch has grown a table. Small files are left as they are. (PostgreSQL
// keeps its own statistics.)

#include "platform/db/GrowingTables.h"
#include "platform/db/PlannerStats.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

using namespace db;

namespace {

// Rows of about 150 bytes from `desde` on, a date each (over eight years) and a text.
void llena(Database &b, const QString &tabla, int desde, int filas)
{
    b.exec(QStringLiteral("WITH RECURSIVE g(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM g WHERE "
                          "i < %2) INSERT INTO %3.%4 (Codigo, Fecha, Relleno) SELECT i, "
                          "date('2015-01-01', '+' || (i % 3000) || ' day'), printf('%.120c', 'x') "
                          "FROM g")
               .arg(desde)
               .arg(desde + filas - 1)
               .arg(b.schemaName(), tabla));
}

void creaTabla(Database &b, const QString &tabla)
{
    b.exec(QStringLiteral("CREATE TABLE %1.%2 (Codigo INTEGER PRIMARY KEY, Fecha TEXT, Relleno "
                          "TEXT)")
               .arg(b.schemaName(), tabla));
    b.exec(QStringLiteral("CREATE INDEX %1.%2_Fecha ON %2 (Fecha)").arg(b.schemaName(), tabla));
}

// The rows the statistics give a table (its first index's), 0 when it has none.
qint64 filasSegun(Database &b, const QString &esquema, const QString &tabla)
{
    if (b.scalar(QStringLiteral("SELECT COUNT(*) FROM %1.sqlite_master WHERE name = "
                                "'sqlite_stat1'")
                     .arg(esquema))
            .toInt() == 0)
        return 0;
    return b.scalar(QStringLiteral("SELECT stat FROM %1.sqlite_stat1 WHERE tbl = :t AND idx IS "
                                   "NOT NULL")
                        .arg(esquema),
                    {{QStringLiteral(":t"), tabla}})
        .toString()
        .section(QLatin1Char(' '), 0, 0)
        .toLongLong();
}

TEST(PlannerStatsTest, ALargeFileHasStatisticsWhenOpenedOrAttachedAgainASmallOneNone)
{
    test::TestDb env(Dialect::SQLite);
    Database b(QStringLiteral("DBSEG"));
    b.open(env.location());
    creaTabla(b, QStringLiteral("Estad"));
    llena(b, QStringLiteral("Estad"), 1, 10);
    b.close();
    b.open(env.location());
    EXPECT_EQ(filasSegun(b, QStringLiteral("main"), QStringLiteral("Estad")), 0)
        << "a small file is left without statistics";

    llena(b, QStringLiteral("Estad"), 11, 40000);
    b.close();
    b.open(env.location());
    EXPECT_GT(filasSegun(b, QStringLiteral("main"), QStringLiteral("Estad")), 20000);

    // A year's books of the same size get theirs when attached again.
    {
        Database y(QStringLiteral("DBEMP"));
        y.open(env.yearLocation(QStringLiteral("202400")));
        creaTabla(y, QStringLiteral("EstadEj"));
        llena(y, QStringLiteral("EstadEj"), 1, 40000);
        y.close();
        y.open(env.yearLocation(QStringLiteral("202400")));
        EXPECT_GT(filasSegun(b, y.schemaName(), QStringLiteral("EstadEj")), 20000);
    }
}

// A batch that grows a table of a large file: the lookups planned on it make SQLite take its
// statistics again once it has outgrown them, between the batch's units.
TEST(PlannerStatsTest, ATableABatchGrowsIsAnalysedAgainBetweenUnits)
{
    test::TestDb env(Dialect::SQLite);
    Database b(QStringLiteral("DBSEG"));
    b.open(env.location());
    creaTabla(b, QStringLiteral("Estad"));
    llena(b, QStringLiteral("Estad"), 1, 40000);
    creaTabla(b, QStringLiteral("Crece"));
    llena(b, QStringLiteral("Crece"), 1, 10);
    b.close();
    b.open(env.location());
    ASSERT_EQ(filasSegun(b, QStringLiteral("main"), QStringLiteral("Crece")), 10);

    GrowingTables crecen({{&b, QStringLiteral("Crece")}}, 5);
    const QString busca = QStringLiteral("SELECT MIN(Codigo) FROM Crece WHERE Fecha = :f");
    for (int u = 0; u < 20; ++u) {
        Transaction tx(b);
        llena(b, QStringLiteral("Crece"), 11 + u * 1000, 1000);
        b.scalar(busca, {{QStringLiteral(":f"), QStringLiteral("2016-03-01")}});
        tx.commit();
        crecen.unitDone();
    }
    // Analysed again once at least (SQLite's measure of the table is an estimate).
    EXPECT_GT(filasSegun(b, QStringLiteral("main"), QStringLiteral("Crece")), 1000);
}

} // namespace
