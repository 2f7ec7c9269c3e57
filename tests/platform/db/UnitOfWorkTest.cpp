// One unit of work across the data and the sets of books: a document and its journal entry
// are written through one connection and commit or roll back together.
#include "platform/db/ChangeNotices.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/PagedUnits.h"
#include "platform/db/WholeUnit.h"
#include "platform/db/SqlHelpers.h"
#include "platform/db/Table.h"
#include "support/TestDb.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

using namespace db;

namespace {

// A document of the data directory and the entry lines of a set of books.
const CatalogRegistration regDocumento([] {
    TableDef t;
    t.name = QStringLiteral("UowRecibo");
    t.col("Codigo", FieldType::Integer, 0, true)
        .col("Importe", FieldType::Currency)
        .key({"Codigo"});
    return t;
});

const CatalogRegistration regApunte([] {
    TableDef t;
    t.name = QStringLiteral("UowApunte");
    t.scope = Scope::Year;
    t.col("Codigo", FieldType::AutoInc)
        .col("Doc", FieldType::String, 8)
        .col("D", FieldType::Currency)
        .key({"Codigo"})
        .index("Doc", {"Doc"});
    return t;
});

TableDef def(const char *name)
{
    return *Catalog::instance().find(QString::fromLatin1(name));
}

// The second process: writes a document and its entry in one transaction, says so and
// waits (to be killed) before committing.
const char *kChildVar = "TRAMONTA_UOW_CHILD";

TEST(UnitOfWorkChild, DISABLED_WriteAndWait)
{
    if (qEnvironmentVariableIsEmpty(kChildVar))
        GTEST_SKIP();
    const bool pg = qEnvironmentVariable("TRAMONTA_UOW_DIALECT") == QLatin1String("pg");
    const QString data = qEnvironmentVariable("TRAMONTA_UOW_DATA");
    const QString year = qEnvironmentVariable("TRAMONTA_UOW_YEAR");
    const QString conn = qEnvironmentVariable("TRAMONTA_UOW_CONN");
    Database d(QStringLiteral("DBSEG")), y(QStringLiteral("DBGESEMP"));
    d.open(pg ? Location::postgres(conn, data) : Location::sqlite(data));
    y.open(pg ? Location::postgres(conn, year, {data}) : Location::sqlite(year, data));
    if (qEnvironmentVariable("TRAMONTA_UOW_MODE") == QLatin1String("paginas")) {
        // Pages of two documents: the first page commits, the third document is killed
        // with its page half written (its entry in, its document not yet).
        PagedUnits paginas(d, 2);
        for (int doc = 1; doc <= 2; ++doc) {
            Transaction t(d);
            d.exec(QStringLiteral("INSERT INTO UowRecibo (Codigo, Importe) VALUES (%1, 10)").arg(doc));
            y.exec(QStringLiteral("INSERT INTO UowApunte (Doc, D) VALUES ('SRC%1', 10)").arg(doc));
            t.commit();
            paginas.next();
        }
        d.begin();
        y.exec(QStringLiteral("INSERT INTO UowApunte (Doc, D) VALUES ('SRC3', 10)"));
        std::cout << "UOWCHILD READY" << std::endl;
        std::string line;
        while (std::getline(std::cin, line)) {
        }
        return;
    }
    d.begin();
    if (qEnvironmentVariable("TRAMONTA_UOW_MODE") == QLatin1String("escribe")) {
        // A long save of another workstation: holds the row (and SQLite's write lock).
        d.exec(QStringLiteral("UPDATE UowRecibo SET Importe = 99 WHERE Codigo = 1"));
    } else {
        d.exec(QStringLiteral("INSERT INTO UowRecibo (Codigo, Importe) VALUES (1, 10)"));
        y.exec(QStringLiteral("INSERT INTO UowApunte (Doc, D) VALUES ('SRC1', 10)"));
    }
    std::cout << "UOWCHILD READY" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
}

class UnitOfWorkTest : public test::DbTest
{
protected:
    void SetUp() override
    {
        test::DbTest::SetUp();
        if (IsSkipped())
            return;
        db().createTable(def("UowRecibo"));
        year = std::make_unique<Database>(QStringLiteral("DBGESEMP"));
        year->open(env().yearLocation(QStringLiteral("202400")));
        year->createTable(def("UowApunte"));
    }
    void TearDown() override
    {
        year.reset();
        test::DbTest::TearDown();
    }
    int documents() { return db().scalar("SELECT COUNT(*) FROM UowRecibo").toInt(); }
    int lines() { return year->scalar("SELECT COUNT(*) FROM UowApunte").toInt(); }

    std::unique_ptr<Database> year;
};

TEST_P(UnitOfWorkTest, DocumentAndEntryCommitOrRollBackTogether)
{
    EXPECT_TRUE(year->sharesConnectionWith(db()));
    {
        Transaction t(db());
        db().exec("INSERT INTO UowRecibo (Codigo, Importe) VALUES (1, 10)");
        year->exec("INSERT INTO UowApunte (Doc, D) VALUES ('SRC1', 10)");
        EXPECT_TRUE(year->inTransaction());
        t.commit();
    }
    EXPECT_EQ(documents(), 1);
    EXPECT_EQ(lines(), 1);

    // A failure after the entry: neither the document nor the entry stays.
    try {
        Transaction t(db());
        db().exec("INSERT INTO UowRecibo (Codigo, Importe) VALUES (2, 20)");
        year->exec("INSERT INTO UowApunte (Doc, D) VALUES ('SRC2', 20)");
        throw Error("fallo después del asiento");
    } catch (const Error &) {
    }
    EXPECT_EQ(documents(), 1);
    EXPECT_EQ(lines(), 1);

    // Through datasets: the document's save posts the entry in its after-post handler.
    Table doc(&db(), "UowRecibo"), ast(year.get(), "UowApunte");
    doc.Open();
    ast.Open();
    bool fail = true;
    doc.AfterPost = [&](Dataset &) {
        ast.Insert();
        ast.FieldByName("Doc").SetAsString("SRC3");
        ast.FieldByName("D").SetAsFloat(30);
        ast.Post();
        if (fail)
            throw Error("fallo después del asiento");
    };
    doc.Insert();
    doc.FieldByName("Codigo").SetAsInteger(3);
    EXPECT_THROW(doc.Post(), Error);
    EXPECT_EQ(documents(), 1);
    EXPECT_EQ(lines(), 1);
    doc.Cancel();
    fail = false;
    doc.Insert();
    doc.FieldByName("Codigo").SetAsInteger(3);
    doc.Post();
    EXPECT_EQ(documents(), 2);
    EXPECT_EQ(year->scalar("SELECT COUNT(*) FROM UowApunte WHERE Doc = 'SRC3'").toInt(), 1);
}

TEST_P(UnitOfWorkTest, CachedRowsOfDataAndBooksApplyTogether)
{
    Table doc(&db(), "UowRecibo"), ast(year.get(), "UowApunte");
    doc.SetCachedUpdates(true);
    ast.SetCachedUpdates(true);
    doc.Open();
    ast.Open();
    doc.Insert();
    doc.FieldByName("Codigo").SetAsInteger(1);
    doc.Post();
    ast.Insert();
    ast.FieldByName("Doc").SetAsString("SRC1");
    ast.Post();
    Dataset::ApplyUpdates({&doc, &ast});
    EXPECT_EQ(documents(), 1);
    EXPECT_EQ(lines(), 1);

    // The scratch database is another connection: refused before anything is written.
    Database tmp(QStringLiteral("DBTMP"));
    tmp.open(env().scratchLocation());
    tmp.createTable(def("UowRecibo"));
    Table scratch(&tmp, "UowRecibo");
    scratch.SetCachedUpdates(true);
    scratch.Open();
    scratch.Insert();
    scratch.FieldByName("Codigo").SetAsInteger(9);
    scratch.Post();
    doc.Insert();
    doc.FieldByName("Codigo").SetAsInteger(2);
    doc.Post();
    EXPECT_THROW(Dataset::ApplyUpdates({&doc, &scratch}), Error);
    EXPECT_EQ(documents(), 1);
    EXPECT_TRUE(doc.UpdatesPending());
    EXPECT_EQ(tmp.scalar("SELECT COUNT(*) FROM UowRecibo").toInt(), 0);
}

// Starts the second process in a mode and waits until it holds its transaction.
bool startChild(QProcess &child, const test::TestDb &env, const QString &mode)
{
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    const Location data = env.location();
    const Location books = env.yearLocation(QStringLiteral("202400"));
    const bool pg = env.dialect() == Dialect::PostgreSQL;
    e.insert(QString::fromLatin1(kChildVar), QStringLiteral("1"));
    e.insert(QStringLiteral("TRAMONTA_UOW_MODE"), mode);
    e.insert(QStringLiteral("TRAMONTA_UOW_DIALECT"),
             pg ? QStringLiteral("pg") : QStringLiteral("lite"));
    e.insert(QStringLiteral("TRAMONTA_UOW_DATA"), pg ? data.schema : data.folder);
    e.insert(QStringLiteral("TRAMONTA_UOW_YEAR"), pg ? books.schema : books.folder);
    e.insert(QStringLiteral("TRAMONTA_UOW_CONN"), data.connection);
    child.setProcessEnvironment(e);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=UnitOfWorkChild.DISABLED_WriteAndWait"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    QByteArray out;
    while (!out.contains("UOWCHILD READY")) {
        if (child.state() == QProcess::NotRunning && !child.bytesAvailable()) {
            ADD_FAILURE() << out.constData();
            return false;
        }
        child.waitForReadyRead(1000);
        out += child.readAll();
    }
    return true;
}

TEST_P(UnitOfWorkTest, KilledBetweenDocumentAndEntryLeavesNeither)
{
    const Location data = env().location();
    const Location books = env().yearLocation(QStringLiteral("202400"));
    year.reset();
    QProcess child;
    ASSERT_TRUE(startChild(child, env(), QStringLiteral("asiento")));
    child.kill();
    child.waitForFinished(-1);

    // After a restart of the program (a new connection), neither is there.
    db().close();
    db().open(data);
    year = std::make_unique<Database>(QStringLiteral("DBGESEMP"));
    year->open(books);
    EXPECT_EQ(documents(), 0);
    EXPECT_EQ(lines(), 0);
}

// A batch commits a page of documents at a time, each in a savepoint of its own: a document
// that fails (a refused statement, an error after its entry) is rolled back alone with what it
// did in memory, and the others of its page commit.
TEST_P(UnitOfWorkTest, PagedDocumentsFailAloneAndCommitByPage)
{
    QStringList fallidos;
    std::vector<std::pair<int, bool>> finales; // document, committed
    {
        PagedUnits paginas(db(), 3);
        for (int doc = 1; doc <= 7; ++doc) {
            try {
                WholeUnit unidad(db()); // a refused statement spoils the document only
                // Refused before the document begins, in the page: document 1 stays.
                if (doc == 2)
                    EXPECT_THROW(db().exec("INSERT INTO UowRecibo (Codigo, Importe) VALUES (1, 0)"),
                                 Error);
                Transaction t(db());
                db().whenTransactionEnds([&finales, doc](bool ok) { finales.push_back({doc, ok}); });
                // Document 4 clashes with document 1's key.
                db().exec(QStringLiteral("INSERT INTO UowRecibo (Codigo, Importe) VALUES (%1, 10)")
                              .arg(doc == 4 ? 1 : doc));
                year->exec(QStringLiteral("INSERT INTO UowApunte (Doc, D) VALUES ('SRC%1', 10)").arg(doc));
                if (doc == 3)
                    throw Error("fallo después del asiento");
                if (doc == 6) { // a nested scope that gives up spoils its document
                    Transaction anidada(db());
                }
                t.commit();
            } catch (const Error &) {
                fallidos << QString::number(doc);
            }
            paginas.next();
            // The page commits after its third document; a new one begins.
            EXPECT_TRUE(db().inTransaction());
            if (doc == 3) {
                EXPECT_EQ(finales, (std::vector<std::pair<int, bool>>{{3, false}, {1, true}, {2, true}}));
            }
        }
        paginas.finish();
        EXPECT_FALSE(db().inTransaction());
    }
    EXPECT_EQ(fallidos, QStringList({"3", "4", "6"}));
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM UowRecibo WHERE Codigo IN (1, 2, 5, 7)").toInt(), 4);
    EXPECT_EQ(documents(), 4);
    EXPECT_EQ(year->scalar("SELECT COUNT(*) FROM UowApunte WHERE Doc IN ('SRC1', 'SRC2', 'SRC5', "
                           "'SRC7')")
                  .toInt(),
              4);
    EXPECT_EQ(lines(), 4);
    int ok = 0, undone = 0;
    for (const auto &[doc, committed] : finales)
        (committed ? ok : undone) += 1;
    EXPECT_EQ(ok, 4);
    EXPECT_EQ(undone, 3);

    // A statement of the page itself, then a document that gives up: only the document's
    // row goes.
    {
        PagedUnits pagina(db(), 5);
        db().exec("INSERT INTO UowRecibo (Codigo, Importe) VALUES (20, 1)");
        {
            Transaction t(db());
            db().exec("INSERT INTO UowRecibo (Codigo, Importe) VALUES (21, 1)");
        }
        pagina.finish();
    }
    EXPECT_EQ(db().scalar("SELECT SUM(Codigo) FROM UowRecibo WHERE Codigo >= 20").toInt(), 20);
}

// Killed in the middle of a page: the pages committed stay, each document whole, and nothing
// of the page in progress.
TEST_P(UnitOfWorkTest, KilledInAPageLeavesTheCommittedPagesWhole)
{
    const Location data = env().location();
    const Location books = env().yearLocation(QStringLiteral("202400"));
    year.reset();
    QProcess child;
    ASSERT_TRUE(startChild(child, env(), QStringLiteral("paginas")));
    child.kill();
    child.waitForFinished(-1);

    db().close();
    db().open(data);
    year = std::make_unique<Database>(QStringLiteral("DBGESEMP"));
    year->open(books);
    EXPECT_EQ(documents(), 2);
    EXPECT_EQ(lines(), 2);
    EXPECT_EQ(year->scalar("SELECT COUNT(*) FROM UowApunte WHERE Doc = 'SRC3'").toInt(), 0);
}

// SQLite: a set of books not yet attached is reached between the documents of a page (the
// page is committed early); inside a document it is refused as inside any transaction.
TEST_P(UnitOfWorkTest, APageReachesANewSetOfBooksBetweenDocuments)
{
    Database other(QStringLiteral("DBEMP"));
    other.open(env().yearLocation(QStringLiteral("202500")));
    other.createTable(def("UowApunte"));
    other.close();
    {
        PagedUnits paginas(db());
        {
            Transaction t(db());
            db().exec("INSERT INTO UowRecibo (Codigo, Importe) VALUES (1, 10)");
            t.commit();
        }
        paginas.next();
        year->open(env().yearLocation(QStringLiteral("202500")));
        {
            Transaction t(db());
            year->exec("INSERT INTO UowApunte (Doc) VALUES ('X')");
            t.commit();
        }
        paginas.next();
        EXPECT_TRUE(db().inTransaction());
        paginas.finish();
    }
    EXPECT_EQ(documents(), 1);
    EXPECT_EQ(lines(), 1);
}

TEST_P(UnitOfWorkTest, RepointingInsideATransaction)
{
    Database other(QStringLiteral("DBEMP"));
    other.open(env().yearLocation(QStringLiteral("202500")));
    other.createTable(def("UowApunte"));
    Transaction t(db());
    // A set in use on the connection is reached at once.
    year->open(env().yearLocation(QStringLiteral("202500")));
    year->exec("INSERT INTO UowApunte (Doc) VALUES ('X')");
    EXPECT_EQ(other.scalar("SELECT COUNT(*) FROM UowApunte").toInt(), 1);
    // Another one: SQLite attaches files only between transactions.
    if (dialect() == Dialect::SQLite) {
        try {
            year->open(env().yearLocation(QStringLiteral("202600")));
            FAIL() << "attached inside a transaction";
        } catch (const Error &e) {
            EXPECT_TRUE(e.message().contains("ejercicio contable")) << e.message().toStdString();
        }
    } else {
        year->open(env().yearLocation(QStringLiteral("202600")));
        EXPECT_TRUE(year->inTransaction());
    }
    t.commit();
    year->open(env().yearLocation(QStringLiteral("202600")));
    EXPECT_FALSE(year->tableExists("UowApunte"));
    EXPECT_EQ(other.scalar("SELECT COUNT(*) FROM UowApunte").toInt(), 1);
}

// Sets named beforehand are within reach of a transaction, whatever was opened before: a
// save may post into any year whose books exist.
TEST_P(UnitOfWorkTest, SetsKeptReachableAreReachedInsideATransaction)
{
    // Twelve more sets, made and closed again: none is in use on the connection.
    std::vector<Location> sets;
    for (int anio = 2013; anio <= 2024; ++anio) {
        const QString nombre = QStringLiteral("%1").arg(anio * 100, 6, 10, QLatin1Char('0'));
        if (nombre != QLatin1String("202400")) {
            Database b(QStringLiteral("DBNUEVO"));
            b.open(env().yearLocation(nombre));
            b.createTable(def("UowApunte"));
        }
        sets.insert(sets.begin(), env().yearLocation(nombre)); // the latest first
    }
    year->close();
    const Location falta = env().yearLocation(QStringLiteral("209900"));
    sets.insert(sets.begin() + 1, falta); // not there: never created by keeping it
    db().keepSetsReachable(sets);

    // SQLite keeps as many as it can attach, two places left: the eight latest here.
    const int alcance = dialect() == Dialect::SQLite ? 8 : 12;
    {
        Transaction t(db());
        db().exec("INSERT INTO UowRecibo (Codigo, Importe) VALUES (1, 10)");
        for (int i = 0; i < alcance; ++i) {
            const Location &l = sets[size_t(i < 1 ? i : i + 1)];
            year->open(l);
            year->exec("INSERT INTO UowApunte (Doc, D) VALUES ('SRC1', 10)");
        }
        if (dialect() == Dialect::SQLite)
            EXPECT_THROW(year->open(sets.back()), Error);
        t.commit();
    }
    // The rest are opened between transactions, as before.
    year->open(sets.back());
    EXPECT_EQ(year->scalar("SELECT COUNT(*) FROM UowApunte").toInt(), alcance == 12 ? 1 : 0);
    for (int i = 0; i < alcance; ++i) {
        year->open(sets[size_t(i < 1 ? i : i + 1)]);
        EXPECT_EQ(year->scalar("SELECT COUNT(*) FROM UowApunte").toInt(), 1) << i;
    }
    EXPECT_EQ(documents(), 1);
    if (dialect() == Dialect::SQLite)
        EXPECT_FALSE(QDir(falta.folder).exists());
}

TEST_P(UnitOfWorkTest, AWaitPastTheLockTimeoutIsABusyMessage)
{
    db().exec("INSERT INTO UowRecibo (Codigo, Importe) VALUES (1, 10)");
    Location quick = env().location();
    quick.lockTimeoutMs = 200;
    Database other(QStringLiteral("DBOTRA"));
    other.open(quick);
    Transaction t(db());
    db().exec("UPDATE UowRecibo SET Importe = 11 WHERE Codigo = 1");
    try {
        Transaction mine(other);
        other.exec("UPDATE UowRecibo SET Importe = 12 WHERE Codigo = 1");
        FAIL() << "wrote a row another session holds";
    } catch (const Busy &e) {
        EXPECT_TRUE(e.message().contains("ocupada")) << e.message().toStdString();
    }
    t.commit();
    other.exec("UPDATE UowRecibo SET Importe = 12 WHERE Codigo = 1");
}

TEST_P(UnitOfWorkTest, EditingWhileAnotherWorkstationSaves)
{
    db().exec("INSERT INTO UowRecibo (Codigo, Importe) VALUES (1, 10)");
    db().exec("INSERT INTO UowRecibo (Codigo, Importe) VALUES (2, 20)");
    QProcess child;
    ASSERT_TRUE(startChild(child, env(), QStringLiteral("escribe")));

    // Starting the program and editing a record do not wait for the other's save.
    Location quick = env().location();
    quick.lockTimeoutMs = 300;
    Database mine(QStringLiteral("DBSEG_PUESTO"));
    mine.open(quick);
    mine.setUserName(QStringLiteral("ana"));
    EXPECT_EQ(mine.sessionCount(), 2); // this program and the other
    // The record the other is saving: read and locked at once, written only after it.
    Table t(&mine, "UowRecibo");
    t.Open();
    ASSERT_TRUE(t.Locate("Codigo", 1));
    t.Edit();
    t.FieldByName("Importe").SetAsFloat(21);
    // Saving must wait for the other: past the lock timeout, a Spanish message, the edit kept.
    try {
        t.Post();
        FAIL() << "saved while another workstation holds the data";
    } catch (const Busy &e) {
        EXPECT_TRUE(e.message().contains("ocupada")) << e.message().toStdString();
    }
    EXPECT_EQ(t.State(), DatasetState::Edit);
    child.closeWriteChannel();
    child.waitForFinished(-1);
    t.Post();
    EXPECT_EQ(db().scalar("SELECT Importe FROM UowRecibo WHERE Codigo = 1").toDouble(), 21.0);
    EXPECT_EQ(db().scalar("SELECT Importe FROM UowRecibo WHERE Codigo = 2").toDouble(), 20.0);
}

TEST_P(UnitOfWorkTest, TwoWorkstationsSavingAtOnceWaitForEachOther)
{
    // Each save reads the data, then writes from what it read, as a save computing a total
    // or the next code does. Run by two connections at once, the later one must wait for the
    // other's commit (SQLite: its write lock is taken when the transaction begins): no save
    // fails, none deadlocks and no write is lost.
    db().exec("INSERT INTO UowRecibo (Codigo, Importe) VALUES (0, 0)");
    constexpr int kSaves = 30;
    std::mutex registry; // opening and closing touch the process's list of connections
    std::atomic<int> ready{0};
    QString errors[2];
    auto workstation = [&](int n) {
        std::unique_ptr<Database> d;
        try {
            {
                std::lock_guard<std::mutex> l(registry);
                d = std::make_unique<Database>(QStringLiteral("DBPUESTO%1").arg(n));
                d->open(env().location());
            }
            ++ready;
            while (ready < 2)
                QThread::yieldCurrentThread();
            for (int i = 1; i <= kSaves; ++i) {
                Transaction t(*d);
                const int seen = d->scalar("SELECT COUNT(*) FROM UowRecibo").toInt();
                QThread::usleep(300); // the other one reads meanwhile
                d->exec("INSERT INTO UowRecibo (Codigo, Importe) VALUES (:c, :i)",
                        {{":c", n * 1000 + i}, {":i", seen}});
                d->exec("UPDATE UowRecibo SET Importe = Importe + 1 WHERE Codigo = 0");
                t.commit();
            }
        } catch (const std::exception &e) {
            errors[n] = QString::fromUtf8(e.what());
            ++ready;
        }
        std::lock_guard<std::mutex> l(registry);
        d.reset();
    };
    std::thread first(workstation, 0), second(workstation, 1);
    first.join();
    second.join();
    EXPECT_TRUE(errors[0].isEmpty()) << errors[0].toStdString();
    EXPECT_TRUE(errors[1].isEmpty()) << errors[1].toStdString();
    EXPECT_EQ(documents(), 2 * kSaves + 1);
    EXPECT_EQ(db().scalar("SELECT Importe FROM UowRecibo WHERE Codigo = 0").toInt(), 2 * kSaves);
}

// A list left open beside a unit of work that saves more records of one table than are told
// one by one (a receipt generation, an insurer's file) still learns of the last of them: from
// its key, or from the whole table told.
TEST_P(UnitOfWorkTest, AListBesideALargeUnitOfWorkIsToldOfItsLastRecord)
{
    constexpr int kRecords = 300;
    {
        Transaction t(db());
        for (int c = 1; c <= kRecords; ++c)
            db().exec("INSERT INTO UowRecibo (Codigo, Importe) VALUES (:c, 10)", {{":c", c}});
        t.commit();
    }
    const quint64 antes = lastChangeSerial();
    Table doc(&db(), "UowRecibo");
    doc.Open();
    {
        Transaction t(db());
        for (doc.First(); !doc.Eof(); doc.Next()) {
            doc.Edit();
            doc.FieldByName("Importe").SetAsFloat(20);
            doc.Post();
        }
        t.commit();
    }
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM UowRecibo WHERE Importe = 20").toInt(), kRecords);
    std::vector<ChangeNotice> avisos;
    ASSERT_TRUE(changesSince(antes, &avisos));
    ASSERT_FALSE(avisos.empty());
    const auto dicho = [&](int codigo) {
        return std::any_of(avisos.begin(), avisos.end(), [&](const ChangeNotice &a) {
            return a.table == "uowrecibo" &&
                   (a.kind == ChangeKind::Table || a.key == QString::number(codigo));
        });
    };
    EXPECT_TRUE(dicho(1));
    EXPECT_TRUE(dicho(kRecords)) << avisos.size() << " avisos, el último de "
                                 << avisos.back().table.toStdString() << " "
                                 << avisos.back().key.toStdString();
}

TRAMONTA_DB_TEST_SUITE(UnitOfWorkTest);

TEST(QualifyTables, OwnTablesOnly)
{
    const QSet<QString> own{"asi", "asiento", "cuenta"};
    const struct
    {
        const char *in, *out;
    } cases[] = {
        {"SELECT * FROM Asi WHERE Codigo = 1", "SELECT * FROM ej.Asi WHERE Codigo = 1"},
        {"SELECT * FROM Poliza", "SELECT * FROM Poliza"},
        {"SELECT a.D FROM Asiento a, Cuenta c WHERE a.Cuenta = c.Cuenta",
         "SELECT a.D FROM ej.Asiento a, ej.Cuenta c WHERE a.Cuenta = c.Cuenta"},
        {"SELECT Cuenta FROM Poliza p JOIN Cuenta ON Cuenta.Cuenta = p.Cuenta",
         "SELECT Cuenta FROM Poliza p JOIN ej.Cuenta ON Cuenta.Cuenta = p.Cuenta"},
        {"INSERT INTO Asiento (Doc) VALUES ('FROM Asi')",
         "INSERT INTO ej.Asiento (Doc) VALUES ('FROM Asi')"},
        {"UPDATE Cuenta SET D1 = D1 + 1", "UPDATE ej.Cuenta SET D1 = D1 + 1"},
        {"DELETE FROM asi WHERE TD = 'SRC'", "DELETE FROM ej.asi WHERE TD = 'SRC'"},
        {"SELECT CAST(EXTRACT(YEAR FROM Cuenta) AS INTEGER) FROM Asi",
         "SELECT CAST(EXTRACT(YEAR FROM Cuenta) AS INTEGER) FROM ej.Asi"},
        {"SELECT * FROM Asi WHERE Codigo IN (SELECT Asiento FROM Asiento)",
         "SELECT * FROM ej.Asi WHERE Codigo IN (SELECT Asiento FROM ej.Asiento)"},
        {"SELECT * FROM datos.Asi", "SELECT * FROM datos.Asi"},
        {"SELECT \"x\" FROM \"Asi\"", "SELECT \"x\" FROM ej.\"Asi\""},
        {"CREATE TABLE Nueva (a INTEGER)", "CREATE TABLE ej.Nueva (a INTEGER)"},
        {"DROP TABLE IF EXISTS Otra", "DROP TABLE IF EXISTS ej.Otra"},
        {"SELECT 1 -- FROM Asi\nFROM Cuenta", "SELECT 1 -- FROM Asi\nFROM ej.Cuenta"},
        {"LOCK TABLE Asi IN SHARE ROW EXCLUSIVE MODE",
         "LOCK TABLE ej.Asi IN SHARE ROW EXCLUSIVE MODE"},
        {"TRUNCATE Asiento", "TRUNCATE ej.Asiento"},
        {"SELECT * FROM Asi WHERE a IS DISTINCT FROM Cuenta",
         "SELECT * FROM ej.Asi WHERE a IS DISTINCT FROM Cuenta"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(qualifyTables(QString::fromUtf8(c.in), "ej", own), QString::fromUtf8(c.out))
            << c.in;
}

} // namespace
