#pragma once
// Fresh databases for tests, on SQLite and on PostgreSQL.
//
//   TestDb env(db::Dialect::PostgreSQL);          // or SQLite
//   if (!env.available()) GTEST_SKIP();
//   db::Database d("DBSEG");
//   d.open(env.location());                       // data database
//   db::Database y("DBEMP");
//   y.open(env.yearLocation("202400"));           // a set of books that sees the data tables
//
// SQLite lives in a temporary folder; PostgreSQL in schemas of a random prefix on the server
// named by TRAMONTA_TEST_PG (a libpq connection text), dropped when the TestDb goes; a TestDb
// copied from a template (Plantillas.h) has a database of its own on that server instead,
// dropped likewise. Every TestDb is separate from every other, also across test processes
// running in parallel.
//
// Parameterised fixture: derive from DbTest, write TEST_P cases using db() (DBSEG, already
// open on location()) and dir(), and instantiate with TRAMONTA_DB_TEST_SUITE(MySuite).
// PostgreSQL cases are left out when TRAMONTA_TEST_PG is not set.

#include "platform/db/Database.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace test {

class TestDb
{
public:
    explicit TestDb(db::Dialect dialect);
    ~TestDb(); // drops the PostgreSQL schemas (close the databases first)
    TestDb(const TestDb &) = delete;
    TestDb &operator=(const TestDb &) = delete;

    db::Dialect dialect() const { return m_dialect; }
    // False for PostgreSQL when TRAMONTA_TEST_PG is not set.
    bool available() const { return m_available; }
    // A temporary folder of this test (the data directory of a test; in SQLite the data
    // database is in its subfolder "Datos").
    QString dir() const { return m_dir.path(); }

    // The data database (DBSEG).
    db::Location location() const;
    // A set of books of a year ("202400") that sees the data tables.
    db::Location yearLocation(const QString &year) const;
    // The workstation's private database (always SQLite).
    db::Location scratchLocation() const;

    // The PostgreSQL server of the tests, empty when none.
    static QString serverConnection();

private:
    friend bool CopiaPlantilla(TestDb &env, const QString &nombre);
    friend void GuardaPlantilla(TestDb &env, const QString &nombre);

    db::Dialect m_dialect;
    bool m_available = true;
    QTemporaryDir m_dir;
    QString m_prefix;     // PostgreSQL: prefix of this TestDb's schemas
    QString m_connection; // PostgreSQL: the connection text of this TestDb's database
    QString m_database;   // PostgreSQL: the database of its own, when it has one
};

bool CopiaPlantilla(TestDb &env, const QString &nombre);
void GuardaPlantilla(TestDb &env, const QString &nombre);

// Base of parameterised database tests; see above.
class DbTest : public ::testing::TestWithParam<db::Dialect>
{
protected:
    void SetUp() override;
    void TearDown() override;

    db::Database &db() { return *m_db; }
    TestDb &env() { return *m_env; }
    QString dir() const { return m_env->dir(); }
    db::Dialect dialect() const { return GetParam(); }

    std::unique_ptr<TestDb> m_env;
    std::unique_ptr<db::Database> m_db;
};

// The dialects a suite runs on: SQLite, and PostgreSQL when TRAMONTA_TEST_PG names a server.
std::vector<db::Dialect> dialects();

// "SQLite" / "PostgreSQL", for test names.
std::string dialectName(const ::testing::TestParamInfo<db::Dialect> &info);

} // namespace test

#define TRAMONTA_DB_TEST_SUITE(Suite)                                                              \
    INSTANTIATE_TEST_SUITE_P(Dialects, Suite, ::testing::ValuesIn(::test::dialects()),             \
                             ::test::dialectName)
