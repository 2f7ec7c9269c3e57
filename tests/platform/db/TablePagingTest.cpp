#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

using namespace db;

namespace {

const CatalogRegistration regPagina([] {
    TableDef t;
    t.name = QStringLiteral("PagRecibo");
    t.col("Codigo", FieldType::Integer)
        .col("Cliente", FieldType::Integer)
        .col("Nombre", FieldType::String, 20)
        .col("Importe", FieldType::Currency)
        .key({"Codigo"})
        .index("Cliente", {"Cliente"});
    return t;
});

const CatalogRegistration regLinea([] {
    TableDef t;
    t.name = QStringLiteral("PagLinea");
    t.col("Recibo", FieldType::Integer).col("Linea", FieldType::Integer).key({"Recibo", "Linea"});
    return t;
});

const CatalogRegistration regValor([] {
    TableDef t;
    t.name = QStringLiteral("PagValor");
    t.col("Codigo", FieldType::Integer)
        .col("Serie", FieldType::String, 60)
        .col("Fecha", FieldType::Date)
        .col("Importe", FieldType::Currency)
        .col("Cliente", FieldType::Integer)
        .key({"Codigo"});
    return t;
});

// Rows 1..n: Cliente = Codigo % 4 (blank for multiples of 7), Nombre "R<code>",
// Importe = Codigo * 10.
class TablePagingTest : public test::DbTest
{
protected:
    void SetUp() override
    {
        test::DbTest::SetUp();
        if (IsSkipped())
            return;
        db().createTable(*Catalog::instance().find("PagRecibo"));
        db().createTable(*Catalog::instance().find("PagLinea"));
    }
    void seed(int n)
    {
        for (int i = 1; i <= n; ++i)
            add(db(), i);
    }
    static void add(Database &b, int code)
    {
        b.exec("INSERT INTO PagRecibo (Codigo, Cliente, Nombre, Importe) VALUES (:c, :l, :n, :i)",
               {{":c", code},
                {":l", code % 7 == 0 ? QVariant() : QVariant(code % 4)},
                {":n", QStringLiteral("R%1").arg(code)},
                {":i", code * 10.0}});
    }
    static QList<int> forward(Table &t)
    {
        QList<int> out;
        for (t.First(); !t.Eof(); t.Next())
            out << t.FieldByName("Codigo").AsInteger();
        return out;
    }
    static QList<int> backward(Table &t)
    {
        QList<int> out;
        for (t.Last(); !t.Bof(); t.Prior())
            out << t.FieldByName("Codigo").AsInteger();
        return out;
    }
    static QList<int> range(int from, int to)
    {
        QList<int> out;
        for (int i = from; i <= to; ++i)
            out << i;
        return out;
    }
    // What a dataset holding every row shows: the reference for the paged one.
    static QList<int> whole(Table &t, const QString &indexName = {})
    {
        Table all(t.database(), t.TableName());
        all.SetCachedUpdates(true); // holds all its rows
        all.SetIndexName(indexName);
        all.SetFilterOptions(t.FilterOptions());
        all.SetFilter(t.Filter());
        all.OnFilterRecord = t.OnFilterRecord;
        all.SetFiltered(t.Filtered());
        all.Open();
        return forward(all);
    }
};

TEST_P(TablePagingTest, PagesInBothDirectionsWithChangesInBetween)
{
    seed(120);
    Table t(&db(), "PagRecibo");
    t.SetPageSize(2);
    t.Open();
    EXPECT_TRUE(t.Paged());
    EXPECT_EQ(t.RecordCount(), 120);
    EXPECT_EQ(forward(t), range(1, 120));
    QList<int> down = range(1, 120);
    std::reverse(down.begin(), down.end());
    EXPECT_EQ(backward(t), down);

    // Another workstation changes rows the cursor has not read yet: the pages read later
    // see them.
    Database other("OTRO");
    other.open(env().location());
    t.Refresh();
    QList<int> seen;
    for (t.First(); seen.size() < 7; t.Next())
        seen << t.FieldByName("Codigo").AsInteger();
    other.exec("DELETE FROM PagRecibo WHERE Codigo IN (60, 61)");
    add(other, 200);
    for (; !t.Eof(); t.Next())
        seen << t.FieldByName("Codigo").AsInteger();
    QList<int> expected = range(1, 120);
    expected.removeAll(60);
    expected.removeAll(61);
    expected << 200;
    EXPECT_EQ(seen, expected);

    // Backwards from the end, with rows deleted and added before the cursor gets there.
    seen.clear();
    for (t.Last(); seen.size() < 6; t.Prior())
        seen << t.FieldByName("Codigo").AsInteger();
    other.exec("DELETE FROM PagRecibo WHERE Codigo = 3");
    add(other, 0);
    for (; !t.Bof(); t.Prior())
        seen << t.FieldByName("Codigo").AsInteger();
    std::reverse(expected.begin(), expected.end());
    expected.removeAll(3);
    expected << 0;
    EXPECT_EQ(seen, expected);

    // Counting, numbers and moves by many rows.
    t.Refresh();
    EXPECT_EQ(t.RecordCount(), 119);
    t.Last();
    EXPECT_EQ(t.RecNo(), 119);
    EXPECT_EQ(t.FieldByName("Codigo").AsInteger(), 200);
    t.SetRecNo(12);
    EXPECT_EQ(t.RecNo(), 12);
    EXPECT_EQ(t.FieldByName("Codigo").AsInteger(), 12); // 0, 1, 2, 4, 5 ... 12
    EXPECT_EQ(t.MoveBy(-9), -9);
    EXPECT_EQ(t.FieldByName("Codigo").AsInteger(), 2);
    EXPECT_EQ(t.RecNo(), 3);
    EXPECT_EQ(t.MoveBy(200), 116);
    EXPECT_TRUE(t.Eof());
}

TEST_P(TablePagingTest, PostsAndDeletesKeepTheWindowRight)
{
    seed(30);
    Table t(&db(), "PagRecibo");
    t.SetPageSize(4);
    t.Open();
    // A row beyond the rows read becomes current; walking goes on from it.
    t.Append();
    t.FieldByName("Codigo").SetAsInteger(25);
    t.FieldByName("Nombre").SetAsString("nuevo");
    EXPECT_THROW(t.Post(), KeyViolation);
    t.FieldByName("Codigo").SetAsInteger(35);
    t.Post();
    EXPECT_EQ(t.FieldByName("Codigo").AsInteger(), 35);
    t.Prior();
    EXPECT_EQ(t.FieldByName("Codigo").AsInteger(), 30);
    t.Edit();
    t.FieldByName("Codigo").SetAsInteger(0); // moves far back
    t.Post();
    EXPECT_EQ(t.FieldByName("Nombre").AsString(), QStringLiteral("R30"));
    EXPECT_EQ(t.RecNo(), 1);
    t.Next();
    EXPECT_EQ(t.FieldByName("Codigo").AsInteger(), 1);
    EXPECT_EQ(t.RecNo(), 2);
    // Deleting the last row read brings the next one in.
    t.First();
    t.MoveBy(3);
    const int at = t.FieldByName("Codigo").AsInteger();
    t.Delete();
    EXPECT_GT(t.FieldByName("Codigo").AsInteger(), at);
    EXPECT_EQ(t.RecordCount(), 30);
    QList<int> all = forward(t);
    EXPECT_EQ(all.size(), 30);
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    EXPECT_EQ(all.back(), 35);
    EXPECT_EQ(all.front(), 0);
}

TEST_P(TablePagingTest, PagingBackAfterRowsLeaveTheWindowGivesEachRowAtItsPlace)
{
    seed(300);
    Table t(&db(), "PagRecibo");
    t.SetPageSize(4);
    t.Open();
    // Each row and its number, from the current one back to the first.
    auto back = [](Table &t) {
        QList<QPair<int, int>> out;
        for (; !t.Bof(); t.Prior())
            out.append({t.FieldByName("Codigo").AsInteger(), t.RecNo()});
        return out;
    };
    // What a fresh open shows, from the row given back to the first.
    auto fresh = [&](int from) {
        const QList<int> all = whole(t);
        QList<QPair<int, int>> out;
        for (int i = int(all.indexOf(from)); i >= 0; --i)
            out.append({all[i], i + 1});
        return out;
    };
    // A long walk forward leaves the first rows behind the window.
    for (t.First(); t.FieldByName("Codigo").AsInteger() < 250; t.Next()) {
    }
    EXPECT_EQ(t.RecNo(), 250);
    EXPECT_EQ(back(t), fresh(250));
    // Rows appended after such a walk leave more behind: the numbers still count them.
    for (t.First(); !t.Eof(); t.Next()) {
    }
    auto append = [&t](int from, int to) {
        for (int code = from; code <= to; ++code) {
            t.Append();
            t.FieldByName("Codigo").SetAsInteger(code);
            t.FieldByName("Nombre").SetAsString(QStringLiteral("N%1").arg(code));
            t.Post();
        }
    };
    append(401, 420);
    EXPECT_EQ(t.RecNo(), 320);
    EXPECT_EQ(back(t), fresh(420));

    // Rows appended one after another leave those before them behind too, from a window
    // that held every row.
    db().exec("DELETE FROM PagRecibo WHERE Codigo > 3");
    t.Close();
    t.Open();
    t.Last();
    append(301, 320);
    EXPECT_EQ(t.RecNo(), 23);
    EXPECT_EQ(back(t), fresh(320));
}

TEST_P(TablePagingTest, ManyRowsAppendedInATransactionPageBackAndRollBack)
{
    // Rows 1..10 there; 11..300 appended in a transaction through a table reading pages of
    // four. Then, with the window where the appending left it, after walking back to the
    // first rows, or after walking back into the middle of the new rows: the transaction
    // commits or rolls back.
    enum Then { StayAtEnd, BackToFirst, BackToMiddle };
    for (const Then then : {StayAtEnd, BackToFirst, BackToMiddle}) {
        for (const bool commit : {false, true}) {
            SCOPED_TRACE(testing::Message() << "then " << then << " commit " << commit);
            db().exec("DELETE FROM PagRecibo");
            seed(10);
            Table t(&db(), "PagRecibo");
            t.SetPageSize(4);
            t.Open();
            Bookmark mark;
            {
                Transaction tx(db());
                for (int code = 11; code <= 300; ++code) {
                    t.Append();
                    t.FieldByName("Codigo").SetAsInteger(code);
                    t.FieldByName("Nombre").SetAsString(QStringLiteral("N%1").arg(code));
                    t.Post();
                    ASSERT_EQ(t.State(), DatasetState::Browse);
                    ASSERT_EQ(t.FieldByName("Codigo").AsInteger(), code);
                    if (code == 12)
                        mark = t.GetBookmark();
                }
                EXPECT_EQ(t.RecNo(), 300);
                EXPECT_EQ(t.RecordCount(), 300);
                EXPECT_FALSE(t.Eof());
                t.Next();
                EXPECT_TRUE(t.Eof());
                if (then == BackToFirst) {
                    QList<int> down = range(1, 300);
                    std::reverse(down.begin(), down.end());
                    EXPECT_EQ(backward(t), down);
                    EXPECT_EQ(t.FieldByName("Codigo").AsInteger(), 1);
                    EXPECT_EQ(forward(t), range(1, 300));
                    t.GotoBookmark(mark);
                    EXPECT_EQ(t.FieldByName("Nombre").AsString(), QStringLiteral("N12"));
                    t.First();
                } else if (then == BackToMiddle) {
                    EXPECT_EQ(t.MoveBy(-150), -150);
                    EXPECT_EQ(t.FieldByName("Codigo").AsInteger(), 150);
                    EXPECT_EQ(t.RecNo(), 150);
                }
                if (commit)
                    tx.commit();
            }
            const QList<int> expected = commit ? range(1, 300) : range(1, 10);
            EXPECT_EQ(t.State(), DatasetState::Browse);
            EXPECT_FALSE(t.IsEmpty());
            EXPECT_EQ(t.RecordCount(), expected.size());
            EXPECT_FALSE(t.FieldByName("Codigo").IsNull());
            EXPECT_EQ(forward(t), expected);
            QList<int> down = expected;
            std::reverse(down.begin(), down.end());
            EXPECT_EQ(backward(t), down);
            EXPECT_EQ(t.BookmarkValid(mark), commit);
            // Editing a row after it: no clash with the rows undone or kept.
            t.First();
            t.Edit();
            t.FieldByName("Nombre").SetAsString("otra");
            t.Post();
            Table check(&db(), "PagRecibo");
            check.SetCachedUpdates(true); // every row in memory
            check.Open();
            EXPECT_EQ(forward(check), expected);
        }
    }
}

TEST_P(TablePagingTest, ManyCachedAppendsStayPendingUntilAppliedForGood)
{
    seed(10);
    Table t(&db(), "PagRecibo");
    t.SetPageSize(4);
    t.SetCachedUpdates(true);
    t.Open();
    for (int code = 300; code > 10; --code) { // each before the rows posted so far
        t.Append();
        t.FieldByName("Codigo").SetAsInteger(code);
        t.Post();
    }
    EXPECT_EQ(forward(t), range(1, 300));
    {
        Transaction tx(db());
        t.ApplyUpdates();
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM PagRecibo").toInt(), 300);
    } // rolled back: pending again
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM PagRecibo").toInt(), 10);
    EXPECT_EQ(forward(t), range(1, 300));
    t.ApplyUpdates();
    Table check(&db(), "PagRecibo");
    check.SetPageSize(4);
    check.Open();
    EXPECT_EQ(forward(check), range(1, 300));
}

TEST_P(TablePagingTest, AWalkThroughEveryRowReadsEverBiggerPages)
{
    {
        Transaction tx(db());
        seed(1000);
        tx.commit();
    }
    Table t(&db(), "PagRecibo");
    t.SetPageSize(2);
    t.Open();
    int pages = 0;
    db().setTrace([&](const QString &s, const Params &) {
        if (s.startsWith(QLatin1String("SELECT")) && s.contains(QLatin1String(" LIMIT ")))
            ++pages;
    });
    // Pages of 20 rows would take 50 statements each way; doubling pages take a few.
    const QList<int> all = range(1, 1000);
    EXPECT_EQ(forward(t), all);
    EXPECT_LE(pages, 8);
    pages = 0;
    QList<int> down = all;
    std::reverse(down.begin(), down.end());
    EXPECT_EQ(backward(t), down);
    EXPECT_LE(pages, 8);
    db().setTrace({});
}

TEST_P(TablePagingTest, BookmarksSurvivePaging)
{
    seed(400);
    Table t(&db(), "PagRecibo");
    t.SetPageSize(3);
    t.Open();
    t.MoveBy(4);
    const Bookmark b = t.GetBookmark();
    while (!t.Eof())
        t.Next(); // the window has long dropped row 5
    EXPECT_TRUE(t.BookmarkValid(b));
    t.GotoBookmark(b);
    EXPECT_EQ(t.FieldByName("Codigo").AsInteger(), 5);
    t.Next();
    EXPECT_EQ(t.FieldByName("Codigo").AsInteger(), 6);
    t.Last();
    db().exec("DELETE FROM PagRecibo WHERE Codigo = 5");
    EXPECT_FALSE(t.BookmarkValid(b));
    EXPECT_THROW(t.GotoBookmark(b), Error);
}

TEST_P(TablePagingTest, SearchesRunInTheDatabase)
{
    seed(60);
    Table t(&db(), "PagRecibo");
    t.SetPageSize(5);
    t.Open();
    struct Case
    {
        const char *fields;
        QVariantList values;
        int options;
        int code; // 0: not found
    } cases[] = {
        {"Codigo", {44}, LocateNone, 44},
        {"Codigo", {61}, LocateNone, 0},
        {"Cliente", {3}, LocateNone, 3},
        {"Cliente", {QVariant()}, LocateNone, 7},
        {"Cliente;Importe", {1, 450.0}, LocateNone, 45},
        {"Nombre", {"r5"}, LocateNone, 0},
        {"Nombre", {"r5"}, LocateCaseInsensitive, 5},
        {"Nombre", {"R5"}, LocatePartialKey, 5},
        {"Nombre", {"r5"}, LocateCaseInsensitive | LocatePartialKey, 5},
        {"Nombre", {"R_"}, LocatePartialKey, 0},
    };
    for (const Case &c : cases) {
        t.Last();
        EXPECT_EQ(t.Locate(c.fields, c.values, c.options), c.code != 0) << c.fields;
        EXPECT_EQ(t.FieldByName("Codigo").AsInteger(), c.code ? c.code : 60) << c.fields;
        if (c.options == LocateNone)
            EXPECT_EQ(t.Lookup(c.fields, c.values, "Nombre").toString(),
                      c.code ? QStringLiteral("R%1").arg(c.code) : QString())
                << c.fields;
    }
    ASSERT_TRUE(t.Locate("Codigo", 44));
    EXPECT_EQ(t.RecNo(), 44);
    t.Prior();
    EXPECT_EQ(t.FieldByName("Codigo").AsInteger(), 43);

    EXPECT_TRUE(t.FindKey({17}));
    EXPECT_EQ(t.FieldByName("Codigo").AsInteger(), 17);
    EXPECT_FALSE(t.FindKey({99}));
    EXPECT_EQ(t.FieldByName("Codigo").AsInteger(), 17); // a failed search does not move
    t.FindNearest({99});
    EXPECT_EQ(t.FieldByName("Codigo").AsInteger(), 60);

    // On a secondary index: blanks first, then by client and code.
    t.SetIndexName("Cliente");
    EXPECT_TRUE(t.FindKey({2}));
    EXPECT_EQ(t.FieldByName("Codigo").AsInteger(), 2);
    t.Next();
    EXPECT_EQ(t.FieldByName("Codigo").AsInteger(), 6);
    t.FindNearest({QVariant()});
    EXPECT_EQ(t.FieldByName("Codigo").AsInteger(), 7);
    EXPECT_EQ(forward(t), whole(t, "Cliente"));
    t.SetRange({1}, {2});
    EXPECT_EQ(t.RecordCount(), 26);
    t.FindNearest({2});
    EXPECT_EQ(t.FieldByName("Cliente").AsInteger(), 2);
}

TEST_P(TablePagingTest, FiltersInSqlAndInMemoryGiveTheSameRows)
{
    seed(50);
    Table t(&db(), "PagRecibo");
    t.SetPageSize(4);
    t.Open();
    struct Case
    {
        const char *filter;
        int options;
        bool byCode; // OnFilterRecord as well: only odd codes
    } cases[] = {
        {"Importe > 205", FilterNone, false},
        {"Cliente = 2 OR Cliente = NULL", FilterNone, false},
        {"NOT (Cliente = 1)", FilterNone, false},
        {"Nombre = 'r1*'", FilterCaseInsensitive, false},
        {"Nombre = 'R1*'", FilterNoPartialCompare, false},
        {"Nombre <> 'R2*' AND Importe <= 300.0", FilterNone, false},
        {"Cliente >= 2", FilterNone, true},
        {"", FilterNone, true},
    };
    for (const Case &c : cases) {
        t.SetFiltered(false);
        t.OnFilterRecord = nullptr;
        if (c.byCode)
            t.OnFilterRecord = [](Dataset &ds) {
                return ds.FieldByName("Codigo").AsInteger() % 2 == 1;
            };
        t.SetFilterOptions(c.options);
        t.SetFilter(QString::fromUtf8(c.filter));
        t.SetFiltered(true);
        const QList<int> expected = whole(t);
        EXPECT_EQ(forward(t), expected) << c.filter;
        QList<int> back = backward(t);
        std::reverse(back.begin(), back.end());
        EXPECT_EQ(back, expected) << c.filter;
        EXPECT_EQ(t.RecordCount(), expected.size()) << c.filter;
        if (!expected.isEmpty()) {
            t.Last();
            EXPECT_EQ(t.RecNo(), expected.size()) << c.filter;
            EXPECT_TRUE(t.Locate("Codigo", expected.back()));
            EXPECT_FALSE(t.Locate("Codigo", 999));
        }
    }
}

TEST_P(TablePagingTest, DetailFollowsAPagedMaster)
{
    seed(12);
    for (int r = 1; r <= 12; ++r)
        for (int l = 1; l <= r % 3; ++l)
            db().exec("INSERT INTO PagLinea (Recibo, Linea) VALUES (:r, :l)",
                      {{":r", r}, {":l", l}});
    Table master(&db(), "PagRecibo");
    master.SetPageSize(2);
    DataSource src(&master);
    Table detail(&db(), "PagLinea");
    detail.SetPageSize(2);
    detail.SetMasterSource(&src, "Codigo", "Recibo");
    master.Open();
    detail.Open();
    for (master.First(); !master.Eof(); master.Next()) {
        const int r = master.FieldByName("Codigo").AsInteger();
        EXPECT_EQ(detail.RecordCount(), r % 3) << r;
        QList<int> lines;
        for (detail.First(); !detail.Eof(); detail.Next()) {
            EXPECT_EQ(detail.FieldByName("Recibo").AsInteger(), r);
            lines << detail.FieldByName("Linea").AsInteger();
        }
        EXPECT_EQ(lines, range(1, r % 3)) << r;
    }
    ASSERT_TRUE(master.Locate("Codigo", 5));
    EXPECT_EQ(detail.RecordCount(), 2);
    detail.Append();
    EXPECT_EQ(detail.FieldByName("Recibo").AsInteger(), 5);
    detail.FieldByName("Linea").SetAsInteger(3);
    detail.Post();
    EXPECT_EQ(detail.RecordCount(), 3);
}

TRAMONTA_DB_TEST_SUITE(TablePagingTest);

} // namespace

TEST_P(TablePagingTest, NullableAndTextIndexesPageInTheOrderMemoryKeeps)
{
    // Text by code point (capitals, then small letters, then accented ones), blanks first,
    // whatever the server's locale sorts by; page boundaries fall inside runs of blanks.
    const QStringList nombres = {"b",     "B", "Ábaco", "a",  {}, "Z", "ñu", "zeta",
                                 "Árbol", "A", {},      "bb", {}, "á", "C"};
    for (int i = 0; i < nombres.size(); ++i)
        db().exec("INSERT INTO PagRecibo (Codigo, Cliente, Nombre) VALUES (:c, :l, :n)",
                  {{":c", i + 1},
                   {":l", i % 3 == 0 ? QVariant() : QVariant(i % 2)},
                   {":n", nombres[i].isEmpty() ? QVariant() : QVariant(nombres[i])}});
    for (const char *indice : {"Nombre", "Cliente;Nombre", "Nombre;Cliente", "Cliente"}) {
        SCOPED_TRACE(indice);
        Table todas(&db(), "PagRecibo");
        todas.SetCachedUpdates(true); // holds every row, in the order memory keeps
        todas.SetIndexFieldNames(indice);
        todas.Open();
        const QList<int> orden = forward(todas);
        ASSERT_EQ(orden.size(), nombres.size());
        QList<int> inverso = orden;
        std::reverse(inverso.begin(), inverso.end());

        Table t(&db(), "PagRecibo");
        t.SetPageSize(2);
        t.SetIndexFieldNames(indice);
        t.Open();
        ASSERT_TRUE(t.Paged());
        EXPECT_EQ(forward(t), orden);
        EXPECT_EQ(backward(t), inverso);
        // From a row in the middle, both ways.
        const int medio = orden[orden.size() / 2];
        ASSERT_TRUE(t.Locate("Codigo", medio));
        QList<int> antes;
        for (; !t.Bof(); t.Prior())
            antes.prepend(t.FieldByName("Codigo").AsInteger());
        EXPECT_EQ(antes, orden.mid(0, orden.size() / 2 + 1));
        EXPECT_EQ(t.RecNo(), 1);
    }
}

namespace {

// The values of row i of PagValor: blanks in every column, short texts that repeat (some
// alike in all but a digit, some not ASCII), long texts of their own, dates across a
// 29 February.
QVariantList valoresDe(int i)
{
    QVariant serie;
    switch (i % 5) {
    case 1:
        serie = QStringLiteral("S%1").arg(i % 13);
        break;
    case 2:
        serie = QStringLiteral("S1%1").arg(i % 3);
        break;
    case 3:
        serie = QStringLiteral("Ñandú %1, un texto de más de veinticuatro bytes").arg(i);
        break;
    case 4:
        serie = QStringLiteral("Pé%1").arg(i % 4);
        break;
    }
    return {i, serie,
            i % 7 == 0 ? QVariant() : QVariant(QDate(2023, 12, 1).addDays(i % 400)),
            i % 9 == 0 ? QVariant() : QVariant(i * 0.25),
            i % 4 == 0 ? QVariant() : QVariant(i % 997)};
}

// What differs between the current record and row i, empty when nothing.
QString difiere(Table &t, int i)
{
    const QVariantList v = valoresDe(i);
    QString out;
    if (t.FieldByName("Codigo").AsInteger() != i)
        out += QStringLiteral(" Codigo %1").arg(t.FieldByName("Codigo").AsInteger());
    const QVariant serie = t.FieldByName("Serie").Value();
    if (serie.isValid() != v[1].isValid() || serie.toString() != v[1].toString())
        out += QStringLiteral(" Serie '%1'").arg(serie.toString());
    if (t.FieldByName("Fecha").IsNull() != !v[2].isValid() ||
        t.FieldByName("Fecha").AsDate() != v[2].toDate())
        out += QStringLiteral(" Fecha %1").arg(t.FieldByName("Fecha").AsDate().toString());
    if (t.FieldByName("Importe").IsNull() != !v[3].isValid() ||
        t.FieldByName("Importe").AsFloat() != v[3].toDouble())
        out += QStringLiteral(" Importe %1").arg(t.FieldByName("Importe").AsFloat());
    if (t.FieldByName("Cliente").IsNull() != !v[4].isValid() ||
        t.FieldByName("Cliente").AsInteger() != v[4].toInt())
        out += QStringLiteral(" Cliente %1").arg(t.FieldByName("Cliente").AsInteger());
    return out.isEmpty() ? out : QStringLiteral("%1:%2").arg(i).arg(out);
}

} // namespace

// A long walk drops the rows behind it and reads the next pages into what it dropped: every
// value still reads as stored, forwards, backwards and back again over the dropped rows, and
// a value or bookmark taken before keeps what it had.
TEST_P(TablePagingTest, AWalkReadsEveryValueAsStoredWhileItsRowsAreReadAgain)
{
    const int n = 3000;
    db().createTable(*Catalog::instance().find("PagValor"));
    {
        Transaction tx(db());
        for (int i = 1; i <= n; ++i) {
            const QVariantList v = valoresDe(i);
            db().exec("INSERT INTO PagValor (Codigo, Serie, Fecha, Importe, Cliente) "
                      "VALUES (?, ?, ?, ?, ?)",
                      {{{}, v[0]}, {{}, v[1]}, {{}, v[2]}, {{}, v[3]}, {{}, v[4]}});
        }
        tx.commit();
    }
    Table t(&db(), "PagValor");
    t.SetPageSize(2);
    t.Open();
    t.MoveBy(2);
    const QVariant serie3 = t.FieldByName("Serie").Value();
    const Bookmark b = t.GetBookmark();
    QStringList wrong;
    int i = 0;
    for (t.First(); !t.Eof(); t.Next())
        if (const QString w = difiere(t, ++i); !w.isEmpty())
            wrong << w;
    EXPECT_EQ(i, n);
    for (t.Last(); !t.Bof(); t.Prior())
        if (const QString w = difiere(t, i--); !w.isEmpty())
            wrong << w;
    EXPECT_EQ(i, 0);
    // Forwards, back over rows dropped on the way, and on again.
    t.First();
    for (const auto &[by, at] : {std::pair{1500, 1501}, {-1200, 301}, {2000, 2301}, {-7, 2294}}) {
        t.MoveBy(by);
        for (int k = 0; k < 3 && !t.Eof(); ++k, t.Next())
            if (const QString w = difiere(t, at + k); !w.isEmpty())
                wrong << w;
        t.MoveBy(-3);
    }
    EXPECT_EQ(wrong.mid(0, 10).join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(serie3, valoresDe(3)[1]);
    t.GotoBookmark(b);
    EXPECT_EQ(difiere(t, 3).toStdString(), "");
}

// Records appended one after another drop the rows behind them, and the next records are made
// in what they dropped: each new record starts empty, and every row reads back as posted.
TEST_P(TablePagingTest, RecordsAppendedOneAfterAnotherStartEmptyAndReadBackAsPosted)
{
    const int n = 400;
    db().createTable(*Catalog::instance().find("PagValor"));
    Transaction tx(db());
    Table t(&db(), "PagValor");
    t.SetPageSize(2);
    t.SetLockRecords(false);
    t.Open();
    QStringList wrong;
    const QStringList names = {"Codigo", "Serie", "Fecha", "Importe", "Cliente"};
    for (int i = 1; i <= n; ++i) {
        t.Append();
        for (const QString &name : names)
            if (!t.FieldByName(name).IsNull())
                wrong << QStringLiteral("%1: %2 not empty").arg(i).arg(name);
        const QVariantList v = valoresDe(i);
        for (int c = 0; c < names.size(); ++c)
            if (v[c].isValid()) // a blank is left as the record starts
                t.FieldByName(names[c]).SetValue(v[c]);
        t.Post();
    }
    int i = 0;
    for (t.First(); !t.Eof(); t.Next())
        if (const QString w = difiere(t, ++i); !w.isEmpty())
            wrong << w;
    EXPECT_EQ(i, n);
    for (t.Last(); !t.Bof(); t.Prior())
        if (const QString w = difiere(t, i--); !w.isEmpty())
            wrong << w;
    EXPECT_EQ(wrong.mid(0, 10).join(QLatin1Char('\n')).toStdString(), "");
    tx.commit();
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM PagValor WHERE Serie IS NULL").toInt(), n / 5);
}
