// Eight processes, each with its own connection, writing to the same data at once: every
// unit of work gets through, however long it queued behind the others.

#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "support/TestDb.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

namespace {

using db::Database;
using db::Dialect;
using db::Location;

// This variable is both the switch and the writer's number. The parent sets it to 1 through 8, one
// value per child, and the child writes that number into its rows.
const char *kEscritorVar = "TRAMONTA_ESCRITOR";
constexpr int kEscritores = 8;
constexpr int kUnidades = 30;
// Short waits, so that the queue is long next to them: the units hold the write lock for
// kRetenMs each, eight at a time.
constexpr int kEsperaMs = 1000;
// Added up, 8 writers x 30 units x 10 ms make 2400 ms of holding, more than twice kEsperaMs.
// Lowering any of the three can leave the queue shorter than one wait, and the test would then
// prove little.
constexpr int kRetenMs = 10;

// One writer: its units, each holding the write lock a while; it says how many failed.
TEST(EscritorHijo, DISABLED_Escribe)
{
    // Running the disabled tests by hand leaves the variable empty, so nothing is written outside
    // the parent's run.
    if (qEnvironmentVariableIsEmpty(kEscritorVar))
        GTEST_SKIP();
    const bool pg = qEnvironmentVariable("TRAMONTA_ESCRITOR_DIALECTO") == QLatin1String("pg");
    // Means the schema under PostgreSQL and the data folder under SQLite; the parent fills it by
    // the same rule.
    const QString datos = qEnvironmentVariable("TRAMONTA_ESCRITOR_DATOS");
    Location loc =
        pg ? Location::postgres(qEnvironmentVariable("TRAMONTA_ESCRITOR_CONEXION"), datos)
           : Location::sqlite(datos);
    // Set before open(), which receives the location with the timeout in it.
    loc.lockTimeoutMs = kEsperaMs;
    Database d(QStringLiteral("DBSEG"));
    d.open(loc);
    const int yo = qEnvironmentVariableIntValue(kEscritorVar);
    int fallos = 0;
    for (int i = 0; i < kUnidades; ++i) {
        try {
            // Built inside the try and anew for each unit, so a failure to begin counts like a
            // failed insert or commit, and the loop goes on with the next unit.
            db::Transaction t(d);
            d.exec(QStringLiteral("INSERT INTO ColaEscritura (Escritor, N) VALUES (:e, :n)"),
                   {{QStringLiteral(":e"), yo}, {QStringLiteral(":n"), i}});
            // The pause sits between the insert and the commit; after the commit it would hold
            // nothing and the others would not queue.
            std::this_thread::sleep_for(std::chrono::milliseconds(kRetenMs));
            t.commit();
        } catch (const db::SqlError &e) {
            ++fallos;
            std::cout << "FALLO " << e.message().toStdString() << " " << e.sql().toStdString()
                      << std::endl;
        } catch (const db::Error &e) {
            ++fallos;
            std::cout << "FALLO " << e.message().toStdString() << std::endl;
        }
    }
    // The parent looks for this text ending in 0. A child that stops early never prints it, and a
    // count such as 10 does not match either, since its first digit is 1.
    std::cout << "ESCRITOR FALLOS " << fallos << std::endl;
}

class EscritoresTest : public test::DbTest
{
};

TEST_P(EscritoresTest, EightWritersAtOnceAllGetThrough)
{
    // Must exist before the first child starts, because the children only insert.
    db().exec(QStringLiteral("CREATE TABLE ColaEscritura (Escritor INTEGER, N INTEGER)"));
    const Location data = env().location();
    const bool pg = GetParam() == Dialect::PostgreSQL;
    std::vector<std::unique_ptr<QProcess>> hijos;
    for (int e = 1; e <= kEscritores; ++e) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment v = QProcessEnvironment::systemEnvironment();
        v.insert(QString::fromLatin1(kEscritorVar), QString::number(e));
        v.insert(QStringLiteral("TRAMONTA_ESCRITOR_DIALECTO"),
                 pg ? QStringLiteral("pg") : QStringLiteral("lite"));
        v.insert(QStringLiteral("TRAMONTA_ESCRITOR_DATOS"), pg ? data.schema : data.folder);
        v.insert(QStringLiteral("TRAMONTA_ESCRITOR_CONEXION"), data.connection);
        p->setProcessEnvironment(v);
        p->setProcessChannelMode(QProcess::MergedChannels);
        // The test starts its own executable again. The filter limits the child to the writer
        // test, so it cannot reach this one and start eight more processes; the second flag is
        // needed because the writer's name begins with DISABLED_.
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=EscritorHijo.DISABLED_Escribe"),
                  QStringLiteral("--gtest_also_run_disabled_tests")});
        // All the children are started before the first wait below; waiting here would make them
        // write one after another.
        hijos.push_back(std::move(p));
    }
    for (auto &p : hijos) {
        ASSERT_TRUE(p->waitForFinished(120000));
        const QString salida = QString::fromUtf8(p->readAll());
        EXPECT_TRUE(salida.contains(QStringLiteral("ESCRITOR FALLOS 0"))) << salida.toStdString();
    }
    // The total should be 8 x 30 = 240 rows. The count per writer then shows that no one's missing
    // rows are covered by another's extra ones.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ColaEscritura")).toInt(),
              kEscritores * kUnidades);
    for (int e = 1; e <= kEscritores; ++e)
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ColaEscritura WHERE Escritor "
                                             "= :e"),
                              {{QStringLiteral(":e"), e}})
                      .toInt(),
                  kUnidades);
}

TRAMONTA_DB_TEST_SUITE(EscritoresTest);

} // namespace
