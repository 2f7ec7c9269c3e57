#include "Database.h"

#include "Dataset.h"
#include "Errors.h"
#include "SqlHelpers.h"
#include "platform/sys/Money.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QSysInfo>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <map>

namespace db {

Location Location::sqlite(const QString &folder, const QString &attachFolder)
{
    Location l;
    l.dialect = Dialect::SQLite;
    l.folder = folder;
    l.attachFolder = attachFolder;
    return l;
}

Location Location::postgres(const QString &connection, const QString &schema,
                            const QStringList &alsoSearch)
{
    Location l;
    l.dialect = Dialect::PostgreSQL;
    l.connection = connection;
    l.schema = schema;
    l.alsoSearch = alsoSearch;
    return l;
}

Location Location::scratch(const QString &folder)
{
    Location l = sqlite(folder);
    l.shared = false;
    return l;
}

int ResultSet::columnIndex(const QString &name) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

namespace {

// Logical name -> databases of that name, newest last (byName() finds the newest alive).
std::map<QString, std::vector<Database *>> &registry()
{
    static std::map<QString, std::vector<Database *>> r;
    return r;
}

std::atomic<int> connectionSerial{0};

bool isIdentifier(const QString &s)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(s).hasMatch();
}

void requireIdentifier(const QString &s)
{
    if (!isIdentifier(s))
        throw Error(QStringLiteral("Nombre no válido en la base de datos: %1").arg(s));
}

// Stable across processes and machines (qHash is seeded per process).
qint32 stableHash(const QString &s)
{
    quint32 h = 2166136261u;
    for (char c : s.toUtf8()) {
        h ^= quint8(c);
        h *= 16777619u;
    }
    return qint32(h & 0x7fffffff);
}

// Splits libpq "key=value key='quoted value'" text.
std::map<QString, QString> parseConnection(const QString &text)
{
    std::map<QString, QString> out;
    int i = 0, n = text.size();
    while (i < n) {
        while (i < n && text[i].isSpace())
            ++i;
        int eq = text.indexOf(QLatin1Char('='), i);
        if (eq < 0)
            break;
        QString key = text.mid(i, eq - i).trimmed();
        i = eq + 1;
        while (i < n && text[i].isSpace())
            ++i;
        QString value;
        if (i < n && text[i] == QLatin1Char('\'')) {
            ++i;
            while (i < n && text[i] != QLatin1Char('\'')) {
                if (text[i] == QLatin1Char('\\') && i + 1 < n)
                    ++i;
                value += text[i++];
            }
            ++i;
        } else {
            while (i < n && !text[i].isSpace())
                value += text[i++];
        }
        out[key] = value;
    }
    return out;
}

FieldType typeFromDecl(const QByteArray &declIn)
{
    const QByteArray decl = declIn.toUpper();
    if (decl.isEmpty())
        return FieldType::Unknown;
    if (decl.contains("BOOL"))
        return FieldType::Boolean;
    if (decl.contains("BIGINT"))
        return FieldType::LargeInt;
    if (decl.contains("SMALLINT"))
        return FieldType::SmallInt;
    if (decl.contains("INT"))
        return FieldType::Integer;
    if (decl.contains("CHAR"))
        return FieldType::String;
    if (decl.contains("TEXT") || decl.contains("CLOB"))
        return FieldType::Memo;
    if (decl.contains("DOUB") || decl.contains("REAL") || decl.contains("FLOA") ||
        decl.contains("NUMERIC") || decl.contains("DECIMAL"))
        return FieldType::Float;
    if (decl.contains("TIMESTAMP") || decl.contains("DATETIME"))
        return FieldType::DateTime;
    if (decl.contains("DATE"))
        return FieldType::Date;
    if (decl.contains("TIME"))
        return FieldType::Time;
    if (decl.contains("BLOB") || decl.contains("BYTEA"))
        return FieldType::Blob;
    return FieldType::Unknown;
}

FieldType typeFromMeta(QMetaType t)
{
    switch (t.id()) {
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
        return FieldType::Integer;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return FieldType::LargeInt;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Float;
    case QMetaType::QDate:
        return FieldType::Date;
    case QMetaType::QTime:
        return FieldType::Time;
    case QMetaType::QDateTime:
        return FieldType::DateTime;
    case QMetaType::QByteArray:
        return FieldType::Blob;
    case QMetaType::QString:
        return FieldType::String;
    default:
        return FieldType::Unknown;
    }
}

QDateTime parseDateTime(const QString &text)
{
    QString s = text.trimmed();
    s.replace(QLatin1Char('T'), QLatin1Char(' '));
    for (const char *fmt :
         {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd"}) {
        QDateTime dt = QDateTime::fromString(s.left(QString::fromLatin1(fmt).size()),
                                             QString::fromLatin1(fmt));
        if (dt.isValid())
            return dt;
    }
    return {};
}

QTime parseTime(const QString &text)
{
    const QString s = text.trimmed();
    for (const char *fmt : {"HH:mm:ss.zzz", "HH:mm:ss", "HH:mm"}) {
        QTime t =
            QTime::fromString(s.left(QString::fromLatin1(fmt).size()), QString::fromLatin1(fmt));
        if (t.isValid())
            return t;
    }
    return {};
}

QString dateTimeText(const QDateTime &dt)
{
    return dt.time().msec() ? dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                            : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString timeText(const QTime &t)
{
    return t.msec() ? t.toString(QStringLiteral("HH:mm:ss.zzz"))
                    : t.toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

// Values -------------------------------------------------------------------------------

QVariant storedValue(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    switch (v.metaType().id()) {
    case QMetaType::QDate: {
        QDate d = v.toDate();
        return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant();
    }
    case QMetaType::QDateTime: {
        QDateTime dt = v.toDateTime();
        return dt.isValid() ? QVariant(dateTimeText(dt)) : QVariant();
    }
    case QMetaType::QTime: {
        QTime t = v.toTime();
        return t.isValid() ? QVariant(timeText(t)) : QVariant();
    }
    case QMetaType::Bool:
        return QVariant(v.toBool() ? 1 : 0);
    default:
        break;
    }
    if (v.metaType() == QMetaType::fromType<Money>())
        return QVariant(v.value<Money>().toDouble());
    return v;
}

QVariant valueFromStored(FieldType type, const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        return v.toString();
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        return v.toInt();
    case FieldType::LargeInt:
        return v.toLongLong();
    case FieldType::Float:
    case FieldType::Currency:
        return v.toDouble();
    case FieldType::Boolean:
        if (v.metaType().id() == QMetaType::QString) {
            const QString s = v.toString().trimmed().toLower();
            return s == QLatin1String("true") || s == QLatin1String("t") || s.toInt() != 0;
        }
        return v.toLongLong() != 0;
    case FieldType::Date:
        if (v.metaType().id() == QMetaType::QDate)
            return v;
        if (v.metaType().id() == QMetaType::QDateTime)
            return v.toDateTime().date();
        return QDate::fromString(v.toString().left(10), Qt::ISODate);
    case FieldType::DateTime: {
        if (v.metaType().id() == QMetaType::QDateTime) {
            // Stored without zone: the wall-clock time as written.
            QDateTime dt = v.toDateTime();
            return QDateTime(dt.date(), dt.time());
        }
        if (v.metaType().id() == QMetaType::QDate)
            return QDateTime(v.toDate(), QTime(0, 0));
        return parseDateTime(v.toString());
    }
    case FieldType::Time:
        if (v.metaType().id() == QMetaType::QTime)
            return v;
        return parseTime(v.toString());
    case FieldType::Blob:
        return v.toByteArray();
    case FieldType::Unknown:
        break;
    }
    return v;
}

// Statement analysis -----------------------------------------------------------------

QStringList tablesOfStatement(const QString &sql)
{
    // Names after FROM and JOIN, and the comma-separated list of a FROM clause.
    static const QRegularExpression kw(QStringLiteral("\\b(FROM|JOIN|INTO|UPDATE)\\s+"),
                                       QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression ident(QStringLiteral("\\G([A-Za-z_][A-Za-z0-9_.]*)"));
    static const QRegularExpression aliasRe(
        QStringLiteral("\\G\\s+(?:AS\\s+)?([A-Za-z_][A-Za-z0-9_]*)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression commaRe(QStringLiteral("\\G\\s*,\\s*"));
    static const QSet<QString> keywords = {
        QStringLiteral("where"),  QStringLiteral("order"),   QStringLiteral("group"),
        QStringLiteral("left"),   QStringLiteral("right"),   QStringLiteral("inner"),
        QStringLiteral("outer"),  QStringLiteral("join"),    QStringLiteral("on"),
        QStringLiteral("having"), QStringLiteral("union"),   QStringLiteral("set"),
        QStringLiteral("values"), QStringLiteral("limit"),   QStringLiteral("cross"),
        QStringLiteral("full"),   QStringLiteral("natural"), QStringLiteral("select")};
    QStringList out;
    auto it = kw.globalMatch(sql);
    while (it.hasNext()) {
        auto m = it.next();
        int pos = m.capturedEnd();
        bool fromList = m.captured(1).compare(QLatin1String("FROM"), Qt::CaseInsensitive) == 0;
        for (;;) {
            auto im = ident.match(sql, pos, QRegularExpression::NormalMatch,
                                  QRegularExpression::AnchorAtOffsetMatchOption);
            if (!im.hasMatch())
                break;
            out << im.captured(1);
            pos = im.capturedEnd();
            if (!fromList)
                break;
            auto am = aliasRe.match(sql, pos, QRegularExpression::NormalMatch,
                                    QRegularExpression::AnchorAtOffsetMatchOption);
            if (am.hasMatch() && !keywords.contains(am.captured(1).toLower()))
                pos = am.capturedEnd();
            auto cm = commaRe.match(sql, pos, QRegularExpression::NormalMatch,
                                    QRegularExpression::AnchorAtOffsetMatchOption);
            if (!cm.hasMatch())
                break;
            pos = cm.capturedEnd();
        }
    }
    return out;
}

void closeDataset(Dataset *ds, bool forget)
{
    ds->Close();
    if (forget)
        ds->setDatabase(nullptr);
}

// Impl ---------------------------------------------------------------------------------

struct Database::Impl
{
    QString connName;
    QSqlDatabase db;
    bool open = false;
    int txDepth = 0;
    bool rollbackOnly = false;
    std::vector<std::function<void(bool)>> txEnd; // see whenTransactionEnds
    void endTransaction(bool committed)
    {
        auto pending = std::move(txEnd);
        txEnd.clear();
        for (auto &f : pending)
            f(committed);
    }
    std::set<Dataset *> datasets;
    qint64 lastId = -1;
    QString user;

    // Session.
    qint64 sessionId = -1;
    int sessionFd = -1;       // SQLite: the file whose lock proves the session alive
    QString sessionDir;       // SQLite: <data folder>/.sesiones
    QString lockPrefix;       // "datos." / "main." / "<schema>."
    qint32 advisoryClass = 0; // PostgreSQL
    std::set<std::pair<QString, QString>> held; // record locks taken by this session

    Database *q = nullptr;

    [[noreturn]] void raise(const QSqlError &e, const QString &sql) const;
    QSqlQuery run(const QString &sql, const Params &params);
    bool sessionAlive(qint64 id);
    void dropSession(qint64 id);
    void registerSession();
    void endSession();
    void resyncLocks();
    bool sqlite() const { return q->dialect() == Dialect::SQLite; }
};

void Database::Impl::raise(const QSqlError &e, const QString &sql) const
{
    QString code = e.nativeErrorCode();
    QString text = e.databaseText().isEmpty() ? e.driverText() : e.databaseText();
    if (text.isEmpty())
        text = e.text();
    QStringList tables = tablesOfStatement(sql);
    QString table = tables.isEmpty() ? QString() : tables.first();
    if (q->dialect() == Dialect::SQLite) {
        bool ok = false;
        int n = code.toInt(&ok);
        if (ok) {
            if (n == SQLITE_CONSTRAINT_UNIQUE || n == SQLITE_CONSTRAINT_PRIMARYKEY ||
                (n == SQLITE_CONSTRAINT && (text.contains(QLatin1String("UNIQUE")) ||
                                            text.contains(QLatin1String("PRIMARY")))))
                throw KeyViolation(text, sql, code);
            if ((n & 0xff) == SQLITE_CORRUPT || (n & 0xff) == SQLITE_NOTADB)
                throw DamagedIndex(text, sql, code, table);
        }
    } else {
        if (code == QLatin1String("23505"))
            throw KeyViolation(text, sql, code);
        if (code == QLatin1String("XX001") || code == QLatin1String("XX002"))
            throw DamagedIndex(text, sql, code, table);
        if (code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") ||
            e.type() == QSqlError::ConnectionError)
            throw ConnectionError(text);
    }
    throw SqlError(text, sql, code);
}

QSqlQuery Database::Impl::run(const QString &sql, const Params &params)
{
    if (!open)
        throw ConnectionError(
            QStringLiteral("La base de datos %1 no está abierta.").arg(q->name()));
    // PostgreSQL spoils a whole transaction with one failed statement; a savepoint keeps
    // the transaction usable after a refused statement, as SQLite does (a collided code can
    // be computed again inside the same transaction).
    const bool savepoint = !sqlite() && txDepth > 0;
    if (savepoint) {
        QSqlQuery sp(db);
        if (!sp.exec(QStringLiteral("SAVEPOINT tramonta_sentencia")))
            raise(sp.lastError(), sql);
    }
    QSqlQuery query(db);
    // QPSQL reads forward-only results row by row from the server, and the next statement
    // on the connection would drop them: PostgreSQL results are read whole.
    query.setForwardOnly(sqlite());
    bool ok;
    if (params.isEmpty()) {
        ok = query.exec(sql);
    } else {
        ok = query.prepare(sql);
        for (const auto &[name, value] : params) {
            if (!ok)
                break;
            const QVariant v = storedValue(value);
            if (name.isEmpty())
                query.addBindValue(v);
            else
                query.bindValue(name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name,
                                v);
        }
        ok = ok && query.exec();
    }
    if (!ok) {
        const QSqlError e = query.lastError();
        if (savepoint) {
            QSqlQuery undo(db);
            undo.exec(QStringLiteral("ROLLBACK TO SAVEPOINT tramonta_sentencia"));
            undo.exec(QStringLiteral("RELEASE SAVEPOINT tramonta_sentencia"));
        }
        raise(e, sql);
    }
    if (savepoint)
        QSqlQuery(db).exec(QStringLiteral("RELEASE SAVEPOINT tramonta_sentencia"));
    return query;
}

// Sessions -----------------------------------------------------------------------------

bool Database::Impl::sessionAlive(qint64 id)
{
    if (id == sessionId)
        return true;
    if (sqlite()) {
        const QByteArray path =
            QFile::encodeName(sessionDir + QLatin1Char('/') + QString::number(id) + ".lck");
        int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            return errno != ENOENT; // unreadable: take it for alive rather than steal a lock
        bool alive = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        if (!alive)
            ::flock(fd, LOCK_UN);
        ::close(fd);
        return alive;
    }
    QSqlQuery query =
        run(QStringLiteral("SELECT pg_try_advisory_lock(%1, %2)").arg(advisoryClass).arg(id), {});
    if (query.next() && query.value(0).toBool()) {
        run(QStringLiteral("SELECT pg_advisory_unlock(%1, %2)").arg(advisoryClass).arg(id), {});
        return false;
    }
    return true;
}

void Database::Impl::dropSession(qint64 id)
{
    run(QStringLiteral("DELETE FROM %1tramonta_bloqueo WHERE sesion = %2").arg(lockPrefix).arg(id),
        {});
    run(QStringLiteral("DELETE FROM %1tramonta_sesion WHERE id = %2").arg(lockPrefix).arg(id), {});
    if (sqlite())
        QFile::remove(sessionDir + QLatin1Char('/') + QString::number(id) + ".lck");
}

void Database::Impl::registerSession()
{
    const Location &loc = q->location();
    const bool lite = sqlite();
    QString idCol;
    if (lite) {
        const bool attached = !loc.attachFolder.isEmpty();
        lockPrefix = attached ? QStringLiteral("datos.") : QStringLiteral("main.");
        sessionDir = (attached ? loc.attachFolder : loc.folder) + QStringLiteral("/.sesiones");
        if (!QDir().mkpath(sessionDir))
            throw ConnectionError(
                QStringLiteral("No se puede crear la carpeta de sesiones %1.").arg(sessionDir));
        idCol = QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT");
    } else {
        const QString dataSchema = loc.alsoSearch.isEmpty() ? loc.schema : loc.alsoSearch.first();
        lockPrefix = dataSchema + QLatin1Char('.');
        QSqlQuery cur = run(QStringLiteral("SELECT current_database()"), {});
        cur.next();
        advisoryClass =
            stableHash(cur.value(0).toString() + QLatin1Char('.') + dataSchema.toLower());
        idCol = QStringLiteral("id INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    }
    const QString ts = lite ? QStringLiteral("TEXT") : QStringLiteral("TIMESTAMP");
    for (int attempt = 0;; ++attempt) {
        try {
            run(QStringLiteral("CREATE TABLE IF NOT EXISTS %1tramonta_sesion (%2, usuario "
                               "VARCHAR(64), equipo VARCHAR(255), pid INTEGER, inicio %3)")
                    .arg(lockPrefix, idCol, ts),
                {});
            run(QStringLiteral("CREATE TABLE IF NOT EXISTS %1tramonta_bloqueo (tabla VARCHAR(64) "
                               "NOT NULL, clave VARCHAR(255) NOT NULL, sesion INTEGER NOT NULL, "
                               "usuario VARCHAR(64), PRIMARY KEY (tabla, clave))")
                    .arg(lockPrefix),
                {});
            break;
        } catch (const SqlError &) {
            // Two programs creating the tables at the same moment: the loser sees them next.
            if (attempt >= 2)
                throw;
        }
    }

    const Params p{{QStringLiteral(":u"), user},
                   {QStringLiteral(":e"), QSysInfo::machineHostName()},
                   {QStringLiteral(":p"), qint64(::getpid())}};
    // The row and the proof of life appear together: nobody sees the row before the lock.
    run(lite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"), {});
    try {
        const QString ins = QStringLiteral("INSERT INTO %1tramonta_sesion (usuario, equipo, pid, "
                                           "inicio) VALUES (:u, :e, :p, CURRENT_TIMESTAMP)")
                                .arg(lockPrefix);
        if (lite) {
            QSqlQuery query = run(ins, p);
            sessionId = query.lastInsertId().toLongLong();
            const QByteArray path = QFile::encodeName(sessionDir + QLatin1Char('/') +
                                                      QString::number(sessionId) + ".lck");
            sessionFd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            if (sessionFd < 0 || ::flock(sessionFd, LOCK_EX | LOCK_NB) != 0)
                throw ConnectionError(
                    QStringLiteral("No se puede registrar la sesión en %1.").arg(sessionDir));
        } else {
            QSqlQuery query = run(ins + QStringLiteral(" RETURNING id"), p);
            query.next();
            sessionId = query.value(0).toLongLong();
            run(QStringLiteral("SELECT pg_advisory_lock(%1, %2)").arg(advisoryClass).arg(sessionId),
                {});
        }
        run(QStringLiteral("COMMIT"), {});
    } catch (...) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        if (sessionFd >= 0)
            ::close(sessionFd);
        sessionFd = -1;
        sessionId = -1;
        throw;
    }
}

void Database::Impl::endSession()
{
    if (sessionId < 0)
        return;
    try {
        if (txDepth == 0)
            dropSession(sessionId);
    } catch (const Error &) {
        // The liveness lock goes with the connection anyway: others clear the rows.
    }
    if (sessionFd >= 0) {
        ::close(sessionFd);
        sessionFd = -1;
    }
    sessionId = -1;
    held.clear();
}

// After a rollback the lock rows are as before the transaction; the in-memory list says
// what this session holds now.
void Database::Impl::resyncLocks()
{
    if (sessionId < 0)
        return;
    run(QStringLiteral("DELETE FROM %1tramonta_bloqueo WHERE sesion = %2")
            .arg(lockPrefix)
            .arg(sessionId),
        {});
    for (auto it = held.begin(); it != held.end();) {
        int n = run(QStringLiteral("INSERT INTO %1tramonta_bloqueo (tabla, clave, sesion, usuario) "
                                   "VALUES (:t, :k, :s, :u) ON CONFLICT DO NOTHING")
                        .arg(lockPrefix),
                    {{QStringLiteral(":t"), it->first},
                     {QStringLiteral(":k"), it->second},
                     {QStringLiteral(":s"), sessionId},
                     {QStringLiteral(":u"), user}})
                    .numRowsAffected();
        it = n > 0 ? std::next(it) : held.erase(it);
    }
}

// Database -----------------------------------------------------------------------------

Database::Database(const QString &name) : m_name(name), d(std::make_unique<Impl>())
{
    d->q = this;
    d->connName = QStringLiteral("tramonta-%1-%2").arg(name).arg(++connectionSerial);
    registry()[name.toUpper()].push_back(this);
}

Database::~Database()
{
    // Datasets open on it are closed (which detaches them) and left without a database,
    // so that they never reach it once it is gone.
    const std::set<Dataset *> open = d->datasets;
    try {
        close();
    } catch (...) {
    }
    for (Dataset *ds : open) {
        try {
            closeDataset(ds, true);
        } catch (...) {
        }
    }
    d->datasets.clear();
    auto it = registry().find(m_name.toUpper());
    if (it != registry().end()) {
        std::erase(it->second, this);
        if (it->second.empty())
            registry().erase(it);
    }
}

Database *Database::byName(const QString &name)
{
    auto it = registry().find(name.toUpper());
    return it == registry().end() ? nullptr : it->second.back();
}

void Database::open(const Location &location)
{
    if (d->open)
        close();
    m_location = location;
    if (location.dialect == Dialect::SQLite) {
        if (!QDir().mkpath(location.folder))
            throw ConnectionError(
                QStringLiteral("No se puede crear la carpeta %1.").arg(location.folder));
        d->db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d->connName);
        d->db.setDatabaseName(QDir(location.folder).filePath(QString::fromLatin1(kSqliteFileName)));
        d->db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    } else {
        requireIdentifier(location.schema);
        for (const QString &s : location.alsoSearch)
            requireIdentifier(s);
        d->db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), d->connName);
        QStringList options;
        for (const auto &[key, value] : parseConnection(location.connection)) {
            if (key == QLatin1String("host") || key == QLatin1String("hostaddr"))
                d->db.setHostName(value);
            else if (key == QLatin1String("port"))
                d->db.setPort(value.toInt());
            else if (key == QLatin1String("user"))
                d->db.setUserName(value);
            else if (key == QLatin1String("password"))
                d->db.setPassword(value);
            else if (key == QLatin1String("dbname"))
                d->db.setDatabaseName(value);
            else
                options << key + QLatin1Char('=') + value;
        }
        d->db.setConnectOptions(options.join(QLatin1Char(';')));
    }
    if (!d->db.open()) {
        const QString text = d->db.lastError().text();
        d->db = QSqlDatabase();
        QSqlDatabase::removeDatabase(d->connName);
        throw ConnectionError(
            QStringLiteral("No se puede abrir la base de datos %1: %2").arg(m_name, text));
    }
    d->open = true;
    try {
        if (location.dialect == Dialect::SQLite) {
            if (QVariant h = d->db.driver()->handle();
                h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
                registerSqliteFunctions(*static_cast<sqlite3 **>(h.data()));
            exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
            exec(QStringLiteral("PRAGMA case_sensitive_like=ON"));
            if (!location.attachFolder.isEmpty()) {
                if (!QDir().mkpath(location.attachFolder))
                    throw ConnectionError(QStringLiteral("No se puede crear la carpeta %1.")
                                              .arg(location.attachFolder));
                exec(
                    QStringLiteral("ATTACH DATABASE :f AS datos"),
                    {{QStringLiteral(":f"),
                      QDir(location.attachFolder).filePath(QString::fromLatin1(kSqliteFileName))}});
                exec(QStringLiteral("PRAGMA datos.journal_mode=DELETE"));
            }
        } else {
            exec(QStringLiteral("SET client_min_messages TO warning"));
            QStringList path{location.schema};
            path << location.alsoSearch;
            for (const QString &s : path) {
                try {
                    exec(QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(s));
                } catch (const SqlError &) {
                    // Created meanwhile by another program.
                }
            }
            path << QStringLiteral("public");
            exec(QStringLiteral("SET search_path TO %1").arg(path.join(QStringLiteral(", "))));
            ensurePostgresFunctions(*this, location.schema);
        }
        if (location.shared)
            d->registerSession();
    } catch (...) {
        close();
        throw;
    }
}

void Database::close()
{
    if (!d->open)
        return;
    // Copy: closing a dataset may detach it.
    const std::set<Dataset *> open = d->datasets;
    for (Dataset *ds : open)
        closeDataset(ds, false);
    if (d->txDepth > 0) {
        QSqlQuery(d->db).exec(QStringLiteral("ROLLBACK"));
        d->txDepth = 0;
        d->rollbackOnly = false;
        d->endTransaction(false);
    }
    d->endSession();
    d->db.close();
    d->db = QSqlDatabase();
    QSqlDatabase::removeDatabase(d->connName);
    d->open = false;
    d->lastId = -1;
}

bool Database::isOpen() const
{
    return d->open;
}

int Database::exec(const QString &sql, const Params &params)
{
    static const QRegularExpression insertRe(
        QStringLiteral("^\\s*INSERT\\s+(?:OR\\s+\\w+\\s+)?INTO\\s+([A-Za-z_][A-Za-z0-9_.]*)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression returningRe(QStringLiteral("\\bRETURNING\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
    const auto m = insertRe.match(sql);
    if (!m.hasMatch())
        return d->run(sql, params).numRowsAffected();

    const TableDef *def = Catalog::instance().find(m.captured(1));
    const QString gen = def ? def->generatedColumn() : QString();
    if (dialect() == Dialect::PostgreSQL && !gen.isEmpty() && !sql.contains(returningRe)) {
        QString text = sql.trimmed();
        while (text.endsWith(QLatin1Char(';')))
            text.chop(1);
        QSqlQuery query = d->run(text + QStringLiteral(" RETURNING ") + gen, params);
        int n = query.numRowsAffected();
        d->lastId = -1;
        while (query.next())
            d->lastId = query.value(0).toLongLong();
        return n;
    }
    QSqlQuery query = d->run(sql, params);
    // PostgreSQL's driver asks lastval(), which fails (and aborts the transaction) when the
    // session has used no sequence; its generated columns come back through RETURNING above.
    const QVariant id = dialect() == Dialect::SQLite ? query.lastInsertId() : QVariant();
    d->lastId = id.isValid() ? id.toLongLong() : -1;
    return query.numRowsAffected();
}

ResultSet Database::select(const QString &sql, const Params &params)
{
    QSqlQuery query = d->run(sql, params);
    ResultSet rs;
    const QSqlRecord rec = query.record();
    const int n = rec.count();

    std::vector<const TableDef *> defs;
    for (const QString &t : tablesOfStatement(sql))
        if (const TableDef *def = Catalog::instance().find(t))
            defs.push_back(def);

    sqlite3_stmt *stmt = nullptr;
    if (dialect() == Dialect::SQLite) {
        if (QVariant h = query.result()->handle();
            h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0)
            stmt = *static_cast<sqlite3_stmt **>(h.data());
    }

    rs.columns.resize(n);
    for (int i = 0; i < n; ++i) {
        ColumnInfo &ci = rs.columns[i];
        ci.name = rec.fieldName(i);
        for (const TableDef *def : defs) {
            if (const ColumnDef *c = def->column(ci.name)) {
                ci.name = c->name;
                ci.type = c->type;
                ci.size = c->size;
                ci.table = def->name;
                break;
            }
        }
        if (ci.type == FieldType::Unknown &&
            ci.name.compare(QLatin1String(kRowIdColumn), Qt::CaseInsensitive) == 0)
            ci.type = FieldType::Integer;
        if (ci.type == FieldType::Unknown && stmt) {
            if (const char *decl = sqlite3_column_decltype(stmt, i))
                ci.type = typeFromDecl(QByteArray(decl));
        }
        if (ci.type == FieldType::Unknown && dialect() == Dialect::PostgreSQL)
            ci.type = typeFromMeta(rec.field(i).metaType());
        if (ci.table.isEmpty() && dialect() == Dialect::PostgreSQL) {
            // PostgreSQL folds unquoted names to lower case; keep the statement's spelling.
            const QRegularExpression word(
                QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(ci.name)),
                QRegularExpression::CaseInsensitiveOption);
            if (auto wm = word.match(sql); wm.hasMatch())
                ci.name = wm.captured(0);
        }
    }
    // SQLite gives no type for expressions such as MAX(Fecha): ISO date text reads as the
    // date PostgreSQL would give.
    static const QRegularExpression isoDate(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    static const QRegularExpression isoDateTime(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}[ T]\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?$"));
    while (query.next()) {
        QVector<QVariant> row(n);
        for (int i = 0; i < n; ++i) {
            QVariant v = query.value(i);
            FieldType t = rs.columns[i].type;
            if (t == FieldType::Unknown && v.metaType().id() == QMetaType::QString) {
                const QString text = v.toString();
                if (text.size() == 10 && isoDate.match(text).hasMatch())
                    t = FieldType::Date;
                else if (text.size() >= 19 && isoDateTime.match(text).hasMatch())
                    t = FieldType::DateTime;
            }
            row[i] = valueFromStored(t, v);
        }
        rs.rows.push_back(std::move(row));
    }
    return rs;
}

QVariant Database::scalar(const QString &sql, const Params &params)
{
    ResultSet rs = select(sql, params);
    if (rs.rows.isEmpty() || rs.columns.isEmpty())
        return QVariant();
    return rs.rows.first().first();
}

qint64 Database::lastInsertId() const
{
    return d->lastId;
}

// Transactions -------------------------------------------------------------------------

void Database::begin()
{
    if (d->txDepth == 0) {
        // SQLite: take the write lock now, so that two writers wait for each other in the
        // busy handler instead of failing when a reader tries to become a writer.
        d->run(dialect() == Dialect::SQLite ? QStringLiteral("BEGIN IMMEDIATE")
                                            : QStringLiteral("BEGIN"),
               {});
        d->rollbackOnly = false;
    }
    ++d->txDepth;
}

void Database::commit()
{
    if (d->txDepth <= 0)
        throw Error(QStringLiteral("No hay ninguna transacción en curso."));
    if (--d->txDepth > 0)
        return;
    if (d->rollbackOnly) {
        d->rollbackOnly = false;
        QSqlQuery(d->db).exec(QStringLiteral("ROLLBACK"));
        d->endTransaction(false);
        d->resyncLocks();
        throw Error(QStringLiteral("La transacción se ha anulado."));
    }
    try {
        d->run(QStringLiteral("COMMIT"), {});
    } catch (...) {
        QSqlQuery(d->db).exec(QStringLiteral("ROLLBACK"));
        d->endTransaction(false);
        try {
            d->resyncLocks();
        } catch (...) {
        }
        throw;
    }
    d->endTransaction(true);
}

void Database::rollback()
{
    if (d->txDepth <= 0)
        return;
    if (--d->txDepth > 0) {
        d->rollbackOnly = true;
        return;
    }
    d->rollbackOnly = false;
    QSqlQuery(d->db).exec(QStringLiteral("ROLLBACK"));
    d->endTransaction(false);
    d->resyncLocks();
}

void Database::whenTransactionEnds(std::function<void(bool)> f)
{
    if (d->txDepth <= 0) {
        f(true);
        return;
    }
    d->txEnd.push_back(std::move(f));
}

bool Database::inTransaction() const
{
    return d->txDepth > 0;
}

Transaction::Transaction(Database &db) : m_db(db)
{
    m_db.begin();
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    try {
        m_db.rollback();
    } catch (...) {
    }
}

void Transaction::commit()
{
    if (m_done)
        return;
    m_done = true; // a failed commit has already rolled back
    m_db.commit();
}

// Schema -------------------------------------------------------------------------------

bool Database::tableExists(const QString &table)
{
    if (dialect() == Dialect::SQLite) {
        QStringList schemas{QStringLiteral("main")};
        if (!m_location.attachFolder.isEmpty())
            schemas << QStringLiteral("datos");
        for (const QString &s : schemas)
            if (scalar(QStringLiteral("SELECT COUNT(*) FROM %1.sqlite_master WHERE type = 'table' "
                                      "AND lower(name) = lower(:t)")
                           .arg(s),
                       {{QStringLiteral(":t"), table}})
                    .toInt() > 0)
                return true;
        return false;
    }
    QStringList schemas{m_location.schema};
    schemas << m_location.alsoSearch;
    return scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE "
                                 "table_name = lower(:t) AND table_schema IN ('%1')")
                      .arg(schemas.join(QStringLiteral("','")).toLower()),
                  {{QStringLiteral(":t"), table}})
               .toInt() > 0;
}

QStringList Database::columnNames(const QString &table)
{
    QStringList out;
    if (dialect() == Dialect::SQLite) {
        // "datos.Poliza": the table of an attached database.
        const int dot = table.indexOf(QLatin1Char('.'));
        const QString schema = dot < 0 ? QString() : table.left(dot) + QLatin1Char('.');
        const QString name = table.mid(dot + 1);
        if (!schema.isEmpty())
            requireIdentifier(schema.chopped(1));
        requireIdentifier(name);
        ResultSet rs = select(QStringLiteral("PRAGMA %1table_info(%2)").arg(schema, name));
        int c = rs.columnIndex(QStringLiteral("name"));
        for (const auto &row : rs.rows)
            out << row[c].toString();
        return out;
    }
    QStringList schemas{m_location.schema};
    schemas << m_location.alsoSearch;
    for (const QString &s : schemas) {
        ResultSet rs = select(QStringLiteral("SELECT column_name FROM information_schema.columns "
                                             "WHERE table_schema = :s AND table_name = lower(:t) "
                                             "ORDER BY ordinal_position"),
                              {{QStringLiteral(":s"), s.toLower()}, {QStringLiteral(":t"), table}});
        for (const auto &row : rs.rows)
            out << row[0].toString();
        if (!out.isEmpty())
            break;
    }
    // Report the catalog's spelling where the table is declared.
    if (const TableDef *def = Catalog::instance().find(table))
        for (QString &n : out)
            if (const ColumnDef *c = def->column(n))
                n = c->name;
    return out;
}

void Database::createTable(const TableDef &def)
{
    Transaction tx(*this);
    for (const QString &stmt : sql::createTableStatements(dialect(), def))
        exec(stmt);
    createIndexes(def);
    tx.commit();
}

void Database::createIndexes(const TableDef &def)
{
    for (const IndexDef &ix : def.indexes)
        exec(sql::createIndexStatement(dialect(), def, ix));
}

void Database::dropTable(const QString &table)
{
    requireIdentifier(table);
    exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
}

void Database::ensureSchema(Scope scope)
{
    // What the database has now, in two statements: lower-case table -> columns, indexes.
    std::map<QString, QSet<QString>> have;
    QSet<QString> indexes;
    const Params schema{{QStringLiteral(":s"), m_location.schema.toLower()}};
    const bool lite = dialect() == Dialect::SQLite;
    const ResultSet cols =
        lite ? select(QStringLiteral("SELECT m.name, p.name FROM main.sqlite_master m, "
                                     "pragma_table_info(m.name, 'main') p WHERE m.type = 'table'"))
             : select(QStringLiteral("SELECT c.relname, a.attname FROM pg_attribute a JOIN "
                                     "pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON "
                                     "n.oid = c.relnamespace WHERE n.nspname = :s AND c.relkind "
                                     "IN ('r', 'p') AND a.attnum > 0 AND NOT a.attisdropped"),
                      schema);
    for (const auto &row : cols.rows)
        have[row[0].toString().toLower()].insert(row[1].toString().toLower());
    const ResultSet ixs =
        lite ? select(QStringLiteral("SELECT name FROM main.sqlite_master WHERE type = 'index'"))
             : select(QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = :s"),
                      schema);
    for (const auto &row : ixs.rows)
        indexes.insert(row[0].toString().toLower());

    Transaction tx(*this);
    for (const TableDef *def : Catalog::instance().tables(scope)) {
        auto it = have.find(def->name.toLower());
        if (it == have.end()) {
            createTable(*def);
            continue;
        }
        for (const ColumnDef &c : def->columns)
            if (!it->second.contains(c.name.toLower()))
                exec(sql::addColumnStatement(dialect(), def->name, c));
        for (const IndexDef &ix : def->indexes)
            if (!indexes.contains((def->name + QLatin1Char('_') + ix.name).toLower()))
                exec(sql::createIndexStatement(dialect(), *def, ix));
    }
    tx.commit();
}

// Sessions and locks -------------------------------------------------------------------

void Database::setUserName(const QString &user)
{
    d->user = user;
    if (d->open && d->sessionId >= 0)
        exec(QStringLiteral("UPDATE %1tramonta_sesion SET usuario = :u WHERE id = :i")
                 .arg(d->lockPrefix),
             {{QStringLiteral(":u"), user}, {QStringLiteral(":i"), d->sessionId}});
}

QString Database::userName() const
{
    return d->user;
}

int Database::sessionCount()
{
    if (!d->open || d->sessionId < 0)
        return 1;
    ResultSet rs =
        select(QStringLiteral("SELECT id, equipo, pid FROM %1tramonta_sesion").arg(d->lockPrefix));
    std::set<std::pair<QString, qint64>> programs;
    for (const auto &row : rs.rows)
        if (d->sessionAlive(row[0].toLongLong()))
            programs.insert({row[1].toString(), row[2].toLongLong()});
    return std::max<int>(1, int(programs.size()));
}

void Database::lockRecord(const QString &table, const QString &key)
{
    if (!d->open || d->sessionId < 0)
        return;
    const QString t = table.toLower();
    const Params p{{QStringLiteral(":t"), t},
                   {QStringLiteral(":k"), key},
                   {QStringLiteral(":s"), d->sessionId},
                   {QStringLiteral(":u"), d->user}};
    for (int attempt = 0; attempt < 5; ++attempt) {
        int n = d->run(QStringLiteral("INSERT INTO %1tramonta_bloqueo (tabla, clave, sesion, "
                                      "usuario) VALUES (:t, :k, :s, :u) ON CONFLICT DO NOTHING")
                           .arg(d->lockPrefix),
                       p)
                    .numRowsAffected();
        if (n > 0) {
            d->held.insert({t, key});
            return;
        }
        ResultSet rs = select(QStringLiteral("SELECT sesion, usuario FROM %1tramonta_bloqueo "
                                             "WHERE tabla = :t AND clave = :k")
                                  .arg(d->lockPrefix),
                              {{QStringLiteral(":t"), t}, {QStringLiteral(":k"), key}});
        if (rs.rows.isEmpty())
            continue; // released meanwhile
        const qint64 holder = rs.rows[0][0].toLongLong();
        if (holder == d->sessionId)
            throw RecordLockedBySelf(table, key);
        if (d->sessionAlive(holder))
            throw RecordLocked(table, key, rs.rows[0][1].toString());
        d->dropSession(holder);
    }
    throw RecordLocked(table, key, QString());
}

void Database::unlockRecord(const QString &table, const QString &key)
{
    if (!d->open || d->sessionId < 0)
        return;
    const QString t = table.toLower();
    d->held.erase({t, key});
    d->run(QStringLiteral("DELETE FROM %1tramonta_bloqueo WHERE tabla = :t AND clave = :k AND "
                          "sesion = :s")
               .arg(d->lockPrefix),
           {{QStringLiteral(":t"), t},
            {QStringLiteral(":k"), key},
            {QStringLiteral(":s"), d->sessionId}});
}

void Database::clearStaleLocks()
{
    if (!d->open || d->sessionId < 0)
        return;
    ResultSet rs = select(QStringLiteral("SELECT id FROM %1tramonta_sesion UNION SELECT sesion "
                                         "FROM %1tramonta_bloqueo")
                              .arg(d->lockPrefix));
    for (const auto &row : rs.rows) {
        const qint64 id = row[0].toLongLong();
        if (!d->sessionAlive(id))
            d->dropSession(id);
    }
    if (dialect() == Dialect::SQLite) {
        // Files of sessions whose row is gone (a program killed while registering).
        const QStringList files =
            QDir(d->sessionDir).entryList({QStringLiteral("*.lck")}, QDir::Files);
        for (const QString &f : files) {
            bool ok = false;
            const qint64 id = f.chopped(4).toLongLong(&ok);
            if (ok && !d->sessionAlive(id))
                QFile::remove(d->sessionDir + QLatin1Char('/') + f);
        }
    }
}

QSqlDatabase Database::connection() const
{
    return d->db;
}

void Database::attach(Dataset *ds)
{
    d->datasets.insert(ds);
}

void Database::detach(Dataset *ds)
{
    d->datasets.erase(ds);
}

std::vector<Dataset *> Database::datasets() const
{
    return {d->datasets.begin(), d->datasets.end()};
}

} // namespace db
