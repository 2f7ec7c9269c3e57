#include "TestDb.h"
#include "Plantillas.h"
#include "support/CarpetaPrograma.h"

#include "platform/db/Errors.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <libpq-fe.h>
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
    // Shared by the programs of a run, not in a program's own temporary folder.
    return CarpetaTemporalCompartida() + QStringLiteral("/tramonta-plantillas");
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

// The templates' databases this program has seen on their server (by name: the name holds
// the server's).
QSet<QString> &plantillasVistas()
{
    static QSet<QString> vistas;
    return vistas;
}

// The lock of the template a TestDb is making, released when it is kept or the TestDb goes.
std::map<const TestDb *, std::unique_ptr<QLockFile>> &making()
{
    static std::map<const TestDb *, std::unique_ptr<QLockFile>> m;
    return m;
}

// A folder template is of one dialect and, for PostgreSQL, of one server: its database
// lives there.
QString templateKey(const TestDb &env, const QString &name)
{
    if (env.dialect() == db::Dialect::SQLite)
        return name;
    return name + QStringLiteral("-pg") + hashHex(TestDb::serverConnection(), 8);
}

QString templateFolder(const TestDb &env, const QString &name)
{
    return templatesRoot() + QLatin1Char('/') + programKey() + QLatin1Char('-') + buildKey() +
           QLatin1Char('-') + templateKey(env, name);
}

QString templateDatabasePrefix()
{
    return QStringLiteral("tramonta_tpl_") + programKey() + QLatin1Char('_');
}

QString templateDatabase(const QString &name)
{
    return templateDatabasePrefix() + buildKey() + QLatin1Char('_') +
           hashHex(name + QLatin1Char('/') + TestDb::serverConnection(), 8);
}

QString quoted(const QString &identifier)
{
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

// A session on the tests' server for what no TestDb's schemas can do: making, copying and
// dropping databases.
class Servidor
{
public:
    Servidor() : m_c(PQconnectdb(TestDb::serverConnection().toUtf8().constData())) {}
    ~Servidor() { PQfinish(m_c); }
    Servidor(const Servidor &) = delete;
    Servidor &operator=(const Servidor &) = delete;

    // The rows of the first column; the server's error in *error (empty when none).
    QStringList ejecuta(const QString &sql, const QStringList &params = {},
                        QString *error = nullptr)
    {
        QStringList rows;
        QString err;
        if (PQstatus(m_c) != CONNECTION_OK) {
            err = QString::fromUtf8(PQerrorMessage(m_c));
        } else {
            std::vector<QByteArray> values;
            std::vector<const char *> pointers;
            for (const QString &p : params)
                values.push_back(p.toUtf8());
            for (const QByteArray &v : values)
                pointers.push_back(v.constData());
            PGresult *r = PQexecParams(m_c, sql.toUtf8().constData(), int(pointers.size()), nullptr,
                                       pointers.data(), nullptr, nullptr, 0);
            const ExecStatusType st = PQresultStatus(r);
            if (st == PGRES_TUPLES_OK) {
                for (int i = 0; i < PQntuples(r); ++i)
                    rows << QString::fromUtf8(PQgetvalue(r, i, 0));
            } else if (st != PGRES_COMMAND_OK) {
                err = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
            }
            PQclear(r);
        }
        if (error)
            *error = err;
        else if (!err.isEmpty())
            ADD_FAILURE() << sql.toStdString() << ": " << err.toStdString();
        return rows;
    }

private:
    PGconn *m_c;
};

// One statement at a time on a session of its own, not waited for until the next.
class SesionDiferida
{
public:
    ~SesionDiferida() { PQfinish(m_c); }

    // Sends sql after the statement before has ended; false when it cannot be sent.
    bool envia(const QString &sql)
    {
        espera();
        // A suite with a server of its own names another one while its cases run.
        const QString servidor = TestDb::serverConnection();
        if (m_c && servidor != m_servidor) {
            PQfinish(m_c);
            m_c = nullptr;
        }
        if (!m_c) {
            m_c = PQconnectdb(servidor.toUtf8().constData());
            m_servidor = servidor;
        }
        if (PQstatus(m_c) != CONNECTION_OK) {
            PQfinish(m_c);
            m_c = nullptr;
            return false;
        }
        m_enviada = PQsendQuery(m_c, sql.toUtf8().constData()) == 1;
        return m_enviada;
    }

    // Waits for the statement sent; the server's error, empty when none.
    QString espera()
    {
        QString error;
        if (!m_enviada)
            return error;
        m_enviada = false;
        while (PGresult *r = PQgetResult(m_c)) {
            if (PQresultStatus(r) != PGRES_COMMAND_OK && error.isEmpty())
                error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
            PQclear(r);
        }
        return error;
    }

    // The session is still there (a server stopped under it ends it).
    bool viva() const { return m_c && PQstatus(m_c) == CONNECTION_OK; }

private:
    PGconn *m_c = nullptr;
    QString m_servidor; // the connection text m_c was made with
    bool m_enviada = false;
};

// The copies of a template cost the server about half a second each, and dropping one a
// quarter: the next copy is made while a case runs, and a case's database is dropped while
// the next starts. A copy copies the template's files (FILE_COPY): copying it page by page
// through the write-ahead log, the default, costs the server four times as much.
class Copias
{
public:
    static Copias &get()
    {
        static Copias c;
        return c;
    }

    ~Copias()
    {
        m_hechas.espera();
        if (!m_reserva.isEmpty())
            tira(m_reserva);
        m_tiradas.espera();
    }

    // A database of its own copied from the template; empty, with the server's words in
    // *error, when it cannot be made.
    QString copia(const QString &plantilla, QString *error)
    {
        QString propia;
        if (!m_reserva.isEmpty()) {
            const QString e = m_hechas.espera();
            if (m_plantillaReserva == plantilla && e.isEmpty())
                propia = m_reserva;
            else if (e.isEmpty())
                tira(m_reserva);
            m_reserva.clear();
        }
        if (propia.isEmpty()) {
            propia = nombreNuevo();
            Servidor().ejecuta(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY FILE_COPY")
                                   .arg(quoted(propia), quoted(plantilla)),
                               {}, error);
            if (!error->isEmpty())
                return {};
        }
        const QString siguiente = nombreNuevo();
        if (m_hechas.envia(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY FILE_COPY")
                               .arg(quoted(siguiente), quoted(plantilla)))) {
            m_reserva = siguiente;
            m_plantillaReserva = plantilla;
        }
        return propia;
    }

    void tira(const QString &database)
    {
        // Sessions a case left open (a second workstation's) go with it.
        if (!m_tiradas.envia(
                QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quoted(database))))
            Servidor().ejecuta(
                QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quoted(database)));
    }

private:
    static QString nombreNuevo()
    {
        return QStringLiteral("t%1_db").arg(QRandomGenerator::system()->generate64(), 16, 16,
                                            QLatin1Char('0'));
    }

    SesionDiferida m_hechas, m_tiradas;
    QString m_reserva, m_plantillaReserva;
};

// The schemas of the cases that made their own (no template's database) are dropped on a
// session of their own, kept for the program, while the next case runs.
class Limpiezas
{
public:
    static Limpiezas &get()
    {
        static Limpiezas l;
        return l;
    }

    ~Limpiezas() { informa(); }

    void tira(const QString &prefijo)
    {
        // The prefix is ours (a letter and hexadecimal digits), never quoted text.
        const QString sql =
            QStringLiteral("SET lock_timeout = '10s'; DO $$DECLARE s name; BEGIN FOR s IN SELECT "
                           "nspname FROM pg_namespace WHERE nspname LIKE '%1%' LOOP EXECUTE "
                           "format('DROP SCHEMA %I CASCADE', s); END LOOP; END$$")
                .arg(prefijo);
        informa();
        if (!m_sesion.envia(sql))
            Servidor().ejecuta(sql);
    }

private:
    // The last drop's refusal; not its session's end (a case that stops its own server ends
    // it, and that server's schemas go with it).
    void informa()
    {
        const QString error = m_sesion.espera();
        if (!error.isEmpty() && m_sesion.viva())
            ADD_FAILURE() << "dropping test schemas: " << error.toStdString();
    }

    SesionDiferida m_sesion;
};

} // namespace

bool CopiaPlantilla(TestDb &env, const QString &name)
{
    if (!env.available())
        return false;
    const bool pg = env.dialect() == db::Dialect::PostgreSQL;
    QDir().mkpath(templatesRoot());
    const QString folder = templateFolder(env, name);
    const QString marker = folder + QStringLiteral("/.hecha");
    auto lock = std::make_unique<QLockFile>(folder + QStringLiteral(".lock"));
    lock->setStaleLockTime(0); // making one may take long; a dead maker's lock is taken over
    if (!lock->lock())
        return false;
    // PostgreSQL: the marker names the prefix of the template's schemas; the template is of no
    // use when its server lost the database (a server made again on the same socket).
    // Once found, a template's database is taken as there for the rest of the program (a
    // connection of its own for the look at every copy costs the server more than the copy).
    QString prefix;
    if (pg && QFile::exists(marker)) {
        QFile f(marker);
        if (f.open(QIODevice::ReadOnly))
            prefix = QString::fromLatin1(f.readAll()).trimmed();
        if (prefix.isEmpty())
            QFile::remove(marker);
        else if (!plantillasVistas().contains(templateDatabase(name))) {
            Servidor s;
            if (s.ejecuta(QStringLiteral("SELECT datname FROM pg_database WHERE datname = $1"),
                          {templateDatabase(name)})
                    .isEmpty())
                QFile::remove(marker);
            else
                plantillasVistas().insert(templateDatabase(name));
        }
    }
    if (!QFile::exists(marker)) {
        if (pg) {
            // The maker's data goes in a database of its own, which GuardaPlantilla copies.
            const QString own = env.m_prefix + QStringLiteral("db");
            QString error;
            Servidor().ejecuta(
                QStringLiteral("CREATE DATABASE %1 TEMPLATE template0").arg(quoted(own)), {},
                &error);
            if (!error.isEmpty()) {
                ADD_FAILURE() << "cannot make a database: " << error.toStdString();
                return false;
            }
            env.m_database = own;
            env.m_connection =
                TestDb::serverConnection() + QStringLiteral(" dbname=") + env.m_database;
        }
        making()[&env] = std::move(lock);
        return false;
    }
    // A template once made stays as it is: the copies run side by side.
    lock.reset();
    if (!copyTree(folder, env.dir())) {
        ADD_FAILURE() << "cannot copy the template " << folder.toStdString();
        return false;
    }
    if (pg) {
        QString error;
        const QString own = Copias::get().copia(templateDatabase(name), &error);
        if (own.isEmpty()) {
            ADD_FAILURE() << "cannot copy the template's database: " << error.toStdString();
            return false;
        }
        env.m_database = own;
        env.m_connection = TestDb::serverConnection() + QStringLiteral(" dbname=") + own;
        env.m_prefix = prefix;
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
    bool made = copyTree(env.dir(), folder);
    if (made && env.dialect() == db::Dialect::PostgreSQL) {
        Servidor s;
        const QStringList olds =
            s.ejecuta(QStringLiteral("SELECT datname FROM pg_database WHERE datname LIKE $1 "
                                     "AND datname NOT LIKE $2"),
                      {templateDatabasePrefix() + QLatin1Char('%'),
                       templateDatabasePrefix() + buildKey() + QLatin1Char('%')});
        QString ignored;
        for (const QString &old : olds)
            s.ejecuta(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quoted(old)), {}, &ignored);
        const QString tpl = templateDatabase(name);
        s.ejecuta(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quoted(tpl)));
        // A database is copied only while nobody is connected to it: the fixture's sessions
        // go, and its connections are made again at their next statement.
        s.ejecuta(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                 "WHERE datname = $1 AND pid <> pg_backend_pid()"),
                  {env.m_database});
        QString error;
        s.ejecuta(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY FILE_COPY")
                      .arg(quoted(tpl), quoted(env.m_database)),
                  {}, &error);
        if (!error.isEmpty()) {
            ADD_FAILURE() << "cannot keep the template's database: " << error.toStdString();
            made = false;
        } else {
            plantillasVistas().insert(tpl);
        }
        // The fixture's connection is made again now, outside any unit of work: the first
        // statement of a unit finding its connection lost would fail with it.
        if (db::Database *d = db::Database::byName(QStringLiteral("DBSEG"));
            d && d->location().connection == env.m_connection) {
            for (int i = 0; i < 3; ++i) {
                try {
                    d->scalar(QStringLiteral("SELECT 1"));
                    break;
                } catch (const db::Error &) {
                }
            }
        }
    }
    if (made) {
        QFile marker(folder + QStringLiteral("/.hecha"));
        if (marker.open(QIODevice::WriteOnly) && env.dialect() == db::Dialect::PostgreSQL)
            marker.write(env.m_prefix.toLatin1());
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
        m_connection = serverConnection();
        m_available = !m_connection.isEmpty();
        m_prefix = QStringLiteral("t%1_").arg(QRandomGenerator::system()->generate64(), 16, 16,
                                              QLatin1Char('0'));
    }
}

TestDb::~TestDb()
{
    making().erase(this);
    if (m_dialect != db::Dialect::PostgreSQL || !m_available)
        return;
    if (!m_database.isEmpty()) {
        Copias::get().tira(m_database);
        return;
    }
    Limpiezas::get().tira(m_prefix);
}

db::Location TestDb::location() const
{
    if (m_dialect == db::Dialect::SQLite)
        return db::Location::sqlite(QDir(dir()).filePath(QStringLiteral("Datos")));
    return db::Location::postgres(m_connection, m_prefix + QStringLiteral("datos"));
}

db::Location TestDb::yearLocation(const QString &year) const
{
    if (m_dialect == db::Dialect::SQLite)
        return db::Location::sqlite(QDir(dir()).filePath(year),
                                    QDir(dir()).filePath(QStringLiteral("Datos")));
    return db::Location::postgres(m_connection, m_prefix + QStringLiteral("ej") + year,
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
