// A write the database's storage refuses (a full disk, a database that may not be written)
// reaches the user as a Spanish message naming what it met and the table, whichever way the
// statement ran (with values, bound natively on SQLite; without, through Qt's driver), and the
// table keeps what it had.

#include "platform/db/Errors.h"
#include "platform/db/LiteStatement.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

using namespace db;

namespace {

class StorageFailureTest : public test::DbTest
{
};

TEST_P(StorageFailureTest, ARefusedWriteIsToldInSpanishAndWritesNothing)
{
    const bool lite = dialect() == Dialect::SQLite;
    struct Caso
    {
        StorageFault kind;
        bool conValores;
        const char *texto;
    };
    std::vector<Caso> casos = {
        {StorageFault::ReadOnly, true, "La base de datos es de sólo lectura"},
        {StorageFault::ReadOnly, false, "La base de datos es de sólo lectura"},
    };
    // PostgreSQL has no per-session size limit to fill.
    if (lite) {
        casos.push_back({StorageFault::DiskFull, true, "No queda espacio en el disco"});
        casos.push_back({StorageFault::DiskFull, false, "No queda espacio en el disco"});
    }
    db().exec(QStringLiteral("CREATE TABLE Lleno (Codigo INTEGER PRIMARY KEY, Relleno TEXT)"));
    db().exec(QStringLiteral("INSERT INTO Lleno VALUES (1, 'a')"));
    const QString relleno(200000, QLatin1Char('x'));
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.texto) + (c.conValores ? ", with values" : ", plain"));
        if (c.kind == StorageFault::DiskFull) {
            // The file may not grow past the pages it has.
            const qint64 paginas = db().scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
            db().exec(QStringLiteral("PRAGMA max_page_count = %1").arg(paginas));
        } else {
            db().exec(lite ? QStringLiteral("PRAGMA query_only = 1")
                           : QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"));
        }
        try {
            if (c.conValores)
                db().exec(QStringLiteral("INSERT INTO Lleno (Codigo, Relleno) VALUES (?, ?)"),
                          {{QString(), 2}, {QString(), relleno}});
            else
                db().exec(QStringLiteral("INSERT INTO Lleno (Codigo, Relleno) VALUES (2, '%1')")
                              .arg(relleno));
            ADD_FAILURE() << "the write was not refused";
        } catch (const SqlError &e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.texto)))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("Lleno"))) << e.message().toStdString();
        }
        if (c.kind == StorageFault::DiskFull)
            db().exec(QStringLiteral("PRAGMA max_page_count = 1073741823"));
        else
            db().exec(lite ? QStringLiteral("PRAGMA query_only = 0")
                           : QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE"));
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Lleno")).toInt(), 1);
    }
}

TRAMONTA_DB_TEST_SUITE(StorageFailureTest);

} // namespace
