/*
 * Builds pieces of SQL text for SQLite or PostgreSQL and hands them back as strings; nothing is
 * executed here. The first half makes fragments that callers splice into larger statements:
 * literals, date parts, LIKE patterns and names. The second half turns table, column and index
 * definitions into CREATE and ALTER statements, passing column names through identifier and types
 * through columnType. An index may need a second one in PostgreSQL that sorts text by code point,
 * and the functions for those extra indexes return an empty string when there is nothing to
 * create, so callers must test for it. The only state kept between calls is constant: the reserved
 * word set and the name pattern.
 */
#include "Dialect.h"

#include "Errors.h"
#include "SqlHelpers.h"

#include <QRegularExpression>
#include <QSet>
#include <sqlite3.h>

namespace db::sql {

// An invalid date, which includes a null QDate, becomes the bare word NULL. Spliced after an
// equals sign it matches no row, so a caller looking for blanks needs IS NULL instead.
QString dateLiteral(Dialect d, const QDate &date)
{
    if (!date.isValid())
        return QStringLiteral("NULL");
    // ISO text such as '2024-01-31' sorts in date order, which lets SQLite compare dates as plain
    // strings. PostgreSQL gets the DATE prefix so that the literal has a type even where the
    // context gives none.
    const QString text = quoted(date.toString(Qt::ISODate));
    return d == Dialect::PostgreSQL ? QStringLiteral("DATE ") + text : text;
}

QString dateTimeLiteral(Dialect d, const QDateTime &dt)
{
    if (!dt.isValid())
        return QStringLiteral("NULL");
    // Whole seconds only: milliseconds are dropped, and no time zone is written, so the value
    // stands for the clock time dt holds.
    const QString text = quoted(dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    return d == Dialect::PostgreSQL ? QStringLiteral("TIMESTAMP ") + text : text;
}

// Shared by year, month and day. The expression goes in as SQL, neither quoted nor checked, so it
// must be a column or expression and not a user's text. A null date gives null in both dialects.
static QString part(Dialect d, const QString &expr, const char *sqliteFmt, const char *pgField)
{
    // strftime returns text with leading zeros, so March comes back as '03'; the cast makes it 3,
    // the same integer PostgreSQL gives. Both arguments go to a single arg call, so a percent sign
    // within the expression is not taken for a placeholder.
    if (d == Dialect::SQLite)
        return QStringLiteral("CAST(strftime('%1', %2) AS INTEGER)")
            .arg(QLatin1String(sqliteFmt), expr);
    return QStringLiteral("CAST(EXTRACT(%1 FROM %2) AS INTEGER)").arg(QLatin1String(pgField), expr);
}

QString year(Dialect d, const QString &expr)
{
    return part(d, expr, "%Y", "YEAR");
}

QString month(Dialect d, const QString &expr)
{
    return part(d, expr, "%m", "MONTH");
}

QString day(Dialect d, const QString &expr)
{
    return part(d, expr, "%d", "DAY");
}

// Takes no dialect because columnType stores booleans as SMALLINT in both. The words TRUE and
// FALSE would not compare with such a column in PostgreSQL.
QString boolLiteral(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

// Doubling each single quote keeps the text inside one literal: O'Brien becomes 'O''Brien', and
// empty text becomes two quotes with nothing between them.
QString quoted(const QString &text)
{
    QString s = text;
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString upper(const QString &expr)
{
    return QStringLiteral("UPPER(%1)").arg(expr);
}

// SINACENTOS is built into neither database, so it has to be defined on the SQLite connection and
// in the PostgreSQL database before a statement using this runs.
QString foldAccents(const QString &expr)
{
    return QStringLiteral("SINACENTOS(%1)").arg(expr);
}

QString like(const QString &expr, const QString &param)
{
    // The parameter may come with or without its colon: "p" and ":p" both give ":p".
    const QString p = param.startsWith(QLatin1Char(':')) ? param : QLatin1Char(':') + param;
    // The escape character must stay the one likeLiteral inserts; changing it in one place alone
    // would break matching on typed % and _.
    return expr + QStringLiteral(" LIKE ") + p + QStringLiteral(" ESCAPE '!'");
}

QString likeLiteral(const QString &text)
{
    QString s = text;
    // The escape character itself goes first. Done later, it would double the marks just added for
    // % and _. In this order "5%!" becomes "5%!!" and then "5!%!!", which matches exactly the text
    // typed.
    s.replace(QLatin1Char('!'), QLatin1String("!!"));
    s.replace(QLatin1Char('%'), QLatin1String("!%"));
    s.replace(QLatin1Char('_'), QLatin1String("!_"));
    return s;
}

QString likePrefix(const QString &text)
{
    return likeLiteral(text) + QLatin1Char('%');
}

QString likeContains(const QString &text)
{
    // Only the two outer % signs act as wildcards, since those in the text are already escaped.
    // Empty text gives "%%", which matches every value that is not null.
    return QLatin1Char('%') + likeLiteral(text) + QLatin1Char('%');
}

QString identifier(Dialect d, const QString &name)
{
    // Words PostgreSQL reserves as column names (pg_get_keywords(), categories R and T).
    static const QSet<QString> pgReserved = [] {
        // Built once, on the first call, and then only read. The words must be in lower case, as
        // the lookup below lowers the name before searching.
        QSet<QString> s;
        for (const char *w : {"all",
                              "analyse",
                              "analyze",
                              "and",
                              "any",
                              "array",
                              "as",
                              "asc",
                              "asymmetric",
                              "authorization",
                              "binary",
                              "both",
                              "case",
                              "cast",
                              "check",
                              "collate",
                              "collation",
                              "column",
                              "concurrently",
                              "constraint",
                              "create",
                              "cross",
                              "current_catalog",
                              "current_date",
                              "current_role",
                              "current_schema",
                              "current_time",
                              "current_timestamp",
                              "current_user",
                              "default",
                              "deferrable",
                              "desc",
                              "distinct",
                              "do",
                              "else",
                              "end",
                              "except",
                              "false",
                              "fetch",
                              "for",
                              "foreign",
                              "freeze",
                              "from",
                              "full",
                              "grant",
                              "group",
                              "having",
                              "ilike",
                              "in",
                              "initially",
                              "inner",
                              "intersect",
                              "into",
                              "is",
                              "isnull",
                              "join",
                              "lateral",
                              "leading",
                              "left",
                              "like",
                              "limit",
                              "localtime",
                              "localtimestamp",
                              "natural",
                              "not",
                              "notnull",
                              "null",
                              "offset",
                              "on",
                              "only",
                              "or",
                              "order",
                              "outer",
                              "overlaps",
                              "placing",
                              "primary",
                              "references",
                              "returning",
                              "right",
                              "select",
                              "session_user",
                              "similar",
                              "some",
                              "symmetric",
                              "table",
                              "tablesample",
                              "then",
                              "to",
                              "trailing",
                              "true",
                              "union",
                              "unique",
                              "user",
                              "using",
                              "variadic",
                              "verbose",
                              "when",
                              "where",
                              "window",
                              "with"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    if (d == Dialect::PostgreSQL) {
        // PostgreSQL folds unquoted names to lower case, but takes quoted ones exactly as written.
        // A reserved name is therefore lowered before it is quoted, so that "User" refers to the
        // same column whichever way a statement spells it.
        const QString lower = name.toLower();
        return pgReserved.contains(lower) ? QLatin1Char('"') + lower + QLatin1Char('"') : name;
    }
    // SQLite is asked for its own keyword list, which follows the library linked in. The check
    // ignores case, and the name keeps its spelling because SQLite compares even quoted names
    // without regard to case.
    const QByteArray latin = name.toLatin1();
    if (sqlite3_keyword_check(latin.constData(), int(latin.size())))
        return QLatin1Char('"') + name + QLatin1Char('"');
    return name;
}

// DDL ----------------------------------------------------------------------------------

QString columnType(Dialect d, const ColumnDef &c)
{
    // Only Blob differs between the dialects. AutoInc gives a plain INTEGER here: the generating
    // clause is added by createTableStatements, so a column added through addColumnStatement does
    // not number itself.
    const bool pg = d == Dialect::PostgreSQL;
    switch (c.type) {
    case FieldType::String:
        // A size of zero or less means no limit, hence TEXT.
        return c.size > 0 ? QStringLiteral("VARCHAR(%1)").arg(c.size) : QStringLiteral("TEXT");
    case FieldType::Memo:
        return QStringLiteral("TEXT");
    case FieldType::SmallInt:
    case FieldType::Boolean:
        return QStringLiteral("SMALLINT");
    case FieldType::Integer:
    case FieldType::AutoInc:
        return QStringLiteral("INTEGER");
    case FieldType::LargeInt:
        return QStringLiteral("BIGINT");
    case FieldType::Float:
    case FieldType::Currency:
        return QStringLiteral("DOUBLE PRECISION");
    case FieldType::Date:
        return QStringLiteral("DATE");
    case FieldType::Time:
        return QStringLiteral("TIME");
    case FieldType::DateTime:
        return QStringLiteral("TIMESTAMP");
    case FieldType::Blob:
        return pg ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
    case FieldType::Unknown:
        break;
    }
    return QStringLiteral("TEXT");
}

// Names are pasted into the DDL and cannot be bound as parameters, so a malformed one stops the
// statement with an exception. An empty name, "2024_ventas" and "mi tabla" all throw; "_tabla2"
// passes.
static void checkName(const QString &s)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!re.match(s).hasMatch())
        throw Error(QStringLiteral("Nombre no válido en el catálogo: %1").arg(s));
}

// Returns the statements in the order they must run: the table, then the key's code-point index if
// one is needed. Indexes from def's own list are not included and have to be created separately.
QStringList createTableStatements(Dialect d, const TableDef &def, const QString &schema)
{
    checkName(def.name);
    const bool pg = d == Dialect::PostgreSQL;
    const QString generated = def.generatedColumn();
    // BY DEFAULT lets an INSERT supply its own number, where ALWAYS would refuse it. SQLite
    // accepts AUTOINCREMENT only directly after INTEGER PRIMARY KEY, so there the key is declared
    // on the column itself.
    const QString identity = pg ? QStringLiteral(" INTEGER GENERATED BY DEFAULT AS IDENTITY")
                                : QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    QStringList cols;
    if (def.primaryKey.isEmpty())
        cols << QString::fromLatin1(kRowIdColumn) + identity;
    for (const ColumnDef &c : def.columns) {
        checkName(c.name);
        // The generated column takes its type from the identity text, whatever the definition
        // says. When there is none, generated is empty and matches nothing, because checkName has
        // already refused empty names.
        if (c.name.compare(generated, Qt::CaseInsensitive) == 0) {
            cols << identifier(d, c.name) + identity;
            continue;
        }
        cols << identifier(d, c.name) + QLatin1Char(' ') + columnType(d, c) +
                    (c.required ? QStringLiteral(" NOT NULL") : QString());
    }
    // SQLite's generated column already carries its PRIMARY KEY, and a second one would be an
    // error, so this clause is for PostgreSQL alone. Keys without a generated column are listed in
    // the next branch for both dialects, for example PRIMARY KEY (Serie, Numero).
    if (pg && !generated.isEmpty())
        cols << QStringLiteral("PRIMARY KEY (%1)").arg(identifier(d, generated));
    else if (!def.primaryKey.isEmpty() && generated.isEmpty()) {
        QStringList key;
        for (const QString &k : def.primaryKey) {
            checkName(k);
            key << identifier(d, k);
        }
        cols << QStringLiteral("PRIMARY KEY (%1)").arg(key.join(QStringLiteral(", ")));
    }
    const QString prefix = schema.isEmpty() ? QString() : schema + QLatin1Char('.');
    QStringList out{QStringLiteral("CREATE TABLE %1%2 (%3)")
                        .arg(prefix, identifier(d, def.name), cols.join(QStringLiteral(", ")))};
    const QString keyIndex = keyIndexStatement(d, def, schema);
    if (!keyIndex.isEmpty())
        out << keyIndex;
    return out;
}

// Index "Fecha" of table "Ventas" gives "Ventas_Fecha_c", which can stand beside the
// "Ventas_Fecha" that createIndexStatement makes.
QString codePointIndexName(const TableDef &def, const IndexDef &ix)
{
    return def.name + QLatin1Char('_') + ix.name + QStringLiteral("_c");
}

namespace {

// The row id column is an integer missing from the definition, so it is ruled out first. Any other
// field the definition lacks counts as text.
bool textColumn(const TableDef &def, const QString &f)
{
    if (f.compare(QLatin1String(kRowIdColumn), Qt::CaseInsensitive) == 0)
        return false;
    const ColumnDef *c = def.column(f);
    return !c || c->type == FieldType::String || c->type == FieldType::Memo;
}

// PostgreSQL: the columns of an index in the order a dataset pages over it (Table::orderBy):
// text by code point when codePoint, blanks first going up (NULLS FIRST; DESC NULLS LAST)
// on columns outside the key, and the row's key after the index's own fields (left out of a
// unique index, which it would make unique on more), so that the first page of any index is
// read from the index without a sort.
QStringList pagingColumns(Dialect d, const TableDef &def, const IndexDef &ix, bool codePoint)
{
    QStringList fields = ix.fields;
    // The key makes the order total, so rows with equal index values still have a fixed place.
    // Fields the index already has are not repeated, whatever their case.
    if (!ix.unique)
        for (const QString &k : def.rowKey())
            if (!fields.contains(k, Qt::CaseInsensitive))
                fields << k;
    QStringList parts;
    for (const QString &f : fields) {
        checkName(f);
        const bool inKey = def.rowKey().contains(f, Qt::CaseInsensitive);
        QString p = identifier(d, f);
        if (codePoint && textColumn(def, f))
            p += QStringLiteral(" COLLATE \"C\"");
        // PostgreSQL by default puts nulls last going up and first going down, the reverse of what
        // is wanted, so the clause is spelled out. With key Id, a plain index on Fecha gives
        // "Fecha NULLS FIRST, Id", and a descending one "Fecha DESC NULLS LAST, Id DESC". The
        // collation has to come before these words.
        if (ix.descending)
            p += inKey ? QStringLiteral(" DESC") : QStringLiteral(" DESC NULLS LAST");
        else if (!inKey)
            p += QStringLiteral(" NULLS FIRST");
        parts << p;
    }
    return parts;
}

bool hasTextColumn(const TableDef &def, const IndexDef &ix)
{
    for (const QString &f : ix.fields)
        if (textColumn(def, f))
            return true;
    return false;
}

} // namespace

QString codePointIndexStatement(Dialect d, const TableDef &def, const IndexDef &ix,
                                const QString &schema)
{
    // PostgreSQL: datasets compare text by code point (COLLATE "C") in ranges, orders and
    // lookups, whatever the server's collation; only an index of that collation serves them,
    // beside the index of the server's collation that plain comparisons use.
    if (d != Dialect::PostgreSQL || ix.caseInsensitive || !hasTextColumn(def, ix))
        return {};
    // Never declared UNIQUE, even for a unique index: the one from createIndexStatement enforces
    // that, and this one only serves reads.
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2%3 (%4)")
        .arg(codePointIndexName(def, ix), schema.isEmpty() ? QString() : schema + QLatin1Char('.'),
             identifier(d, def.name), pagingColumns(d, def, ix, true).join(QStringLiteral(", ")));
}

QString keyIndexName(const TableDef &def)
{
    return def.name + QStringLiteral("_clave_c");
}

// Returns an empty string when no index is needed: in SQLite, for a generated key, which is an
// integer, and for a key with no text column, an absent key included.
QString keyIndexStatement(Dialect d, const TableDef &def, const QString &schema)
{
    // PostgreSQL: the primary key's index has the server's collation; key lookups compare
    // text by code point and need an index of their own.
    if (d != Dialect::PostgreSQL || !def.generatedColumn().isEmpty())
        return {};
    bool text = false;
    QStringList parts;
    for (const QString &k : def.primaryKey) {
        const ColumnDef *c = def.column(k);
        const bool isText = c && (c->type == FieldType::String || c->type == FieldType::Memo);
        // One text column is enough to need the index, and it then covers the whole key in order:
        // a text Serie with an integer Numero gives Serie COLLATE "C", Numero.
        text = text || isText;
        parts << identifier(d, k) + (isText ? QStringLiteral(" COLLATE \"C\"") : QString());
    }
    if (!text)
        return {};
    return QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1 ON %2%3 (%4)")
        .arg(keyIndexName(def), schema.isEmpty() ? QString() : schema + QLatin1Char('.'),
             identifier(d, def.name), parts.join(QStringLiteral(", ")));
}

QString createIndexStatement(Dialect d, const TableDef &def, const IndexDef &ix,
                             const QString &schema)
{
    checkName(def.name);
    checkName(ix.name);
    QStringList parts;
    // PostgreSQL: an index without text is the one datasets page over (text has its code-point
    // twin for that).
    if (d == Dialect::PostgreSQL && !ix.caseInsensitive && !hasTextColumn(def, ix))
        parts = pagingColumns(d, def, ix, false);
    else
        for (const QString &f : ix.fields) {
            checkName(f);
            const QString name = identifier(d, f);
            QString p = name;
            // Case-insensitive order: NOCASE in SQLite, an index on lower() in PostgreSQL.
            const ColumnDef *c = def.column(f);
            const bool text = !c || c->type == FieldType::String || c->type == FieldType::Memo;
            // Only text columns change; a number in the same index stays as it is. Queries have to
            // use the same form, NOCASE or lower(), for the index to serve them.
            if (ix.caseInsensitive) {
                if (text)
                    p = d == Dialect::SQLite ? name + QStringLiteral(" COLLATE NOCASE")
                                             : QStringLiteral("lower(%1)").arg(name);
            }
            if (ix.descending)
                p += QStringLiteral(" DESC");
            parts << p;
        }
    // Index names are per database, not per table. SQLite names the schema on the index,
    // PostgreSQL on the table (the index goes in the table's schema).
    const QString prefix = schema.isEmpty() ? QString() : schema + QLatin1Char('.');
    // The name is prefixed with the table's so that two tables can each have an index called
    // "Fecha". IF NOT EXISTS compares names alone: an index whose definition has changed must be
    // dropped before this will rebuild it.
    const bool lite = d == Dialect::SQLite;
    return QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2%3 ON %4%5 (%6)")
        .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(), lite ? prefix : QString(),
             def.name + QLatin1Char('_') + ix.name, lite ? QString() : prefix,
             identifier(d, def.name), parts.join(QStringLiteral(", ")));
}

// There is no IF NOT EXISTS here, so running it for a column the table already has fails in the
// database; the caller must check first.
QString addColumnStatement(Dialect d, const QString &table, const ColumnDef &c,
                           const QString &schema)
{
    checkName(table);
    checkName(c.name);
    // Added columns stay nullable: existing rows have no value for them.
    return QStringLiteral("ALTER TABLE %1%2 ADD COLUMN %3 %4")
        .arg(schema.isEmpty() ? QString() : schema + QLatin1Char('.'), identifier(d, table),
             identifier(d, c.name), columnType(d, c));
}

} // namespace db::sql
