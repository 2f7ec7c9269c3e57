#include "TestDb.h"
#include "Plantillas.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <map>
#include <memory>

namespace test {

namespace {

QString hashHex(const QString &text, int length)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex().left(length));
}

// The templates of a test program are told apart from those of other worktrees by its path,
// and from those of its earlier builds by its build.
QString programKey()
{
    return hashHex(QCoreApplication::applicationFilePath(), 8);
}

QString buildKey()
{
    const QFileInfo f(QCoreApplication::applicationFilePath());
    return hashHex(QString::number(f.lastModified().toMSecsSinceEpoch()) + QLatin1Char('/') +
                       QString::number(f.size()),
                   8);
}

QString templatesRoot()
{
    return QDir::tempPath() + QStringLiteral("/tramonta-plantillas");
}

// Copies a folder's tree but its hidden entries (a live SQLite data folder's sessions).
bool copyTree(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    const QFileInfoList entries =
        QDir(from).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo &e : entries) {
        const QString target = to + QLatin1Char('/') + e.fileName();
        if (e.isDir() ? !copyTree(e.filePath(), target) : !QFile::copy(e.filePath(), target))
            return false;
    }
    return true;
}

// The lock of the template a TestDb is making, released when it is kept or the TestDb goes.
std::map<const TestDb *, std::unique_ptr<QLockFile>> &making()
{
    static std::map<const TestDb *, std::unique_ptr<QLockFile>> m;
    return m;
}

QString templateFolder(const QString &name)
{
    return templatesRoot() + QLatin1Char('/') + programKey() + QLatin1Char('-') + buildKey() +
           QLatin1Char('-') + name;
}

} // namespace

bool CopiaPlantilla(TestDb &env, const QString &name)
{
    // PostgreSQL: a copy of the schemas costs the server as much as making them.
    if (!env.available() || env.dialect() != db::Dialect::SQLite)
        return false;
    QDir().mkpath(templatesRoot());
    const QString folder = templateFolder(name);
    auto lock = std::make_unique<QLockFile>(folder + QStringLiteral(".lock"));
    lock->setStaleLockTime(0); // making one may take long; a dead maker's lock is taken over
    if (!lock->lock())
        return false;
    if (!QFile::exists(folder + QStringLiteral("/.hecha"))) {
        making()[&env] = std::move(lock);
        return false;
    }
    // A template once made stays as it is: the copies run side by side.
    lock.reset();
    if (!copyTree(folder, env.dir())) {
        ADD_FAILURE() << "cannot copy the template " << folder.toStdString();
        return false;
    }
    return true;
}

void GuardaPlantilla(TestDb &env, const QString &name)
{
    const auto it = making().find(&env);
    if (it == making().end())
        return;
    const QString folder = templateFolder(name);
    // Templates of earlier builds of this program go.
    for (const QFileInfo &old : QDir(templatesRoot())
                                    .entryInfoList({programKey() + QStringLiteral("-*")},
                                                   QDir::Dirs | QDir::NoDotAndDotDot))
        if (!old.fileName().startsWith(programKey() + QLatin1Char('-') + buildKey()))
            QDir(old.filePath()).removeRecursively();
    QDir(folder).removeRecursively();
    if (copyTree(env.dir(), folder)) {
        QFile marker(folder + QStringLiteral("/.hecha"));
        marker.open(QIODevice::WriteOnly);
    }
    making().erase(it);
}

QString TestDb::serverConnection()
{
    return QString::fromLocal8Bit(qgetenv("TRAMONTA_TEST_PG"));
}

TestDb::TestDb(db::Dialect dialect) : m_dialect(dialect)
{
    if (dialect == db::Dialect::PostgreSQL) {
        m_available = !serverConnection().isEmpty();
        m_prefix = QStringLiteral("t%1_").arg(QRandomGenerator::system()->generate64(), 16, 16,
                                              QLatin1Char('0'));
    }
}

TestDb::~TestDb()
{
    making().erase(this);
    if (m_dialect != db::Dialect::PostgreSQL || !m_available)
        return;
    // Drop every schema of this TestDb through a connection of our own.
    db::Database cleaner(QStringLiteral("TESTDB_CLEANUP"));
    db::Location loc = db::Location::postgres(serverConnection(), m_prefix + QStringLiteral("x"));
    loc.shared = false;
    try {
        cleaner.open(loc);
        const db::ResultSet rs =
            cleaner.select(QStringLiteral("SELECT nspname FROM pg_namespace WHERE nspname LIKE :p"),
                           {{QStringLiteral(":p"), m_prefix + QLatin1Char('%')}});
        for (const auto &row : rs.rows)
            cleaner.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(row[0].toString()));
    } catch (const std::exception &e) {
        ADD_FAILURE() << "dropping test schemas: " << e.what();
    }
}

db::Location TestDb::location() const
{
    if (m_dialect == db::Dialect::SQLite)
        return db::Location::sqlite(QDir(dir()).filePath(QStringLiteral("Datos")));
    return db::Location::postgres(serverConnection(), m_prefix + QStringLiteral("datos"));
}

db::Location TestDb::yearLocation(const QString &year) const
{
    if (m_dialect == db::Dialect::SQLite)
        return db::Location::sqlite(QDir(dir()).filePath(year),
                                    QDir(dir()).filePath(QStringLiteral("Datos")));
    return db::Location::postgres(serverConnection(), m_prefix + QStringLiteral("ej") + year,
                                  {m_prefix + QStringLiteral("datos")});
}

db::Location TestDb::scratchLocation() const
{
    return db::Location::scratch(QDir(dir()).filePath(QStringLiteral("Privado")));
}

void DbTest::SetUp()
{
    m_env = std::make_unique<TestDb>(GetParam());
    if (!m_env->available())
        GTEST_SKIP() << "TRAMONTA_TEST_PG is not set";
    m_db = std::make_unique<db::Database>(QStringLiteral("DBSEG"));
    m_db->open(m_env->location());
}

void DbTest::TearDown()
{
    m_db.reset();
    m_env.reset();
}

std::vector<db::Dialect> dialects()
{
    // Without a server, PostgreSQL cases are not made at all: a fixture that goes on after
    // its base skipped would reach a database that was never opened.
    if (qEnvironmentVariableIsEmpty("TRAMONTA_TEST_PG"))
        return {db::Dialect::SQLite};
    return {db::Dialect::SQLite, db::Dialect::PostgreSQL};
}

std::string dialectName(const ::testing::TestParamInfo<db::Dialect> &info)
{
    return info.param == db::Dialect::SQLite ? "SQLite" : "PostgreSQL";
}

} // namespace test
