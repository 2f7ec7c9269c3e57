#include "Table.h"

#include "DatasetImpl.h"
#include "Dialect.h"
#include "Errors.h"

#include <algorithm>

namespace db {

namespace {

const QString kRowId = QString::fromLatin1(kRowIdColumn);

bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// Blanks sort first, as in the original indexes.
int compareValue(const QVariant &a, const QVariant &b, bool caseInsensitive)
{
    bool an = isNull(a), bn = isNull(b);
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    switch (a.typeId()) {
    case QMetaType::QString: {
        int c = a.toString().compare(b.toString(),
                                     caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case QMetaType::QDate:
        return a.toDate() < b.toDate() ? -1 : (b.toDate() < a.toDate() ? 1 : 0);
    case QMetaType::QDateTime:
        return a.toDateTime() < b.toDateTime() ? -1 : (b.toDateTime() < a.toDateTime() ? 1 : 0);
    case QMetaType::QTime:
        return a.toTime() < b.toTime() ? -1 : (b.toTime() < a.toTime() ? 1 : 0);
    default: {
        double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    }
}

} // namespace

Table::Table(Database *db, const QString &tableName) : Dataset(db)
{
    if (!tableName.isEmpty())
        SetTableName(tableName);
}

void Table::SetTableName(const QString &name)
{
    if (Active())
        throw Error(QStringLiteral("No se puede cambiar la tabla de un conjunto abierto."));
    m_tableName = name;
    m_indexFromName.clear();
    m_orderColsVersion = -1;
    // The fields exist from the declaration on, so that windows can set their
    // properties and events before opening.
    if (const TableDef *def = Catalog::instance().find(name)) {
        QVector<ColumnInfo> cols;
        for (const ColumnDef &c : def->columns)
            cols.push_back(ColumnInfo{c.name, c.type, c.size, def->name});
        if (def->primaryKey.isEmpty())
            cols.push_back(ColumnInfo{kRowId, FieldType::LargeInt, 0, def->name});
        defineFields(cols);
    }
}

const TableDef *Table::tableDef() const
{
    return Catalog::instance().find(m_tableName);
}

ResultSet Table::fetch()
{
    const TableDef *def = tableDef();
    QString cols = QStringLiteral("*");
    if (def) {
        QStringList names;
        for (const ColumnDef &c : def->columns)
            names << sql::identifier(m_db->dialect(), c.name);
        if (def->primaryKey.isEmpty())
            names << kRowId;
        cols = names.join(QStringLiteral(", "));
    }
    QString text = QStringLiteral("SELECT %1 FROM %2")
                       .arg(cols, sql::identifier(m_db->dialect(), m_tableName));
    Params params;
    // A detail reads only its master's rows.
    if (masterActive()) {
        const QVariantList mv = masterValues();
        const QStringList df = detailFieldList();
        QStringList terms;
        for (int i = 0; i < df.size() && i < mv.size(); ++i) {
            if (isNull(mv[i])) {
                terms = QStringList{QStringLiteral("1 = 0")};
                params.clear();
                break;
            }
            FieldType t = FieldType::Unknown;
            if (def)
                if (const ColumnDef *cd = def->column(df[i]))
                    t = cd->type;
            QString p = QStringLiteral(":m%1").arg(i);
            terms << sql::identifier(m_db->dialect(), df[i]) + QStringLiteral(" = ") + p;
            params.append({p, toDbValue(m_db->dialect(), t, mv[i])});
        }
        if (!terms.isEmpty())
            text += QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
    }
    // The range reads only its rows; the database sorts (the rows are sorted again in
    // memory, where the index's own rules for case and blanks decide).
    QStringList rangeTerms;
    rangeWhere(rangeTerms, params);
    if (!rangeTerms.isEmpty())
        text += (text.contains(QStringLiteral(" WHERE ")) ? QStringLiteral(" AND ")
                                                          : QStringLiteral(" WHERE ")) +
                rangeTerms.join(QStringLiteral(" AND "));
    text += orderByClause();
    ResultSet rs = m_db->select(text, params);
    if (def) {
        for (ColumnInfo &ci : rs.columns) {
            if (const ColumnDef *cd = def->column(ci.name)) {
                ci.name = cd->name;
                ci.type = cd->type;
                ci.size = cd->size;
                ci.table = def->name;
            } else if (ci.name.compare(kRowId, Qt::CaseInsensitive) == 0) {
                ci.name = kRowId;
                ci.type = FieldType::LargeInt;
            }
        }
    }
    return rs;
}

namespace {

// Types whose comparison in SQL agrees with the one in memory (text compared by code
// point: plain bytes in SQLite, the "C" collation in PostgreSQL).
bool pushableType(FieldType t)
{
    switch (t) {
    case FieldType::String:
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::AutoInc:
    case FieldType::Boolean:
    case FieldType::Date:
        return true;
    default:
        return false;
    }
}

} // namespace

QString Table::columnSql(const QString &field, FieldType type) const
{
    QString col = sql::identifier(m_db->dialect(), field);
    if (type == FieldType::String && m_db->dialect() == Dialect::PostgreSQL)
        col += QStringLiteral(" COLLATE \"C\"");
    return col;
}

void Table::rangeWhere(QStringList &terms, Params &params) const
{
    // Equality on the leading fields both ends share, then bounds on the first field where
    // they differ: every row of the range and perhaps a few more, which the check in memory
    // drops. A field whose comparison in SQL could differ from memory's ends the terms.
    const TableDef *def = tableDef();
    if (!m_hasRange || !def)
        return;
    const QStringList fields = orderFields();
    const int n = std::max(m_rangeStart.size(), m_rangeEnd.size());
    for (int i = 0; i < n && i < fields.size(); ++i) {
        const ColumnDef *cd = def->column(fields[i]);
        if (!cd || !pushableType(cd->type) ||
            (cd->type == FieldType::String && m_indexCaseInsensitive))
            return;
        const bool hasStart = i < m_rangeStart.size(), hasEnd = i < m_rangeEnd.size();
        const QVariant s = hasStart ? canonicalValue(cd->type, m_rangeStart[i]) : QVariant();
        const QVariant e = hasEnd ? canonicalValue(cd->type, m_rangeEnd[i]) : QVariant();
        if ((hasStart && isNull(s)) || (hasEnd && isNull(e)))
            return; // blanks sort first in memory; SQL compares them with nothing
        const QString col = columnSql(cd->name, cd->type);
        auto bind = [&](const QVariant &v) {
            QString p = QStringLiteral(":r%1").arg(params.size());
            params.append({p, toDbValue(m_db->dialect(), cd->type, v)});
            return p;
        };
        if (hasStart && hasEnd && compareValue(s, e, false) == 0) {
            terms << col + QStringLiteral(" = ") + bind(s);
            continue;
        }
        if (m_indexDescending)
            return;
        if (hasStart)
            terms << col + QStringLiteral(" >= ") + bind(s);
        if (hasEnd)
            terms << (hasStart
                          ? col + QStringLiteral(" <= ") + bind(e)
                          : QStringLiteral("(%1 IS NULL OR %2 <= %3)")
                                .arg(sql::identifier(m_db->dialect(), cd->name), col, bind(e)));
        return;
    }
}

QString Table::orderByClause() const
{
    const TableDef *def = tableDef();
    if (!def)
        return {};
    QStringList parts;
    for (const QString &f : orderFields()) {
        FieldType t = FieldType::Unknown;
        QString name = f;
        if (const ColumnDef *cd = def->column(f)) {
            t = cd->type;
            name = cd->name;
        } else if (f.compare(kRowId, Qt::CaseInsensitive) != 0 || !def->primaryKey.isEmpty()) {
            return {};
        }
        parts << columnSql(name, t) + (m_indexDescending ? QStringLiteral(" DESC") : QString());
    }
    return parts.isEmpty() ? QString()
                           : QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
}

QStringList Table::keyFields() const
{
    const TableDef *def = tableDef();
    if (!def)
        return {};
    if (def->primaryKey.isEmpty())
        return {kRowId};
    return def->primaryKey;
}

QStringList Table::orderFields() const
{
    if (!m_indexFields.isEmpty()) {
        QStringList out;
        for (const QString &f : m_indexFields.split(';', Qt::SkipEmptyParts))
            out << f.trimmed();
        return out;
    }
    if (!m_indexFromName.isEmpty())
        return m_indexFromName;
    return keyFields();
}

void Table::SetIndexFieldNames(const QString &fields)
{
    for (const QString &f : fields.split(';', Qt::SkipEmptyParts))
        if (Active() && columnIndex(f.trimmed()) < 0)
            throw Error(QStringLiteral("No se encuentra el campo '%1'.").arg(f.trimmed()));
    if (Active())
        CheckBrowseMode();
    m_indexFields = fields;
    m_indexFromName.clear();
    m_orderColsVersion = -1;
    m_indexCaseInsensitive = false;
    m_indexDescending = false;
    if (Active()) {
        sortRows();
        rebuildVisible();
        notifyDataChanged();
    }
}

void Table::SetIndexName(const QString &indexName)
{
    QStringList fields;
    bool ci = false, desc = false;
    if (!indexName.isEmpty()) {
        const TableDef *def = tableDef();
        const IndexDef *found = nullptr;
        if (def)
            for (const IndexDef &ix : def->indexes)
                if (ix.name.compare(indexName, Qt::CaseInsensitive) == 0)
                    found = &ix;
        if (!found)
            throw Error(QStringLiteral("No se encuentra el índice '%1' de la tabla '%2'.")
                            .arg(indexName, m_tableName));
        fields = found->fields;
        ci = found->caseInsensitive;
        desc = found->descending;
    }
    if (Active())
        CheckBrowseMode();
    m_indexFields.clear();
    m_indexFromName = fields;
    m_orderColsVersion = -1;
    m_indexCaseInsensitive = ci;
    m_indexDescending = desc;
    if (Active()) {
        sortRows();
        rebuildVisible();
        notifyDataChanged();
    }
}

const QList<int> &Table::orderColumns() const
{
    // Worked out again when the columns or the order change.
    if (m_orderColsVersion != d->columnsVersion) {
        m_orderCols.clear();
        for (const QString &f : orderFields()) {
            int c = columnIndex(f);
            if (c >= 0)
                m_orderCols << c;
        }
        m_orderColsVersion = d->columnsVersion;
    }
    return m_orderCols;
}

int Table::compareOrder(const QVector<QVariant> &a, const QVector<QVariant> &b) const
{
    for (int c : orderColumns()) {
        int r = compareValue(a.value(c), b.value(c), m_indexCaseInsensitive);
        if (r != 0)
            return m_indexDescending ? -r : r;
    }
    return 0;
}

void Table::sortRows()
{
    if (orderColumns().isEmpty())
        return;
    auto less = [&](const RowPtr &a, const RowPtr &b) { return compareOrder(a->v, b->v) < 0; };
    // Rows read come sorted by the database; only new ones (or a new order) need sorting.
    if (!std::is_sorted(d->rows.begin(), d->rows.end(), less))
        std::stable_sort(d->rows.begin(), d->rows.end(), less);
}

int Table::compareOnIndex(const QVector<QVariant> &row, const QVariantList &values, int n) const
{
    const QStringList fields = orderFields();
    for (int i = 0; i < n && i < fields.size() && i < values.size(); ++i) {
        int c = columnIndex(fields[i]);
        if (c < 0)
            throw Error(QStringLiteral("No se encuentra el campo '%1'.").arg(fields[i]));
        QVariant want = canonicalValue(d->columns[c].type, values[i]);
        int r = compareValue(row.value(c), want, m_indexCaseInsensitive);
        if (r != 0)
            return m_indexDescending ? -r : r;
    }
    return 0;
}

bool Table::rowInRange(const QVector<QVariant> &row) const
{
    if (!m_hasRange)
        return true;
    if (!m_rangeStart.isEmpty() && compareOnIndex(row, m_rangeStart, m_rangeStart.size()) < 0)
        return false;
    if (!m_rangeEnd.isEmpty() && compareOnIndex(row, m_rangeEnd, m_rangeEnd.size()) > 0)
        return false;
    return true;
}

bool Table::FindKey(const QVariantList &values)
{
    if (!Active())
        throw Error(QStringLiteral("El conjunto de datos no está abierto."));
    CheckBrowseMode();
    for (int i = 0; i < visibleCount(); ++i)
        if (compareOnIndex(visibleRow(i), values, values.size()) == 0) {
            moveTo(i);
            return true;
        }
    return false;
}

void Table::FindNearest(const QVariantList &values)
{
    if (!Active())
        throw Error(QStringLiteral("El conjunto de datos no está abierto."));
    CheckBrowseMode();
    for (int i = 0; i < visibleCount(); ++i)
        if (compareOnIndex(visibleRow(i), values, values.size()) >= 0) {
            moveTo(i);
            return;
        }
    Last();
}

void Table::SetRange(const QVariantList &start, const QVariantList &end)
{
    if (Active())
        CheckBrowseMode();
    m_rangeStart = start;
    m_rangeEnd = end;
    m_hasRange = true;
    if (Active()) {
        reloadRows();
        First();
    }
}

void Table::CancelRange()
{
    if (Active())
        CheckBrowseMode();
    m_rangeStart.clear();
    m_rangeEnd.clear();
    m_hasRange = false;
    if (Active()) {
        reloadRows();
        First();
    }
}

void Table::EmptyTable()
{
    if (Active())
        Cancel();
    m_db->exec(QStringLiteral("DELETE FROM %1").arg(sql::identifier(m_db->dialect(), m_tableName)));
    if (Active()) {
        CancelUpdates();
        reloadRows();
        First();
    }
}

bool Table::Exists() const
{
    return m_db && m_db->tableExists(m_tableName);
}

} // namespace db
