#include "Database.h"
#include "ConexionPostgres.h"
#include "PagedUnits.h"
#include "PlannerStats.h"
#include "GroupedWrite.h"
#include "LiteStatement.h"
#include "WholeUnit.h"
#include "WriteCount.h"
#include "WriteCondition.h"
#include "ChangeNotices.h"

#include "Dataset.h"
#include "DatasetImpl.h"
#include "Dialect.h"
#include "Errors.h"
#include "ExclusiveHold.h"
#include "SqlHelpers.h"
#include "platform/sys/Money.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QScopedValueRollback>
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
#include <libpq-fe.h>

#include <cstring>
#include <poll.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <unordered_set>
#include <tuple>
#include <unordered_map>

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

bool connectionHasPassword(const QString &connection)
{
    // libpq's own reading, so that every spelling it accepts (quoted values, addresses with
    // user:password@, "?password=") is seen.
    const QByteArray texto = connection.toUtf8();
    PQconninfoOption *opciones = PQconninfoParse(texto.constData(), nullptr);
    if (!opciones)
        return false; // not a connection text at all: libpq refuses it when connecting
    bool clave = false;
    for (PQconninfoOption *o = opciones; o->keyword; ++o)
        if (std::strcmp(o->keyword, "password") == 0 && o->val && *o->val)
            clave = true;
    PQconninfoFree(opciones);
    return clave;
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

QString isoDateText(const QDate &date)
{
    int y = 0, m = 0, d = 0;
    date.getDate(&y, &m, &d);
    if (!date.isValid() || y < 0 || y > 9999)
        return date.toString(Qt::ISODate);
    QString out(10, Qt::Uninitialized);
    QChar *c = out.data();
    auto put = [&c](int value, int digits) {
        for (int k = digits - 1; k >= 0; --k, value /= 10)
            c[k] = QChar(u'0' + value % 10);
        c += digits;
    };
    put(y, 4);
    *c++ = u'-';
    put(m, 2);
    *c++ = u'-';
    put(d, 2);
    return out;
}

QVariant storedValue(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    switch (v.metaType().id()) {
    case QMetaType::QDate: {
        QDate d = v.toDate();
        return d.isValid() ? QVariant(isoDateText(d)) : QVariant();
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

namespace {

// 'yyyy-MM-dd' (perhaps followed by a time) as stored in SQLite, read without the general
// parser: every date of every row read goes through here.
QDate isoDate(const QString &text)
{
    auto digits = [&](int from, int n, int *out) {
        int x = 0;
        for (int i = from; i < from + n; ++i) {
            const char16_t c = text.at(i).unicode();
            if (c < u'0' || c > u'9')
                return false;
            x = x * 10 + (c - u'0');
        }
        *out = x;
        return true;
    };
    int y = 0, m = 0, d = 0;
    if (text.size() >= 10 && text.at(4) == QLatin1Char('-') && text.at(7) == QLatin1Char('-') &&
        digits(0, 4, &y) && digits(5, 2, &m) && digits(8, 2, &d))
        return QDate(y, m, d);
    return QDate::fromString(text.left(10), Qt::ISODate);
}

} // namespace

QVariant valueFromStored(FieldType type, const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    // Every value of every row read comes through here: the types the drivers give
    // (integers as qlonglong or int, text as QString, doubles) are taken without the
    // general conversion.
    const int id = v.typeId();
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        if (id == QMetaType::QString)
            return v;
        return v.toString();
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        if (id == QMetaType::LongLong)
            return int(*static_cast<const qlonglong *>(v.constData()));
        if (id == QMetaType::Int)
            return v;
        return v.toInt();
    case FieldType::LargeInt:
        if (id == QMetaType::LongLong)
            return v;
        if (id == QMetaType::Int)
            return qlonglong(*static_cast<const int *>(v.constData()));
        return v.toLongLong();
    case FieldType::Float:
    case FieldType::Currency:
        if (id == QMetaType::Double)
            return v;
        return v.toDouble();
    case FieldType::Boolean:
        if (v.metaType().id() == QMetaType::QString) {
            const QString s = v.toString().trimmed().toLower();
            return s == QLatin1String("true") || s == QLatin1String("t") || s.toInt() != 0;
        }
        return v.toLongLong() != 0;
    case FieldType::Date:
        if (id == QMetaType::QDate)
            return v;
        if (id == QMetaType::QDateTime)
            return v.toDateTime().date();
        if (id == QMetaType::QString)
            return isoDate(*static_cast<const QString *>(v.constData()));
        return isoDate(v.toString());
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

Money ResultSet::money(int row, int column) const
{
    if (row < 0 || row >= rows.size() || column < 0 || column >= rows[row].size())
        return Money();
    const QVariant &v = rows[row][column];
    if (!v.isValid() || v.isNull())
        return Money();
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>();
    return Money::fromDouble(v.toDouble());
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

// Statement qualification --------------------------------------------------------------

namespace {

struct Token
{
    enum Kind { Word, Quoted, String, Number, Punct } kind;
    int pos;
    QString text; // words in lower case, quoted identifiers without their quotes
};

std::vector<Token> tokenize(const QString &s)
{
    std::vector<Token> out;
    const int n = s.size();
    int i = 0;
    auto isWordChar = [](QChar c) {
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
    };
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
            while (i < n && s[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            const int end = s.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int start = i++;
            QString text;
            while (i < n) {
                if (s[i] == c) {
                    if (i + 1 < n && s[i + 1] == c) {
                        text += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += s[i++];
            }
            out.push_back({c == QLatin1Char('"') ? Token::Quoted : Token::String, start,
                           c == QLatin1Char('"') ? text.toLower() : QString()});
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            const int start = i;
            while (i < n && isWordChar(s[i]))
                ++i;
            out.push_back({Token::Word, start, s.mid(start, i - start).toLower()});
        } else if (c.isDigit()) {
            const int start = i;
            while (i < n && (isWordChar(s[i]) || s[i] == QLatin1Char('.')))
                ++i;
            out.push_back({Token::Number, start, {}});
        } else {
            out.push_back({Token::Punct, i, QString(c)});
            ++i;
        }
    }
    return out;
}

} // namespace

QString qualifyTables(const QString &sql, const QString &schema, const QSet<QString> &tables)
{
    // Words that end a FROM item instead of naming its alias.
    static const QSet<QString> clause = {
        QStringLiteral("where"),     QStringLiteral("order"),   QStringLiteral("group"),
        QStringLiteral("left"),      QStringLiteral("right"),   QStringLiteral("inner"),
        QStringLiteral("outer"),     QStringLiteral("join"),    QStringLiteral("on"),
        QStringLiteral("having"),    QStringLiteral("union"),   QStringLiteral("set"),
        QStringLiteral("values"),    QStringLiteral("limit"),   QStringLiteral("cross"),
        QStringLiteral("full"),      QStringLiteral("natural"), QStringLiteral("select"),
        QStringLiteral("offset"),    QStringLiteral("for"),     QStringLiteral("except"),
        QStringLiteral("intersect"), QStringLiteral("using"),   QStringLiteral("returning"),
        QStringLiteral("window"),    QStringLiteral("default"), QStringLiteral("as")};
    const std::vector<Token> t = tokenize(sql);
    const int n = int(t.size());
    auto isPunct = [&](int k, char c) {
        return k >= 0 && k < n && t[k].kind == Token::Punct && t[k].text[0] == QLatin1Char(c);
    };
    auto isWord = [&](int k, const char *w) {
        return k >= 0 && k < n && t[k].kind == Token::Word && t[k].text == QLatin1String(w);
    };
    const bool ddl = isWord(0, "create") || isWord(0, "drop") || isWord(0, "alter");

    std::vector<int> at; // where "<schema>." goes
    std::vector<bool> query{true};
    enum { None, Table, FromList } expect = None;
    bool force = false;
    for (int k = 0; k < n; ++k) {
        const Token &tok = t[k];
        if (isPunct(k, '(')) {
            query.push_back(isWord(k + 1, "select") || isWord(k + 1, "with") ||
                            isWord(k + 1, "values"));
            expect = None;
            continue;
        }
        if (isPunct(k, ')')) {
            if (query.size() > 1)
                query.pop_back();
            expect = None;
            continue;
        }
        if (expect != None && (tok.kind == Token::Word || tok.kind == Token::Quoted)) {
            if (tok.kind == Token::Word &&
                (tok.text == QLatin1String("if") || tok.text == QLatin1String("not") ||
                 tok.text == QLatin1String("exists") || tok.text == QLatin1String("only") ||
                 tok.text == QLatin1String("table")))
                continue;
            if (isPunct(k + 1, '.')) {
                k += 2; // already qualified: schema . name
            } else if (force || tables.contains(tok.text)) {
                at.push_back(tok.pos);
            }
            if (expect == FromList) {
                int j = k + 1;
                if (isWord(j, "as"))
                    ++j;
                if (j < n && ((t[j].kind == Token::Word && !clause.contains(t[j].text)) ||
                              t[j].kind == Token::Quoted))
                    ++j;
                if (isPunct(j, ',')) {
                    k = j;
                    continue;
                }
                k = j - 1;
            }
            expect = None;
            force = false;
            continue;
        }
        expect = None;
        if (tok.kind != Token::Word || !query.back())
            continue;
        const QString &w = tok.text;
        if (k == 0 && (w == QLatin1String("lock") || w == QLatin1String("truncate"))) {
            expect = Table; // LOCK [TABLE] name, TRUNCATE [TABLE] name
        } else if (w == QLatin1String("from")) {
            // "a IS DISTINCT FROM b" compares values.
            if (!isWord(k - 1, "distinct"))
                expect = FromList;
        } else if (w == QLatin1String("join") || w == QLatin1String("into") ||
                   w == QLatin1String("update")) {
            expect = Table;
        } else if (w == QLatin1String("table") && ddl && k <= 3) {
            expect = Table; // the table a DDL statement of this set works on
            force = true;
        }
    }
    QString out = sql;
    const QString prefix = schema + QLatin1Char('.');
    for (auto it = at.rbegin(); it != at.rend(); ++it)
        out.insert(*it, prefix);
    return out;
}

// Connections --------------------------------------------------------------------------

namespace {

// A set of books reached through a connection.
struct BookSet
{
    QString alias; // its schema in statements
    int refs = 0;
    bool tablesKnown = false;
    QSet<QString> tables; // lower-case names of its tables
    // Statement texts with the set's tables qualified, by the text as written: a statement
    // run again is rewritten once (dropped with the list of tables).
    std::unordered_map<QString, QString> qualified;
};

bool isBookSet(const Location &l)
{
    return l.dialect == Dialect::SQLite ? !l.attachFolder.isEmpty() : !l.alsoSearch.isEmpty();
}

// The data a set of books sees.
Location dataOf(const Location &l)
{
    Location data = l.dialect == Dialect::SQLite
                        ? Location::sqlite(l.attachFolder)
                        : Location::postgres(l.connection, l.alsoSearch.first());
    data.shared = l.shared;
    data.lockTimeoutMs = l.lockTimeoutMs;
    return data;
}

QString canonicalFolder(const QString &folder)
{
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

// What identifies the data of a location across the databases of the process.
QString dataKey(const Location &l)
{
    const QString shared = l.shared ? QStringLiteral("s|") : QStringLiteral("p|");
    if (l.dialect == Dialect::SQLite)
        return shared + QStringLiteral("lite|") + canonicalFolder(l.folder);
    return shared + QStringLiteral("pg|") + l.connection + QLatin1Char('|') + l.schema.toLower();
}

} // namespace

// One SQL connection of the process: the data and the sets of books in use on it (SQLite:
// attached files; PostgreSQL: schemas named in the statements), so that one transaction
// spans them. The session and the record locks belong to it.
struct Connection
{
    QString connName;
    QString name; // logical name of the database that opened it, for messages
    Location location;
    QString key; // dataKey(location)
    QSqlDatabase db;
    // A connection is used only by the thread that made it (Qt's rule for its SQL connections).
    std::thread::id thread = std::this_thread::get_id();
    bool open = false;
    // PostgreSQL: the server dropped the connection. Nothing more runs in the unit of work in
    // progress; the next statement outside one connects again (reachable()).
    bool lost = false;
    QString lostText; // the server's words when it dropped the connection
    int txDepth = 0;
    bool rollbackOnly = false;
    // PostgreSQL: the savepoint of the last refusable statement is still open (it went
    // through); it is released together with the next one's savepoint, in one exchange with
    // the server, or by the end of the transaction. It is always the innermost savepoint:
    // any other savepoint statement releases it first.
    bool statementSavepointOpen = false;
    // A batch committed in pages (PagedUnits): the depth of the page's transaction (0: none);
    // a document's transaction, one level deeper, is the savepoint below, and its end
    // callbacks start at docTxEnd in txEnd.
    int pageDepth = 0;
    std::size_t docTxEnd = 0;
    // Ends the document open in the page: kept (released) or rolled back to its savepoint,
    // the callbacks it registered then run as not committed.
    void endDocument(bool keep);
    // SQLite: commits the page (no document open) so that a set of books can be attached,
    // and begins the next one afterwards (beginPageAgain).
    bool cutPage();
    void beginPageAgain(int depth);
    std::vector<std::function<void(bool)>> txEnd; // see Database::whenTransactionEnds
    // Statements with parameters, prepared once per text and run again with new values;
    // the description of their result columns is worked out once as well.
    struct Prepared
    {
        QSqlQuery query;
        bool described = false;
        QVector<ColumnInfo> columns;
    };
    std::unordered_map<QString, std::unique_ptr<Prepared>> prepared;
    // What a statement text is for Database::exec: an INSERT (and then the column the
    // database numbers, empty when none) or not, worked out once per text.
    struct Shape
    {
        bool insert = false;
        QString generated;
        QString written; // the table an INSERT, UPDATE or DELETE writes to
        QString emptied; // the table a DELETE without WHERE or a TRUNCATE empties
    };
    std::unordered_map<QString, Shape> shapes;
    Prepared *lastPrepared = nullptr; // of the last run(), nullptr when not kept
    // SQLite: the writes with parameters (INSERT, UPDATE, DELETE), kept as native statements
    // per text and bound natively: Qt's binding and result handling cost more per row than
    // SQLite's own work on a small row.
    // SELECTs are read the same way (Database::select), with their columns described once.
    sqlite3 *lite = nullptr;
    struct Native
    {
        std::unique_ptr<LiteStatement> st;
        bool described = false;
        QVector<ColumnInfo> columns;
        std::vector<quint8> readAs; // how each column's values are read (readLite)
        // The short ASCII texts last read in each text column, by a hash of their bytes: a
        // code read again (a series, a state) shares the string already made.
        std::vector<QString> texts;
        int rows = 0; // how many rows it gave last time: a page's statement gives as many again
    };
    std::unordered_map<QString, Native> native;
    Native *memoNative = nullptr;
    Native &nativeFor(const QString &sql);
    int runNative(const QString &sql, const Params &params)
    {
        return nativeFor(sql).st->run(params);
    }
    // The statement run last, its shape and its prepared query: a statement run over and
    // over (a dataset's insert) is found without hashing its text twice per row.
    QString memoSql;
    const Shape *memoShape = nullptr;
    Prepared *memoPrepared = nullptr;
    bool isMemo(const QString &sql) const
    {
        return sql.size() == memoSql.size() &&
               (sql.constData() == memoSql.constData() || sql == memoSql);
    }
    void forgetMemo()
    {
        memoSql.clear();
        memoShape = nullptr;
        memoPrepared = nullptr;
        memoNative = nullptr;
    }
    // PostgreSQL: names of the tables and columns results come from, by table OID and
    // column number, looked up once per table (a column added later is looked up again).
    struct Relation
    {
        QString name;
        std::unordered_map<int, QString> columns;
    };
    std::unordered_map<quint32, Relation> relations;
    // Makes sure that the columns of these tables are known (read in one statement).
    void knowRelations(const std::vector<std::pair<quint32, int>> &columns);
    void dropPrepared()
    {
        lastPrepared = nullptr;
        forgetMemo();
        prepared.clear();
        native.clear(); // finalized before the connection closes
    }
    qint64 lastId = -1;
    // PostgreSQL keeps the plan it made for a prepared statement while the tables it reads
    // were small (a new year's entries, a first remittance) until its statistics job happens
    // to renew them: meanwhile every look-up of a job reads the whole table it is filling.
    // Once this connection has written 1,000 rows to a table, and again each time the rows it
    // has written there double, every statement is planned again at the tables' size. A table
    // filled from empty gets plans made at each doubling of its size, and a job of 200,000
    // rows plans again a few times a table instead of after every thousand rows (each time
    // costs every kept statement its planning, and its values planned anew for a while).
    static constexpr qint64 kRowsFirstPlans = 1000;
    struct Written
    {
        qint64 rows = 0;
        qint64 nextPlans = kRowsFirstPlans;
    };
    QHash<QString, Written> written; // by schema and table, lower case
    int plansRenewed = 0;
    static QString writtenKey(const QString &schema, const QString &table)
    {
        return (table.contains(QLatin1Char('.')) ? table : schema + QLatin1Char('.') + table)
            .toLower();
    }
    void rowsWritten(const QString &schema, const QString &table, int n)
    {
        if (lite || n <= 0 || table.isEmpty())
            return;
        Written &w = written[writtenKey(schema, table)];
        if ((w.rows += n) < w.nextPlans)
            return;
        while (w.nextPlans <= w.rows)
            w.nextPlans *= 2;
        ++plansRenewed;
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("DISCARD PLANS"))) {
            if (!db.isOpen())
                raise(q.lastError(), QStringLiteral("DISCARD PLANS")); // the connection went
            throw Error(QStringLiteral("No se han podido renovar los planes de la base de datos: %1")
                            .arg(q.lastError().text()));
        }
    }
    // A table emptied whole is filled again from nothing, as a new one: the server plans
    // what reads it again at its empty size (at once after a TRUNCATE, after its cleaning
    // job once it was deleted), so its count starts again and a refill gets its plans at
    // each doubling, not only once it has outgrown everything written there before.
    void tableEmptied(const QString &schema, const QString &table)
    {
        if (!lite && !table.isEmpty())
            written.remove(writtenKey(schema, table));
    }
    QString user;
    Database *owner = nullptr;       // the data database using it, while open
    std::map<QString, BookSet> sets; // SQLite: by canonical folder; PostgreSQL: by schema
    // SQLite: the sets a transaction may reach, kept attached (Database::keepSetsReachable),
    // those holding a reference for it, and whether the list changed since it was applied.
    std::vector<Location> standing;
    std::set<QString> standingHeld;
    bool standingDirty = false;
    // SQLite: the wait of the statement in progress for another connection's lock.
    struct BusyWait
    {
        int timeoutMs = 0;
        qint64 startMs = 0;
    } busyWait;

    // Session. Its list and the record locks are reached through a connection of their own
    // (SQLite: a file of their own), so that taking a lock or starting never waits for
    // another workstation's save, and locks are not undone by a rollback.
    QSqlDatabase ldb;
    QString lconnName;
    qint64 sessionId = -1;
    int sessionFd = -1;       // SQLite: the file whose lock proves the session alive
    QString sessionDir;       // SQLite: <data folder>/.sesiones
    QString lockPrefix;       // "" (SQLite) / "<schema>."
    qint32 advisoryClass = 0; // PostgreSQL
    // Record locks (table, key) taken by this session, hashed: a batch job holds tens of
    // thousands at once, and an ordered set's string comparisons cost more than their rows.
    struct LockKeyHash
    {
        size_t operator()(const std::pair<QString, QString> &k) const noexcept
        {
            return qHashMulti(0, k.first, k.second);
        }
    };
    using LockKeys = std::unordered_set<std::pair<QString, QString>, LockKeyHash>;
    LockKeys held;
    bool exclusive = false; // this session holds the data exclusively
    // Locks released while a transaction is in progress: held until it ends, so that nobody
    // takes a record before what was saved of it is committed.
    LockKeys releaseAtEnd;
    void releasePending();
    void releaseStatementSavepoint();
    // Deletes this session's locks on the keys of one table in one statement.
    void releaseLocks(const QString &table, const QStringList &keys);

    ~Connection();
    bool sqlite() const { return location.dialect == Dialect::SQLite; }
    // SQLite: f on the connection's handle, waiting for no other workstation's lock (the
    // planner's statistics are taken another time rather than keep anybody waiting).
    void withPlannerStats(const std::function<void(sqlite3 *)> &f);
    void connect(const Location &loc, const QString &logicalName);
    void disconnect();
    [[noreturn]] void raise(const QSqlError &e, const QString &sql);
    // PostgreSQL: the connection is gone; the unit of work in progress can only roll back.
    [[noreturn]] void lose(const QString &serverText);
    // A statement outside a unit of work that failed because the server had ended the
    // session before running it: connects again (true: run it again once) or throws the loss.
    bool reconnectedFor(const QSqlError &e, const QString &sql);
    bool retrying = false;
    // PostgreSQL: what the server said while nothing was asked of it (the farewell of a
    // session it ends arrives so), kept for the log; also shown on the error output as libpq
    // does.
    QString heard;
    void listen(const QSqlDatabase &c);
    // Before a statement outside a unit of work, after the connection stood idle: when the
    // server ended the session meanwhile (its farewell waits unread), connects again first
    // instead of sending the statement to a closed session; throws the loss when the server
    // does not answer yet.
    void checkIdle(const QString &sql);
    qint64 lastUseMs = 0;
    // Before a statement, or before reading the session's number for one: the connection made
    // again when it was lost (see reachable and checkIdle).
    void ready(const QString &sql = {})
    {
        reachable();
        checkIdle(sql);
    }
    // Connects again after a loss (outside a unit of work); inside one, throws as the loss.
    void reachable();
    // A new server session for a lost one: the settings a connection is made with, the
    // session on the list, the record locks and the exclusive hold it held.
    void reconnect();
    void applySettings();     // on db, at connect
    void applyLockSettings(); // on ldb, at connect
    // Record locks of this session that another session took while the connection was lost,
    // with their new holder: the edit they protected cannot be saved.
    std::map<std::pair<QString, QString>, QString> lostLocks;
    // Record locks taken again on a new connection after a loss: another session may have
    // taken, written and released the record while this one had no connection, so the edit
    // they protect is saved only if the record is still the one it started from.
    LockKeys retaken;
    // Forgets what a lost connection left of one lock (taken anew or released).
    void forgetLoss(const std::pair<QString, QString> &k)
    {
        lostLocks.erase(k);
        retaken.erase(k);
    }
    // guard: a PostgreSQL savepoint keeps the transaction usable should it fail.
    // readWhole: the caller reads the whole result and finishes the query (select()), so
    // that a SELECT without parameters can be kept prepared as well: kept, a statement left
    // half-read would go on holding its read lock.
    QSqlQuery run(const QString &sql, const Params &params, bool guard = true,
                  bool readWhole = false);
    // A statement on the session list and the record locks, outside the data's transactions.
    QSqlQuery lrun(const QString &sql, const Params &params);
    QSqlQuery runOn(QSqlDatabase &target, bool savepoint, const QString &sql, const Params &params,
                    bool keep = false, bool keepPlain = false);
    void endTransaction(bool committed);
    QString attachSet(const Location &year); // the set's key
    void releaseSet(const QString &key);
    void detachUnused();
    // Attaches the standing sets that are missing (outside a transaction only).
    void keepStanding();
    const QSet<QString> &setTables(const QString &key);
    // sql with the set's own tables written with its schema (alias).
    QString qualifiedText(const QString &setKey, const QString &alias, const QString &sql);
    bool sessionAlive(qint64 id);
    void dropSession(qint64 id);
    void registerSession();
    void endSession();
    // Begins a transaction on the session list that no other session's start or exclusive
    // hold runs beside.
    void beginGuarded();
    // The live session, other than this one, that holds the data exclusively (user and
    // workstation); a dead holder's entries are dropped. False when none.
    bool otherHolder(QString *user, QString *workstation);
};

namespace {

std::vector<std::weak_ptr<Connection>> &connections()
{
    static std::vector<std::weak_ptr<Connection>> c;
    return c;
}

void remember(const std::shared_ptr<Connection> &c)
{
    auto &all = connections();
    std::erase_if(all, [](const std::weak_ptr<Connection> &w) { return w.expired(); });
    all.push_back(c);
}

// The connection a set of books joins, among this thread's: the one of the data database
// named DBSEG, else of any data database on the same data, else one left by sets of books
// alone.
std::shared_ptr<Connection> connectionFor(const QString &key)
{
    std::shared_ptr<Connection> best;
    int bestRank = -1;
    for (const auto &w : connections()) {
        auto c = w.lock();
        if (!c || !c->open || c->key != key || c->thread != std::this_thread::get_id())
            continue;
        const int rank =
            !c->owner                                                                    ? 0
            : c->owner->name().compare(QLatin1String("DBSEG"), Qt::CaseInsensitive) == 0 ? 2
                                                                                         : 1;
        if (rank > bestRank) {
            best = c;
            bestRank = rank;
        }
    }
    return best;
}

std::shared_ptr<Connection> ownerlessConnection(const QString &key)
{
    for (const auto &w : connections())
        if (auto c = w.lock(); c && c->open && !c->owner && c->key == key &&
                               c->thread == std::this_thread::get_id())
            return c;
    return nullptr;
}

} // namespace

Connection::~Connection()
{
    disconnect();
}

namespace {

// The table a refused statement names in its error: its first, without its schema.
QString tableNamedInErrors(const QString &sql)
{
    const QStringList tables = tablesOfStatement(sql);
    QString table = tables.isEmpty() ? QString() : tables.first();
    const int dot = table.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        table = table.mid(dot + 1);
    return table;
}

} // namespace

Connection::Native &Connection::nativeFor(const QString &sql)
{
    if (!open || !lite)
        throw ConnectionError(QStringLiteral("La base de datos %1 no está abierta.").arg(name));
    if (memoNative && isMemo(sql))
        return *memoNative;
    auto it = native.find(sql);
    if (it == native.end()) {
        if (native.size() >= 200) {
            forgetMemo();
            native.clear();
        }
        Native made;
        made.st = std::make_unique<LiteStatement>(lite, sql, tableNamedInErrors(sql));
        it = native.emplace(sql, std::move(made)).first;
    }
    if (isMemo(sql))
        memoNative = &it->second;
    return it->second;
}

void Connection::raise(const QSqlError &e, const QString &sql)
{
    QString code = e.nativeErrorCode();
    QString text = e.databaseText().isEmpty() ? e.driverText() : e.databaseText();
    if (text.isEmpty())
        text = e.text();
    const QString table = tableNamedInErrors(sql);
    // A connection the server dropped: QPSQL answers a statement on it with no error at all
    // once it has seen it closed (Qt refuses to run on a closed driver).
    if (!sqlite() && (code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") ||
                      code == QLatin1String("57P02") || code == QLatin1String("57P03") ||
                      e.type() == QSqlError::ConnectionError || !db.isOpen() ||
                      (ldb.isValid() && !ldb.isOpen())))
        lose(text);
    if (text.trimmed().isEmpty())
        text = QStringLiteral("La base de datos no ha podido realizar la operación y no ha "
                              "indicado el motivo.");
    if (sqlite()) {
        bool ok = false;
        const int n = code.toInt(&ok);
        if (ok)
            raiseSqlite(n, text, sql, table);
    } else {
        if (code == QLatin1String("23505"))
            throw KeyViolation(text, sql, code);
        if (code == QLatin1String("XX001") || code == QLatin1String("XX002"))
            throw DamagedIndex(text, sql, code, table);
        // Lock wait past the lock timeout, a deadlock, a cancelled wait.
        if (code == QLatin1String("55P03") || code == QLatin1String("40P01") ||
            code == QLatin1String("57014"))
            throw Busy(sql, code, table);
        if (code == QLatin1String("53100"))
            raiseStorageFault(StorageFault::DiskFull, sql, code, table);
        if (code == QLatin1String("58030"))
            raiseStorageFault(StorageFault::InputOutput, sql, code, table);
        if (code == QLatin1String("25006"))
            raiseStorageFault(StorageFault::ReadOnly, sql, code, table);
    }
    throw SqlError(text, sql, code);
}

void Connection::lose(const QString &serverText)
{
    if (!lost)
        lostText = serverText;
    lost = true;
    if (txDepth > 0)
        rollbackOnly = true;
    throw ConnectionLost(serverText.isEmpty() ? lostText : serverText);
}

namespace {

// A statement that ends a unit of work (or a part of one) is never run on a new connection:
// a commit there would commit nothing and answer that all went well.
bool endsUnit(const QString &sql)
{
    static const QRegularExpression ending(
        QStringLiteral("^\\s*(COMMIT|END|ROLLBACK|RELEASE|SAVEPOINT|PREPARE|ABORT)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return ending.match(sql).hasMatch();
}

} // namespace

bool Connection::reconnectedFor(const QSqlError &e, const QString &sql)
{
    if (sqlite() || txDepth > 0 || retrying)
        return false;
    // The server said it ended the session (a stop, a crash, a start not finished): the
    // statement did not run. Or Qt did not send it, the connection being closed already.
    const QString code = e.nativeErrorCode();
    const bool ended = code == QLatin1String("57P01") || code == QLatin1String("57P02") ||
                       code == QLatin1String("57P03");
    const bool unsent = e.type() == QSqlError::NoError && e.text().trimmed().isEmpty() &&
                        (!db.isOpen() || (ldb.isValid() && !ldb.isOpen()));
    if (!ended && !unsent)
        return false;
    if (endsUnit(sql))
        return false;
    const QString text = e.databaseText().isEmpty() ? e.driverText() : e.databaseText();
    if (!lost)
        lostText = text;
    lost = true;
    const QScopedValueRollback<bool> again(retrying, true);
    try {
        reachable();
    } catch (const ConnectionLost &) {
        // The server does not answer yet: told as the loss it is.
        throw ConnectionLost(lostText);
    }
    return true;
}

namespace {

qint64 nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Idle this long, a connection is looked at before its next statement.
constexpr qint64 kIdleMs = 50;

// libpq's connection under a Qt connection; nullptr for another driver. Qt's driver names
// it by libpq's struct (pg_conn*, PGconn's own name).
PGconn *pgHandle(const QSqlDatabase &c)
{
    if (!c.isValid() || !c.driver())
        return nullptr;
    const QVariant h = c.driver()->handle();
    if (!h.isValid() ||
        (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(h.constData());
}

// Whether the server ended this PostgreSQL connection while nothing was asked of it: its
// farewell (or the end of the stream) waits unread on the socket. Sends nothing.
bool endedWhileIdle(const QSqlDatabase &c, QString *farewell)
{
    PGconn *pg = pgHandle(c);
    if (!pg)
        return false;
    // The farewell is read first, the end of the stream at a read after it.
    for (int lecturas = 0; PQstatus(pg) != CONNECTION_BAD; ++lecturas) {
        pollfd p{PQsocket(pg), POLLIN, 0};
        if (lecturas >= 4 || p.fd < 0 || ::poll(&p, 1, 0) <= 0)
            return false;
        PQconsumeInput(pg);
        PQisBusy(pg); // reads what arrived: a farewell goes to the notice processor
    }
    *farewell = QString::fromUtf8(PQerrorMessage(pg)).simplified();
    return true;
}

} // namespace

void Connection::listen(const QSqlDatabase &c)
{
    if (PGconn *pg = pgHandle(c))
        PQsetNoticeProcessor(
            pg,
            [](void *arg, const char *m) {
                // Kept for the log of a lost connection, never printed.
                static_cast<Connection *>(arg)->heard = QString::fromUtf8(m).trimmed();
            },
            this);
}

void Connection::checkIdle(const QString &sql)
{
    if (sqlite() || lost || txDepth > 0 || retrying)
        return;
    const qint64 now = nowMs();
    const bool idle = now - lastUseMs >= kIdleMs;
    lastUseMs = now;
    QString farewell;
    if (!idle || (!endedWhileIdle(db, &farewell) && !endedWhileIdle(ldb, &farewell)))
        return;
    lost = true;
    lostText = (heard + QLatin1Char(' ') + farewell).simplified();
    if (endsUnit(sql))
        throw ConnectionLost(lostText);
    const QScopedValueRollback<bool> again(retrying, true);
    try {
        reachable();
    } catch (const ConnectionLost &) {
        throw ConnectionLost(lostText); // the first word of it: lost
    }
}

void Connection::reachable()
{
    if (!lost)
        return;
    // The server rolled the unit back when the connection went: nothing of it may go on
    // alone on a new connection. It ends (rolls back) before anything else runs.
    if (txDepth > 0)
        throw ConnectionLost(lostText);
    lost = false;
    try {
        reconnect();
    } catch (const DataInUse &) {
        lost = true; // another session holds the data alone meanwhile: tried again later
        throw;
    } catch (const Error &e) {
        lost = true;
        throw ConnectionLost(e.detail().isEmpty() ? e.message() : e.detail(), true);
    } catch (...) {
        lost = true;
        throw;
    }
    lostText.clear();
}

namespace {

// SQLite's own busy wait sleeps longer the longer a writer has waited (up to 100 ms a try),
// so that one that just arrived takes the lock before those that queue: under several
// writers some wait past the timeout while others go through again and again. Every
// waiter here tries again after the same short pause, with a little jitter, until the
// timeout.
int liteBusy(void *arg, int tries)
{
    auto *w = static_cast<Connection::BusyWait *>(arg);
    const qint64 now = nowMs();
    if (tries == 0)
        w->startMs = now;
    if (now - w->startMs >= w->timeoutMs)
        return 0;
    usleep(useconds_t(1000 + (std::rand() % 1500)));
    return 1;
}

// How many times a unit of work on SQLite begins again after the wait for the write lock
// ran out, and the pause before each: under a burst of writers the first timeout is not a
// failure, only a long one is.
constexpr int kBeginIntentos = 5;
constexpr int kPausaBaseMs = 20;

} // namespace

namespace {

// WholeUnit scopes alive, by connection name.
QHash<QString, int> &wholeUnits()
{
    static QHash<QString, int> units;
    return units;
}

} // namespace

namespace {

bool isSelect(const QString &sql)
{
    int i = 0;
    while (i < sql.size() && sql.at(i).isSpace())
        ++i;
    return QStringView(sql).mid(i, 6).compare(QLatin1String("SELECT"), Qt::CaseInsensitive) == 0 &&
           (i + 6 >= sql.size() || !sql.at(i + 6).isLetterOrNumber());
}

} // namespace

QSqlQuery Connection::lrun(const QString &sql, const Params &params)
{
    ready(sql);
    if (!ldb.isOpen())
        throw ConnectionError(QStringLiteral("La base de datos %1 no está abierta.").arg(name));
    return runOn(ldb, false, sql, params);
}

QSqlQuery Connection::run(const QString &sql, const Params &params, bool guard, bool readWhole)
{
    if (!open)
        throw ConnectionError(QStringLiteral("La base de datos %1 no está abierta.").arg(name));
    ready(sql);
    // PostgreSQL spoils a whole transaction with one failed statement; a savepoint keeps
    // the transaction usable after a refused statement, as SQLite does (a collided code can
    // be computed again inside the same transaction).
    // Between the documents of a page no unit is open to be rolled back whole: a refused
    // statement there must not spoil the documents already written.
    const bool savepoint = guard && !sqlite() && txDepth > 0 &&
                           (!wholeUnits().contains(db.connectionName()) ||
                            (pageDepth > 0 && txDepth == pageDepth));
    return runOn(db, savepoint, sql, params, true, readWhole && isSelect(sql));
}

QSqlQuery Connection::runOn(QSqlDatabase &target, bool savepoint, const QString &sql,
                            const Params &params, bool keep, bool keepPlain)
{
    if (keep) {
        lastPrepared = nullptr;
        // A change of schema may leave prepared statements reading the old shape.
        static const QRegularExpression ddl(QStringLiteral("^\\s*(CREATE|ALTER|DROP)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
        if (params.isEmpty() && (!prepared.empty() || !native.empty()) &&
            ddl.match(sql).hasMatch())
            dropPrepared();
    }
    if (savepoint) {
        QSqlQuery sp(target);
        const bool reopen = statementSavepointOpen;
        statementSavepointOpen = false;
        if (!sp.exec(reopen ? QStringLiteral("RELEASE SAVEPOINT tramonta_sentencia; "
                                             "SAVEPOINT tramonta_sentencia")
                            : QStringLiteral("SAVEPOINT tramonta_sentencia")))
            raise(sp.lastError(), sql);
    } else if (statementSavepointOpen && &target == &db) {
        // Another savepoint, or its end, would take the open one with it or nest under it.
        static const QRegularExpression savepointWord(
            QStringLiteral("^\\s*(SAVEPOINT|RELEASE|ROLLBACK)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        if (savepointWord.match(sql).hasMatch())
            releaseStatementSavepoint();
    }
    bool ok;
    QSqlQuery query;
    // A SELECT without parameters read whole (a dataset's first page) is kept as well: it is
    // run again each time the dataset opens or moves to an end.
    if (!keep || (params.isEmpty() && !keepPlain)) {
        query = QSqlQuery(target);
        // QPSQL reads forward-only results row by row from the server, and the next
        // statement on the connection would drop them: PostgreSQL results are read whole.
        query.setForwardOnly(sqlite());
        if (params.isEmpty()) {
            ok = query.exec(sql);
        } else {
            ok = query.prepare(sql);
            for (const auto &[pname, value] : params) {
                if (!ok)
                    break;
                const QVariant v = storedValue(value);
                if (pname.isEmpty())
                    query.addBindValue(v);
                else
                    query.bindValue(
                        pname.startsWith(QLatin1Char(':')) ? pname : QLatin1Char(':') + pname, v);
            }
            ok = ok && query.exec();
        }
    } else {
        Prepared *kept = memoPrepared && isMemo(sql) ? memoPrepared : nullptr;
        auto it = kept ? prepared.end() : prepared.find(sql);
        ok = true;
        if (!kept && it == prepared.end()) {
            if (prepared.size() >= 200) {
                forgetMemo();
                prepared.erase(prepared.begin());
            }
            auto p = std::make_unique<Prepared>();
            p->query = QSqlQuery(target);
            p->query.setForwardOnly(sqlite());
            ok = p->query.prepare(sql);
            if (ok)
                it = prepared.emplace(sql, std::move(p)).first;
            else
                query = std::move(p->query);
        }
        if (ok) {
            lastPrepared = kept ? kept : it->second.get();
            if (!kept && isMemo(sql))
                memoPrepared = lastPrepared;
            // The query handed back shares the prepared statement with the one kept.
            QT_WARNING_PUSH
            QT_WARNING_DISABLE_DEPRECATED
            query = lastPrepared->query;
            QT_WARNING_POP
            int position = 0;
            for (const auto &[pname, value] : params) {
                const QVariant v = storedValue(value);
                if (pname.isEmpty())
                    query.bindValue(position++, v);
                else
                    query.bindValue(
                        pname.startsWith(QLatin1Char(':')) ? pname : QLatin1Char(':') + pname, v);
            }
            ok = query.exec();
        }
    }
    if (!ok) {
        const QSqlError e = query.lastError();
        if (keep && lastPrepared) {
            // Not kept: a statement that failed may have failed for its preparation.
            query.finish();
            forgetMemo();
            prepared.erase(sql);
            lastPrepared = nullptr;
        }
        if (savepoint)
            QSqlQuery(target).exec(QStringLiteral(
                "ROLLBACK TO SAVEPOINT tramonta_sentencia; RELEASE SAVEPOINT tramonta_sentencia"));
        if (reconnectedFor(e, sql)) {
            // Once, on the new connection (target is the member, made again).
            const QScopedValueRollback<bool> again(retrying, true);
            return runOn(target, false, sql, params, keep, keepPlain);
        }
        raise(e, sql);
    }
    if (savepoint)
        statementSavepointOpen = true;
    return query;
}

void Connection::releaseStatementSavepoint()
{
    if (!statementSavepointOpen)
        return;
    statementSavepointOpen = false;
    QSqlQuery(db).exec(QStringLiteral("RELEASE SAVEPOINT tramonta_sentencia"));
}

namespace {
// Keys as one JSON array of strings, for SQLite's json_each: a page of keys in one statement.
QString jsonKeys(const QStringList &keys)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(keys)).toJson(QJsonDocument::Compact));
}

// Writes that reached the data, in this process: lists read earlier compare it to know
// whether to read again.
std::atomic<quint64> g_escrituras{0};
} // namespace

quint64 writeCount()
{
    return g_escrituras.load();
}

void Connection::releasePending()
{
    auto pending = std::move(releaseAtEnd);
    releaseAtEnd.clear();
    // Grouped by table: one statement a table, not one a key.
    std::map<QString, QStringList> byTable;
    for (const auto &k : pending) {
        held.erase(k);
        forgetLoss(k);
        byTable[k.first] << k.second;
    }
    // A lost connection is not made again while a unit of work ends: its locks went with the
    // session, and are not taken again.
    if (lost)
        return;
    for (const auto &[table, keys] : byTable) {
        try {
            releaseLocks(table, keys);
        } catch (...) {
            // Locks that cannot be released die with the session.
        }
    }
}

void Connection::releaseLocks(const QString &table, const QStringList &keys)
{
    if (keys.isEmpty())
        return;
    if (sqlite()) {
        lrun(QStringLiteral("DELETE FROM tramonta_bloqueo WHERE tabla = :t AND sesion = :s AND "
                            "clave IN (SELECT value FROM json_each(:ks))"),
             {{QStringLiteral(":t"), table},
              {QStringLiteral(":s"), sessionId},
              {QStringLiteral(":ks"), jsonKeys(keys)}});
        return;
    }
    lrun(QStringLiteral("DELETE FROM %1tramonta_bloqueo WHERE tabla = :t AND sesion = :s AND "
                        "clave = ANY(CAST(:ks AS TEXT[]))")
             .arg(lockPrefix),
         {{QStringLiteral(":t"), table},
          {QStringLiteral(":s"), sessionId},
          {QStringLiteral(":ks"),
           sql::arrayLiteral(QVector<QVariant>(keys.cbegin(), keys.cend()))}});
}

void Connection::endTransaction(bool committed)
{
    statementSavepointOpen = false; // the transaction's end took it
    if (committed)
        ++g_escrituras;
    releasePending();
    auto pending = std::move(txEnd);
    txEnd.clear();
    for (auto &f : pending)
        f(committed);
    detachUnused();
}

void Connection::connect(const Location &loc, const QString &logicalName)
{
    static std::atomic<int> serial{0};
    location = loc;
    name = logicalName;
    key = dataKey(loc);
    connName = QStringLiteral("tramonta-%1-%2").arg(logicalName).arg(++serial);
    if (loc.dialect == Dialect::SQLite) {
        if (!QDir().mkpath(loc.folder))
            throw ConnectionError(
                QStringLiteral("No se puede crear la carpeta %1.").arg(loc.folder));
        configureSqliteLibrary();
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connName);
        db.setDatabaseName(QDir(loc.folder).filePath(QString::fromLatin1(kSqliteFileName)));
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(loc.lockTimeoutMs));
    } else {
        requireIdentifier(loc.schema);
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connName);
        QStringList options;
        for (const auto &[k, value] : parseConnection(loc.connection)) {
            if (k == QLatin1String("host") || k == QLatin1String("hostaddr"))
                db.setHostName(value);
            else if (k == QLatin1String("port"))
                db.setPort(value.toInt());
            else if (k == QLatin1String("user"))
                db.setUserName(value);
            else if (k == QLatin1String("password"))
                db.setPassword(value);
            else if (k == QLatin1String("dbname"))
                db.setDatabaseName(value);
            else
                options << k + QLatin1Char('=') + value;
        }
        db.setConnectOptions(options.join(QLatin1Char(';')));
    }
    if (!db.open()) {
        const QString text = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connName);
        // A server that does not answer (stopped, starting, out of reach) is said in the
        // program's words; its own go to the log. One that answers and refuses (a role or a
        // database that is not there) keeps its text: the administrator must read it.
        if (!sqlite()) {
            const PGPing ping = PQping(loc.connection.toUtf8().constData());
            if (ping == PQPING_NO_RESPONSE || ping == PQPING_REJECT)
                throw ConnectionLost(text, true);
        }
        throw ConnectionError(
            QStringLiteral("No se puede abrir la base de datos %1: %2").arg(logicalName, text));
    }
    open = true;
    if (!sqlite())
        listen(db);
    try {
        if (sqlite()) {
            if (QVariant h = db.driver()->handle();
                h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0) {
                lite = *static_cast<sqlite3 **>(h.data());
                registerSqliteFunctions(lite);
                busyWait.timeoutMs = loc.lockTimeoutMs;
                sqlite3_busy_handler(lite, &liteBusy, &busyWait);
            }
            run(QStringLiteral("PRAGMA journal_mode=DELETE"), {});
            run(QStringLiteral("PRAGMA case_sensitive_like=ON"), {});
            withPlannerStats([](sqlite3 *lite) {
                plannerstats::limitAnalysis(lite);
                plannerstats::takeIfMissing(lite, "main");
            });
        } else {
            // Before the first statement: the server's notices ("already exists, skipping")
            // are no news to the user.
            run(QStringLiteral("SET client_min_messages TO warning"), {});
            try {
                run(QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(loc.schema), {});
            } catch (const SqlError &) {
                // Created meanwhile by another program.
            }
            applySettings();
        }
    } catch (...) {
        disconnect();
        throw;
    }
}

namespace {

// The exclusive hold's entry among the record locks: no table is named so.
const QString kHoldTable = QStringLiteral("*");
const QString kHoldKey = QStringLiteral("datos");

} // namespace

// What a PostgreSQL session of the data is set to when it starts, again on a new connection
// after a loss.
void Connection::applySettings()
{
    run(QStringLiteral("SET client_min_messages TO warning"), {});
    // A wait for a row or table another workstation holds ends with a message.
    run(QStringLiteral("SET lock_timeout = %1").arg(location.lockTimeoutMs), {});
    run(QStringLiteral("SET search_path TO %1, public").arg(location.schema), {});
    // The program's statements are short: compiling one with the JIT compiler (which the
    // planner turns to when the word searches' fold makes a plan look costly) takes longer than
    // running it. Servers without it are left as they are.
    run(QStringLiteral("SELECT set_config('jit', 'off', false) "
                       "WHERE current_setting('jit', true) IS NOT NULL"),
        {});
}

void Connection::applyLockSettings()
{
    lrun(QStringLiteral("SET client_min_messages TO warning"), {});
    lrun(QStringLiteral("SET lock_timeout = %1").arg(location.lockTimeoutMs), {});
}

void Connection::reconnect()
{
    // What lived in the old server session is gone with it: the prepared statements, the
    // settings, the session's advisory lock (others now take the session for dead).
    dropPrepared();
    statementSavepointOpen = false;
    db.close();
    if (!db.open())
        throw ConnectionLost(db.lastError().text());
    heard.clear();
    listen(db);
    applySettings();
    if (sessionId < 0)
        return; // no session: a database that does not share
    const qint64 old = sessionId;
    const LockKeys had = held;
    const bool hadExclusive = exclusive;
    if (ldb.isValid()) {
        ldb.close();
        ldb = QSqlDatabase();
        QSqlDatabase::removeDatabase(lconnName);
    }
    try {
        registerSession();
    } catch (...) {
        // Tried again at the next statement; meanwhile the old number stands for the session.
        sessionId = old;
        throw;
    }
    // The old session's entries go; its locks are taken again in the new one, unless another
    // session took them meanwhile (the old one looked dead to it).
    dropSession(old);
    held.clear();
    for (const auto &k : had) {
        const int n =
            lrun(QStringLiteral("INSERT INTO %1tramonta_bloqueo (tabla, clave, sesion, usuario) "
                                "VALUES (:t, :k, :s, :u) ON CONFLICT DO NOTHING")
                     .arg(lockPrefix),
                 {{QStringLiteral(":t"), k.first},
                  {QStringLiteral(":k"), k.second},
                  {QStringLiteral(":s"), sessionId},
                  {QStringLiteral(":u"), user}})
                .numRowsAffected();
        if (n > 0) {
            held.insert(k);
            retaken.insert(k);
            continue;
        }
        QSqlQuery q = lrun(QStringLiteral("SELECT COALESCE(s.usuario, b.usuario) FROM "
                                          "%1tramonta_bloqueo b LEFT JOIN %1tramonta_sesion s ON "
                                          "s.id = b.sesion WHERE b.tabla = :t AND b.clave = :k")
                               .arg(lockPrefix),
                           {{QStringLiteral(":t"), k.first}, {QStringLiteral(":k"), k.second}});
        lostLocks[k] = q.next() ? q.value(0).toString() : QString();
        releaseAtEnd.erase(k);
    }
    exclusive = false;
    if (hadExclusive) {
        // Nobody took it meanwhile: the new session would not have started.
        exclusive = lrun(QStringLiteral("INSERT INTO %1tramonta_bloqueo (tabla, clave, sesion, "
                                        "usuario) VALUES (:t, :k, :s, :u) ON CONFLICT DO NOTHING")
                             .arg(lockPrefix),
                         {{QStringLiteral(":t"), kHoldTable},
                          {QStringLiteral(":k"), kHoldKey},
                          {QStringLiteral(":s"), sessionId},
                          {QStringLiteral(":u"), user}})
                        .numRowsAffected() > 0;
    }
}

void Connection::withPlannerStats(const std::function<void(sqlite3 *)> &f)
{
    if (!sqlite() || !open)
        return;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return;
    sqlite3 *lite = *static_cast<sqlite3 *const *>(h.constData());
    const int wait = busyWait.timeoutMs;
    busyWait.timeoutMs = 0;
    f(lite);
    busyWait.timeoutMs = wait;
}

void Connection::disconnect()
{
    if (!open)
        return;
    statementSavepointOpen = false;
    if (txDepth > 0) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        txDepth = 0;
        pageDepth = 0;
        rollbackOnly = false;
        auto pending = std::move(txEnd);
        txEnd.clear();
        for (auto &f : pending)
            f(false);
    }
    endSession();
    sets.clear();
    standingHeld.clear();
    standingDirty = !standing.empty();
    dropPrepared();
    withPlannerStats([](sqlite3 *lite) { plannerstats::refresh(lite); });
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(connName);
    lite = nullptr;
    open = false;
    lastId = -1;
}

QString Connection::attachSet(const Location &year)
{
    if (sqlite()) {
        const QString folder = canonicalFolder(year.folder);
        auto it = sets.find(folder);
        if (it != sets.end()) {
            ++it->second.refs;
            return folder;
        }
        const int depth = txDepth;
        if (txDepth > 0 && !cutPage())
            throw Error(QStringLiteral("No se puede abrir el ejercicio contable de %1 mientras "
                                       "se guardan datos.")
                            .arg(QFileInfo(folder).fileName()));
        struct Again
        {
            Connection &c;
            int depth;
            ~Again()
            {
                if (depth > 0)
                    c.beginPageAgain(depth);
            }
        } again{*this, depth};
        detachUnused();
        if (!QDir().mkpath(folder))
            throw ConnectionError(QStringLiteral("No se puede crear la carpeta %1.").arg(folder));
        QString base = QFileInfo(folder).fileName();
        static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
        if (!plain.match(base).hasMatch())
            base = QStringLiteral("libro");
        QString alias = QStringLiteral("ej") + base;
        for (int i = 2;; ++i) {
            bool taken = false;
            for (const auto &[k, s] : sets)
                taken = taken || s.alias.compare(alias, Qt::CaseInsensitive) == 0;
            if (!taken)
                break;
            alias = QStringLiteral("ej%1_%2").arg(base).arg(i);
        }
        run(QStringLiteral("ATTACH DATABASE :f AS %1").arg(alias),
            {{QStringLiteral(":f"), QDir(folder).filePath(QString::fromLatin1(kSqliteFileName))}});
        try {
            run(QStringLiteral("PRAGMA %1.journal_mode=DELETE").arg(alias), {});
        } catch (...) {
            QSqlQuery(db).exec(QStringLiteral("DETACH DATABASE %1").arg(alias));
            throw;
        }
        const QByteArray schema = alias.toLatin1();
        withPlannerStats(
            [&schema](sqlite3 *lite) { plannerstats::takeIfMissing(lite, schema.constData()); });
        BookSet &s = sets[folder];
        s.alias = alias;
        s.refs = 1;
        return folder;
    }
    requireIdentifier(year.schema);
    const QString schema = year.schema.toLower();
    auto it = sets.find(schema);
    if (it != sets.end()) {
        ++it->second.refs;
        return schema;
    }
    try {
        run(QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(schema), {});
    } catch (const SqlError &) {
        // Created meanwhile by another program.
    }
    BookSet &s = sets[schema];
    s.alias = schema;
    s.refs = 1;
    return schema;
}

void Connection::endDocument(bool keep)
{
    // A statement's savepoint still open lies inside the document's and ends with it.
    statementSavepointOpen = false;
    // A document marked for rollback by a nested scope is not kept either.
    const bool released = keep && !rollbackOnly &&
                          QSqlQuery(db).exec(QStringLiteral("RELEASE SAVEPOINT tramonta_documento"));
    if (!released) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK TO SAVEPOINT tramonta_documento"));
        QSqlQuery(db).exec(QStringLiteral("RELEASE SAVEPOINT tramonta_documento"));
        std::vector<std::function<void(bool)>> undone(
            std::make_move_iterator(txEnd.begin() + std::ptrdiff_t(docTxEnd)),
            std::make_move_iterator(txEnd.end()));
        txEnd.resize(docTxEnd);
        for (auto &f : undone)
            f(false);
    }
    rollbackOnly = false;
    if (keep && !released)
        throw Error(QStringLiteral("La transacción se ha anulado."));
}

bool Connection::cutPage()
{
    // Only a page this connection's outermost transaction is, between documents.
    if (!sqlite() || pageDepth != 1 || txDepth != 1 || rollbackOnly)
        return false;
    try {
        run(QStringLiteral("COMMIT"), {});
    } catch (...) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        txDepth = 0;
        endTransaction(false);
        throw;
    }
    txDepth = 0;
    endTransaction(true);
    return true;
}

void Connection::beginPageAgain(int depth)
{
    keepStanding();
    run(QStringLiteral("BEGIN IMMEDIATE"), {});
    txDepth = depth;
}

void Connection::releaseSet(const QString &setKey)
{
    auto it = sets.find(setKey);
    if (it == sets.end())
        return;
    if (--it->second.refs <= 0 && txDepth == 0)
        detachUnused();
}

// SQLite cannot detach inside a transaction: sets released meanwhile go when it ends.
void Connection::detachUnused()
{
    if (!open || txDepth > 0)
        return;
    for (auto it = sets.begin(); it != sets.end();) {
        if (it->second.refs > 0) {
            ++it;
            continue;
        }
        if (sqlite() &&
            !QSqlQuery(db).exec(QStringLiteral("DETACH DATABASE %1").arg(it->second.alias))) {
            ++it; // still in use by a statement: tried again later
            continue;
        }
        it = sets.erase(it);
    }
}

void Connection::keepStanding()
{
    if (!open || !sqlite() || txDepth > 0 || !standingDirty)
        return;
    standingDirty = false;
    // Room is left for two sets opened otherwise (a manual set, a year being closed).
    int limit = 10;
    if (QVariant h = db.driver()->handle(); h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
        limit = sqlite3_limit(*static_cast<sqlite3 **>(h.data()), SQLITE_LIMIT_ATTACHED, -1);
    const int room = qMax(limit - 2, 0);
    std::vector<QString> wanted;
    for (const Location &l : standing) {
        if (int(wanted.size()) >= room)
            break;
        const QString folder = canonicalFolder(l.folder);
        // A set that is not there is never created by keeping it.
        if (QFileInfo::exists(QDir(folder).filePath(QString::fromLatin1(kSqliteFileName))) &&
            std::find(wanted.begin(), wanted.end(), folder) == wanted.end())
            wanted.push_back(folder);
    }
    for (auto it = standingHeld.begin(); it != standingHeld.end();) {
        if (std::find(wanted.begin(), wanted.end(), *it) != wanted.end()) {
            ++it;
            continue;
        }
        if (auto s = sets.find(*it); s != sets.end())
            --s->second.refs;
        it = standingHeld.erase(it);
    }
    detachUnused();
    for (const QString &folder : wanted) {
        if (standingHeld.count(folder))
            continue;
        try {
            attachSet(Location::sqlite(folder));
            standingHeld.insert(folder);
        } catch (const Error &) {
            // No room left: the others are attached when they are opened, outside a save.
            break;
        }
    }
}

QString Connection::qualifiedText(const QString &setKey, const QString &alias, const QString &sql)
{
    const QSet<QString> &tables = setTables(setKey);
    BookSet &s = sets.at(setKey);
    if (const auto it = s.qualified.find(sql); it != s.qualified.end())
        return it->second;
    if (s.qualified.size() >= 4096) // texts with their values written in do not come again
        s.qualified.clear();
    return s.qualified.emplace(sql, qualifyTables(sql, alias, tables)).first->second;
}

const QSet<QString> &Connection::setTables(const QString &setKey)
{
    BookSet &s = sets.at(setKey);
    if (!s.tablesKnown) {
        QSqlQuery query =
            sqlite() ? run(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table'")
                               .arg(s.alias),
                           {})
                     : run(QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = :s"),
                           {{QStringLiteral(":s"), s.alias}});
        s.tables.clear();
        s.qualified.clear();
        while (query.next())
            s.tables.insert(query.value(0).toString().toLower());
        s.tablesKnown = true;
    }
    return s.tables;
}

// Sessions -----------------------------------------------------------------------------

bool Connection::sessionAlive(qint64 id)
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
        lrun(QStringLiteral("SELECT pg_try_advisory_lock(%1, %2)").arg(advisoryClass).arg(id), {});
    if (query.next() && query.value(0).toBool()) {
        lrun(QStringLiteral("SELECT pg_advisory_unlock(%1, %2)").arg(advisoryClass).arg(id), {});
        return false;
    }
    return true;
}

void Connection::dropSession(qint64 id)
{
    lrun(QStringLiteral("DELETE FROM %1tramonta_bloqueo WHERE sesion = %2").arg(lockPrefix).arg(id),
         {});
    lrun(QStringLiteral("DELETE FROM %1tramonta_sesion WHERE id = %2").arg(lockPrefix).arg(id), {});
    if (sqlite())
        QFile::remove(sessionDir + QLatin1Char('/') + QString::number(id) + ".lck");
}

void Connection::beginGuarded()
{
    if (sqlite()) {
        // The session list is a file of its own: its write lock is the gate.
        lrun(QStringLiteral("BEGIN IMMEDIATE"), {});
        return;
    }
    lrun(QStringLiteral("BEGIN"), {});
    try {
        // Session numbers start at 1: key 0 of the data's class is the gate.
        lrun(QStringLiteral("SELECT pg_advisory_xact_lock(%1, 0)").arg(advisoryClass), {});
    } catch (...) {
        QSqlQuery(ldb).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

bool Connection::otherHolder(QString *user, QString *workstation)
{
    QSqlQuery q = lrun(QStringLiteral("SELECT b.sesion, COALESCE(s.usuario, b.usuario), s.equipo "
                                      "FROM %1tramonta_bloqueo b LEFT JOIN %1tramonta_sesion s "
                                      "ON s.id = b.sesion WHERE b.tabla = :t AND b.clave = :k")
                           .arg(lockPrefix),
                       {{QStringLiteral(":t"), kHoldTable}, {QStringLiteral(":k"), kHoldKey}});
    if (!q.next())
        return false;
    const qint64 holder = q.value(0).toLongLong();
    *user = q.value(1).toString();
    *workstation = q.value(2).toString();
    q = QSqlQuery();
    if (holder == sessionId)
        return false;
    if (sessionAlive(holder))
        return true;
    dropSession(holder);
    return false;
}

void Connection::registerSession()
{
    const bool lite = sqlite();
    QString idCol;
    lconnName = connName + QStringLiteral("-sesiones");
    if (lite) {
        lockPrefix.clear();
        sessionDir = location.folder + QStringLiteral("/.sesiones");
        if (!QDir().mkpath(sessionDir))
            throw ConnectionError(
                QStringLiteral("No se puede crear la carpeta de sesiones %1.").arg(sessionDir));
        ldb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), lconnName);
        ldb.setDatabaseName(sessionDir + QStringLiteral("/sesiones.db"));
        ldb.setConnectOptions(
            QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(location.lockTimeoutMs));
        idCol = QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT");
    } else {
        ldb = QSqlDatabase::cloneDatabase(db, lconnName);
    }
    if (!ldb.open()) {
        const QString text = ldb.lastError().text();
        ldb = QSqlDatabase();
        QSqlDatabase::removeDatabase(lconnName);
        throw ConnectionError(
            QStringLiteral("No se puede abrir la lista de sesiones de %1: %2").arg(name, text));
    }
    if (lite) {
        // Readers of the lock list never hold up a workstation taking a lock.
        lrun(QStringLiteral("PRAGMA journal_mode=WAL"), {});
    } else {
        listen(ldb);
        applyLockSettings();
        lockPrefix = location.schema + QLatin1Char('.');
        QSqlQuery cur = lrun(QStringLiteral("SELECT current_database()"), {});
        cur.next();
        advisoryClass =
            stableHash(cur.value(0).toString() + QLatin1Char('.') + location.schema.toLower());
        idCol = QStringLiteral("id INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    }
    const QString ts = lite ? QStringLiteral("TEXT") : QStringLiteral("TIMESTAMP");
    for (int attempt = 0;; ++attempt) {
        try {
            lrun(QStringLiteral("CREATE TABLE IF NOT EXISTS %1tramonta_sesion (%2, usuario "
                                "VARCHAR(64), equipo VARCHAR(255), pid INTEGER, inicio %3)")
                     .arg(lockPrefix, idCol, ts),
                 {});
            lrun(QStringLiteral("CREATE TABLE IF NOT EXISTS %1tramonta_bloqueo (tabla VARCHAR(64) "
                                "NOT NULL, clave VARCHAR(255) NOT NULL, sesion INTEGER NOT NULL, "
                                "usuario VARCHAR(64), PRIMARY KEY (tabla, clave))")
                     .arg(lockPrefix),
                 {});
            lrun(QStringLiteral("CREATE TABLE IF NOT EXISTS %1tramonta_borrado (tabla VARCHAR(64) "
                                "NOT NULL, clave VARCHAR(255) NOT NULL, huella VARCHAR(40) NOT "
                                "NULL, cuando %2)")
                     .arg(lockPrefix, ts),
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
    // Nobody takes the exclusive hold meanwhile either, so it never misses this session.
    beginGuarded();
    try {
        QString holder, workstation;
        if (otherHolder(&holder, &workstation))
            throw DataInUse(holder, workstation, true);
        const QString ins = QStringLiteral("INSERT INTO %1tramonta_sesion (usuario, equipo, pid, "
                                           "inicio) VALUES (:u, :e, :p, CURRENT_TIMESTAMP)")
                                .arg(lockPrefix);
        if (lite) {
            QSqlQuery query = lrun(ins, p);
            sessionId = query.lastInsertId().toLongLong();
            const QByteArray path = QFile::encodeName(sessionDir + QLatin1Char('/') +
                                                      QString::number(sessionId) + ".lck");
            sessionFd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            if (sessionFd < 0 || ::flock(sessionFd, LOCK_EX | LOCK_NB) != 0)
                throw ConnectionError(
                    QStringLiteral("No se puede registrar la sesión en %1.").arg(sessionDir));
        } else {
            QSqlQuery query = lrun(ins + QStringLiteral(" RETURNING id"), p);
            query.next();
            sessionId = query.value(0).toLongLong();
            lrun(
                QStringLiteral("SELECT pg_advisory_lock(%1, %2)").arg(advisoryClass).arg(sessionId),
                {});
        }
        // A deletion older than every session's start matters to none of them.
        lrun(QStringLiteral("DELETE FROM %1tramonta_borrado WHERE cuando < (SELECT Min(inicio) "
                            "FROM %1tramonta_sesion)")
                 .arg(lockPrefix),
             {});
        lrun(QStringLiteral("COMMIT"), {});
    } catch (...) {
        QSqlQuery(ldb).exec(QStringLiteral("ROLLBACK"));
        if (sessionFd >= 0)
            ::close(sessionFd);
        sessionFd = -1;
        sessionId = -1;
        throw;
    }
}

void Connection::endSession()
{
    // A lost connection is not made again only to say goodbye: others clear the rows.
    if (sessionId >= 0 && !lost) {
        try {
            dropSession(sessionId);
        } catch (const Error &) {
            // The liveness lock goes with the connection anyway: others clear the rows.
        }
    }
    if (sessionFd >= 0) {
        ::close(sessionFd);
        sessionFd = -1;
    }
    sessionId = -1;
    held.clear();
    retaken.clear();
    exclusive = false;
    if (ldb.isValid()) {
        ldb.close();
        ldb = QSqlDatabase();
        QSqlDatabase::removeDatabase(lconnName);
    }
}

// Database -----------------------------------------------------------------------------

struct Database::Impl
{
    Database *q = nullptr;
    std::shared_ptr<Connection> c;
    QString setKey; // a set of books: its key in the connection
    QString alias;  // a set of books: its schema in statements
    std::set<Dataset *> datasets;
    QString user; // the user name given to this database
    std::function<void(const QString &, const Params &)> trace;

    // Where open() was left when the server did not answer: the next statement connects.
    std::optional<Location> pending;

    bool isOpen() const { return c && c->open; }
    Connection &conn() const
    {
        if (!isOpen() && pending) {
            const Location l = *pending;
            q->open(l);
        }
        if (!isOpen())
            throw ConnectionError(
                QStringLiteral("La base de datos %1 no está abierta.").arg(q->name()));
        return *c;
    }
    // The schema this database's own tables are in.
    QString schema() const
    {
        if (!alias.isEmpty())
            return alias;
        return q->dialect() == Dialect::SQLite ? QStringLiteral("main") : q->location().schema;
    }
    QSqlQuery run(const QString &sql, const Params &params, bool guard = true,
                  bool readWhole = false)
    {
        Connection &cn = conn();
        if (trace)
            trace(sql, params);
        if (alias.isEmpty())
            return cn.run(sql, params, guard, readWhole);
        QSqlQuery query = cn.run(cn.qualifiedText(setKey, alias, sql), params, guard, readWhole);
        static const QRegularExpression ddl(QStringLiteral("^\\s*(CREATE|DROP|ALTER)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
        if (ddl.match(sql).hasMatch())
            cn.sets.at(setKey).tablesKnown = false;
        return query;
    }
    // Database::exec's writes with parameters on SQLite (see Connection::native).
    int runNative(const QString &sql, const Params &params)
    {
        return nativeFor(sql, params).st->run(params);
    }
    Connection::Native &nativeFor(const QString &sql, const Params &params)
    {
        Connection &cn = conn();
        if (trace)
            trace(sql, params);
        if (alias.isEmpty())
            return cn.nativeFor(sql);
        return cn.nativeFor(cn.qualifiedText(setKey, alias, sql));
    }
    QString lockName(const QString &table) const
    {
        return (alias.isEmpty() ? table : alias + QLatin1Char('.') + table).toLower();
    }
};

Database::Database(const QString &name) : m_name(name), d(std::make_unique<Impl>())
{
    d->q = this;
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
    if (d->c)
        close();
    d->pending.reset();
    m_location = location;
    try {
        connectTo(location);
    } catch (const ConnectionLost &) {
        // The server does not answer: this database stays where it was opened, and its
        // next statement connects.
        d->pending = location;
        throw;
    }
}

void Database::connectTo(const Location &location)
{
    if (isBookSet(location)) {
        // A set of books goes on the connection of its data, so that a document and its
        // journal entry are written in one transaction.
        if (location.dialect == Dialect::PostgreSQL) {
            requireIdentifier(location.schema);
            for (const QString &s : location.alsoSearch)
                requireIdentifier(s);
        }
        const Location data = dataOf(location);
        std::shared_ptr<Connection> c = connectionFor(dataKey(data));
        if (!c) {
            c = std::make_shared<Connection>();
            c->connect(data, m_name);
            if (data.dialect == Dialect::PostgreSQL) {
                d->c = c;
                try {
                    ensurePostgresFunctions(*this, data.schema);
                } catch (...) {
                    d->c.reset();
                    throw;
                }
                d->c.reset();
            }
            if (data.shared)
                c->registerSession();
            remember(c);
        }
        d->setKey = c->attachSet(location);
        d->alias = c->sets.at(d->setKey).alias;
        d->c = c;
        if (!d->user.isEmpty() && c->user.isEmpty())
            setUserName(d->user);
        return;
    }
    std::shared_ptr<Connection> c =
        location.shared ? ownerlessConnection(dataKey(location)) : nullptr;
    if (!c) {
        c = std::make_shared<Connection>();
        c->connect(location, m_name);
        d->c = c;
        try {
            if (location.dialect == Dialect::PostgreSQL)
                ensurePostgresFunctions(*this, location.schema);
            if (location.shared)
                c->registerSession();
        } catch (...) {
            d->c.reset();
            throw;
        }
        remember(c);
    }
    c->owner = this;
    d->c = c;
    if (!d->user.isEmpty() && c->user.isEmpty())
        setUserName(d->user);
}

void Database::close()
{
    d->pending.reset();
    if (!d->c)
        return;
    // Copy: closing a dataset may detach it.
    const std::set<Dataset *> open = d->datasets;
    for (Dataset *ds : open)
        closeDataset(ds, false);
    std::shared_ptr<Connection> c = std::move(d->c);
    d->c.reset();
    if (!d->setKey.isEmpty()) {
        c->releaseSet(d->setKey);
        d->setKey.clear();
        d->alias.clear();
    } else if (c->owner == this) {
        c->owner = nullptr;
    }
    // The connection closes with its last database (rolling back what is still open).
}

void Database::keepSetsReachable(const std::vector<Location> &sets)
{
    Connection &c = d->conn();
    c.standing = sets;
    c.standingDirty = true;
    c.keepStanding();
}

bool Database::isOpen() const
{
    return d->isOpen();
}

bool Database::awaitsServer() const
{
    return !d->isOpen() && d->pending.has_value();
}

bool Database::sharesConnectionWith(const Database &other) const
{
    return d->c && d->c == other.d->c;
}

QString Database::schemaName() const
{
    return d->isOpen() ? d->schema() : QString();
}

WholeUnit::WholeUnit(Database &db)
{
    if (db.isOpen()) {
        m_connection = db.connection().connectionName();
        ++wholeUnits()[m_connection];
    }
}

WholeUnit::~WholeUnit()
{
    if (m_connection.isEmpty())
        return;
    auto it = wholeUnits().find(m_connection);
    if (it != wholeUnits().end() && --it.value() <= 0)
        wholeUnits().erase(it);
}

int Database::exec(const QString &sql, const Params &params)
{
    return execStatement(sql, params, true);
}

int Database::execUnguarded(const QString &sql, const Params &params)
{
    return execStatement(sql, params, false);
}

namespace {

std::function<bool(Database &, const QString &)> &missingTableRepair()
{
    static std::function<bool(Database &, const QString &)> repair;
    return repair;
}

} // namespace

void Database::setMissingTableRepair(std::function<bool(Database &, const QString &)> f)
{
    missingTableRepair() = std::move(f);
}

int Database::execStatement(const QString &sql, const Params &params, bool guard)
{
    if (dialect() != Dialect::SQLite || !missingTableRepair())
        return execOnce(sql, params, guard);
    try {
        return execOnce(sql, params, guard);
    } catch (const SqlError &e) {
        // SQLite refuses the statement before it writes anything: the transaction goes on.
        static const QRegularExpression missing(QStringLiteral("\\bno such table: ([\\w.]+)"));
        const QRegularExpressionMatch m = missing.match(e.message());
        if (!m.hasMatch() || !missingTableRepair()(*this, m.captured(1)))
            throw;
    }
    return execOnce(sql, params, guard);
}

int Database::execOnce(const QString &sql, const Params &params, bool guard)
{
    static const QRegularExpression insertRe(
        QStringLiteral("^\\s*INSERT\\s+(?:OR\\s+\\w+\\s+)?INTO\\s+([A-Za-z_][A-Za-z0-9_.]*)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression returningRe(QStringLiteral("\\bRETURNING\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression writeRe(
        QStringLiteral("^\\s*(?:UPDATE|DELETE\\s+FROM)\\s+([A-Za-z_][A-Za-z0-9_.]*)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression emptyRe(
        QStringLiteral("^\\s*(?:DELETE\\s+FROM|TRUNCATE(?:\\s+TABLE)?(?:\\s+ONLY)?)\\s+"
                       "([A-Za-z_][A-Za-z0-9_.]*)\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    Connection &cn = d->conn();
    const Connection::Shape *shape = cn.memoShape && cn.isMemo(sql) ? cn.memoShape : nullptr;
    if (!shape) {
        auto it = cn.shapes.find(sql);
        if (it == cn.shapes.end()) {
            if (cn.shapes.size() >= 500) {
                cn.forgetMemo();
                cn.shapes.clear();
            }
            Connection::Shape sh;
            const auto m = insertRe.match(sql);
            sh.insert = m.hasMatch();
            if (sh.insert) {
                sh.written = m.captured(1);
                if (const TableDef *def = Catalog::instance().find(m.captured(1)))
                    sh.generated = def->generatedColumn();
            } else if (const auto w = writeRe.match(sql); w.hasMatch()) {
                sh.written = w.captured(1);
            }
            if (const auto e = emptyRe.match(sql); e.hasMatch())
                sh.emptied = e.captured(1);
            it = cn.shapes.emplace(sql, sh).first;
        }
        shape = &it->second;
        // The next statement of the same text skips both lookups.
        cn.memoSql = sql;
        cn.memoShape = shape;
        cn.memoPrepared = nullptr;
        cn.memoNative = nullptr;
    }
    // A write first meets the conditions held over the database (a route under a record read).
    if (!shape->written.isEmpty())
        checkWriteConditions(*this, shape->written);
    // A statement outside a transaction is its own commit.
    struct Cuenta
    {
        const Connection &cn;
        ~Cuenta()
        {
            if (cn.txDepth <= 0)
                ++g_escrituras;
        }
    } cuenta{cn};
    // Windows holding rows of the table read them again when they come back to the front.
    if (!shape->written.isEmpty() && !QuietTableNotices::active())
        noteTableChange(*this, shape->written);
    if (cn.lite && !params.isEmpty() && (shape->insert || !shape->written.isEmpty())) {
        const int n = d->runNative(sql, params);
        if (shape->insert) {
            // As Qt's driver tells it: 0 (no row numbered yet) is none.
            const qint64 id = sqlite3_last_insert_rowid(cn.lite);
            cn.lastId = id ? id : -1;
        }
        return n;
    }
    if (!shape->insert) {
        QSqlQuery query = d->run(sql, params, guard);
        const int n = query.numRowsAffected();
        query.finish();
        if (dialect() == Dialect::PostgreSQL) {
            if (!shape->emptied.isEmpty())
                cn.tableEmptied(d->schema(), shape->emptied);
            else
                cn.rowsWritten(d->schema(), shape->written, n);
        }
        return n;
    }

    const QString gen = shape->generated;
    if (dialect() == Dialect::PostgreSQL && !gen.isEmpty() && !sql.contains(returningRe)) {
        QString text = sql.trimmed();
        while (text.endsWith(QLatin1Char(';')))
            text.chop(1);
        QSqlQuery query = d->run(text + QStringLiteral(" RETURNING ") + gen, params, guard);
        int n = query.numRowsAffected();
        cn.lastId = -1;
        while (query.next())
            cn.lastId = query.value(0).toLongLong();
        query.finish();
        cn.rowsWritten(d->schema(), shape->written, n);
        return n;
    }
    QSqlQuery query = d->run(sql, params, guard);
    // PostgreSQL's driver asks lastval(), which fails (and aborts the transaction) when the
    // session has used no sequence; its generated columns come back through RETURNING above.
    const QVariant id = dialect() == Dialect::SQLite ? query.lastInsertId() : QVariant();
    cn.lastId = id.isValid() ? id.toLongLong() : -1;
    const int n = query.numRowsAffected();
    query.finish();
    if (dialect() == Dialect::PostgreSQL)
        cn.rowsWritten(d->schema(), shape->written, n);
    return n;
}

void Connection::knowRelations(const std::vector<std::pair<quint32, int>> &columns)
{
    QStringList wanted;
    for (const auto &[table, column] : columns) {
        auto it = relations.find(table);
        if ((it == relations.end() || !it->second.columns.count(column)) &&
            !wanted.contains(QString::number(table)))
            wanted << QString::number(table);
    }
    if (wanted.isEmpty())
        return;
    // The numbers come from the server's own result description.
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT c.oid::bigint, c.relname, a.attnum::int, a.attname FROM "
                               "pg_class c JOIN pg_attribute a ON a.attrelid = c.oid WHERE c.oid "
                               "IN (%1) AND a.attnum > 0")
                    .arg(wanted.join(QLatin1Char(',')))))
        return; // not known: the columns are typed by their names
    while (q.next()) {
        Relation &r = relations[quint32(q.value(0).toLongLong())];
        r.name = q.value(1).toString();
        r.columns[q.value(2).toInt()] = q.value(3).toString();
    }
}

// The names and types of a result's columns. A column read straight from a table takes the
// catalog's declaration of that column (SQLite and PostgreSQL tell where each column comes
// from, through aliases, joins and subqueries). An expression takes the declaration of the
// first table of the statement that has a column of its name (SUM(Importe) AS Importe),
// else what the driver tells.
namespace {
QVector<ColumnInfo> describeColumns(Dialect dialect, const QString &sql, const QStringList &names,
                                    const std::vector<std::pair<QString, QString>> &origin,
                                    sqlite3_stmt *stmt,
                                    const std::function<QMetaType(int)> &driverType);
} // namespace

QVector<ColumnInfo> Database::describe(const QString &sql, const QSqlQuery &query) const
{
    const QSqlRecord rec = query.record();
    const int n = rec.count();

    // Where each column comes from: table and column, empty for an expression.
    std::vector<std::pair<QString, QString>> origin(n);
    sqlite3_stmt *stmt = nullptr;
    const QVariant h = query.result()->handle();
    if (dialect() == Dialect::SQLite) {
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0)
            stmt = *static_cast<sqlite3_stmt *const *>(h.constData());
        for (int i = 0; stmt && i < n; ++i) {
            const char *table = sqlite3_column_table_name(stmt, i);
            const char *column = sqlite3_column_origin_name(stmt, i);
            if (table && column)
                origin[i] = {QString::fromUtf8(table), QString::fromUtf8(column)};
        }
    } else if (h.isValid() && (qstrcmp(h.typeName(), "pg_result*") == 0 ||
                               qstrcmp(h.typeName(), "PGresult*") == 0)) {
        if (const PGresult *res = *static_cast<PGresult *const *>(h.constData())) {
            std::vector<std::pair<quint32, int>> cols;
            for (int i = 0; i < n && i < PQnfields(res); ++i)
                cols.emplace_back(PQftable(res, i), PQftablecol(res, i));
            Connection &cn = d->conn();
            cn.knowRelations(cols);
            for (int i = 0; i < int(cols.size()); ++i) {
                auto rel = cn.relations.find(cols[i].first);
                if (cols[i].first == InvalidOid || rel == cn.relations.end())
                    continue;
                auto col = rel->second.columns.find(cols[i].second);
                if (col != rel->second.columns.end())
                    origin[i] = {rel->second.name, col->second};
            }
        }
    }
    QStringList names;
    for (int i = 0; i < n; ++i)
        names << rec.fieldName(i);
    return describeColumns(dialect(), sql, names, origin, stmt,
                           [&rec](int i) { return rec.field(i).metaType(); });
}

namespace {

QVector<ColumnInfo> describeColumns(Dialect dialect, const QString &sql, const QStringList &names,
                                    const std::vector<std::pair<QString, QString>> &origin,
                                    sqlite3_stmt *stmt,
                                    const std::function<QMetaType(int)> &driverType)
{
    const int n = int(names.size());
    std::vector<const TableDef *> defs;
    bool defsFound = false;
    QVector<ColumnInfo> columns(n);
    for (int i = 0; i < n; ++i) {
        ColumnInfo &ci = columns[i];
        ci.name = names[i];
        const auto &[fromTable, fromColumn] = origin[i];
        bool named = false; // the statement's spelling of the name is known
        if (!fromTable.isEmpty()) {
            const TableDef *def = Catalog::instance().find(fromTable);
            if (const ColumnDef *c = def ? def->column(fromColumn) : nullptr) {
                ci.type = c->type;
                ci.size = c->size;
                ci.table = def->name;
                if (ci.name.compare(c->name, Qt::CaseInsensitive) == 0) {
                    ci.name = c->name;
                    named = true;
                }
            }
        } else {
            if (!defsFound) {
                for (const QString &t : tablesOfStatement(sql))
                    if (const TableDef *def = Catalog::instance().find(t))
                        defs.push_back(def);
                defsFound = true;
            }
            for (const TableDef *def : defs) {
                if (const ColumnDef *c = def->column(ci.name)) {
                    ci.name = c->name;
                    ci.type = c->type;
                    ci.size = c->size;
                    ci.table = def->name;
                    named = true;
                    break;
                }
            }
        }
        if (ci.type == FieldType::Unknown &&
            ci.name.compare(QLatin1String(kRowIdColumn), Qt::CaseInsensitive) == 0) {
            ci.type = FieldType::Integer;
            named = true;
        }
        if (ci.type == FieldType::Unknown && stmt) {
            if (const char *decl = sqlite3_column_decltype(stmt, i))
                ci.type = typeFromDecl(QByteArray(decl));
        }
        if (ci.type == FieldType::Unknown && dialect == Dialect::PostgreSQL)
            ci.type = typeFromMeta(driverType(i));
        if (!named && dialect == Dialect::PostgreSQL) {
            // PostgreSQL folds unquoted names to lower case; keep the statement's spelling.
            const QRegularExpression word(
                QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(ci.name)),
                QRegularExpression::CaseInsensitiveOption);
            if (auto wm = word.match(sql); wm.hasMatch())
                ci.name = wm.captured(0);
        }
    }
    return columns;
}

} // namespace

namespace {

// 'yyyy-MM-dd' as SQLite stores it, read from its bytes; nothing when the text is not one.
// The day is worked out here, not by QDate's general constructor: every date of every row
// read comes through here. A date QDate would refuse (a 30 February) is left to it.
bool isoDateBytes(const char *s, int n, QDate *out)
{
    if (n != 10 || s[4] != '-' || s[7] != '-')
        return false;
    int x[3] = {0, 0, 0};
    const int from[3] = {0, 5, 8}, len[3] = {4, 2, 2};
    for (int k = 0; k < 3; ++k)
        for (int i = from[k]; i < from[k] + len[k]; ++i) {
            if (s[i] < '0' || s[i] > '9')
                return false;
            x[k] = x[k] * 10 + (s[i] - '0');
        }
    const int y = x[0], m = x[1], d = x[2];
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > kDays[m - 1] + (m == 2 && leap)) {
        *out = QDate(y, m, d);
        return true;
    }
    // The Julian day of a proleptic Gregorian date of a positive year.
    const int a = (14 - m) / 12;
    const qint64 yy = y + 4800 - a, mm = m + 12 * a - 3;
    *out = QDate::fromJulianDay(d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 -
                                32045);
    return true;
}

// How the values of a column are read: its field type's canonical value straight from the
// library's (Int, LargeInt, Real, Text, Date), or through valueFromStored (Other).
enum class ReadAs : quint8 { Int, LargeInt, Real, Text, Date, Other };

ReadAs readAs(FieldType t)
{
    switch (t) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc:
        return ReadAs::Int;
    case FieldType::LargeInt:
        return ReadAs::LargeInt;
    case FieldType::Float:
    case FieldType::Currency:
        return ReadAs::Real;
    case FieldType::String:
    case FieldType::Memo:
        return ReadAs::Text;
    case FieldType::Date:
        return ReadAs::Date;
    default:
        return ReadAs::Other;
    }
}

// Texts of up to kSharedTextBytes kept per column for readLite to share, kSharedTexts of them
// in pairs: a text goes to the pair its hash names, the newer of the two first, so that two
// texts of one pair read in turn ("S1", "S11") are both kept.
constexpr int kSharedTextBytes = 24;
constexpr int kSharedTexts = 32;

// Whether s is the ASCII text of these bytes (s holds ASCII only).
bool sameAscii(const QString &s, const char *text, int bytes)
{
    if (s.size() != bytes || s.isNull())
        return false;
    const QChar *c = s.constData();
    for (int k = 0; k < bytes; ++k)
        if (c[k].unicode() != uchar(text[k]))
            return false;
    return true;
}

// A SELECT on SQLite read natively: the rows of Database::select.
ResultSet readLite(const QString &sql, Connection::Native &nat, const Params &params, int width)
{
    static const QRegularExpression isoDate(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    static const QRegularExpression isoDateTime(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}[ T]\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?$"));
    LiteStatement &st = *nat.st;
    st.bindAll(params);
    // Read whole, or given up on an error: never left half-read.
    struct Reset
    {
        LiteStatement &st;
        ~Reset() { st.reset(); }
    } reset{st};
    sqlite3_stmt *stmt = st.statement();
    // Stepped first: a statement kept prepared is prepared again there when the table changed
    // shape meanwhile (a column added by another program), and its columns are then the new.
    bool more = st.step();
    const int n = sqlite3_column_count(stmt);
    ResultSet rs;
    if (!nat.described || nat.columns.size() != n) {
        QStringList names;
        std::vector<std::pair<QString, QString>> origin(n);
        for (int i = 0; i < n; ++i) {
            // Named as Qt's driver names them.
            names << QString::fromUtf8(sqlite3_column_name(stmt, i)).remove(QLatin1Char('"'));
            const char *table = sqlite3_column_table_name(stmt, i);
            const char *column = sqlite3_column_origin_name(stmt, i);
            if (table && column)
                origin[i] = {QString::fromUtf8(table), QString::fromUtf8(column)};
        }
        nat.columns = describeColumns(Dialect::SQLite, sql, names, origin, stmt,
                                      [](int) { return QMetaType(); });
        nat.described = true;
        nat.readAs.resize(n);
        nat.texts.assign(size_t(n) * kSharedTexts, QString());
        for (int i = 0; i < n; ++i)
            nat.readAs[i] = quint8(readAs(nat.columns[i].type));
    }
    rs.columns = nat.columns;
    const quint8 *how = nat.readAs.data();
    // Every value read so far is its column type's canonical value (a column without a type
    // has none: its values are canonical only once the dataset has given it one).
    bool canonical = std::none_of(nat.columns.cbegin(), nat.columns.cend(),
                                  [](const ColumnInfo &c) { return c.type == FieldType::Unknown; });
    const int size = n + std::max(0, width);
    if (more)
        rs.rows.reserve(std::clamp(nat.rows, 1, 10000));
    for (; more; more = st.step()) {
        QVector<QVariant> row = spareOrNewRow(size);
        // Each value is made in its place: the place holds an empty value, which owns nothing.
        QVariant *out = row.data();
        for (int i = 0; i < n; ++i) {
            const int type = sqlite3_column_type(stmt, i);
            if (type == SQLITE_NULL)
                continue; // left empty
            const ReadAs as = ReadAs(how[i]);
            if (type == SQLITE_INTEGER) {
                const qint64 x = sqlite3_column_int64(stmt, i);
                if (as == ReadAs::Int)
                    new (out + i) QVariant(int(x));
                else if (as == ReadAs::LargeInt || rs.columns[i].type == FieldType::Unknown)
                    new (out + i) QVariant(qlonglong(x));
                else {
                    out[i] = valueFromStored(rs.columns[i].type, qlonglong(x));
                    canonical = false;
                }
                continue;
            }
            if (type == SQLITE_FLOAT) {
                const double x = sqlite3_column_double(stmt, i);
                if (as == ReadAs::Real || rs.columns[i].type == FieldType::Unknown)
                    new (out + i) QVariant(x);
                else {
                    out[i] = valueFromStored(rs.columns[i].type, x);
                    canonical = false;
                }
                continue;
            }
            if (type == SQLITE_BLOB) {
                const QByteArray b(static_cast<const char *>(sqlite3_column_blob(stmt, i)),
                                   sqlite3_column_bytes(stmt, i));
                out[i] = valueFromStored(rs.columns[i].type, b);
                canonical = false;
                continue;
            }
            const char *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
            const int bytes = sqlite3_column_bytes(stmt, i);
            // A date is read from its bytes: no text is made of it.
            QDate date;
            if (as == ReadAs::Date && isoDateBytes(text, bytes, &date)) {
                new (out + i) QVariant(date);
                canonical = canonical && date.isValid();
                continue;
            }
            if (as == ReadAs::Text) {
                // The text goes into the value's own place, not copied into it.
                new (out + i) QVariant(QString());
                QString &value = *static_cast<QString *>(const_cast<void *>(out[i].constData()));
                if (bytes > kSharedTextBytes) {
                    value = QString::fromUtf8(text, bytes);
                    continue;
                }
                uint hash = uint(bytes);
                bool ascii = true;
                for (int k = 0; k < bytes; ++k) {
                    hash = hash * 31 + uchar(text[k]);
                    ascii = ascii && uchar(text[k]) < 0x80;
                }
                hash ^= hash >> 7;
                QString *pair = &nat.texts[size_t(i) * kSharedTexts + 2 * (hash % (kSharedTexts / 2))];
                if (ascii && sameAscii(pair[0], text, bytes)) {
                    value = pair[0];
                    continue;
                }
                if (ascii && sameAscii(pair[1], text, bytes)) {
                    value = pair[1];
                    pair[0].swap(pair[1]);
                    continue;
                }
                value = QString::fromUtf8(text, bytes);
                if (ascii) {
                    pair[1] = std::move(pair[0]);
                    pair[0] = value;
                }
                continue;
            }
            const QString s = QString::fromUtf8(text, bytes);
            FieldType u = rs.columns[i].type;
            // SQLite gives no type for expressions such as MAX(Fecha): ISO date text
            // reads as the date PostgreSQL would give.
            if (u == FieldType::Unknown) {
                if (s.size() == 10 && isoDate.match(s).hasMatch())
                    u = FieldType::Date;
                else if (s.size() >= 19 && isoDateTime.match(s).hasMatch())
                    u = FieldType::DateTime;
            }
            out[i] = valueFromStored(u, s);
            canonical = false;
        }
        rs.rows.push_back(std::move(row));
    }
    if (canonical)
        rs.canonicalFor = rs.columns;
    nat.rows = int(rs.rows.size());
    return rs;
}

} // namespace

ResultSet Database::select(const QString &sql, const Params &params, int width)
{
    // SQLite's SELECTs are read natively.
    if (d->c && d->c->open && d->c->lite && isSelect(sql))
        return readLite(sql, d->nativeFor(sql, params), params, width);
    QSqlQuery query = d->run(sql, params, true, true);
    Connection::Prepared *prepared = d->conn().lastPrepared;
    ResultSet rs;
    const QSqlRecord rec = query.record();
    const int n = rec.count();
    if (prepared && prepared->described && prepared->columns.size() == n) {
        rs.columns = prepared->columns;
    } else {
        rs.columns = describe(sql, query);
        if (prepared) {
            prepared->columns = rs.columns;
            prepared->described = true;
        }
    }
    // SQLite gives no type for expressions such as MAX(Fecha): ISO date text reads as the
    // date PostgreSQL would give.
    static const QRegularExpression isoDate(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    static const QRegularExpression isoDateTime(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}[ T]\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?$"));
    const int size = n + std::max(0, width);
    // PostgreSQL's results arrive whole: their size is known before the first row is read.
    if (const int known = query.size(); known > 0)
        rs.rows.reserve(known);
    while (query.next()) {
        QVector<QVariant> row = spareOrNewRow(size);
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
    query.finish();
    return rs;
}

QVariant Database::scalar(const QString &sql, const Params &params)
{
    ResultSet rs = select(sql, params);
    if (rs.rows.isEmpty() || rs.columns.isEmpty())
        return QVariant();
    return rs.rows.first().first();
}

Money Database::scalarMoney(const QString &sql, const Params &params)
{
    const ResultSet rs = select(sql, params);
    return rs.rows.isEmpty() || rs.columns.isEmpty() ? Money() : rs.money(0, 0);
}

void Database::setTrace(std::function<void(const QString &, const Params &)> f)
{
    d->trace = std::move(f);
}

qint64 Database::lastInsertId() const
{
    return d->c ? d->c->lastId : -1;
}

// Transactions -------------------------------------------------------------------------

void Database::begin()
{
    Connection &c = d->conn();
    if (c.txDepth == 0) {
        c.keepStanding();
        // SQLite: take the write lock now, so that two writers wait for each other in the
        // busy handler instead of failing when a reader tries to become a writer. Nothing
        // is written yet: a wait that ran out is tried again a few times, after a pause
        // that grows, before the unit fails.
        if (dialect() == Dialect::SQLite) {
            for (int intento = 1;; ++intento) {
                try {
                    c.run(QStringLiteral("BEGIN IMMEDIATE"), {});
                    break;
                } catch (const Busy &) {
                    if (intento >= kBeginIntentos)
                        throw;
                    usleep(useconds_t(
                        1000 * (kPausaBaseMs * intento + std::rand() % (kPausaBaseMs * intento))));
                }
            }
        } else {
            c.run(QStringLiteral("BEGIN"), {});
        }
        c.rollbackOnly = false;
    } else if (c.pageDepth > 0 && c.txDepth == c.pageDepth) {
        // A document of a batch in pages.
        c.run(QStringLiteral("SAVEPOINT tramonta_documento"), {}, false);
        c.docTxEnd = c.txEnd.size();
        c.rollbackOnly = false;
    }
    ++c.txDepth;
}

void Database::commit()
{
    Connection &c = d->conn();
    if (c.txDepth <= 0)
        throw Error(QStringLiteral("No hay ninguna transacción en curso."));
    if (c.txDepth <= c.pageDepth)
        c.pageDepth = 0; // the page itself ends
    if (--c.txDepth > 0) {
        if (c.pageDepth > 0 && c.txDepth == c.pageDepth)
            c.endDocument(true);
        return;
    }
    if (c.rollbackOnly) {
        c.rollbackOnly = false;
        QSqlQuery(c.db).exec(QStringLiteral("ROLLBACK"));
        c.endTransaction(false);
        if (c.lost)
            throw ConnectionLost(c.lostText);
        throw Error(QStringLiteral("La transacción se ha anulado."));
    }
    try {
        c.run(QStringLiteral("COMMIT"), {});
    } catch (...) {
        QSqlQuery(c.db).exec(QStringLiteral("ROLLBACK"));
        c.endTransaction(false);
        throw;
    }
    c.endTransaction(true);
}

void Database::rollback()
{
    if (!d->isOpen())
        return;
    Connection &c = *d->c;
    if (c.txDepth <= 0)
        return;
    if (c.txDepth <= c.pageDepth)
        c.pageDepth = 0; // the page itself ends
    if (--c.txDepth > 0) {
        if (c.pageDepth > 0 && c.txDepth == c.pageDepth)
            c.endDocument(false);
        else
            c.rollbackOnly = true;
        return;
    }
    c.rollbackOnly = false;
    QSqlQuery(c.db).exec(QStringLiteral("ROLLBACK"));
    c.endTransaction(false);
}

namespace {

// The connection of an open database, found by the name of its SQL connection.
Connection *connectionOf(Database &db)
{
    if (!db.isOpen())
        return nullptr;
    const QString name = db.connection().connectionName();
    for (const auto &w : connections())
        if (auto c = w.lock(); c && c->open && c->connName == name)
            return c.get();
    return nullptr;
}

} // namespace

PagedUnits::PagedUnits(Database &db, int perPage) : m_db(db), m_perPage(qMax(perPage, 1))
{
    Connection *c = connectionOf(db);
    if (!c || c->pageDepth > 0)
        return; // within another batch's pages: its documents are this one's
    db.begin();
    m_depth = c->pageDepth = c->txDepth;
}

PagedUnits::~PagedUnits()
{
    try {
        finish();
    } catch (...) {
    }
}

// False when the page is no longer there (the connection closed, or the page's own
// transaction ended under it).
bool PagedUnits::alive() const
{
    if (m_depth <= 0)
        return false;
    const Connection *c = connectionOf(m_db);
    return c && c->pageDepth == m_depth && c->txDepth >= m_depth;
}

void PagedUnits::commitPage(bool again)
{
    Connection *c = connectionOf(m_db);
    if (!c || c->txDepth != m_depth)
        throw Error(QStringLiteral("Un documento del lote no se ha terminado."));
    m_done = 0;
    const int depth = m_depth;
    m_depth = 0;
    c->pageDepth = 0;
    m_db.commit();
    if (!again)
        return;
    m_db.begin();
    m_depth = c->pageDepth = depth;
}

bool PagedUnits::betweenDocuments(Database &db)
{
    const Connection *c = connectionOf(db);
    return c && c->pageDepth > 0 && c->txDepth == c->pageDepth;
}

void PagedUnits::next()
{
    if (alive() && ++m_done >= m_perPage)
        commitPage(true);
}

void PagedUnits::finish()
{
    if (!alive()) {
        m_depth = 0;
        return;
    }
    // A document left open by a failure is rolled back, as its own scope would do.
    Connection *c = connectionOf(m_db);
    while (c->txDepth > m_depth)
        m_db.rollback();
    commitPage(false);
}

void Database::whenTransactionEnds(std::function<void(bool)> f)
{
    if (!d->isOpen() || d->c->txDepth <= 0) {
        f(true);
        return;
    }
    d->c->txEnd.push_back(std::move(f));
}

bool Database::inTransaction() const
{
    return d->isOpen() && d->c->txDepth > 0;
}

void refreshPlannerStatistics(Database &db)
{
    Connection *c = connectionOf(db);
    if (c && c->open && (c->txDepth == 0 || PagedUnits::betweenDocuments(db)))
        c->withPlannerStats([](sqlite3 *lite) { plannerstats::refresh(lite); });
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
    const Params p{{QStringLiteral(":t"), table}};
    if (dialect() == Dialect::SQLite) {
        QStringList schemas{QStringLiteral("main")};
        if (!d->alias.isEmpty())
            schemas.prepend(d->alias);
        for (const QString &s : schemas) {
            QSqlQuery q = d->conn().run(QStringLiteral("SELECT COUNT(*) FROM %1.sqlite_master "
                                                       "WHERE type = 'table' AND lower(name) = "
                                                       "lower(:t)")
                                            .arg(s),
                                        p);
            // Finished: the statement stays prepared, and half-read it would hold a lock.
            const bool found = q.next() && q.value(0).toInt() > 0;
            q.finish();
            if (found)
                return true;
        }
        return false;
    }
    QStringList schemas{d->schema().toLower()};
    if (!d->alias.isEmpty())
        schemas << d->c->location.schema.toLower();
    QSqlQuery q = d->conn().run(QStringLiteral("SELECT COUNT(*) FROM information_schema.tables "
                                               "WHERE table_name = lower(:t) AND table_schema "
                                               "IN ('%1')")
                                    .arg(schemas.join(QStringLiteral("','"))),
                                p);
    const bool found = q.next() && q.value(0).toInt() > 0;
    q.finish();
    return found;
}

QStringList Database::columnNames(const QString &table)
{
    QStringList out;
    if (dialect() == Dialect::SQLite) {
        // "ej202400.Asi": the table of a given schema.
        const int dot = table.indexOf(QLatin1Char('.'));
        QString schema = dot < 0 ? QString() : table.left(dot);
        const QString name = table.mid(dot + 1);
        if (!schema.isEmpty())
            requireIdentifier(schema);
        requireIdentifier(name);
        if (schema.isEmpty() && !d->alias.isEmpty() &&
            d->conn().setTables(d->setKey).contains(name.toLower()))
            schema = d->alias;
        QSqlQuery q =
            d->conn().run(QStringLiteral("PRAGMA %1table_info(%2)")
                              .arg(schema.isEmpty() ? QString() : schema + QLatin1Char('.'), name),
                          {});
        while (q.next())
            out << q.value(1).toString();
    } else {
        QStringList schemas{d->schema()};
        if (!d->alias.isEmpty())
            schemas << d->c->location.schema;
        for (const QString &s : schemas) {
            QSqlQuery q = d->conn().run(
                QStringLiteral("SELECT column_name FROM information_schema.columns WHERE "
                               "table_schema = :s AND table_name = lower(:t) ORDER BY "
                               "ordinal_position"),
                {{QStringLiteral(":s"), s.toLower()}, {QStringLiteral(":t"), table}});
            while (q.next())
                out << q.value(0).toString();
            if (!out.isEmpty())
                break;
        }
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
    const QString schema = d->alias;
    Transaction tx(*this);
    for (const QString &stmt : sql::createTableStatements(dialect(), def, schema))
        exec(stmt);
    createIndexes(def);
    tx.commit();
}

void Database::createIndexes(const TableDef &def)
{
    for (const IndexDef &ix : def.indexes) {
        exec(sql::createIndexStatement(dialect(), def, ix, d->alias));
        const QString twin = sql::codePointIndexStatement(dialect(), def, ix, d->alias);
        if (!twin.isEmpty())
            exec(twin);
    }
}

void Database::dropTable(const QString &table)
{
    requireIdentifier(table);
    exec(QStringLiteral("DROP TABLE IF EXISTS %1%2")
             .arg(d->alias.isEmpty() ? QString() : d->alias + QLatin1Char('.'), table));
}

namespace {

// The column list of an index's statement as the server writes it back (lower case, without
// blanks or quotes), so that an index of another shape is known.
QString indexColumns(const QString &statement)
{
    const qsizetype open = statement.indexOf(QLatin1Char('('));
    const qsizetype close = statement.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open)
        return {};
    QString s = statement.mid(open + 1, close - open - 1).toLower();
    s.remove(QLatin1Char(' '));
    s.remove(QLatin1Char('"'));
    return s;
}

} // namespace

void Database::ensureSchema(Scope scope)
{
    // What the database has now, in two statements: lower-case table -> columns, indexes.
    std::map<QString, QSet<QString>> have;
    std::map<QString, QString> indexes; // lower-case name -> definition
    Connection &cn = d->conn();
    const QString own = d->schema();
    const Params schema{{QStringLiteral(":s"), own.toLower()}};
    const bool lite = dialect() == Dialect::SQLite;
    // The private database holds scratch tables that every computation rebuilds: its
    // writes need not wait for the disk.
    if (lite && scope == Scope::Private)
        cn.run(QStringLiteral("PRAGMA %1.synchronous = OFF").arg(own), {});
    QSqlQuery cols =
        lite ? cn.run(QStringLiteral("SELECT m.name, p.name FROM %1.sqlite_master m, "
                                     "pragma_table_info(m.name, '%1') p WHERE m.type = 'table'")
                          .arg(own),
                      {})
             : cn.run(QStringLiteral("SELECT c.relname, a.attname FROM pg_attribute a JOIN "
                                     "pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON "
                                     "n.oid = c.relnamespace WHERE n.nspname = :s AND c.relkind "
                                     "IN ('r', 'p') AND a.attnum > 0 AND NOT a.attisdropped"),
                      schema);
    while (cols.next())
        have[cols.value(0).toString().toLower()].insert(cols.value(1).toString().toLower());
    QSqlQuery ixs =
        lite ? cn.run(QStringLiteral("SELECT name, sql FROM %1.sqlite_master WHERE type = 'index'")
                          .arg(own),
                      {})
             : cn.run(QStringLiteral("SELECT indexname, indexdef FROM pg_indexes WHERE "
                                     "schemaname = :s"),
                      schema);
    while (ixs.next())
        indexes[ixs.value(0).toString().toLower()] = ixs.value(1).toString();
    const QString alias = d->alias;
    // A unit of its own, which any refused statement rolls back whole (nothing here is tried
    // again after a refusal): PostgreSQL needs no savepoint a statement then. Inside a
    // caller's unit the savepoints stay, so that a refusal leaves the caller's unit usable.
    std::optional<WholeUnit> whole;
    if (cn.txDepth == 0)
        whole.emplace(*this);
    Transaction tx(*this);
    for (const TableDef *def : Catalog::instance().tables(scope)) {
        auto it = have.find(def->name.toLower());
        if (it == have.end()) {
            createTable(*def);
            continue;
        }
        for (const ColumnDef &c : def->columns)
            if (!it->second.contains(c.name.toLower()))
                exec(sql::addColumnStatement(dialect(), def->name, c, alias));
        // A missing index is made; one of an older shape (PostgreSQL: before it ordered blanks
        // and the key as datasets page) is made again.
        auto ensure = [&](const QString &name, const QString &statement, bool compare) {
            const auto f = indexes.find(name.toLower());
            if (f != indexes.end() &&
                (!compare || indexColumns(f->second) == indexColumns(statement)))
                return;
            if (f != indexes.end())
                exec(QStringLiteral("DROP INDEX IF EXISTS %1%2")
                         .arg(alias.isEmpty() ? QString() : alias + QLatin1Char('.'), name));
            exec(statement);
        };
        for (const IndexDef &ix : def->indexes) {
            const bool compare = !lite && !ix.caseInsensitive;
            ensure(def->name + QLatin1Char('_') + ix.name,
                   sql::createIndexStatement(dialect(), *def, ix, alias), compare);
            const QString twin = sql::codePointIndexStatement(dialect(), *def, ix, alias);
            if (!twin.isEmpty())
                ensure(sql::codePointIndexName(*def, ix), twin, compare);
        }
        const QString keyIndex = sql::keyIndexStatement(dialect(), *def, alias);
        if (!keyIndex.isEmpty() && !indexes.count(sql::keyIndexName(*def).toLower()))
            exec(keyIndex);
    }
    tx.commit();
}

QStringList Database::tableNames()
{
    const bool lite = dialect() == Dialect::SQLite;
    const QString own = d->schema();
    QSqlQuery q = d->conn().run(
        lite ? QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' AND name "
                              "NOT LIKE 'sqlite_%'")
                   .arg(own)
             : QStringLiteral("SELECT table_name FROM information_schema.tables WHERE "
                              "table_schema = :s AND table_type = 'BASE TABLE'"),
        lite ? Params{} : Params{{QStringLiteral(":s"), own.toLower()}});
    QStringList out;
    while (q.next()) {
        QString n = q.value(0).toString();
        if (n.startsWith(QLatin1String("tramonta_"), Qt::CaseInsensitive))
            continue;
        if (const TableDef *def = Catalog::instance().find(n))
            n = def->name;
        out << n;
    }
    q.finish();
    std::sort(out.begin(), out.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return out;
}

void Database::addColumn(const QString &table, const ColumnDef &column)
{
    exec(sql::addColumnStatement(dialect(), table, column, d->alias));
}

void Database::alterColumn(const QString &table, const ColumnDef &column)
{
    requireIdentifier(table);
    requireIdentifier(column.name);
    const QString prefix = d->alias.isEmpty() ? QString() : d->alias + QLatin1Char('.');
    const QString type = sql::columnType(dialect(), column);
    if (dialect() == Dialect::PostgreSQL) {
        const QString col = sql::identifier(dialect(), column.name);
        exec(QStringLiteral("ALTER TABLE %1%2 ALTER COLUMN %3 TYPE %4 USING %3::%4")
                 .arg(prefix, sql::identifier(dialect(), table), col, type));
        return;
    }
    // SQLite changes no column's type: a new table of the same columns takes the rows.
    const QString own = d->schema();
    Transaction tx(*this);
    struct Col
    {
        QString name, type;
        bool notNull;
        int pk;
    };
    std::vector<Col> cols;
    QString realName = table;
    {
        QSqlQuery q = d->conn().run(
            QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' AND "
                           "lower(name) = lower(:t)")
                .arg(own),
            {{QStringLiteral(":t"), table}});
        if (!q.next())
            throw Error(QStringLiteral("No existe la tabla %1.").arg(table));
        realName = q.value(0).toString();
        q.finish();
    }
    const QString create =
        scalar(QStringLiteral("SELECT sql FROM %1.sqlite_master WHERE type = 'table' AND name = :t")
                   .arg(own),
               {{QStringLiteral(":t"), realName}})
            .toString();
    {
        QSqlQuery q =
            d->conn().run(QStringLiteral("PRAGMA %1.table_info(%2)").arg(own, realName), {});
        while (q.next())
            cols.push_back({q.value(1).toString(), q.value(2).toString(), q.value(3).toBool(),
                            q.value(5).toInt()});
        q.finish();
    }
    bool found = false;
    for (Col &c : cols)
        if (c.name.compare(column.name, Qt::CaseInsensitive) == 0) {
            c.type = type;
            found = true;
        }
    if (!found)
        throw Error(
            QStringLiteral("No existe el campo %1 en la tabla %2.").arg(column.name, table));
    // Its indexes and triggers go with the old table: made again on the new one, in this
    // transaction (a trigger that keeps another table in step misses no row).
    QStringList indexSql;
    {
        QSqlQuery q = d->conn().run(QStringLiteral("SELECT sql FROM %1.sqlite_master WHERE type "
                                                   "IN ('index', 'trigger') AND tbl_name = :t AND "
                                                   "sql IS NOT NULL ORDER BY type")
                                        .arg(own),
                                    {{QStringLiteral(":t"), realName}});
        while (q.next())
            indexSql << q.value(0).toString();
        q.finish();
    }
    std::vector<const Col *> key;
    for (const Col &c : cols)
        if (c.pk > 0)
            key.push_back(&c);
    std::sort(key.begin(), key.end(), [](const Col *a, const Col *b) { return a->pk < b->pk; });
    const bool autoIncrement =
        key.size() == 1 && create.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
    QStringList defs, names;
    for (const Col &c : cols) {
        const QString name = sql::identifier(dialect(), c.name);
        names << name;
        if (autoIncrement && c.pk > 0)
            defs << name + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
        else
            defs << name + QLatin1Char(' ') + c.type +
                        (c.notNull ? QStringLiteral(" NOT NULL") : QString());
    }
    if (!key.empty() && !autoIncrement) {
        QStringList k;
        for (const Col *c : key)
            k << sql::identifier(dialect(), c->name);
        defs << QStringLiteral("PRIMARY KEY (%1)").arg(k.join(QStringLiteral(", ")));
    }
    const QString temp = realName + QStringLiteral("_reestructura");
    exec(QStringLiteral("DROP TABLE IF EXISTS %1.%2").arg(own, temp));
    exec(QStringLiteral("CREATE TABLE %1.%2 (%3)").arg(own, temp, defs.join(QStringLiteral(", "))));
    const QString list = names.join(QStringLiteral(", "));
    exec(QStringLiteral("INSERT INTO %1.%2 (%3) SELECT %3 FROM %1.%4")
             .arg(own, temp, list, realName));
    exec(QStringLiteral("DROP TABLE %1.%2").arg(own, realName));
    exec(QStringLiteral("ALTER TABLE %1.%2 RENAME TO %3").arg(own, temp, realName));
    for (const QString &ix : indexSql)
        exec(ix);
    tx.commit();
}

QStringList Database::indexNames(const QString &table)
{
    const bool lite = dialect() == Dialect::SQLite;
    const QString own = d->schema();
    QSqlQuery q = d->conn().run(
        lite ? QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'index' AND "
                              "lower(tbl_name) = lower(:t) AND sql IS NOT NULL")
                   .arg(own)
             : QStringLiteral("SELECT i.relname FROM pg_index x JOIN pg_class i ON i.oid = "
                              "x.indexrelid JOIN pg_class t ON t.oid = x.indrelid JOIN "
                              "pg_namespace n ON n.oid = t.relnamespace WHERE n.nspname = :s AND "
                              "t.relname = lower(:t) AND NOT x.indisprimary"),
        lite ? Params{{QStringLiteral(":t"), table}}
             : Params{{QStringLiteral(":s"), own.toLower()}, {QStringLiteral(":t"), table}});
    QStringList out;
    while (q.next())
        out << q.value(0).toString().toLower();
    q.finish();
    out.sort();
    return out;
}

void Database::dropIndex(const QString &table, const QString &index)
{
    requireIdentifier(table);
    requireIdentifier(index);
    // Index names are the database's: qualified by the schema in both dialects.
    const QString own = d->schema();
    for (const QString &n : {table + QLatin1Char('_') + index,
                             table + QLatin1Char('_') + index + QStringLiteral("_c")})
        exec(QStringLiteral("DROP INDEX IF EXISTS %1.%2").arg(own, n));
}

void Database::rebuildIndexes(const TableDef &def)
{
    requireIdentifier(def.name);
    const QString own = d->schema();
    Transaction tx(*this);
    for (const QString &n : indexNames(def.name))
        exec(QStringLiteral("DROP INDEX IF EXISTS %1.%2").arg(own, n));
    // What is left is the primary key's index: built again from the rows.
    exec(
        dialect() == Dialect::SQLite
            ? QStringLiteral("REINDEX %1.%2").arg(own, def.name)
            : QStringLiteral("REINDEX TABLE %1.%2").arg(own, sql::identifier(dialect(), def.name)));
    createIndexes(def);
    const QString keyIndex = sql::keyIndexStatement(dialect(), def, d->alias);
    if (!keyIndex.isEmpty())
        exec(keyIndex);
    tx.commit();
}

void Database::compact(const QString &table)
{
    requireIdentifier(table);
    if (inTransaction())
        throw Error(QStringLiteral("No se puede compactar dentro de una transacción."));
    if (dialect() == Dialect::SQLite)
        exec(QStringLiteral("VACUUM %1").arg(d->schema()));
    else
        exec(QStringLiteral("VACUUM FULL %1.%2")
                 .arg(d->schema(), sql::identifier(dialect(), table)));
}

// Sessions and locks -------------------------------------------------------------------

void Database::setLockTimeout(int ms)
{
    m_location.lockTimeoutMs = ms;
    if (d->pending)
        d->pending->lockTimeoutMs = ms;
    if (!d->isOpen())
        return;
    Connection &c = *d->c;
    c.location.lockTimeoutMs = ms;
    if (c.sqlite())
        c.busyWait.timeoutMs = ms;
    else
        c.run(QStringLiteral("SET lock_timeout = %1").arg(ms), {});
}

void Database::setUserName(const QString &user)
{
    d->user = user; // given before opening: the session takes it when it starts
    if (!d->isOpen())
        return;
    Connection &c = *d->c;
    c.user = user;
    c.ready();
    if (c.sessionId >= 0)
        c.lrun(QStringLiteral("UPDATE %1tramonta_sesion SET usuario = :u WHERE id = :i")
                   .arg(c.lockPrefix),
               {{QStringLiteral(":u"), user}, {QStringLiteral(":i"), c.sessionId}});
}

QString Database::userName() const
{
    return d->c ? d->c->user : d->user;
}

int Database::sessionCount()
{
    if (!d->isOpen() || d->c->sessionId < 0)
        return 1;
    Connection &c = *d->c;
    c.ready();
    QSqlQuery q = c.lrun(
        QStringLiteral("SELECT id, equipo, pid FROM %1tramonta_sesion").arg(c.lockPrefix), {});
    std::vector<std::tuple<qint64, QString, qint64>> rows;
    while (q.next())
        rows.emplace_back(q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toLongLong());
    std::set<std::pair<QString, qint64>> programs;
    for (const auto &[id, equipo, pid] : rows)
        if (c.sessionAlive(id))
            programs.insert({equipo, pid});
    return std::max<int>(1, int(programs.size()));
}

void Database::lockRecord(const QString &table, const QString &key)
{
    if (!d->isOpen() || d->c->sessionId < 0)
        return;
    Connection &c = *d->c;
    c.ready();
    const QString t = d->lockName(table);
    const Params p{{QStringLiteral(":t"), t},
                   {QStringLiteral(":k"), key},
                   {QStringLiteral(":s"), c.sessionId},
                   {QStringLiteral(":u"), c.user}};
    // Released inside the transaction in progress: this session still holds it.
    if (c.releaseAtEnd.erase({t, key}) > 0)
        return;
    c.forgetLoss({t, key});
    for (int attempt = 0; attempt < 5; ++attempt) {
        int n = c.lrun(QStringLiteral("INSERT INTO %1tramonta_bloqueo (tabla, clave, sesion, "
                                      "usuario) VALUES (:t, :k, :s, :u) ON CONFLICT DO NOTHING")
                           .arg(c.lockPrefix),
                       p)
                    .numRowsAffected();
        if (n > 0) {
            c.held.insert({t, key});
            return;
        }
        QSqlQuery q = c.lrun(QStringLiteral("SELECT sesion, usuario FROM %1tramonta_bloqueo "
                                            "WHERE tabla = :t AND clave = :k")
                                 .arg(c.lockPrefix),
                             {{QStringLiteral(":t"), t}, {QStringLiteral(":k"), key}});
        if (!q.next())
            continue; // released meanwhile
        const qint64 holder = q.value(0).toLongLong();
        const QString holderName = q.value(1).toString();
        q = QSqlQuery();
        if (holder == c.sessionId)
            throw RecordLockedBySelf(table, key);
        if (c.sessionAlive(holder))
            throw RecordLocked(table, key, holderName);
        c.dropSession(holder);
    }
    throw RecordLocked(table, key, QString());
}

bool Database::checkRecordLock(const QString &table, const QString &key)
{
    if (!d->isOpen() || d->c->sessionId < 0)
        return false;
    Connection &c = *d->c;
    c.ready();
    const std::pair<QString, QString> k{d->lockName(table), key};
    const auto it = c.lostLocks.find(k);
    if (it != c.lostLocks.end())
        throw RecordLockLost(table, key, it->second);
    return c.retaken.count(k) > 0;
}

void Database::unlockRecord(const QString &table, const QString &key)
{
    if (!d->isOpen() || d->c->sessionId < 0)
        return;
    Connection &c = *d->c;
    const QString t = d->lockName(table);
    c.forgetLoss({t, key});
    if (c.txDepth > 0) {
        if (c.held.count({t, key}))
            c.releaseAtEnd.insert({t, key});
        return;
    }
    c.held.erase({t, key});
    // Lost, it went with the session; a connection made again does not take it again.
    if (c.lost)
        return;
    c.ready();
    c.lrun(QStringLiteral("DELETE FROM %1tramonta_bloqueo WHERE tabla = :t AND clave = :k AND "
                          "sesion = :s")
               .arg(c.lockPrefix),
           {{QStringLiteral(":t"), t},
            {QStringLiteral(":k"), key},
            {QStringLiteral(":s"), c.sessionId}});
}

void Database::noteRowDeleted(const QString &table, const QString &key,
                              const QByteArray &fingerprint)
{
    if (!d->isOpen() || d->c->sessionId < 0)
        return;
    Connection &c = *d->c;
    const QString sql = QStringLiteral("INSERT INTO %1tramonta_borrado (tabla, clave, huella, "
                                       "cuando) VALUES (:t, :k, :h, CURRENT_TIMESTAMP)")
                            .arg(c.lockPrefix);
    const Params p{{QStringLiteral(":t"), d->lockName(table)},
                   {QStringLiteral(":k"), key},
                   {QStringLiteral(":h"), QString::fromLatin1(fingerprint)}};
    // PostgreSQL keeps it beside the data: written in the deletion's own transaction, with no
    // commit of its own to wait for.
    if (!c.sqlite() && c.txDepth > 0) {
        QuietTableNotices quiet;
        try {
            exec(sql, p);
        } catch (const SqlError &) {
            // Refused, the deletion still stands (its savepoint went back alone).
        }
        return;
    }
    // SQLite keeps the sessions in a file of their own: written once the deletion commits.
    whenTransactionEnds([this, sql, p](bool committed) {
        if (!committed || !d->isOpen() || d->c->lost)
            return;
        try {
            d->c->ready();
            d->c->lrun(sql, p);
        } catch (const Error &) {
            // Unnoted, a new record under its key shows as the record changed.
        }
    });
}

bool Database::rowDeleted(const QString &table, const QString &key, const QByteArray &fingerprint)
{
    if (!d->isOpen() || d->c->sessionId < 0)
        return false;
    Connection &c = *d->c;
    c.ready();
    QSqlQuery q = c.lrun(QStringLiteral("SELECT 1 FROM %1tramonta_borrado WHERE tabla = :t AND "
                                        "clave = :k AND huella = :h")
                             .arg(c.lockPrefix),
                         {{QStringLiteral(":t"), d->lockName(table)},
                          {QStringLiteral(":k"), key},
                          {QStringLiteral(":h"), QString::fromLatin1(fingerprint)}});
    return q.next();
}

int plansRenewed(const Database &db)
{
    if (!db.isOpen())
        return 0;
    const QString connName = db.connection().connectionName();
    for (const auto &w : connections())
        if (auto c = w.lock(); c && c->open && c->connName == connName)
            return c->plansRenewed;
    return 0;
}

// Batch locks (GroupedWrite.h) -------------------------------------------------------------

namespace {

// The connection a shared database's session is on; nullptr for the private database or a
// closed one.
Connection *sessionConnection(const Database &db)
{
    if (!db.isOpen())
        return nullptr;
    const QString connName = db.connection().connectionName();
    for (const auto &w : connections()) {
        auto c = w.lock();
        if (c && c->open && c->connName == connName)
            return c->sessionId < 0 ? nullptr : c.get();
    }
    return nullptr;
}

// The connection a database's locks go through, and the name its locks give a table.
Connection *lockConnection(const Database &db, const QString &table, QString *name)
{
    Connection *c = sessionConnection(db);
    // A set of books carries its schema in the lock's table, as lockRecord writes it.
    if (c)
        *name = (isBookSet(db.location()) ? db.schemaName() + QLatin1Char('.') + table : table)
                    .toLower();
    return c;
}

} // namespace

QStringList lockRecords(Database &db, const QString &table, const QStringList &keys)
{
    QString t;
    Connection *cp = keys.isEmpty() ? nullptr : lockConnection(db, table, &t);
    if (!cp)
        return {};
    Connection &c = *cp;
    c.ready();
    QSet<QString> taken;
    // Released inside the transaction in progress: this session still holds them.
    QStringList toTake;
    for (const QString &k : keys) {
        if (c.releaseAtEnd.erase({t, k}) > 0)
            taken.insert(k);
        else
            toTake << k;
    }
    toTake.removeDuplicates();
    if (!toTake.isEmpty()) {
        // The keys in one statement: a JSON array (SQLite) or an array (PostgreSQL) of them.
        // When every key went in, all were taken; otherwise those of this session's locks
        // that it did not hold before are the ones taken (answering every key taken would
        // cost as much again as taking them).
        const bool lite = c.sqlite();
        const QVariant lista =
            lite ? QVariant(jsonKeys(toTake))
                 : QVariant(sql::arrayLiteral(QVector<QVariant>(toTake.cbegin(), toTake.cend())));
        const QString desde = lite ? QStringLiteral("json_each(:ks)")
                                   : QStringLiteral("unnest(CAST(:ks AS TEXT[])) AS k");
        const QString valor = lite ? QStringLiteral("value") : QStringLiteral("k");
        const int n =
            c.lrun(QStringLiteral("INSERT INTO %1tramonta_bloqueo (tabla, clave, sesion, usuario) "
                                  "SELECT :t, %2, :s, :u FROM %3 WHERE true ON CONFLICT DO NOTHING")
                       .arg(c.lockPrefix, valor, desde),
                   {{QStringLiteral(":t"), t},
                    {QStringLiteral(":s"), c.sessionId},
                    {QStringLiteral(":u"), c.user},
                    {QStringLiteral(":ks"), lista}})
                .numRowsAffected();
        if (n == toTake.size() && taken.isEmpty()) {
            for (const QString &k : toTake) {
                c.held.insert({t, k});
                c.forgetLoss({t, k});
            }
            return {};
        }
        if (n == toTake.size()) {
            for (const QString &k : toTake)
                taken.insert(k);
        } else if (n > 0) {
            QSqlQuery q = c.lrun(
                QStringLiteral("SELECT clave FROM %1tramonta_bloqueo WHERE tabla = :t AND sesion "
                               "= :s AND clave IN (SELECT %2 FROM %3)")
                    .arg(c.lockPrefix, valor, desde),
                {{QStringLiteral(":t"), t},
                 {QStringLiteral(":s"), c.sessionId},
                 {QStringLiteral(":ks"), lista}});
            while (q.next()) {
                const QString k = q.value(0).toString();
                if (!c.held.count({t, k}))
                    taken.insert(k);
            }
        }
    }
    QStringList left;
    for (const QString &k : keys) {
        if (taken.contains(k)) {
            c.held.insert({t, k});
            c.forgetLoss({t, k});
        } else if (!left.contains(k))
            left << k;
    }
    return left;
}

HeldRecord::HeldRecord(Database &db, const QString &table, const QString &key)
    : m_db(db), m_table(table), m_key(key)
{
    m_db.lockRecord(m_table, m_key);
}

HeldRecord::~HeldRecord()
{
    try {
        m_db.unlockRecord(m_table, m_key);
    } catch (...) {
        // Released with the session.
    }
}

void unlockRecords(Database &db, const QString &table, const QStringList &keys)
{
    QString t;
    Connection *cp = keys.isEmpty() ? nullptr : lockConnection(db, table, &t);
    if (!cp)
        return;
    Connection &c = *cp;
    if (c.txDepth > 0) {
        // Kept until the transaction ends, as unlockRecord() does.
        for (const QString &k : keys)
            if (c.held.count({t, k}))
                c.releaseAtEnd.insert({t, k});
        return;
    }
    QStringList heldKeys;
    for (const QString &k : keys) {
        c.forgetLoss({t, k});
        if (c.held.erase({t, k}))
            heldKeys << k;
    }
    if (c.lost || heldKeys.isEmpty())
        return; // lost, they went with the session
    c.ready();
    c.releaseLocks(t, heldKeys);
}

void Database::clearStaleLocks()
{
    if (!d->isOpen() || d->c->sessionId < 0)
        return;
    Connection &c = *d->c;
    c.ready();
    QSqlQuery q = c.lrun(QStringLiteral("SELECT id FROM %1tramonta_sesion UNION SELECT sesion "
                                        "FROM %1tramonta_bloqueo")
                             .arg(c.lockPrefix),
                         {});
    std::vector<qint64> ids;
    while (q.next())
        ids.push_back(q.value(0).toLongLong());
    q = QSqlQuery();
    for (qint64 id : ids)
        if (!c.sessionAlive(id))
            c.dropSession(id);
    if (dialect() == Dialect::SQLite) {
        // Files of sessions whose row is gone (a program killed while registering).
        const QStringList files =
            QDir(c.sessionDir).entryList({QStringLiteral("*.lck")}, QDir::Files);
        for (const QString &f : files) {
            bool ok = false;
            const qint64 id = f.chopped(4).toLongLong(&ok);
            if (ok && !c.sessionAlive(id))
                QFile::remove(c.sessionDir + QLatin1Char('/') + f);
        }
    }
}

int clearLocksOf(Database &db, const QString &user)
{
    Connection *cp = user.isEmpty() ? nullptr : sessionConnection(db);
    if (!cp)
        return 0;
    Connection &c = *cp;
    c.ready();
    return c
        .lrun(QStringLiteral("DELETE FROM %1tramonta_bloqueo WHERE sesion <> :s AND (usuario "
                             "= :u OR sesion IN (SELECT id FROM %1tramonta_sesion WHERE "
                             "usuario = :u2))")
                  .arg(c.lockPrefix),
              {{QStringLiteral(":s"), c.sessionId},
               {QStringLiteral(":u"), user},
               {QStringLiteral(":u2"), user}})
        .numRowsAffected();
}

// Exclusive hold (ExclusiveHold.h) ----------------------------------------------------------

void holdExclusive(Database &db)
{
    Connection *cp = sessionConnection(db);
    if (!cp || cp->exclusive)
        return;
    Connection &c = *cp;
    c.ready();
    c.beginGuarded();
    try {
        QString user, workstation;
        if (c.otherHolder(&user, &workstation))
            throw DataInUse(user, workstation, true);
        QSqlQuery q = c.lrun(QStringLiteral("SELECT id, usuario, equipo FROM %1tramonta_sesion "
                                            "WHERE id <> :s ORDER BY id")
                                 .arg(c.lockPrefix),
                             {{QStringLiteral(":s"), c.sessionId}});
        std::vector<std::tuple<qint64, QString, QString>> others;
        while (q.next())
            others.emplace_back(q.value(0).toLongLong(), q.value(1).toString(),
                                q.value(2).toString());
        q = QSqlQuery();
        for (const auto &[id, usuario, equipo] : others) {
            if (c.sessionAlive(id))
                throw DataInUse(usuario, equipo, false);
            c.dropSession(id);
        }
        c.lrun(QStringLiteral("INSERT INTO %1tramonta_bloqueo (tabla, clave, sesion, usuario) "
                              "VALUES (:t, :k, :s, :u) ON CONFLICT DO NOTHING")
                   .arg(c.lockPrefix),
               {{QStringLiteral(":t"), kHoldTable},
                {QStringLiteral(":k"), kHoldKey},
                {QStringLiteral(":s"), c.sessionId},
                {QStringLiteral(":u"), c.user}});
        c.lrun(QStringLiteral("COMMIT"), {});
    } catch (...) {
        QSqlQuery(c.ldb).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
    c.exclusive = true;
}

void releaseExclusive(Database &db)
{
    Connection *cp = sessionConnection(db);
    if (!cp || !cp->exclusive)
        return;
    Connection &c = *cp;
    c.ready();
    c.exclusive = false;
    c.lrun(QStringLiteral("DELETE FROM %1tramonta_bloqueo WHERE tabla = :t AND clave = :k AND "
                          "sesion = :s")
               .arg(c.lockPrefix),
           {{QStringLiteral(":t"), kHoldTable},
            {QStringLiteral(":k"), kHoldKey},
            {QStringLiteral(":s"), c.sessionId}});
}

bool holdsExclusive(const Database &db)
{
    const Connection *c = sessionConnection(db);
    return c && c->exclusive;
}

ExclusiveHold::ExclusiveHold(Database &db) : m_db(db)
{
    holdExclusive(m_db);
}

ExclusiveHold::~ExclusiveHold()
{
    try {
        releaseExclusive(m_db);
    } catch (const Error &) {
        // The hold goes with the session anyway: nobody is kept out by a dead one.
    }
}

QSqlDatabase Database::connection() const
{
    return d->c ? d->c->db : QSqlDatabase();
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
