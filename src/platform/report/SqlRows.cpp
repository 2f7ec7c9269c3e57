/*
 * Builds and runs the SQL for a report's rows, then hands them to the in-memory row set it derives
 * from, which does the walking. Rows are gathered in a local list first and added at the end, with
 * calculated columns appended. The first statement run also supplies the column names. Each load
 * replaces the rows and the key list; if none has run, first() reads everything.
 */
#include "SqlRows.h"

namespace report {

namespace {
// Keys bound per statement: far below the parameter limits of both databases.
constexpr int kChunk = 500;
} // namespace

SqlRows::SqlRows(db::Database &base, const QString &select, const QString &keyExpr,
                 const QString &order)
    : m_base(base), m_select(select), m_key(keyExpr), m_order(order)
{
}

void SqlRows::addCalculated(const QString &field,
                            std::function<QVariant(const SqlRows &, const QVariantList &)> f)
{
    m_calcNames << field;
    m_calc << std::move(f);
    // Columns already known: the new one goes last (the formats keep their columns).
    if (!m_columns.isEmpty())
        setFields(fieldNames() + QStringList{field});
}

QVariant SqlRows::valueIn(const QVariantList &row, const QString &field) const
{
    // Only the statement's columns are indexed here; a calculated or unknown name gives a null
    // value.
    const int i = m_columns.value(field.toLower(), -1);
    return i >= 0 ? row.value(i) : QVariant();
}

void SqlRows::read(const QString &where, const db::Params &params, QVector<QVariantList> &out)
{
    QString sql = m_select;
    if (!where.isEmpty())
        sql += (m_select.contains(QStringLiteral(" WHERE "), Qt::CaseInsensitive)
                    ? QStringLiteral(" AND ")
                    : QStringLiteral(" WHERE ")) +
               where;
    // The configured order is added only to an unconditional read: loadKeys() sorts afterwards and
    // loadWhere() brings its own ORDER BY inside the condition.
    if (where.isEmpty() && !m_order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + m_order;
    const db::ResultSet rs = m_base.select(sql, params);
    if (m_columns.isEmpty()) {
        QStringList names;
        for (int i = 0; i < rs.columns.size(); ++i) {
            names << rs.columns[i].name;
            m_columns.insert(rs.columns[i].name.toLower(), i);
        }
        setFields(names + m_calcNames);
    }
    for (const auto &r : rs.rows)
        out.append(QVariantList(r.begin(), r.end()));
}

void SqlRows::add(const QVector<QVariantList> &rows)
{
    for (QVariantList r : rows) {
        // Each function gets the row as it was read, so no calculated column sees the result of
        // another.
        const QVariantList base = r;
        for (const auto &f : m_calc)
            r << f(*this, base);
        addRow(r);
    }
}

void SqlRows::loadKeys(const QVariantList &keys)
{
    clear();
    m_loaded = true;
    m_keys.clear();
    QVector<QVariantList> rows;
    // With 1200 keys this runs three statements, of 500, 500 and 200 keys, and the parameter names
    // start again at k0 in each.
    for (int i = 0; i < keys.size() || (i == 0 && m_columns.isEmpty()); i += kChunk) {
        QStringList names;
        db::Params params;
        for (int j = i; j < qMin(i + kChunk, int(keys.size())); ++j) {
            names << QStringLiteral(":k%1").arg(j - i);
            params.append({QStringLiteral("k%1").arg(j - i), keys[j]});
        }
        // No key: the statement still runs once, for its columns.
        read(names.isEmpty() ? QStringLiteral("1 = 0")
                             : m_key + QStringLiteral(" IN (") + names.join(QStringLiteral(", ")) +
                                   QLatin1Char(')'),
             params, rows);
    }
    // The filter's order; rows of one key keep the statement's order.
    QHash<QString, int> posicion;
    // Keys are matched as text, so the integer type the database returns need not equal the
    // filter's. For keys 15, 12 the positions are 0 and 1, and the rows of 15 come first.
    for (int i = 0; i < keys.size(); ++i)
        posicion.insert(keys[i].toString(), i);
    // "pol.Codigo" becomes "Codigo", so the statement must return the key under that column name.
    const QString clave = m_key.section(QLatin1Char('.'), -1);
    std::stable_sort(rows.begin(), rows.end(), [&](const QVariantList &a, const QVariantList &b) {
        return posicion.value(valueIn(a, clave).toString()) <
               posicion.value(valueIn(b, clave).toString());
    });
    add(rows);
    for (const auto &r : rows)
        m_keys << valueIn(r, clave);
}

void SqlRows::loadAll()
{
    clear();
    m_loaded = true;
    m_keys.clear();
    QVector<QVariantList> rows;
    read(QString(), {}, rows);
    add(rows);
    const QString clave = m_key.section(QLatin1Char('.'), -1);
    for (const auto &r : rows)
        m_keys << valueIn(r, clave);
}

void SqlRows::loadWhere(const QString &where, const db::Params &params)
{
    clear();
    m_loaded = true;
    m_keys.clear();
    QVector<QVariantList> rows;
    read(where + QStringLiteral(" ORDER BY ") + m_key, params, rows);
    add(rows);
    const QString clave = m_key.section(QLatin1Char('.'), -1);
    for (const auto &r : rows)
        m_keys << valueIn(r, clave);
}

void SqlRows::setCodeFilter(const CodeFilter &filter)
{
    // The filter's values go into the statement as keys; the base class's own row filter stays
    // unset.
    if (filter.isEmpty())
        loadAll();
    else
        loadKeys(filter.values);
}

void SqlRows::first()
{
    if (!m_loaded)
        loadAll();
    MemoryRowSource::first();
}

} // namespace report
