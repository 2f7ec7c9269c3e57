/*
 * Tests how BulkWriter groups rows into chunks, and who commits them, against a small table
 * created for each test. With no transaction open, the writer commits each full chunk itself and
 * finish() commits the remainder; an error loses only the open chunk. Inside a caller's
 * transaction, nothing survives unless the caller commits. Expected counts follow from the chunk
 * size passed to the constructor.
 */
#include "platform/db/BulkWriter.h"
#include "platform/db/Errors.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

using namespace db;

namespace {

// Being a namespace-scope constant, this registers the table before the tests run, which lets
// SetUp find it in the catalog. The unique index on Codigo is what the duplicate tests trip over.
const CatalogRegistration regLote([] {
    TableDef t;
    t.name = QStringLiteral("BlkLote");
    t.col("Id", FieldType::AutoInc)
        .col("Codigo", FieldType::Integer)
        .col("Nombre", FieldType::String, 10)
        .col("Fecha", FieldType::Date)
        .col("Activo", FieldType::Boolean)
        .key({"Id"})
        .index("Codigo", {"Codigo"}, true);
    return t;
});

class BulkWriterTest : public test::DbTest
{
protected:
    void SetUp() override
    {
        test::DbTest::SetUp();
        if (IsSkipped())
            return;
        db().createTable(*Catalog::instance().find("BlkLote"));
    }
    int count() { return db().scalar("SELECT COUNT(*) FROM BlkLote").toInt(); }
};

TEST_P(BulkWriterTest, WritesInChunksWithTypedValues)
{
    Database other("OTRO"); // sees what is committed
    other.open(env().location());
    {
        BulkWriter w(db(), "BlkLote", {"Codigo", "Nombre", "Fecha", "Activo"}, 3);
        qint64 last = 0;
        for (int i = 1; i <= 7; ++i) {
            w.add({i, QStringLiteral("N%1").arg(i), QDate(2024, 1, i), i % 2 == 0});
            EXPECT_GT(w.lastInsertId(), last);
            last = w.lastInsertId();
        }
        EXPECT_EQ(other.scalar("SELECT COUNT(*) FROM BlkLote").toInt(), 6); // 2 chunks of 3
        // The seventh row is still in an open transaction, which is why the other connection
        // counts six until finish() commits it.
        EXPECT_TRUE(db().inTransaction());
        w.finish();
        EXPECT_EQ(w.count(), 7);
    }
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(count(), 7);
    // Even rows are active: 2, 4 and 6. The date limit drops row 2 and leaves two, so booleans and
    // dates must be stored as comparable values.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM BlkLote WHERE Activo = 1 AND Fecha >= :f",
                          {{":f", QDate(2024, 1, 4)}})
                  .toInt(),
              2);
}

TEST_P(BulkWriterTest, AnErrorRollsBackTheOpenChunkOnly)
{
    try {
        BulkWriter w(db(), "BlkLote", {"Codigo", "Nombre"}, 2);
        w.add({1, "a"});
        w.add({2, "b"}); // first chunk committed
        w.add({3, "c"});
        w.add({3, "d"}); // unique index
        ADD_FAILURE() << "duplicate accepted";
    } catch (const KeyViolation &) {
    }
    // Leaving the try block destroys the writer, so by now the chunk with "c" and "d" is gone and
    // "a" and "b" remain.
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(count(), 2);
}

TEST_P(BulkWriterTest, InsideATransactionTheCallerDecides)
{
    {
        // Never committed, so it rolls back at the end of the block. Were the writer to commit its
        // own chunks of 2, rows would remain afterwards.
        Transaction t(db());
        BulkWriter w(db(), "BlkLote", {"Codigo"}, 2);
        for (int i = 1; i <= 5; ++i)
            w.add({i});
        w.finish();
    } // rolled back
    EXPECT_EQ(count(), 0);
    // An unknown column is refused on construction, and a row with more values than columns is
    // refused by add().
    EXPECT_THROW(BulkWriter(db(), "BlkLote", {"NoExiste"}), Error);
    BulkWriter w(db(), "BlkLote", {"Codigo"});
    EXPECT_THROW(w.add({1, 2}), Error);
}

TRAMONTA_DB_TEST_SUITE(BulkWriterTest);

} // namespace

TEST_P(BulkWriterTest, SeveralRowsPerStatementWriteEveryRowAndFailWithTheirChunk)
{
    {
        BulkWriter w(db(), "BlkLote", {"Codigo", "Nombre", "Fecha", "Activo"}, 10);
        // Each chunk of 10 goes out as 4, 4 and 2 rows, since a statement may not cross a chunk
        // boundary.
        w.setRowsPerStatement(4);
        // 23 rows: two chunks of 10 (each ending in a short statement) and 3 left for finish.
        for (int i = 1; i <= 23; ++i)
            w.add({i, QStringLiteral("N%1").arg(i), QDate(2024, 1, i), i % 2 == 0});
        w.finish();
        EXPECT_EQ(w.count(), 23);
    }
    EXPECT_EQ(count(), 23);
    // The sum, 276, would expose a row lost and another written twice, which the count alone would
    // miss.
    EXPECT_EQ(db().scalar("SELECT SUM(Codigo) FROM BlkLote").toInt(), 23 * 24 / 2);
    EXPECT_EQ(db().scalar("SELECT Nombre FROM BlkLote WHERE Codigo = 23").toString(), "N23");
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM BlkLote WHERE Activo = 1").toInt(), 11);

    // A duplicate inside the open chunk: that chunk goes, the committed ones stay.
    {
        BulkWriter w(db(), "BlkLote", {"Codigo", "Nombre"}, 4);
        w.setRowsPerStatement(3);
        // Codes 100 to 103 fill a chunk and are committed. Code 1 already exists from the block
        // above, so 200 and 201 are lost with it, leaving 23 + 4 = 27. The braces cover finish()
        // too, so the error may surface there or in add().
        EXPECT_THROW(
            {
                for (int i = 100; i < 104; ++i)
                    w.add({i, QStringLiteral("X")});
                for (int i : {200, 201, 1})
                    w.add({i, QStringLiteral("Y")});
                w.finish();
            },
            db::Error);
    }
    EXPECT_EQ(count(), 27);
}
