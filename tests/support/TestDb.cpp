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
#include <functional>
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
                       QString::number(f.size()) + QLatin1Char('/') + TestDb::serverConnection(),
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

// A connection of the test's own to the PostgreSQL server, on a schema of the prefix.
void onServer(const QString &prefix, const std::function<void(db::Database &)> &f)
{
    db::Database admin(QStringLiteral("TESTDB_ADMIN"));
    db::Location loc =
        db::Location::postgres(TestDb::serverConnection(), prefix + QStringLiteral("x"));
    loc.shared = false;
    admin.open(loc);
    f(admin);
}

// Copies the schemas of one prefix (but the connection's "x") to another, in one statement
// run by the server: tables with their rows, keys, indexes and the counters of their
// numbered columns; the sessions and record locks of the data stay behind.
void cloneSchemas(db::Database &c, const QString &from, const QString &to)
{
    c.exec(QStringLiteral(R"(DO $$
DECLARE
  s record; t record; k record; dst text;
BEGIN
  FOR s IN SELECT oid, nspname FROM pg_namespace WHERE starts_with(nspname, '%1')
      AND nspname <> '%1x' LOOP
    dst := '%2' || substr(s.nspname, length('%1') + 1);
    EXECUTE format('CREATE SCHEMA %I', dst);
    FOR t IN SELECT oid, relname FROM pg_class WHERE relnamespace = s.oid AND relkind = 'r'
        AND relname NOT IN ('tramonta_sesion', 'tramonta_bloqueo') LOOP
      EXECUTE format('CREATE TABLE %I.%I (LIKE %I.%I INCLUDING DEFAULTS INCLUDING IDENTITY '
                     'INCLUDING CONSTRAINTS)', dst, t.relname, s.nspname, t.relname);
      EXECUTE format('INSERT INTO %I.%I SELECT * FROM %I.%I', dst, t.relname, s.nspname,
                     t.relname);
      FOR k IN SELECT conname, pg_get_constraintdef(oid) AS def FROM pg_constraint
          WHERE conrelid = t.oid AND contype IN ('p', 'u') LOOP
        EXECUTE format('ALTER TABLE %I.%I ADD CONSTRAINT %I %s', dst, t.relname, k.conname,
                       k.def);
      END LOOP;
      FOR k IN SELECT indexrelid FROM pg_index i WHERE indrelid = t.oid AND NOT EXISTS
          (SELECT 1 FROM pg_constraint WHERE conindid = i.indexrelid) LOOP
        EXECUTE regexp_replace(pg_get_indexdef(k.indexrelid), ' ON [^ ]+ ',
                               ' ON ' || quote_ident(dst) || '.' || quote_ident(t.relname) || ' ');
      END LOOP;
      FOR k IN SELECT attname, pg_get_serial_sequence(format('%I.%I', s.nspname, t.relname),
          attname) AS seq FROM pg_attribute WHERE attrelid = t.oid AND attidentity <> '' LOOP
        EXECUTE format('SELECT setval(pg_get_serial_sequence(%L, %L), last_value, is_called) '
                       'FROM %s', format('%I.%I', dst, t.relname), k.attname, k.seq);
      END LOOP;
    END LOOP;
  END LOOP;
END $$)")
               .arg(from, to));
}

void dropSchemas(db::Database &c, const QString &condition)
{
    const db::ResultSet rs =
        c.select(QStringLiteral("SELECT nspname FROM pg_namespace WHERE ") + condition);
    for (const auto &row : rs.rows)
        c.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(row[0].toString()));
}

// The lock of the template a TestDb is making, released when it is kept or the TestDb goes.
std::map<const TestDb *, std::unique_ptr<QLockFile>> &making()
{
    static std::map<const TestDb *, std::unique_ptr<QLockFile>> m;
    return m;
}

// PostgreSQL: the prefix of a TestDb's schemas.
QString prefixOf(const TestDb &env)
{
    const QString s = env.location().schema;
    return s.left(s.size() - int(qstrlen("datos")));
}

QString templateFolder(const TestDb &env, const QString &name)
{
    return templatesRoot() + QLatin1Char('/') + programKey() + QLatin1Char('-') + buildKey() +
           QLatin1Char('-') + name +
           (env.dialect() == db::Dialect::SQLite ? QStringLiteral("-sqlite")
                                                 : QStringLiteral("-pg"));
}

QString templatePrefix(const QString &name)
{
    return QStringLiteral("p") + programKey() + buildKey() + hashHex(name, 4) + QLatin1Char('_');
}

} // namespace

bool CopiaPlantilla(TestDb &env, const QString &name)
{
    if (!env.available())
        return false;
    QDir().mkpath(templatesRoot());
    const QString folder = templateFolder(env, name);
    const QString prefix = templatePrefix(name);
    auto lock = std::make_unique<QLockFile>(folder + QStringLiteral(".lock"));
    lock->setStaleLockTime(0); // making one may take long; a dead maker's lock is taken over
    if (!lock->lock())
        return false;
    bool made = QFile::exists(folder + QStringLiteral("/.hecha"));
    if (made && env.dialect() == db::Dialect::PostgreSQL)
        onServer(prefixOf(env), [&](db::Database &c) {
            made = c.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_namespace WHERE "
                                           "starts_with(nspname, :p)"),
                            {{QStringLiteral(":p"), prefix}})
                       .toInt() > 0;
        });
    if (!made) {
        making()[&env] = std::move(lock);
        return false;
    }
    // A template once made stays as it is: the copies run side by side.
    lock.reset();
    if (env.dialect() == db::Dialect::PostgreSQL)
        onServer(prefixOf(env), [&](db::Database &c) { cloneSchemas(c, prefix, prefixOf(env)); });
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
    const QString folder = templateFolder(env, name);
    // Templates of earlier builds of this program go.
    for (const QFileInfo &old : QDir(templatesRoot())
                                    .entryInfoList({programKey() + QStringLiteral("-*")},
                                                   QDir::Dirs | QDir::NoDotAndDotDot))
        if (!old.fileName().startsWith(programKey() + QLatin1Char('-') + buildKey()))
            QDir(old.filePath()).removeRecursively();
    QDir(folder).removeRecursively();
    if (copyTree(env.dir(), folder)) {
        if (env.dialect() == db::Dialect::PostgreSQL) {
            const QString program = QStringLiteral("p") + programKey();
            onServer(prefixOf(env), [&](db::Database &c) {
                dropSchemas(c, QStringLiteral("starts_with(nspname, '%1') AND NOT "
                                              "starts_with(nspname, '%2')")
                                   .arg(program, program + buildKey()));
                dropSchemas(c,
                            QStringLiteral("starts_with(nspname, '%1')").arg(templatePrefix(name)));
                cloneSchemas(c, prefixOf(env), templatePrefix(name));
            });
        }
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

std::string dialectName(const ::testing::TestParamInfo<db::Dialect> &info)
{
    return info.param == db::Dialect::SQLite ? "SQLite" : "PostgreSQL";
}

} // namespace test
