#include "TestDb.h"

#include <QDir>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace test {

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

std::string dialectName(const ::testing::TestParamInfo<db::Dialect> &info)
{
    return info.param == db::Dialect::SQLite ? "SQLite" : "PostgreSQL";
}

} // namespace test
