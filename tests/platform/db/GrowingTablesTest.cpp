// A batch that grows a table makes its statistics be taken again, so that a lookup kept
// prepared since the table was empty is planned again on what the table holds.

#include "platform/db/GrowingTables.h"
#include "platform/db/PagedUnits.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

using namespace db;

namespace {

const CatalogRegistration regCrece([] {
    TableDef t;
    t.name = QStringLiteral("CreceAsi");
    t.col("Codigo", FieldType::AutoInc)
        .col("TD", FieldType::String, 3)
        .col("ND", FieldType::Integer)
        .key({"Codigo"})
        .index("Doc", {"TD", "ND"});
    return t;
});

class GrowingTablesTest : public test::DbTest
{
};

TEST_P(GrowingTablesTest, ALookupPreparedOnTheEmptyTableIsPlannedAgainOnceItHasGrown)
{
    if (dialect() != Dialect::PostgreSQL)
        GTEST_SKIP() << "SQLite: PlannerStatsTest";
    db().createTable(*Catalog::instance().find(QStringLiteral("CreceAsi")));
    const QString lookup =
        QStringLiteral("SELECT MIN(Codigo) FROM CreceAsi WHERE TD = 'SRC' AND ND = :n");
    GrowingTables crecen({{&db(), QStringLiteral("CreceAsi")}}, 10);
    EXPECT_EQ(crecen.analysed(), 0);
    // Run often enough on the empty table for the server to settle on one plan for it.
    for (int i = 0; i < 10; ++i)
        db().scalar(lookup, {{QStringLiteral(":n"), i}});

    // The batch: 40,000 rows in units of 1,000, told after each.
    for (int u = 0; u < 40; ++u) {
        Transaction tx(db());
        db().exec(QStringLiteral("INSERT INTO CreceAsi (TD, ND) SELECT 'SRC', g FROM "
                                 "generate_series(CAST(:a AS INTEGER), CAST(:b AS INTEGER)) AS g"),
                  {{QStringLiteral(":a"), u * 1000}, {QStringLiteral(":b"), u * 1000 + 999}});
        tx.commit();
        crecen.unitDone();
    }
    EXPECT_GE(crecen.analysed(), 1);
    EXPECT_GT(db().scalar(QStringLiteral("SELECT reltuples FROM pg_class WHERE oid = "
                                         "to_regclass(:t)"),
                          {{QStringLiteral(":t"), db().schemaName() + QStringLiteral(".creceasi")}})
                  .toDouble(),
              0);
    EXPECT_EQ(db().scalar(lookup, {{QStringLiteral(":n"), 12345}}).toInt(), 12346);

    // The lookup kept prepared now reads the document index.
    const QString nombre =
        db().scalar(QStringLiteral("SELECT name FROM pg_prepared_statements WHERE statement "
                                   "LIKE '%MIN(Codigo) FROM CreceAsi%' AND statement NOT LIKE "
                                   "'%pg_prepared_statements%'"))
            .toString();
    ASSERT_FALSE(nombre.isEmpty());
    const ResultSet plan = db().select(QStringLiteral("EXPLAIN EXECUTE %1(7)").arg(nombre));
    QStringList lineas;
    for (const auto &f : plan.rows)
        lineas << f.value(0).toString();
    const QString texto = lineas.join(QLatin1Char('\n'));
    EXPECT_TRUE(texto.contains(QLatin1String("Index"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QLatin1String("Seq Scan"))) << texto.toStdString();
}

// A batch committing pages of units: the check is made between the units of a page too, and
// counts the page's own rows.
TEST_P(GrowingTablesTest, UnitsCommittedInPagesAreCheckedBetweenUnits)
{
    if (dialect() != Dialect::PostgreSQL)
        GTEST_SKIP() << "SQLite: PlannerStatsTest";
    db().createTable(*Catalog::instance().find(QStringLiteral("CreceAsi")));
    GrowingTables crecen({{&db(), QStringLiteral("CreceAsi")}}, 3);
    PagedUnits paginas(db(), 8);
    for (int u = 0; u < 16; ++u) {
        Transaction tx(db());
        db().exec(QStringLiteral("INSERT INTO CreceAsi (TD, ND) SELECT 'SRC', g FROM "
                                 "generate_series(CAST(:a AS INTEGER), CAST(:b AS INTEGER)) AS g"),
                  {{QStringLiteral(":a"), u * 1000}, {QStringLiteral(":b"), u * 1000 + 999}});
        tx.commit();
        paginas.next();
        crecen.unitDone();
        if (u == 5) // first checked after the third unit, inside the first page
            EXPECT_GE(crecen.analysed(), 1);
    }
    paginas.finish();
    EXPECT_GE(crecen.analysed(), 2);
}

TRAMONTA_DB_TEST_SUITE(GrowingTablesTest);

} // namespace
