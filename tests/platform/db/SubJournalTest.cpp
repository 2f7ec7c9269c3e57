// A document of a batch in pages is a savepoint inside the page's transaction: SQLite keeps the
// pages it changes again in a sub-journal, which goes from memory to a temporary file once it
// is large. A document that rewrites several MiB the page already changed must be written (or
// rolled back) like a small one, never refused as a full disk.

#include "platform/db/PagedUnits.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

using namespace db;

namespace {

TEST(SubJournalTest, ADocumentRewritingMegabytesThePageChangedIsKeptOrUndoneWhole)
{
    test::TestDb env(Dialect::SQLite);
    Database b(QStringLiteral("DBSEG"));
    b.open(env.location());
    b.exec(QStringLiteral("CREATE TABLE Grande (Codigo INTEGER PRIMARY KEY, Relleno TEXT)"));
    b.exec(QStringLiteral("CREATE UNIQUE INDEX Grande_Relleno ON Grande (Relleno)"));
    const auto suma = [&b] {
        return b.scalar(QStringLiteral("SELECT SUM(LENGTH(Relleno)) FROM Grande")).toLongLong();
    };

    PagedUnits paginas(b, 10);
    {
        // About 12 MiB of rows and index in the page's transaction.
        Transaction tx(b);
        b.exec(QStringLiteral("WITH RECURSIVE g(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM g "
                              "WHERE i < 40000) INSERT INTO Grande SELECT i, printf('%06d', i) || "
                              "printf('%.140c', 'x') FROM g"));
        tx.commit();
    }
    paginas.next();
    const qint64 antes = suma();
    for (const bool guarda : {false, true}) {
        {
            // Every row and index page again, in the next document of the same page; left
            // without its commit, the document is rolled back.
            Transaction tx(b);
            b.exec(QStringLiteral("UPDATE Grande SET Relleno = Relleno || 'y'"));
            EXPECT_EQ(suma(), antes + 40000);
            if (guarda)
                tx.commit();
        }
        paginas.next();
        EXPECT_EQ(suma(), guarda ? antes + 40000 : antes) << (guarda ? "kept" : "undone");
    }
    paginas.finish();
    EXPECT_EQ(suma(), antes + 40000);
}

} // namespace
