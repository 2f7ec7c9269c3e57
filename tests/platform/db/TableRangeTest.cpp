/*
 * Checks that a table limited by a range loads just the matching rows where it can, and gives the
 * result expected from index order in any case. Each test starts from seven receipts and eight
 * lines that the fixture inserts by direct SQL. The tests then open tables over that data, move
 * the range and compare the visible codes with fixed lists. Later tests add edits, cached updates
 * and a master link on top of the range, where a row can be current or pending although its values
 * lie outside the bounds. Direct SQL queries confirm what reached the database.
 */
#include "platform/db/DataSource.h"
#include "platform/db/DatasetImpl.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

using namespace db;

namespace {

// Registered at namespace scope so that SetUp can find the definition in the catalog by name and
// create the table from it. The two named indexes give the range cases a case-insensitive order
// and a descending one.
const CatalogRegistration regRecibo([] {
    TableDef t;
    t.name = QStringLiteral("TbrRecibo");
    t.col("Codigo", FieldType::Integer)
        .col("Cliente", FieldType::Integer)
        .col("Serie", FieldType::String, 10)
        .col("Fecha", FieldType::Date)
        .key({"Codigo"})
        .index("PorSerie", {"Serie", "Codigo"}, false, true)
        .index("Inversa", {"Codigo"}, false, false, true);
    return t;
});

const CatalogRegistration regLinea([] {
    TableDef t;
    t.name = QStringLiteral("TbrLinea");
    t.col("IDRecibo", FieldType::Integer)
        .col("Orden", FieldType::Integer)
        .col("Texto", FieldType::String, 20)
        .key({"IDRecibo", "Orden"});
    return t;
});

// Tells how many rows a table holds in memory.
class ProbeTable : public Table
{
public:
    using Table::Table;
    // Reads the protected row store directly, because RecordCount alone could not tell rows that
    // were never fetched from rows that were fetched and then hidden.
    int loaded() const { return int(d->rows.size()); }
};

class TableRangeTest : public test::DbTest
{
protected:
    void SetUp() override
    {
        test::DbTest::SetUp();
        // A skip raised in the base SetUp ends that function only, so without this check the code
        // below would go on to use a database that may not be there.
        if (IsSkipped())
            return;
        for (const char *n : {"TbrRecibo", "TbrLinea"})
            db().createTable(*Catalog::instance().find(QString::fromLatin1(n)));
        // The data covers the edge cases of the ranges: Serie differs by case alone in codes 1 and
        // 2, code 5 is blank in every other column, and code 6 starts with a non-ASCII letter.
        struct R
        {
            int code;
            QVariant client;
            QVariant serie;
            QDate fecha;
        } rows[] = {{1, 1, "A", {2024, 1, 10}},      {2, 2, "a", {2024, 2, 10}},
                    {3, 2, "B", {2024, 3, 10}},      {4, 3, "b", {2024, 4, 10}},
                    {5, QVariant(), QVariant(), {}}, {6, 2, "Ñu", {2024, 6, 10}},
                    {7, 1, "A", {2024, 7, 10}}};
        for (const R &r : rows)
            db().exec("INSERT INTO TbrRecibo (Codigo, Cliente, Serie, Fecha) "
                      "VALUES (:a, :b, :c, :d)",
                      {{":a", r.code},
                       {":b", r.client},
                       {":c", r.serie},
                       {":d", r.fecha.isValid() ? QVariant(r.fecha) : QVariant()}});
        for (int rec : {1, 2})
            for (int orden = 1; orden <= 4; ++orden)
                db().exec("INSERT INTO TbrLinea (IDRecibo, Orden, Texto) VALUES (:a, :b, :c)",
                          {{":a", rec}, {":b", orden}, {":c", QStringLiteral("L%1").arg(orden)}});
    }

    // Walks the whole dataset in its current order and leaves the cursor at the end, so a test
    // that needs a certain record must position again afterwards.
    static QList<int> codes(Dataset &ds, const char *field = "Codigo")
    {
        QList<int> out;
        for (ds.First(); !ds.Eof(); ds.Next())
            out << ds.FieldByName(QString::fromLatin1(field)).AsInteger();
        return out;
    }
};

TEST_P(TableRangeTest, RangeReadsOnlyItsRowsWithTheSameResultAsInMemory)
{
    // Bounds are inclusive and may name fewer fields than the index; a short bound covers every
    // row with that prefix. From {1, 7} to {2, 3} over Cliente;Codigo, the pairs (1,7), (2,2) and
    // (2,3) fit, while (1,1) falls before and (2,6) after. On the descending index the start is
    // the higher value, so 4 to 2 gives 4, 3, 2.
    struct Case
    {
        const char *index; // fields, or "ix:" and a named index
        QVariantList start, end;
        QList<int> expected; // in index order
        bool exact;          // only the range's rows are read
    } cases[] = {
        {"Cliente;Codigo", {2}, {2}, {2, 3, 6}, true},
        {"Cliente;Codigo", {1, 7}, {2, 3}, {7, 2, 3}, false},
        {"Cliente;Codigo", {2}, {2, 3}, {2, 3}, true},
        {"Cliente;Codigo", {}, {1}, {5, 1, 7}, true}, // blanks sort first
        {"Cliente;Codigo", {QVariant()}, {1}, {5, 1, 7}, false},
        {"Cliente;Codigo", {3}, {1}, {}, true},
        {"Cliente", {"2"}, {"2"}, {2, 3, 6}, true},      // text for a number
        {"Serie;Codigo", {"A"}, {"B"}, {1, 7, 3}, true}, // code-point order: "a" > "B"
        {"Serie;Codigo", {"a"}, {"b"}, {2, 4}, true},
        {"Serie;Codigo", {"Ñ"}, {"Ñz"}, {6}, true},
        {"ix:PorSerie", {"a"}, {"a"}, {1, 2, 7}, false}, // case-insensitive index
        {"ix:Inversa", {4}, {2}, {4, 3, 2}, false},
        {"ix:Inversa", {4}, {4}, {4}, true},
        {"Fecha", {QDate(2024, 2, 1)}, {QDate(2024, 4, 10)}, {2, 3, 4}, true},
    };
    for (const Case &c : cases) {
        const QString index = QString::fromUtf8(c.index);
        SCOPED_TRACE(index.toStdString() + " " + QVariant(c.start).toString().toStdString());
        // A range set before opening and one set on an open table take different routes, and both
        // must end with the same rows and the same number loaded.
        for (bool setBeforeOpen : {true, false}) {
            ProbeTable t(&db(), "TbrRecibo");
            if (index.startsWith("ix:"))
                t.SetIndexName(index.mid(3));
            else
                t.SetIndexFieldNames(index);
            if (setBeforeOpen)
                t.SetRange(c.start, c.end);
            t.Open();
            if (!setBeforeOpen)
                t.SetRange(c.start, c.end);
            EXPECT_EQ(codes(t), c.expected);
            if (c.exact)
                EXPECT_EQ(t.loaded(), c.expected.size());
            // Rows left out by the range are not in memory, so cancelling it has to fetch them to
            // get back to all seven.
            t.CancelRange();
            EXPECT_EQ(t.RecordCount(), 7);
        }
    }
}

TEST_P(TableRangeTest, RecordWindowOpensOnOneKey)
{
    ProbeTable t(&db(), "TbrRecibo");
    t.SetRange({3}, {3});
    t.Open();
    EXPECT_EQ(t.loaded(), 1);
    EXPECT_EQ(t.FieldByName("Serie").AsString(), QStringLiteral("B"));
    EXPECT_TRUE(t.FindKey({3}));
    EXPECT_FALSE(t.FindKey({4})); // outside the range
    // Matches "B" of code 3. Code 4 holds exactly "b" but lies outside the range, so it cannot be
    // the match.
    EXPECT_TRUE(t.Locate("Serie", "b", LocateCaseInsensitive));
    EXPECT_FALSE(t.Locate("Codigo", 4));

    t.Edit();
    t.FieldByName("Cliente").SetAsInteger(9);
    t.Post();
    EXPECT_EQ(db().scalar("SELECT Cliente FROM TbrRecibo WHERE Codigo = 3").toInt(), 9);

    // A new record outside the range is written and stays current until the range changes.
    t.Insert();
    t.FieldByName("Codigo").SetAsInteger(20);
    t.FieldByName("Serie").SetAsString("Z");
    t.Post();
    EXPECT_EQ(db().scalar("SELECT Serie FROM TbrRecibo WHERE Codigo = 20").toString(),
              QStringLiteral("Z"));
    EXPECT_EQ(t.FieldByName("Codigo").AsInteger(), 20);
    EXPECT_EQ(codes(t), QList<int>({3, 20}));
    // Rereading applies the bounds 3 to 3 again, which drops code 20 from view although it remains
    // in the database.
    t.Refresh();
    EXPECT_EQ(codes(t), QList<int>({3}));
    t.SetRange({20}, {20});
    EXPECT_EQ(t.loaded(), 1);
    EXPECT_EQ(t.FieldByName("Serie").AsString(), QStringLiteral("Z"));

    t.Delete();
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM TbrRecibo WHERE Codigo = 20").toInt(), 0);

    // Cancelling the range reads the table again, rows written meanwhile included.
    db().exec("INSERT INTO TbrRecibo (Codigo, Cliente) VALUES (30, 1)");
    t.CancelRange();
    EXPECT_EQ(codes(t), QList<int>({1, 2, 3, 4, 5, 6, 7, 30}));
}

// With cached updates, the database rows and the pending changes disagree until ApplyUpdates, so
// each new range has to be judged by the pending values.
TEST_P(TableRangeTest, PendingCachedRowsFollowTheRange)
{
    Table t(&db(), "TbrRecibo");
    t.SetIndexFieldNames("Cliente;Codigo");
    t.SetCachedUpdates(true);
    t.SetRange({2}, {2});
    t.Open();
    ASSERT_EQ(codes(t), QList<int>({2, 3, 6}));
    t.First();
    t.Edit();
    t.FieldByName("Cliente").SetAsInteger(3); // Codigo 2 moves out of the range
    t.Post();
    EXPECT_EQ(t.FieldByName("Codigo").AsInteger(), 2);
    t.Insert();
    t.FieldByName("Codigo").SetAsInteger(40);
    t.FieldByName("Cliente").SetAsInteger(2);
    t.Post();
    ASSERT_TRUE(t.Locate("Codigo", 40));
    t.Delete(); // removed before it was written
    ASSERT_TRUE(t.Locate("Codigo", 3));
    t.Delete();
    EXPECT_EQ(codes(t), QList<int>({6, 2})); // Codigo 2 sorts after, by its new Cliente

    // Read again: the pending changes stay and show where their values fall.
    t.SetRange({3}, {3});
    // The database still has Cliente 2 for code 2, so a query for Cliente 3 finds code 4 alone;
    // code 2 appears because of its pending value.
    EXPECT_EQ(codes(t), QList<int>({2, 4}));
    t.SetRange({2}, {2});
    EXPECT_EQ(codes(t), QList<int>({6}));
    // Code 2 is outside the current range at this point, yet its change must be written along with
    // the deletion of code 3.
    t.ApplyUpdates();
    EXPECT_EQ(db().scalar("SELECT Cliente FROM TbrRecibo WHERE Codigo = 2").toInt(), 3);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM TbrRecibo WHERE Codigo IN (3, 40)").toInt(), 0);
    t.Refresh();
    EXPECT_EQ(codes(t), QList<int>({6}));
}

// The range and the master link both apply: a detail row shows when it lies within the bounds and
// also belongs to the current master.
TEST_P(TableRangeTest, DetailWithARange)
{
    Table master(&db(), "TbrRecibo");
    DataSource src(&master);
    ProbeTable detail(&db(), "TbrLinea");
    detail.SetIndexFieldNames("IDRecibo;Orden");
    detail.SetMasterSource(&src, "Codigo", "IDRecibo");
    master.Open();
    detail.SetRange({1, 2}, {1, 3});
    detail.Open();
    EXPECT_EQ(codes(detail, "Orden"), QList<int>({2, 3}));
    EXPECT_EQ(detail.loaded(), 2);
    master.Next(); // Codigo 2: the range's rows of another master are not shown
    EXPECT_TRUE(detail.IsEmpty());
    detail.SetRange({2, 2}, {2, 3});
    EXPECT_EQ(codes(detail, "Orden"), QList<int>({2, 3}));
    // Orden 9 is beyond the upper bound 3, but the new row stays visible like any record just
    // posted, and takes its IDRecibo from the master.
    detail.Append();
    detail.FieldByName("Orden").SetAsInteger(9);
    detail.Post();
    EXPECT_EQ(detail.FieldByName("IDRecibo").AsInteger(), 2);
    EXPECT_EQ(codes(detail, "Orden"), QList<int>({2, 3, 9}));
    master.First();
    EXPECT_TRUE(detail.IsEmpty());
}

TRAMONTA_DB_TEST_SUITE(TableRangeTest);

} // namespace
