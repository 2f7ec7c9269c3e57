// Sessions and record locks between processes: the test program starts itself again to
// hold a session (and locks) in a second process, then ends or kills it.
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/ExclusiveHold.h"
#include "support/TestDb.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QSysInfo>
#include <QThread>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

using namespace db;

namespace {

const char *kChildVar = "TRAMONTA_LOCK_CHILD";

// The second process: opens the data given in the environment, takes the locks listed
// ("Tabla:clave;Tabla:clave"), says so on stdout and waits for stdin to close.
TEST(LockChild, DISABLED_Hold)
{
    if (qEnvironmentVariableIsEmpty(kChildVar))
        GTEST_SKIP();
    Location loc;
    if (qEnvironmentVariable("TRAMONTA_LOCK_DIALECT") == QLatin1String("pg"))
        loc = Location::postgres(qEnvironmentVariable("TRAMONTA_LOCK_CONN"),
                                 qEnvironmentVariable("TRAMONTA_LOCK_SCHEMA"));
    else
        loc = Location::sqlite(qEnvironmentVariable("TRAMONTA_LOCK_FOLDER"));
    Database d(QStringLiteral("DBSEG"));
    d.open(loc);
    d.setUserName(qEnvironmentVariable("TRAMONTA_LOCK_USER"));
    // Locks taken through a set of books when one is named.
    Database year(QStringLiteral("DBEMP"));
    if (!qEnvironmentVariableIsEmpty("TRAMONTA_LOCK_YEAR")) {
        const QString y = qEnvironmentVariable("TRAMONTA_LOCK_YEAR");
        year.open(loc.dialect == Dialect::PostgreSQL
                      ? Location::postgres(loc.connection, y, {loc.schema})
                      : Location::sqlite(y, loc.folder));
    }
    if (!qEnvironmentVariableIsEmpty("TRAMONTA_LOCK_EXCLUSIVE"))
        holdExclusive(d);
    Database &target = year.isOpen() ? year : d;
    for (const QString &lock :
         qEnvironmentVariable("TRAMONTA_LOCK_KEYS").split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList parts = lock.split(QLatin1Char(':'));
        target.lockRecord(parts.value(0), parts.value(1));
    }
    std::cout << "LOCKCHILD READY" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
}

// Another program on the same data.
class Child
{
public:
    // year: a set of books of loc's data (its folder or schema) to take the locks through;
    // exclusive: the child holds the data exclusively.
    Child(const Location &loc, const QString &user, const QString &keys, const Location &year = {},
          bool exclusive = false)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildVar), QStringLiteral("1"));
        env.insert(QStringLiteral("TRAMONTA_LOCK_DIALECT"), loc.dialect == Dialect::PostgreSQL
                                                                ? QStringLiteral("pg")
                                                                : QStringLiteral("lite"));
        env.insert(QStringLiteral("TRAMONTA_LOCK_CONN"), loc.connection);
        env.insert(QStringLiteral("TRAMONTA_LOCK_SCHEMA"), loc.schema);
        env.insert(QStringLiteral("TRAMONTA_LOCK_FOLDER"), loc.folder);
        env.insert(QStringLiteral("TRAMONTA_LOCK_USER"), user);
        env.insert(QStringLiteral("TRAMONTA_LOCK_KEYS"), keys);
        env.insert(QStringLiteral("TRAMONTA_LOCK_YEAR"),
                   loc.dialect == Dialect::PostgreSQL ? year.schema : year.folder);
        if (exclusive)
            env.insert(QStringLiteral("TRAMONTA_LOCK_EXCLUSIVE"), QStringLiteral("1"));
        m_proc.setProcessEnvironment(env);
        m_proc.setProcessChannelMode(QProcess::MergedChannels);
        m_proc.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=LockChild.DISABLED_Hold"),
                      QStringLiteral("--gtest_also_run_disabled_tests")});
    }
    ~Child()
    {
        if (m_proc.state() != QProcess::NotRunning) {
            m_proc.kill();
            m_proc.waitForFinished(-1);
        }
    }
    // Waits until the child holds its session and locks; false when it ended instead.
    bool ready()
    {
        while (!m_out.contains("LOCKCHILD READY")) {
            if (m_proc.state() == QProcess::NotRunning && !m_proc.bytesAvailable())
                return false;
            m_proc.waitForReadyRead(1000);
            m_out += m_proc.readAll();
        }
        return true;
    }
    QByteArray output() const { return m_out; }
    void finish() // ends normally: the child closes its database
    {
        m_proc.closeWriteChannel();
        m_proc.waitForFinished(-1);
    }
    void kill()
    {
        m_proc.kill(); // SIGKILL: nothing of the child's runs any more
        m_proc.waitForFinished(-1);
    }

private:
    QProcess m_proc;
    QByteArray m_out;
};

// The server notices a killed client's connection a moment later; wait for what must
// come (the limit only stops a broken test from hanging).
template <typename F> bool eventually(F condition)
{
    QDeadlineTimer limit(60000);
    while (!condition()) {
        if (limit.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

class LockTest : public test::DbTest
{
protected:
    void SetUp() override
    {
        test::DbTest::SetUp();
        if (IsSkipped())
            return;
        db().setUserName(QStringLiteral("ana"));
    }
};

TEST_P(LockTest, SecondProcessHoldsAndLosesItsLocks)
{
    EXPECT_EQ(db().sessionCount(), 1);
    Child child(env().location(), QStringLiteral("luis"), QStringLiteral("Poliza:12;Recibo:7"));
    ASSERT_TRUE(child.ready()) << child.output().constData();
    EXPECT_EQ(db().sessionCount(), 2);

    try {
        db().lockRecord(QStringLiteral("POLIZA"), QStringLiteral("12"));
        FAIL() << "lock taken while another program holds it";
    } catch (const RecordLocked &e) {
        EXPECT_EQ(e.user(), "luis");
        EXPECT_EQ(e.key(), "12");
    }
    db().lockRecord(QStringLiteral("Poliza"), QStringLiteral("13"));
    // The other program's ordinary end takes its locks with it.
    child.finish();
    EXPECT_EQ(db().sessionCount(), 1);
    db().lockRecord(QStringLiteral("Poliza"), QStringLiteral("12"));
    db().lockRecord(QStringLiteral("Recibo"), QStringLiteral("7"));
}

TEST_P(LockTest, KilledProcessLeavesNoLock)
{
    EXPECT_EQ(db().sessionCount(), 1);
    Child child(env().location(), QStringLiteral("luis"), QStringLiteral("Poliza:12"));
    ASSERT_TRUE(child.ready()) << child.output().constData();
    EXPECT_EQ(db().sessionCount(), 2);
    EXPECT_THROW(db().lockRecord(QStringLiteral("Poliza"), QStringLiteral("12")), RecordLocked);
    child.kill();
    EXPECT_TRUE(eventually([&] { return db().sessionCount() == 1; }));
    db().lockRecord(QStringLiteral("Poliza"), QStringLiteral("12"));

    // A third program sees the lock of this one, with its user.
    Child third(env().location(), QStringLiteral("eva"), QString());
    ASSERT_TRUE(third.ready());
    EXPECT_EQ(db().sessionCount(), 2);
}

TEST_P(LockTest, ClearStaleLocksRemovesDeadSessions)
{
    Child child(env().location(), QStringLiteral("luis"), QStringLiteral("Poliza:1;Poliza:2"));
    ASSERT_TRUE(child.ready()) << child.output().constData();
    db().lockRecord(QStringLiteral("Poliza"), QStringLiteral("3"));
    child.kill();
    EXPECT_TRUE(eventually([&] {
        db().clearStaleLocks();
        return db().sessionCount() == 1;
    }));
    // The dead program's locks are gone, this one's stay.
    Database other(QStringLiteral("DBOTRA"));
    other.open(env().location());
    other.lockRecord(QStringLiteral("Poliza"), QStringLiteral("1"));
    other.lockRecord(QStringLiteral("Poliza"), QStringLiteral("2"));
    EXPECT_THROW(other.lockRecord(QStringLiteral("Poliza"), QStringLiteral("3")), RecordLocked);
}

TEST_P(LockTest, SameSessionAndSecondSessionOfOneProgram)
{
    db().lockRecord(QStringLiteral("Cliente"), QStringLiteral("5"));
    EXPECT_THROW(db().lockRecord(QStringLiteral("cliente"), QStringLiteral("5")),
                 RecordLockedBySelf);
    db().unlockRecord(QStringLiteral("Cliente"), QStringLiteral("5"));
    db().unlockRecord(QStringLiteral("Cliente"), QStringLiteral("5")); // not held: nothing
    db().lockRecord(QStringLiteral("Cliente"), QStringLiteral("5"));

    auto other = std::make_unique<Database>(QStringLiteral("DBOTRA"));
    other->open(env().location());
    other->setUserName(QStringLiteral("pepe"));
    try {
        other->lockRecord(QStringLiteral("Cliente"), QStringLiteral("5"));
        FAIL();
    } catch (const RecordLocked &e) {
        EXPECT_EQ(e.user(), "ana");
    }
    // Databases of one program count as one.
    EXPECT_EQ(other->sessionCount(), 1);
    db().close();
    other->lockRecord(QStringLiteral("Cliente"), QStringLiteral("5"));
}

TEST_P(LockTest, LocksOfTwoSetsOfBooksAreDistinct)
{
    // This program edits entry 8 of 2024 and of 2025; the data table of that name is another.
    Database y2024(QStringLiteral("DBEMP")), y2025(QStringLiteral("DBGESEMP"));
    y2024.open(env().yearLocation(QStringLiteral("202400")));
    y2025.open(env().yearLocation(QStringLiteral("202500")));
    y2024.lockRecord(QStringLiteral("Asiento"), QStringLiteral("8"));
    y2025.lockRecord(QStringLiteral("Asiento"), QStringLiteral("8"));
    db().lockRecord(QStringLiteral("Asiento"), QStringLiteral("8"));
    EXPECT_THROW(y2024.lockRecord(QStringLiteral("asiento"), QStringLiteral("8")),
                 RecordLockedBySelf);
    EXPECT_EQ(y2024.sessionCount(), 1);

    // Another program edits entry 1 of 2024 while this one edits entry 1 of 2025.
    Child child(env().location(), QStringLiteral("luis"), QStringLiteral("Asiento:1"),
                env().yearLocation(QStringLiteral("202400")));
    ASSERT_TRUE(child.ready()) << child.output().constData();
    EXPECT_EQ(y2025.sessionCount(), 2);
    y2025.lockRecord(QStringLiteral("Asiento"), QStringLiteral("1"));
    db().lockRecord(QStringLiteral("Asiento"), QStringLiteral("1"));
    try {
        y2024.lockRecord(QStringLiteral("Asiento"), QStringLiteral("1"));
        FAIL() << "entry 1 of 2024 locked twice";
    } catch (const RecordLocked &e) {
        EXPECT_EQ(e.user(), "luis");
        EXPECT_EQ(e.table(), "Asiento");
    }
    child.finish();
    y2024.lockRecord(QStringLiteral("Asiento"), QStringLiteral("1"));
}

TEST_P(LockTest, UserNameGivenBeforeOpening)
{
    Database eva(QStringLiteral("DBEVA"));
    eva.setUserName(QStringLiteral("eva"));
    eva.open(env().location());
    EXPECT_EQ(eva.userName(), "eva");
    eva.lockRecord(QStringLiteral("Poliza"), QStringLiteral("4"));
    try {
        db().lockRecord(QStringLiteral("Poliza"), QStringLiteral("4"));
        FAIL();
    } catch (const RecordLocked &e) {
        EXPECT_EQ(e.user(), "eva");
    }
}

TEST_P(LockTest, LocksFollowTransactions)
{
    Database other(QStringLiteral("DBOTRA"));
    other.open(env().location());
    // Taken inside a transaction that rolls back: still held (the session took it).
    db().begin();
    db().lockRecord(QStringLiteral("Poliza"), QStringLiteral("1"));
    db().rollback();
    EXPECT_THROW(other.lockRecord(QStringLiteral("Poliza"), QStringLiteral("1")), RecordLocked);
    // Released inside a transaction that rolls back: released all the same.
    db().begin();
    db().unlockRecord(QStringLiteral("Poliza"), QStringLiteral("1"));
    db().rollback();
    other.lockRecord(QStringLiteral("Poliza"), QStringLiteral("1"));
}

TEST_P(LockTest, PrivateDatabaseTakesNoLocks)
{
    Database tmp(QStringLiteral("DBTMP"));
    tmp.open(env().scratchLocation());
    tmp.lockRecord(QStringLiteral("Tmp"), QStringLiteral("1"));
    tmp.lockRecord(QStringLiteral("Tmp"), QStringLiteral("1"));
    EXPECT_EQ(tmp.sessionCount(), 1);
    EXPECT_FALSE(tmp.tableExists(QStringLiteral("tramonta_sesion")));
}

// Two databases of this program are two sessions: the hold keeps out either.
TEST_P(LockTest, ExclusiveHoldKeepsOtherSessionsOut)
{
    {
        Database other(QStringLiteral("DBOTRA"));
        other.setUserName(QStringLiteral("luis"));
        other.open(env().location());
        try {
            holdExclusive(db());
            FAIL() << "held beside another session";
        } catch (const DataInUse &e) {
            EXPECT_FALSE(e.held());
            EXPECT_EQ(e.user(), "luis");
            EXPECT_EQ(e.workstation(), QSysInfo::machineHostName());
        }
        EXPECT_FALSE(holdsExclusive(db()));
        // Nor does the other take it: this session is there.
        EXPECT_THROW(holdExclusive(other), DataInUse);
    }

    holdExclusive(db());
    holdExclusive(db()); // again: still held, once
    EXPECT_TRUE(holdsExclusive(db()));
    Database late(QStringLiteral("DBTARDE"));
    late.setUserName(QStringLiteral("eva"));
    try {
        late.open(env().location());
        FAIL() << "a session started on held data";
    } catch (const DataInUse &e) {
        EXPECT_TRUE(e.held());
        EXPECT_EQ(e.user(), "ana");
        EXPECT_EQ(e.message(),
                  QStringLiteral("Los datos están en uso exclusivo por el usuario ana en el equipo "
                                 "%1.\n\nEspere a que termine su proceso e inténtelo de nuevo.")
                      .arg(QSysInfo::machineHostName()));
    }
    EXPECT_FALSE(late.isOpen());
    // A set of books of the holder's program goes on its connection: no new session.
    Database year(QStringLiteral("DBEMP"));
    year.open(env().yearLocation(QStringLiteral("202400")));
    // The holder works as usual.
    db().lockRecord(QStringLiteral("Poliza"), QStringLiteral("1"));
    EXPECT_EQ(db().sessionCount(), 1);

    releaseExclusive(db());
    EXPECT_FALSE(holdsExclusive(db()));
    late.open(env().location());
    EXPECT_THROW(late.lockRecord(QStringLiteral("Poliza"), QStringLiteral("1")), RecordLocked);
    late.close();

    // A scoped hold is given back when the work fails.
    try {
        ExclusiveHold hold(db());
        EXPECT_TRUE(holdsExclusive(db()));
        throw std::runtime_error("fallo");
    } catch (const std::runtime_error &) {
    }
    EXPECT_FALSE(holdsExclusive(db()));
    late.open(env().location());
    EXPECT_TRUE(late.isOpen());
}

TEST_P(LockTest, HeldSessionKilledFreesTheData)
{
    db().close(); // the child must be alone to take the hold
    Child child(env().location(), QStringLiteral("luis"), QString(), Location{}, true);
    ASSERT_TRUE(child.ready()) << child.output().constData();
    Database late(QStringLiteral("DBTARDE"));
    try {
        late.open(env().location());
        FAIL() << "a session started on held data";
    } catch (const DataInUse &e) {
        EXPECT_TRUE(e.held());
        EXPECT_EQ(e.user(), "luis");
    }
    child.kill();
    EXPECT_TRUE(eventually([&] {
        try {
            late.open(env().location());
            return true;
        } catch (const DataInUse &) {
            return false;
        }
    }));
    holdExclusive(late); // the dead holder's entry is gone
    EXPECT_TRUE(holdsExclusive(late));
}

TRAMONTA_DB_TEST_SUITE(LockTest);

} // namespace
