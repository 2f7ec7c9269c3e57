// The batch passes' grouped writes: a page of updates in one statement that leaves a row
// another workstation changed since the read, pages read in key order, and record locks
// taken a page at a time.

#include "platform/db/GroupedWrite.h"
#include "platform/db/Errors.h"
#include "support/Lotes.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

using namespace db;

namespace {

// Built during static initialisation, so the definition is in the catalog before the first SetUp
// looks it up by name. Copia gets no value in the rows inserted below, which leaves it blank until
// a test assigns it.
const CatalogRegistration regFila([] {
    TableDef t;
    t.name = QStringLiteral("GrpFila");
    t.col("Codigo", FieldType::Integer)
        .col("Nombre", FieldType::String, 20)
        .col("Importe", FieldType::Currency)
        .col("Fecha", FieldType::Date)
        .col("Activo", FieldType::Boolean)
        .col("Copia", FieldType::Date)
        .key({"Codigo"});
    return t;
});

class GroupedWriteTest : public test::DbTest
{
protected:
    void SetUp() override
    {
        // A skip raised in the base SetUp only returns from that function, so IsSkipped() has to
        // be asked here before the database is touched.
        test::DbTest::SetUp();
        if (IsSkipped())
            return;
        db().createTable(*Catalog::instance().find("GrpFila"));
        // The names carry double quotes, a backslash, apostrophes and an ñ, so text that is
        // escaped wrongly on its way into a grouped statement shows up as a mismatch. The amounts
        // are sums of inexact doubles: row 3 is 0.1 * 3 + 0.2, about 0.5.
        for (int i = 1; i <= 7; ++i)
            db().exec("INSERT INTO GrpFila (Codigo, Nombre, Importe, Fecha, Activo) VALUES (:c, "
                      ":n, :i, :f, :a)",
                      {{":c", i},
                       {":n", QStringLiteral("Fila \"%1\", \\ 'ñ'").arg(i)},
                       {":i", 0.1 * i + 0.2},
                       {":f", QDate(2025, 1, i)},
                       {":a", i % 2 == 0}});
    }
    // The column name is spliced into the statement because a name cannot be bound; pass only
    // literals from the tests. The key is bound.
    QVariant campo(int codigo, const char *c)
    {
        return db().scalar(
            QStringLiteral("SELECT %1 FROM GrpFila WHERE Codigo = :c").arg(QString::fromLatin1(c)),
            {{":c", codigo}});
    }
};

TEST_P(GroupedWriteTest, WritesPageAndLeavesRowsChangedSinceRead)
{
    // Read as a batch reads, then another workstation changes one row and deletes another.
    const ResultSet rs = db().select("SELECT Codigo, Nombre, Importe, Fecha, Activo FROM GrpFila "
                                     "ORDER BY Codigo");
    test::OtroPuesto otro(env().location());
    otro.base().exec("UPDATE GrpFila SET Importe = 99 WHERE Codigo = 3");
    otro.base().exec("DELETE FROM GrpFila WHERE Codigo = 5");

    // The first list is what gets written, the second what must still match the values read.
    // "Copia = Fecha" is an assignment between columns and takes no value, so each add() below
    // passes three new values for four entries, then four old ones, both in list order.
    GroupedUpdate u(db(), "GrpFila", "Codigo", {"Nombre", "Importe", "Fecha", "Copia = Fecha"},
                    {"Nombre", "Importe", "Fecha", "Activo"});
    for (int i = 0; i < rs.rows.size(); ++i) {
        const auto &f = rs.rows[i];
        // The index starts at 0 and the codes at 1: code 1 gets the name Nuevo "0" and the date
        // 2026-02-01.
        u.add(f.value(0).toInt(),
              {QStringLiteral("Nuevo \"%1\"").arg(i), QVariant::fromValue(Money::fromInt(i)),
               QDate(2026, 2, 1 + i)},
              {f.value(1), f.value(2), f.value(3), f.value(4)});
    }
    // A row added twice is written once, with its last values.
    u.add(7, {QStringLiteral("Último"), QVariant::fromValue(Money::fromInt(70)), QVariant()},
          {rs.rows[6].value(1), rs.rows[6].value(2), rs.rows[6].value(3), rs.rows[6].value(4)});
    // Eight calls to add(), but code 7 came twice and counts once.
    EXPECT_EQ(u.pending(), 7);
    // The answer is the keys left unwritten: 3 because its Importe is now 99 instead of the value
    // read, 5 because the row is gone.
    EXPECT_EQ(u.send(), (QSet<qint64>{3, 5}));
    EXPECT_EQ(u.pending(), 0);

    EXPECT_EQ(campo(1, "Nombre").toString(), "Nuevo \"0\"");
    EXPECT_EQ(campo(1, "Fecha").toDate(), QDate(2026, 2, 1));
    EXPECT_EQ(campo(1, "Copia").toDate(), QDate(2025, 1, 1)); // from the row as it was
    EXPECT_EQ(campo(3, "Importe").toDouble(), 99.0);          // the other's change stays
    EXPECT_EQ(campo(3, "Nombre").toString(), rs.rows[2].value(1).toString());
    EXPECT_EQ(campo(7, "Nombre").toString(), "Último");
    // The empty QVariant in the second add() for code 7 is written as a null, replacing the date
    // of the first.
    EXPECT_FALSE(campo(7, "Fecha").isValid());
    // Seven less the deleted one: the update does not put row 5 back.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM GrpFila").toInt(), 6);
}

TEST_P(GroupedWriteTest, FailingRowRollsBackTheUnitWhole)
{
    // Row 4 is made to fail when updated, in the middle of a page whose other rows are good.
    test::FallaAlActualizar(db(), "GrpFila", 4);
    {
        // Never committed, so leaving the inner block rolls it back; the count has to come after
        // that brace.
        Transaction tx(db());
        GroupedUpdate u(db(), "GrpFila", "Codigo", {"Nombre"});
        for (int i = 1; i <= 7; ++i)
            u.add(i, {QStringLiteral("Cambiado")});
        EXPECT_THROW(u.send(), SqlError);
    }
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM GrpFila WHERE Nombre = 'Cambiado'").toInt(), 0);
}

TEST_P(GroupedWriteTest, ReadsPagesInKeyOrder)
{
    QList<int> leidos;
    int paginas = 0;
    const int n = readPages(db(), "SELECT Codigo, Nombre FROM GrpFila WHERE Codigo <> :no",
                            {{":no", 4}}, "Codigo", 0, 2, [&](const ResultSet &rs) {
                                ++paginas;
                                for (const auto &f : rs.rows)
                                    leidos << f.value(0).toInt();
                                // True asks for the next page. With false, as in the call below,
                                // reading ends and the page already handed over still counts,
                                // hence 3.
                                return true;
                            });
    EXPECT_EQ(n, 6);
    // Six rows are left without code 4, in pages of two.
    EXPECT_EQ(paginas, 3);
    EXPECT_EQ(leidos, (QList<int>{1, 2, 3, 5, 6, 7}));
    // Stopping after the first page.
    EXPECT_EQ(readPages(db(), "SELECT Codigo FROM GrpFila WHERE 1 = 1", {}, "Codigo", 0, 3,
                        [](const ResultSet &) { return false; }),
              3);
}

TEST_P(GroupedWriteTest, WritesReadsAndDeletesTheRowsOfAKeyList)
{
    // A key that is not there is no error; one given twice is written once.
    EXPECT_EQ(updateRows(db(), "GrpFila", "Codigo", {2, 5, 5, 9}, "Nombre = :n, Activo = :a",
                         {{":n", QStringLiteral("Marcada")}, {":a", true}}),
              2);
    Params p{{":no", QStringLiteral("x")}};
    // The condition is built before the select because both use p, which already holds :no; the
    // :ks prefix keeps the key parameters apart from it.
    const QString donde = keyIn(db().dialect(), "Codigo", {1, 2, 5, 40}, ":ks", p);
    const ResultSet rs = db().select(
        QStringLiteral("SELECT Codigo, Nombre, Activo FROM GrpFila WHERE Nombre <> :no AND %1 "
                       "ORDER BY Codigo")
            .arg(donde),
        p);
    ASSERT_EQ(rs.rows.size(), 3);
    EXPECT_EQ(rs.rows[0].value(1).toString(), QStringLiteral("Fila \"1\", \\ 'ñ'"));
    EXPECT_EQ(rs.rows[1].value(1).toString(), "Marcada");
    // Row 5 was inserted inactive, being odd, so true can only come from the update. Row 2 would
    // prove nothing, as it was active already.
    EXPECT_TRUE(rs.rows[2].value(2).toBool());
    // An empty key list touches no row, rather than dropping the condition and writing them all.
    EXPECT_EQ(updateRows(db(), "GrpFila", "Codigo", {}, "Nombre = 'x'"), 0);
    EXPECT_EQ(deleteRows(db(), "GrpFila", "Codigo", {5, 6, 40}), 2);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM GrpFila").toInt(), 5);
}

TEST_P(GroupedWriteTest, LocksAPageAndAnswersTheKeysHeldElsewhere)
{
    test::OtroPuesto otro(env().location());
    otro.base().lockRecord("GrpFila", "3");
    // Unlike lockRecord, a key held elsewhere does not throw: it is returned, and the rest of the
    // page is locked.
    EXPECT_EQ(lockRecords(db(), "GrpFila", {"1", "2", "3", "4"}), QStringList{"3"});
    EXPECT_THROW(otro.base().lockRecord("GrpFila", "2"), RecordLocked);
    EXPECT_THROW(db().lockRecord("GrpFila", "3"), RecordLocked);
    unlockRecords(db(), "GrpFila", {"1", "2", "3", "4"});
    // Released, and the other's lock is not.
    otro.base().lockRecord("GrpFila", "2");
    EXPECT_THROW(db().lockRecord("GrpFila", "3"), RecordLocked);
    // A key this session held before is answered too, not taken again.
    db().lockRecord("GrpFila", "5");
    EXPECT_EQ(lockRecords(db(), "GrpFila", {"5", "6", "6"}), QStringList{"5"});
    EXPECT_THROW(otro.base().lockRecord("GrpFila", "6"), RecordLocked);
}

TEST_P(GroupedWriteTest, KeysReleasedInsideAUnitStayLockedUntilItCommits)
{
    // Released before the unit's writes commit, another workstation could read the rows as
    // they were and save over them.
    test::OtroPuesto otro(env().location());
    // Probes by really taking the lock and giving it back at once, so that a successful probe
    // leaves nothing held. Errors other than RecordLocked pass through and fail the test.
    auto theyCanTake = [&](const QString &key, const QString &table = "GrpFila") {
        try {
            otro.base().lockRecord(table, key);
        } catch (const RecordLocked &) {
            return false;
        }
        otro.base().unlockRecord(table, key);
        return true;
    };
    EXPECT_TRUE(lockRecords(db(), "GrpFila", {"1", "2"}).isEmpty());
    db().lockRecord("GrpFila", "3");
    // The same key of another table, released in the same unit.
    EXPECT_TRUE(lockRecords(db(), "GrpOtra", {"1"}).isEmpty());
    {
        Transaction t(db());
        EXPECT_EQ(updateRows(db(), "GrpFila", "Codigo", {1, 2, 3}, "Nombre = 'Hecha'"), 3);
        unlockRecords(db(), "GrpFila", {"1", "2"});
        // Key 3 was locked singly and is released singly, so both ways of unlocking are checked
        // for the delay.
        db().unlockRecord("GrpFila", "3");
        unlockRecords(db(), "GrpOtra", {"1"});
        for (const QString &key : {"1", "2", "3"})
            EXPECT_FALSE(theyCanTake(key)) << key.toStdString();
        EXPECT_FALSE(theyCanTake("1", "GrpOtra"));
        t.commit();
    }
    for (const QString &key : {"1", "2", "3"})
        EXPECT_TRUE(theyCanTake(key)) << key.toStdString();
    EXPECT_TRUE(theyCanTake("1", "GrpOtra"));
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM GrpFila WHERE Nombre = 'Hecha'").toInt(), 3);

    // A unit that rolls back releases them too.
    EXPECT_TRUE(lockRecords(db(), "GrpFila", {"4", "5"}).isEmpty());
    {
        // No commit here: the closing brace rolls back, and the two keys must be free after it.
        Transaction t(db());
        unlockRecords(db(), "GrpFila", {"4", "5"});
        EXPECT_FALSE(theyCanTake("4"));
    }
    EXPECT_TRUE(theyCanTake("4"));
    EXPECT_TRUE(theyCanTake("5"));
}

TRAMONTA_DB_TEST_SUITE(GroupedWriteTest);

} // namespace
