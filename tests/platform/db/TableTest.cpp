/*
 * Exercises a table component against a real database: ordering, key searches, ranges, rows
 * without a key, generated ids and master-detail editing. The fixture creates four tables and
 * fills one with five policies, which most expected lists are built on. In the master-detail tests
 * a data source links the two tables, the detail caches its rows, and the master's AfterPost
 * applies them, so that one Post saves both or neither. Failures are provoked with a clashing row
 * or a throwing handler, and the tests then check the dataset state, the pending rows and the
 * stored rows before trying again.
 */
#include "platform/db/Table.h"
#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

using namespace db;

namespace {

const CatalogRegistration regPoliza([] {
    TableDef t;
    t.name = QStringLiteral("TbtPoliza");
    t.col("Codigo", FieldType::Integer)
        .col("Cliente", FieldType::Integer)
        .col("Ramo", FieldType::String, 10)
        .col("Prima", FieldType::Currency)
        .key({"Codigo"})
        .index("PorRamo", {"Ramo", "Codigo"}, false, true)
        .index("Inversa", {"Codigo"}, false, false, true);
    return t;
});

const CatalogRegistration regNota([] {
    TableDef t;
    t.name = QStringLiteral("TbtNota"); // no key: a hidden row id identifies the rows
    t.col("Texto", FieldType::String, 20).col("Orden", FieldType::Integer);
    return t;
});

// Serves as the detail table: IDPoliza holds the master's key, while ID is numbered by the
// database unless a test sets it.
const CatalogRegistration regAuto([] {
    TableDef t;
    t.name = QStringLiteral("TbtAuto");
    t.col("ID", FieldType::AutoInc)
        .col("IDPoliza", FieldType::Integer)
        .col("Texto", FieldType::String, 20);
    t.key({"ID"});
    return t;
});

const CatalogRegistration regCab([] {
    TableDef t;
    t.name = QStringLiteral("TbtCab");
    t.col("ID", FieldType::AutoInc).col("Titulo", FieldType::String, 20);
    t.key({"ID"});
    return t;
});

class TableTest : public test::DbTest
{
protected:
    void SetUp() override
    {
        test::DbTest::SetUp();
        // The skip in the base class does not leave this function by itself, so it must stop here
        // before touching the database.
        if (IsSkipped())
            return;
        for (const char *n : {"TbtPoliza", "TbtNota", "TbtAuto", "TbtCab"})
            db().createTable(*Catalog::instance().find(QString::fromLatin1(n)));
        // Inserted out of key order on purpose of the sort checks, so that 1, 2, 3, 4, 5 cannot
        // come from insertion order. "Hogar" and "hogar" differ by case alone to tell a
        // case-insensitive index from a plain one.
        struct P
        {
            int code, client;
            const char *ramo;
            double prima;
        } rows[] = {{5, 2, "Hogar", 100},
                    {1, 1, "Auto", 50},
                    {3, 1, "hogar", 75},
                    {4, 2, "Auto", 20},
                    {2, 3, "Vida", 10.5}};
        for (const P &r : rows)
            db().exec(
                "INSERT INTO TbtPoliza (Codigo, Cliente, Ramo, Prima) VALUES (:a, :b, :c, :d)",
                {{":a", r.code},
                 {":b", r.client},
                 {":c", QString::fromLatin1(r.ramo)},
                 {":d", r.prima}});
    }

    // Leaves the cursor at the end of the dataset, so callers have to move to a record again
    // before they edit or read one.
    static QList<int> codes(Dataset &ds, const char *field = "Codigo")
    {
        QList<int> out;
        for (ds.First(); !ds.Eof(); ds.Next())
            out << ds.FieldByName(QString::fromLatin1(field)).AsInteger();
        return out;
    }
};

TEST_P(TableTest, OrderByIndexFieldsOrNamedIndex)
{
    Table t(&db(), "TbtPoliza");
    t.Open();
    EXPECT_EQ(codes(t), QList<int>({1, 2, 3, 4, 5}));
    t.SetIndexFieldNames("Cliente;Codigo");
    EXPECT_EQ(codes(t), QList<int>({1, 3, 4, 5, 2}));
    t.SetIndexName("PorRamo"); // case-insensitive index
    // Ignoring case, codes 3 and 5 tie on Ramo and Codigo decides, giving 3 before 5. A code-point
    // order would put "hogar" last, after "Vida".
    EXPECT_EQ(codes(t), QList<int>({1, 4, 3, 5, 2}));
    t.SetIndexName("Inversa");
    EXPECT_EQ(codes(t), QList<int>({5, 4, 3, 2, 1}));
    EXPECT_THROW(t.SetIndexName("NoExiste"), Error);
    t.SetIndexFieldNames("Cliente;Codigo");
    // The current record stays when the order changes.
    t.First();
    t.Next(); // Codigo 3
    t.SetIndexFieldNames("Codigo");
    EXPECT_EQ(t.FieldByName("Codigo").AsInteger(), 3);
    // A new row goes to its sorted place.
    t.Append();
    // Code 0 is lower than all existing ones, so the row appended at the end must move to the
    // first place, and RecNo counts from 1.
    t.FieldByName("Codigo").SetAsInteger(0);
    t.FieldByName("Cliente").SetAsInteger(9);
    t.Post();
    EXPECT_EQ(t.RecNo(), 1);
    EXPECT_EQ(codes(t), QList<int>({0, 1, 2, 3, 4, 5}));
}

TEST_P(TableTest, FindKeyFindNearestAndRanges)
{
    Table t(&db(), "TbtPoliza");
    t.SetIndexFieldNames("Cliente;Codigo");
    t.Open();
    // A key with fewer values than the index matches by prefix and stops at the first such row:
    // Cliente 2 has codes 4 and 5, so 4 becomes current.
    EXPECT_TRUE(t.FindKey({2}));
    EXPECT_EQ(t.FieldByName("Codigo").AsInteger(), 4);
    EXPECT_TRUE(t.FindKey({2, 5}));
    EXPECT_EQ(t.FieldByName("Codigo").AsInteger(), 5);
    EXPECT_FALSE(t.FindKey({2, 6}));
    // No row has the pair (1,2), so the search stops at the next one in index order, (1,3).
    t.FindNearest({1, 2});
    EXPECT_EQ(t.FieldByName("Codigo").AsInteger(), 3);
    // Every Cliente is below 7. The cursor then reports the end while the last row in order, code
    // 2 with Cliente 3, stays readable.
    t.FindNearest({7});
    EXPECT_TRUE(t.Eof());
    EXPECT_EQ(t.FieldByName("Codigo").AsInteger(), 2);

    t.SetRange({1}, {2});
    EXPECT_EQ(codes(t), QList<int>({1, 3, 4, 5}));
    t.SetRange({2}, {2});
    EXPECT_EQ(codes(t), QList<int>({4, 5}));
    // Bounds compare as whole keys, not field by field: (1,3) and (2,4) are the limits, so (1,1)
    // is too low and (2,5) too high.
    t.SetRange({1, 3}, {2, 4});
    EXPECT_EQ(codes(t), QList<int>({3, 4}));
    t.CancelRange();
    EXPECT_EQ(t.RecordCount(), 5);
}

TEST_P(TableTest, TablesWithoutKeyAndAutoIncrement)
{
    Table n(&db(), "TbtNota");
    // The hidden row id must not be listed among the fields, and the names are available before
    // the table is opened.
    EXPECT_EQ(n.FieldNames(), QStringList({"Texto", "Orden"}));
    n.Open();
    for (int i = 0; i < 3; ++i) {
        n.Append();
        n.FieldByName("Texto").SetAsString("Igual"); // identical rows stay distinct
        n.FieldByName("Orden").SetAsInteger(1);
        n.Post();
    }
    // Edits the second of three identical rows and deletes the last. If rows were matched by their
    // values, the update would hit all three; the remaining Orden values 1 and 2 add up to 3.
    n.First();
    n.Next();
    n.Edit();
    n.FieldByName("Orden").SetAsInteger(2);
    n.Post();
    n.Last();
    n.Delete();
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM TbtNota").toInt(), 2);
    EXPECT_EQ(db().scalar("SELECT SUM(Orden) FROM TbtNota").toInt(), 3);

    Table a(&db(), "TbtAuto");
    a.Open();
    QList<int> ids;
    for (int i = 0; i < 2; ++i) {
        a.Append();
        a.FieldByName("Texto").SetAsString(QStringLiteral("Fila %1").arg(i));
        a.Post();
        // The generated ID has to be back in the current record right after Post, without a
        // refresh.
        ids << a.FieldByName("ID").AsInteger();
    }
    EXPECT_GT(ids[0], 0);
    EXPECT_GT(ids[1], ids[0]);
    EXPECT_EQ(db().scalar("SELECT Texto FROM TbtAuto WHERE ID = :i", {{":i", ids[1]}}).toString(),
              QStringLiteral("Fila 1"));
    a.EmptyTable();
    EXPECT_EQ(a.RecordCount(), 0);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM TbtAuto").toInt(), 0);
}

TEST_P(TableTest, DetailTableFollowsItsMaster)
{
    Table master(&db(), "TbtPoliza");
    DataSource src(&master);
    Table detail(&db(), "TbtAuto");
    detail.SetCachedUpdates(true);
    detail.SetMasterSource(&src, "Codigo", "IDPoliza");
    master.Open();
    detail.Open();
    EXPECT_TRUE(detail.IsEmpty());
    // New detail rows get the master's key.
    for (const char *text : {"a", "b"}) {
        detail.Append();
        detail.FieldByName("Texto").SetAsString(QString::fromLatin1(text));
        detail.Post();
    }
    // The test never sets IDPoliza; the value 1 comes from the master's current record, which is
    // the lowest Codigo.
    EXPECT_EQ(detail.FieldByName("IDPoliza").AsInteger(), 1);
    master.Next();
    EXPECT_TRUE(detail.IsEmpty()); // pending rows of the first master stay hidden
    detail.Append();
    detail.FieldByName("Texto").SetAsString("c");
    detail.Post();
    // Writes every pending row, including "a" and "b", which are hidden because the master now
    // stands on code 2.
    detail.ApplyUpdates();
    master.First();
    EXPECT_EQ(detail.RecordCount(), 2);
    master.Next();
    EXPECT_EQ(detail.RecordCount(), 1);
    EXPECT_EQ(detail.FieldByName("Texto").AsString(), QStringLiteral("c"));
    // A master being inserted has no details.
    master.Insert();
    EXPECT_TRUE(detail.IsEmpty());
    // Cancelling returns the master to code 2, and its single detail row has to show again.
    master.Cancel();
    EXPECT_EQ(detail.RecordCount(), 1);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM TbtAuto WHERE IDPoliza = 1").toInt(), 2);
}

TEST_P(TableTest, MasterSaveAndDetailRowsCommitTogether)
{
    Table master(&db(), "TbtPoliza");
    DataSource src(&master);
    Table detail(&db(), "TbtAuto");
    detail.SetCachedUpdates(true);
    detail.SetMasterSource(&src, "Codigo", "IDPoliza");
    // Applying the details from AfterPost puts them in the same transaction as the master's save,
    // so an exception thrown here undoes the master's update as well.
    master.AfterPost = [&detail](Dataset &) { detail.ApplyUpdates(); };
    master.Open();
    detail.Open();
    master.Edit();
    master.FieldByName("Prima").SetAsFloat(99);
    detail.Append();
    detail.FieldByName("Texto").SetAsString("x");
    detail.Post();
    detail.Append();
    detail.FieldByName("Texto").SetAsString("y");
    // A fixed ID lets the test cause a clash at will; generated ids are positive, so -1 cannot
    // meet one of them.
    detail.FieldByName("ID").SetAsInteger(-1);
    detail.Post();
    // The detail rows fail (a duplicate key): the master's change is rolled back too.
    db().exec("INSERT INTO TbtAuto (ID, IDPoliza, Texto) VALUES (-1, 9, 'z')");
    EXPECT_THROW(master.Post(), KeyViolation);
    // The master stays in edit mode with its typed values and the detail rows stay pending, so the
    // user can correct the cause and post again.
    EXPECT_EQ(master.State(), DatasetState::Edit);
    EXPECT_DOUBLE_EQ(db().scalar("SELECT Prima FROM TbtPoliza WHERE Codigo = 1").toDouble(), 50);
    EXPECT_TRUE(detail.UpdatesPending());
    db().exec("DELETE FROM TbtAuto WHERE ID = -1");
    // Posts again without a new Edit or retyping: the first attempt must have kept the 99 and both
    // lines.
    master.Post();
    EXPECT_DOUBLE_EQ(db().scalar("SELECT Prima FROM TbtPoliza WHERE Codigo = 1").toDouble(), 99);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM TbtAuto WHERE IDPoliza = 1").toInt(), 2);
}

// Lines typed under a header not saved yet: nothing is stored until the header is, and
// then they carry its key, whether the database numbers it or the save does.
TEST_P(TableTest, DetailRowsOfANewMasterAreStoredWithItOrNotAtAll)
{
    // Runs the same story for both ways of getting a key. The generated one is unknown until the
    // insert, and the other is replaced during the save, so in both cases the lines are typed
    // before their final key exists.
    for (const bool generado : {true, false}) {
        SCOPED_TRACE(generado ? "generated key" : "numbered in before-post");
        const QString tabla = generado ? "TbtCab" : "TbtPoliza";
        const QString clave = generado ? "ID" : "Codigo";
        Table master(&db(), tabla);
        DataSource src(&master);
        Table detail(&db(), "TbtAuto");
        detail.SetCachedUpdates(true);
        detail.SetMasterSource(&src, clave, "IDPoliza");
        bool falla = false;
        // The header starts with the provisional code 0, under which its lines are typed.
        // BeforePost changes it to 77, and the lines have to follow.
        master.OnNewRecord = [&](Dataset &ds) {
            if (!generado)
                ds.FieldByName(clave).SetAsInteger(0);
        };
        master.BeforePost = [&](Dataset &ds) {
            // Throws before the key is assigned, so this refusal happens with nothing written and
            // the provisional key still in place.
            if (falla)
                throw Error("Refusado.");
            if (!generado)
                ds.FieldByName(clave).SetAsInteger(77);
        };
        master.AfterPost = [&](Dataset &) { detail.ApplyUpdates(); };
        master.Open();
        detail.Open();
        // The count before the test differs by table, 0 for TbtCab and 5 for TbtPoliza, so later
        // checks compare with it and not with a fixed number.
        const int antes = db().scalar("SELECT COUNT(*) FROM " + tabla).toInt();
        auto lineas = [&](QStringList textos) {
            for (const QString &t : textos) {
                detail.Append();
                detail.FieldByName("Texto").SetAsString(t);
                detail.Post();
            }
        };
        auto guardadas = [&] { return db().scalar("SELECT COUNT(*) FROM TbtAuto").toInt(); };

        // Given up: nothing stored, nothing left pending.
        master.Insert();
        EXPECT_FALSE(master.DetailsAdded());
        lineas({"a"});
        EXPECT_EQ(detail.RecordCount(), 1);
        EXPECT_TRUE(master.DetailsAdded());
        // Cancelling the header must also discard its pending lines; otherwise they would be left
        // without a master and be written by the next ApplyUpdates.
        master.Cancel();
        EXPECT_TRUE(detail.IsEmpty());
        EXPECT_FALSE(detail.UpdatesPending());

        // Refused, before or while the lines are written: the new header keeps its lines.
        master.Insert();
        lineas({"b", "c"});
        falla = true;
        EXPECT_THROW(master.Post(), Error);
        falla = false;
        // The third line carries an ID that the direct insert below takes first, so this refusal
        // comes from AfterPost, after the header itself was inserted.
        detail.Append();
        detail.FieldByName("Texto").SetAsString("d");
        detail.FieldByName("ID").SetAsInteger(-1);
        detail.Post();
        db().exec("INSERT INTO TbtAuto (ID, IDPoliza, Texto) VALUES (-1, 9, 'z')");
        EXPECT_THROW(master.Post(), KeyViolation);
        EXPECT_EQ(master.State(), DatasetState::Insert);
        EXPECT_EQ(detail.RecordCount(), 3);
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM " + tabla).toInt(), antes);
        // The one stored row is the clashing "z"; lines written before the failure were rolled
        // back with the header.
        EXPECT_EQ(guardadas(), 1);
        db().exec("DELETE FROM TbtAuto");

        // Saved: the header and its lines under its key, in one go.
        master.Post();
        const int codigo = master.FieldByName(clave).AsInteger();
        // The key must be a real one: above 0 when generated, and above 76 when BeforePost assigns
        // 77.
        EXPECT_GT(codigo, generado ? 0 : 76);
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM TbtAuto WHERE IDPoliza = :c", {{":c", codigo}})
                      .toInt(),
                  3);
        EXPECT_EQ(guardadas(), 3);
        EXPECT_EQ(detail.RecordCount(), 3);
        EXPECT_FALSE(detail.UpdatesPending());
        // Both rounds share one database, and the next one expects to find only its own rows in
        // TbtAuto.
        db().exec("DELETE FROM TbtAuto");
    }
}

TRAMONTA_DB_TEST_SUITE(TableTest);

} // namespace
