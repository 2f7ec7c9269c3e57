/*
 * Gathers the writes of a batch pass by integer key and sends them as a group, and reads, updates
 * or deletes rows a page of keys at a time. GroupedUpdate builds its SQL once in the constructor;
 * add() and forget() then only change parallel lists in memory, and send() passes them to a
 * prepared SQLite statement row by row or to PostgreSQL as one array per column. Both ways answer
 * the keys that were not written, and the lists are emptied only after success. The order of the
 * placeholders in the SQL must match the order in which the two senders supply the values.
 */
#include "GroupedWrite.h"

#include "ChangeNotices.h"
#include "DatasetImpl.h"
#include "Dialect.h"
#include "Errors.h"
#include "LiteStatement.h"
#include "SqlHelpers.h"

#include <algorithm>
#include <limits>

namespace db {

namespace sql {

QString arrayLiteral(const QVector<QVariant> &values)
{
    QString s;
    s.reserve(values.size() * 8 + 2);
    s += QLatin1Char('{');
    for (int i = 0; i < values.size(); ++i) {
        if (i)
            s += QLatin1Char(',');
        const QVariant &v = values[i];
        // NULL goes unquoted. Any other element is quoted, so the text NULL, an empty text or one
        // with commas is read back as text.
        if (!v.isValid() || v.isNull()) {
            s += QLatin1String("NULL");
            continue;
        }
        QString t;
        if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float)
            t = QString::number(v.toDouble(), 'g', 17); // read back as the same double
        else
            t = v.toString();
        s += QLatin1Char('"');
        // Only the quote and the backslash have a meaning inside a quoted element, so only these
        // get a backslash: a"b becomes "a\"b".
        for (const QChar c : t) {
            if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
                s += QLatin1Char('\\');
            s += c;
        }
        s += QLatin1Char('"');
    }
    s += QLatin1Char('}');
    return s;
}

} // namespace sql

namespace {

// PostgreSQL's element type of a column's array: texts as TEXT, whatever their width.
QString arrayType(const ColumnDef *cd)
{
    if (!cd || cd->type == FieldType::String || cd->type == FieldType::Memo ||
        cd->type == FieldType::Unknown)
        return QStringLiteral("TEXT[]");
    return sql::columnType(Dialect::PostgreSQL, *cd) + QStringLiteral("[]");
}

} // namespace

// A table found in the catalogue gives its columns' names and types, and a column it lacks throws
// here, before anything is written. For a table the catalogue does not know, names are used as
// given and the types stay Unknown.
GroupedUpdate::GroupedUpdate(Database &db, const QString &table, const QString &key,
                             const QStringList &set, const QStringList &check)
    : m_db(db)
{
    const TableDef *def = Catalog::instance().find(table);
    const auto columna = [&](const QString &c) -> const ColumnDef * {
        const ColumnDef *cd = def ? def->column(c) : nullptr;
        if (def && !cd)
            throw Error(QStringLiteral("No se encuentra el campo '%1'.").arg(c));
        return cd;
    };
    const Dialect d = db.dialect();
    m_table = sql::identifier(d, def ? def->name : table);
    const ColumnDef *kd = columna(key);
    m_key = sql::identifier(d, kd ? kd->name : key);
    const bool pg = d == Dialect::PostgreSQL;
    // arrays and names grow in step: the key first, then the value columns, then the check
    // columns. sendArrays() appends its parameters in this same order.
    QStringList arrays{QStringLiteral("CAST(? AS %1)").arg(arrayType(kd))};
    QStringList names{QStringLiteral("k")};
    for (const QString &s : set) {
        // An entry with '=' goes into the statement as it stands and takes neither a placeholder
        // nor a value in add().
        if (s.contains(QLatin1Char('='))) {
            m_setText << s;
            continue;
        }
        const ColumnDef *cd = columna(s);
        const QString col = sql::identifier(d, cd ? cd->name : s);
        // Numbered by the value columns so far, not by the position in set: {"A", "B = C", "D"}
        // gives s0 to A and s1 to D.
        const QString name = QStringLiteral("s%1").arg(m_valueTypes.size());
        m_setText << col + (pg ? QStringLiteral(" = v.") + name : QStringLiteral(" = ?"));
        m_valueTypes << (cd ? cd->type : FieldType::Unknown);
        m_valueNames << col;
        arrays << QStringLiteral("CAST(? AS %1)").arg(arrayType(cd));
        names << name;
    }
    QStringList checks;
    for (const QString &c : check) {
        const ColumnDef *cd = columna(c);
        const QString col = sql::identifier(d, cd ? cd->name : c);
        const QString name = QStringLiteral("o%1").arg(m_checkTypes.size());
        m_checkTypes << (cd ? cd->type : FieldType::Unknown);
        m_checkNames << col;
        // Comparisons that hold NULL equal to NULL. With a plain '=' a row whose check column was
        // read as NULL, and still is, would never be written.
        checks << (pg ? QStringLiteral(" AND t.%1 IS NOT DISTINCT FROM v.%2").arg(col, name)
                      : QStringLiteral(" AND %1 IS ?").arg(col));
        arrays << QStringLiteral("CAST(? AS %1)").arg(arrayType(cd));
        names << name;
    }
    if (pg) {
        // With one value and one check the row source is v(k, s0, o0): unnest sets the arrays side
        // by side, so the n-th elements of all of them form the n-th pending row.
        m_sql = QStringLiteral("UPDATE %1 AS t SET %2 FROM unnest(%3) AS v(%4) WHERE t.%5 = v.k%6")
                    .arg(m_table, m_setText.join(QStringLiteral(", ")),
                         arrays.join(QStringLiteral(", ")), names.join(QStringLiteral(", ")), m_key,
                         checks.join(QString()));
        // The returned keys tell sendArrays() which rows passed the checks. Without checks it goes
        // by the number of rows written.
        if (!checks.isEmpty())
            m_sql += QStringLiteral(" RETURNING t.%1").arg(m_key);
    } else {
        // The table of this database, also when it is a set of books attached to another.
        m_sql = QStringLiteral("UPDATE %1.%2 SET %3 WHERE %4 = ?%5")
                    .arg(sql::identifier(d, db.schemaName()), m_table,
                         m_setText.join(QStringLiteral(", ")), m_key, checks.join(QString()));
    }
}

GroupedUpdate::~GroupedUpdate() = default;

// Throws unless there is one value per value column and one read value per check column, since the
// senders index these lists by column without looking at their length.
void GroupedUpdate::add(qint64 key, const QVariantList &values, const QVariantList &asRead)
{
    if (values.size() != m_valueTypes.size() || asRead.size() != m_checkTypes.size())
        throw Error(QStringLiteral("Se esperaban %1 valores y %2 leídos; se han dado %3 y %4.")
                        .arg(m_valueTypes.size())
                        .arg(m_checkTypes.size())
                        .arg(values.size())
                        .arg(asRead.size()));
    // The key keeps its place and m_read is left alone. This also keeps each key once in m_keys,
    // so the PostgreSQL join has a single source row for it.
    if (const auto it = m_row.constFind(key); it != m_row.constEnd()) {
        m_values[*it] = values;
        return;
    }
    m_row.insert(key, int(m_keys.size()));
    m_keys << key;
    m_values << values;
    m_read << asRead;
}

// Does nothing for a key that is not pending.
void GroupedUpdate::forget(qint64 key)
{
    const auto it = m_row.constFind(key);
    if (it == m_row.constEnd())
        return;
    const int r = *it;
    m_keys.remove(r);
    m_values.remove(r);
    m_read.remove(r);
    // Every row after the removed one moves down a place, so the positions are built anew: with
    // keys 5, 7, 9, forgetting 7 takes 9 from position 2 to 1. The cost grows with the rows
    // pending.
    m_row.clear();
    for (int i = 0; i < m_keys.size(); ++i)
        m_row.insert(m_keys[i], i);
}

void GroupedUpdate::clear()
{
    m_keys.clear();
    m_row.clear();
    m_values.clear();
    m_read.clear();
}

QSet<qint64> GroupedUpdate::send()
{
    if (m_keys.isEmpty())
        return {};
    // An exception leaves before clear(), which is what keeps the rows pending. No transaction is
    // opened here; committing the rows together is up to the caller.
    const QSet<qint64> left = m_db.dialect() == Dialect::SQLite ? sendLite() : sendArrays();
    clear();
    return left;
}

QSet<qint64> GroupedUpdate::sendLite()
{
    // Prepared at the first send and kept for the later ones, so a GroupedUpdate that never sends
    // prepares nothing.
    if (!m_lite) {
        sqlite3 *h = LiteStatement::handleOf(m_db);
        if (!h)
            throw ConnectionError(
                QStringLiteral("La base de datos %1 no está abierta.").arg(m_db.name()));
        m_lite = std::make_unique<LiteStatement>(h, m_sql, m_table);
    }
    noteTableChange(m_db, m_table);
    QSet<qint64> left;
    for (int r = 0; r < m_keys.size(); ++r) {
        // SQLite counts parameters from 1, in the order of the '?' marks: values, key, checks.
        // With two values and one check the key is parameter 3 and the check 4.
        int col = 1;
        for (int i = 0; i < m_valueTypes.size(); ++i)
            m_lite->bind(col++, batchValue(Dialect::SQLite, m_valueTypes[i], m_values[r][i]));
        m_lite->bind(col++, m_keys[r]);
        for (int i = 0; i < m_checkTypes.size(); ++i)
            m_lite->bind(col++, batchValue(Dialect::SQLite, m_checkTypes[i], m_read[r][i]));
        // No row changed means that the WHERE found none: the key is gone or a check column holds
        // something else.
        if (m_lite->run() == 0)
            left.insert(m_keys[r]);
    }
    return left;
}

QSet<qint64> GroupedUpdate::sendArrays()
{
    const Dialect d = Dialect::PostgreSQL;
    Params params;
    {
        QVector<QVariant> keys;
        keys.reserve(m_keys.size());
        for (qint64 k : m_keys)
            keys << k;
        params.append({QString(), sql::arrayLiteral(keys)});
    }
    // Turns the rows' lists into one column's array: rows {1, "A"} and {2, "B"} give {"1","2"} for
    // column 0 and {"A","B"} for column 1.
    const auto columna = [&](const QVector<QVariantList> &rows, int i, FieldType type) {
        QVector<QVariant> col;
        col.reserve(rows.size());
        for (const QVariantList &row : rows)
            col << batchValue(d, type, row[i]);
        params.append({QString(), sql::arrayLiteral(col)});
    };
    for (int i = 0; i < m_valueTypes.size(); ++i)
        columna(m_values, i, m_valueTypes[i]);
    for (int i = 0; i < m_checkTypes.size(); ++i)
        columna(m_read, i, m_checkTypes[i]);
    if (m_checkTypes.isEmpty()) {
        // Without checks every row is written; one that is gone leaves nothing to write.
        const int n = m_db.execUnguarded(m_sql, params);
        if (n == m_keys.size())
            return {};
        // Fewer rows written than keys sent: every key is taken as missing until the SELECT finds
        // it.
        QSet<qint64> left(m_keys.cbegin(), m_keys.cend());
        QVector<QVariant> keys;
        for (qint64 k : m_keys)
            keys << k;
        const ResultSet rs =
            m_db.select(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ANY(CAST(? AS BIGINT[]))")
                            .arg(m_key, m_table),
                        {{QString(), sql::arrayLiteral(keys)}});
        for (const auto &row : rs.rows)
            left.remove(row.value(0).toLongLong());
        return left;
    }
    const ResultSet rs = m_db.select(m_sql, params);
    // Starts from all the keys and strikes out those the UPDATE returned; what remains was gone or
    // changed.
    QSet<qint64> left(m_keys.cbegin(), m_keys.cend());
    for (const auto &row : rs.rows)
        left.remove(row.value(0).toLongLong());
    return left;
}

// The keys are written as plain digits, so the list needs no escaping: 3 and 7 give [3,7] or
// {3,7}. An empty list matches no row. name also goes into the SQL text, so it must be a
// placeholder such as ":ks".
QString keyIn(Dialect dialect, const QString &expr, const QVector<qint64> &keys,
              const QString &name, Params &params)
{
    QString lista;
    lista.reserve(keys.size() * 8 + 2);
    for (qint64 k : keys) {
        if (!lista.isEmpty())
            lista += QLatin1Char(',');
        lista += QString::number(k);
    }
    if (dialect == Dialect::SQLite) {
        params.append({name, QLatin1Char('[') + lista + QLatin1Char(']')});
        return QStringLiteral("%1 IN (SELECT value FROM json_each(%2))").arg(expr, name);
    }
    params.append({name, QLatin1Char('{') + lista + QLatin1Char('}')});
    return QStringLiteral("%1 = ANY(CAST(%2 AS BIGINT[]))").arg(expr, name);
}

// table and key go into the SQL as given, without quoting. An empty page runs no statement.
int deleteRows(Database &db, const QString &table, const QString &key, const QVector<qint64> &keys)
{
    if (keys.isEmpty())
        return 0;
    Params p;
    const QString donde = keyIn(db.dialect(), key, keys, QStringLiteral(":ks"), p);
    return db.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, donde), p);
}

int updateRows(Database &db, const QString &table, const QString &key, const QVector<qint64> &keys,
               const QString &set, const Params &params)
{
    if (keys.isEmpty())
        return 0;
    // The keys are added to the caller's values as ":ks", a name that set and params must
    // therefore leave free.
    Params p = params;
    const QString donde = keyIn(db.dialect(), key, keys, QStringLiteral(":ks"), p);
    return db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, set, donde), p);
}

// Hands out a reference to the single hook of the process, so assigning to the result installs it
// and assigning an empty function removes it.
std::function<void()> &afterPageRead()
{
    static std::function<void()> f;
    return f;
}

ResultSet readPage(Database &db, const QString &sql, const Params &params)
{
    ResultSet rs = db.select(sql, params);
    // A copy: the hook may replace itself.
    if (const std::function<void()> f = afterPageRead())
        f();
    return rs;
}

// sql must end inside its WHERE, as the key condition, the order and the limit are appended to it.
// Keys must not repeat in the result: the next page asks for greater ones, and would pass over the
// rest of a key cut by the page's end.
int readPages(Database &db, const QString &sql, const Params &params, const QString &keyExpr,
              int keyColumn, int page, const std::function<bool(const ResultSet &)> &pagina)
{
    // The arg() calls act on the appended piece only, so a "%1" within sql stays untouched.
    const QString text = sql + QStringLiteral(" AND %1 > :pagina_desde ORDER BY %1 LIMIT %2")
                                   .arg(keyExpr)
                                   .arg(std::max(1, page));
    qint64 desde = std::numeric_limits<int>::min(); // bound as the key column's type
    int leidas = 0;
    for (;;) {
        Params p = params;
        p.append({QStringLiteral(":pagina_desde"), desde});
        const ResultSet rs = readPage(db, text, p);
        if (rs.rows.isEmpty())
            return leidas;
        leidas += int(rs.rows.size());
        desde = rs.rows.last().value(keyColumn).toLongLong();
        // With pages of 2 and keys 3, 5, 8, the second page starts after 5, brings one row and
        // ends the loop without a further query; the answer is 3. When the last page is full, one
        // more read comes back empty and ends it above. A page at which pagina stops is counted
        // too.
        if (!pagina(rs) || rs.rows.size() < page)
            return leidas;
    }
}

} // namespace db
