/*
 * Turns a catalog table into SQL and keeps the rows in the same order and range in memory. A whole
 * read goes through fetch() and a page through fetchPage(); both take their link and range
 * conditions from baseWhere(). Those conditions may let through more rows than belong, and
 * rowInRange() decides in memory with compareValue(). pageOrder() feeds the ORDER BY, the page
 * boundaries and compareOrder(), so the three have to agree. The texts and column positions worked
 * out from the order are cached, and whatever changes the order, the table or the range has to
 * reset those that depend on it.
 */
#include "Table.h"

#include "DatasetImpl.h"
#include "Dialect.h"
#include "Errors.h"

#include <algorithm>

namespace db {

namespace {

// Stands in for the key of a table declared without one: it is selected, ordered by and answered
// by keyFields().
const QString kRowId = QString::fromLatin1(kRowIdColumn);

bool isNull(const QVariant &v)
{
    // An invalid QVariant and a valid one holding a typed null both count as blank.
    return !v.isValid() || v.isNull();
}

// Blanks sort first, as in the original indexes.
int compareValue(const QVariant &a, const QVariant &b, bool caseInsensitive)
{
    // Two blanks are equal, so the next field of the order decides; one blank goes before any
    // value, even an empty text or a negative number.
    bool an = isNull(a), bn = isNull(b);
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    // The left value's type alone picks the comparison and the right one is converted to it, so
    // callers bring wanted values to the field's type with canonicalValue() first.
    const int type = a.typeId();
    // Keys are mostly integers: compared as they are, as exactly as through double.
    if (type == QMetaType::Int && b.typeId() == QMetaType::Int) {
        const int x = *static_cast<const int *>(a.constData()),
                  y = *static_cast<const int *>(b.constData());
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    switch (type) {
    case QMetaType::QString: {
        // Compares character codes, not the rules of a language: with case counting, 'Z' goes
        // before 'a'. A locale-aware comparison here would disagree with the order the database
        // gives.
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
        // Mixed numbers end here too: an Int 2 against a Double 2.5 fails the test for two Ints,
        // has no case of its own and compares as 2.0 < 2.5.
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
    // Everything worked out from the old name is dropped: the null definition makes tableDef()
    // search again, -1 marks the column positions and range ends as stale, and the empty texts are
    // built anew when next asked for.
    m_def = nullptr;
    m_indexFromName.clear();
    m_orderColsVersion = -1;
    m_rangeVersion = -1;
    m_orderBySql[0].clear();
    m_orderBySql[1].clear();
    m_selectSql.clear();
    // The fields exist from the declaration on, so that windows can set their
    // properties and events before opening.
    if (const TableDef *def = Catalog::instance().find(name)) {
        QVector<ColumnInfo> cols;
        for (const ColumnDef &c : def->columns)
            cols.push_back(ColumnInfo{c.name, c.type, c.size, def->name});
        // Matches selectListText(), which also adds the row id after the columns of a table
        // without a primary key.
        if (def->primaryKey.isEmpty())
            cols.push_back(ColumnInfo{kRowId, FieldType::LargeInt, 0, def->name});
        defineFields(cols);
    }
}

const TableDef *Table::tableDef() const
{
    // Asked for at every step of every read: found once (a table declared later is looked
    // for again; the catalog's entries do not move).
    if (!m_def)
        m_def = Catalog::instance().find(m_tableName);
    // Null for a table the catalog does not declare. The callers allow for it: the SELECT list
    // becomes *, there is no ORDER BY, and canPage() answers false.
    return m_def;
}

namespace {

bool hasLookups(const std::vector<CalcFieldDef> &calcs)
{
    return std::any_of(calcs.begin(), calcs.end(),
                       [](const CalcFieldDef &c) { return c.lookup.active(); });
}

} // namespace

QString Table::selectList() const
{
    // Has to come before the test for an empty text, since it may clear a text made for another
    // database or another number of calculated fields.
    checkSqlCache();
    if (m_selectSql.isEmpty())
        m_selectSql = selectListText();
    return m_selectSql;
}

QString Table::selectListText() const
{
    const TableDef *def = tableDef();
    if (!def)
        return QStringLiteral("*");
    // SetColumns() narrows what is read, but the key, the order, the master link and the fields of
    // each declared index stay in. Without the index fields, a later SetIndexName() on an open
    // table would have to sort the rows held by a column they lack.
    auto wanted = [&](const QString &f) {
        if (m_columns.isEmpty() || m_columns.contains(f, Qt::CaseInsensitive) ||
            def->primaryKey.contains(f, Qt::CaseInsensitive) ||
            orderFields().contains(f, Qt::CaseInsensitive) ||
            d->detailFields.contains(f, Qt::CaseInsensitive))
            return true;
        for (const IndexDef &ix : def->indexes)
            if (ix.fields.contains(f, Qt::CaseInsensitive))
                return true;
        return false;
    };
    QStringList names;
    for (const ColumnDef &c : def->columns)
        if (wanted(c.name))
            names << sql::identifier(m_db->dialect(), c.name);
    if (def->primaryKey.isEmpty())
        names << kRowId;
    // The lookups, one per calculated field in their order, in the slots that follow the
    // columns (NULL for the others): the page's one statement brings the titles too.
    if (hasLookups(d->calcDefs)) {
        const Dialect dl = m_db->dialect();
        const QString own = sql::identifier(dl, m_tableName);
        // Each under a name of its own: a looked-up column named like one of the table's
        // would make the page's ORDER BY ambiguous on PostgreSQL.
        int n = 0;
        for (const CalcFieldDef &calc : d->calcDefs) {
            const LookupDef &lk = calc.lookup;
            // The outer field is qualified with the table's own name because the looked-up table
            // may have a field of the same name, which would otherwise be taken inside the
            // subquery. With three calculated fields of which the second is a lookup, the slots
            // are NULL, the subquery, NULL, so a slot's position is still the calculated field's.
            const QString valor =
                !lk.active()
                    ? QStringLiteral("NULL")
                    : QStringLiteral("(SELECT lk.%1 FROM %2 lk WHERE lk.%3 = %4.%5)")
                          .arg(sql::identifier(dl, lk.resultColumn), sql::identifier(dl, lk.table),
                               sql::identifier(dl, lk.keyColumn), own,
                               sql::identifier(dl, lk.keyField));
            names << QStringLiteral("%1 AS tramonta_lk%2").arg(valor).arg(n++);
        }
    }
    return names.join(QStringLiteral(", "));
}

void Table::describeColumns(ResultSet &rs) const
{
    const TableDef *def = tableDef();
    if (!def)
        return;
    // A statement kept prepared hands back the same columns each time: described once.
    if (d->describedDef == def && d->describedIn.constData() == rs.columns.constData() &&
        d->describedIn.size() == rs.columns.size()) {
        rs.columns = d->describedOut;
        return;
    }
    // This copy shares the list's buffer and keeps it alive, so its address cannot be reused by a
    // different list; that is why comparing pointers above is enough. The loop below writes to
    // rs.columns, which detaches it and leaves this copy as it was read.
    d->describedIn = rs.columns;
    d->describedDef = def;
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
    // The lookups' values stay in the rows, in the calculated fields' slots; they are no
    // columns of the table.
    if (hasLookups(d->calcDefs))
        rs.columns.resize(rs.columns.size() - qsizetype(d->calcDefs.size()));
    // Kept after the trimming, so a repeated statement skips that step as well: 12 columns read
    // with 3 calculated fields are kept as 9.
    d->describedOut = rs.columns;
}

// Gathers the WHERE terms shared by whole reads, pages and counts, adding a parameter for each
// placeholder. exact, when given, tells whether the terms select just the rows that memory would
// keep; false means they may select more.
void Table::baseWhere(QStringList &terms, Params &params, bool withFilter, bool *exact) const
{
    const TableDef *def = tableDef();
    bool sure = true;
    // A detail reads only its master's rows.
    if (masterActive()) {
        const QVariantList mv = masterValues();
        const QStringList df = detailFieldList();
        for (int i = 0; i < df.size() && i < mv.size(); ++i) {
            // A blank master value has no details. The terms gathered so far are replaced by one
            // that is false for each row, and the parameters go with them because no placeholder
            // is left to use them. The empty result is exact.
            if (isNull(mv[i])) {
                terms = QStringList{QStringLiteral("1 = 0")};
                params.clear();
                if (exact)
                    *exact = true;
                return;
            }
            FieldType t = FieldType::Unknown;
            if (def)
                if (const ColumnDef *cd = def->column(df[i]))
                    t = cd->type;
            QString p = QStringLiteral(":m%1").arg(i);
            terms << sql::identifier(m_db->dialect(), df[i]) + QStringLiteral(" = ") + p;
            params.append({p, toDbValue(m_db->dialect(), t, mv[i])});
        }
    }
    // The range reads only its rows (and perhaps a few more, which memory drops).
    bool rangeExact = true;
    rangeWhere(terms, params, &rangeExact);
    sure = sure && rangeExact;
    if (withFilter && m_filtered) {
        // A filter that cannot be written as SQL adds no term, and an OnFilterRecord handler is
        // program code that SQL cannot run. Either way the statement brings rows that memory still
        // has to reject.
        QString where;
        if (d->filter && filterSql(&where, &params))
            terms << where;
        else if (d->filter)
            sure = false;
        if (OnFilterRecord)
            sure = false;
    }
    if (exact)
        *exact = sure;
}

ResultSet Table::fetch()
{
    QString text = QStringLiteral("SELECT %1 FROM %2")
                       .arg(selectList(), sql::identifier(m_db->dialect(), m_tableName));
    Params params;
    QStringList terms;
    // The filter is left out here: a whole read brings every row that the link and the range terms
    // allow.
    baseWhere(terms, params, false, nullptr);
    if (!terms.isEmpty())
        text += QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
    // The database sorts (the rows are sorted again in memory, where the index's own rules
    // for case and blanks decide).
    text += orderByClause();
    ResultSet rs = m_db->select(text, params, int(d->calcDefs.size()));
    describeColumns(rs);
    // Repeats the two conditions under which selectListText() adds the lookups: a declared table
    // and at least one active lookup. If they drifted apart, the slots would be taken for titles
    // that were not read, or the other way round.
    d->lookupsInRows = tableDef() && hasLookups(d->calcDefs);
    return rs;
}

namespace {

// Types whose order in SQL is the one in memory, so that rows can be read by key.
bool orderableType(FieldType t)
{
    // A type missing from this list makes canPage() refuse an order that contains it.
    switch (t) {
    case FieldType::String:
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::AutoInc:
    case FieldType::Boolean:
    case FieldType::Date:
    case FieldType::DateTime:
    case FieldType::Time:
    case FieldType::Float:
    case FieldType::Currency:
        return true;
    default:
        return false;
    }
}

} // namespace

QStringList Table::pageOrder() const
{
    // The key fields go after the order's own to make it unique. Ordered by Nombre with key Id,
    // two rows 'Ana' with Id 3 and 7 have a fixed order; by Nombre alone, a page ending between
    // them could repeat one or skip it.
    QStringList out = orderFields();
    for (const QString &k : keyFields())
        if (!out.contains(k, Qt::CaseInsensitive))
            out << k;
    return out;
}

bool Table::canPage() const
{
    const TableDef *def = tableDef();
    // An index that ignores case is compared that way in memory but by character code in SQL, so
    // page boundaries would fall in different places.
    if (!def || !m_db || m_indexCaseInsensitive)
        return false;
    for (const QString &f : pageOrder()) {
        if (f.compare(kRowId, Qt::CaseInsensitive) == 0 && def->primaryKey.isEmpty())
            continue;
        const ColumnDef *cd = def->column(f);
        if (!cd || !orderableType(cd->type))
            return false;
    }
    return true;
}

void Table::checkSqlCache() const
{
    // The cached texts contain identifiers and NULLS clauses written for one dialect, so they
    // serve one database and dialect. The ORDER BY does not depend on the calculated fields, which
    // is why a change in their number drops just the SELECT list.
    const int dialect = m_db ? int(m_db->dialect()) : -1;
    if (m_db != m_sqlFor || dialect != m_sqlDialect) {
        m_sqlFor = m_db;
        m_sqlDialect = dialect;
        m_orderBySql[0].clear();
        m_orderBySql[1].clear();
        m_selectSql.clear();
    }
    // Calculated fields may be declared between two opens.
    if (d->selectCalcs != d->calcDefs.size()) {
        d->selectCalcs = d->calcDefs.size();
        m_selectSql.clear();
    }
}

QString Table::orderBy(bool forward) const
{
    checkSqlCache();
    QString &cached = m_orderBySql[forward ? 1 : 0];
    if (cached.isEmpty())
        cached = orderByText(forward);
    return cached;
}

QString Table::orderByText(bool forward) const
{
    const TableDef *def = tableDef();
    if (!def)
        return {};
    // Reading backward turns the index's direction round: forward on an ascending index and
    // backward on a descending one both give ascending SQL.
    const bool asc = forward != m_indexDescending;
    const bool pg = m_db->dialect() == Dialect::PostgreSQL;
    QStringList parts;
    for (const QString &f : pageOrder()) {
        // These starting values describe the row id, which has no catalog entry: an integer that
        // is not blank.
        FieldType t = FieldType::LargeInt;
        QString name = f;
        bool notNull = true;
        if (const ColumnDef *cd = def->column(f)) {
            t = cd->type;
            name = cd->name;
            notNull = def->primaryKey.contains(cd->name, Qt::CaseInsensitive);
        } else if (f.compare(kRowId, Qt::CaseInsensitive) != 0 || !def->primaryKey.isEmpty()) {
            // One unknown field drops the whole clause instead of leaving a partial order;
            // canPage() refuses such an order too.
            return {};
        }
        // Blanks first, as in the original indexes (PostgreSQL puts them last unless told).
        QString dir = asc ? QString() : QStringLiteral(" DESC");
        // Blanks must change ends with the direction, or a backward page would not be the mirror
        // of a forward one. SQLite treats NULL as the smallest value and does this by itself;
        // PostgreSQL needs it said for each column outside the primary key.
        if (pg && !notNull)
            dir += asc ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
        parts << columnSql(name, t) + dir;
    }
    return parts.isEmpty() ? QString()
                           : QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
}

// Asks for the rows that follow the given one in the reading direction, or that one too when
// inclusive. Going forward by Nombre and Id from ('Ana', 7), that means a later Nombre, or the
// same Nombre with an Id above 7.
QString Table::keyset(const QVector<QVariant> &from, bool forward, bool inclusive,
                      Params &params) const
{
    // Blanks come first in ascending order.
    const bool asc = forward != m_indexDescending;
    std::vector<KeysetColumn> cols;
    for (const QString &f : pageOrder()) {
        const int c = columnIndex(f);
        if (c < 0)
            throw Error(QStringLiteral("No se encuentra el campo '%1'.").arg(f));
        const ColumnInfo &ci = d->columns[c];
        // asc is given twice: once for the column's direction and once for the place of its
        // blanks, first when ascending and last when descending.
        cols.push_back({columnSql(ci.name, ci.type),
                        toDbValue(m_db->dialect(), ci.type, from.value(c)), asc, asc});
    }
    return keysetCondition(cols, inclusive, params);
}

ResultSet Table::fetchPage(const PageRequest &r)
{
    QStringList terms;
    Params params;
    baseWhere(terms, params, true, nullptr);
    if (!r.where.isEmpty()) {
        // The parentheses keep an OR inside the request's own condition from escaping the link,
        // range and filter terms it is joined to with AND.
        terms << QStringLiteral("(%1)").arg(r.where);
        params += r.params;
    }
    if (r.from)
        terms << keyset(*r.from, r.forward, r.inclusive, params);
    QString text = QStringLiteral("SELECT %1 FROM %2")
                       .arg(selectList(), sql::identifier(m_db->dialect(), m_tableName));
    if (!terms.isEmpty())
        text += QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
    // A backward page uses the reversed order so that LIMIT keeps the rows nearest to the starting
    // one: from Id 50 with a limit of 3, an ascending index gives 49, 48, 47, in that sequence.
    text += orderBy(r.forward);
    if (r.limit > 0)
        text += QStringLiteral(" LIMIT %1").arg(r.limit);
    // SQLite accepts OFFSET only after a LIMIT, so a request with an offset must carry a limit
    // too.
    if (r.offset > 0)
        text += QStringLiteral(" OFFSET %1").arg(r.offset);
    ResultSet rs = m_db->select(text, params, int(d->calcDefs.size()));
    describeColumns(rs);
    d->lookupsInRows = tableDef() && hasLookups(d->calcDefs);
    return rs;
}

bool Table::sqlExact() const
{
    QStringList terms;
    Params params;
    bool exact = false;
    // The terms are built just for the flag and then discarded; no rows are read.
    baseWhere(terms, params, true, &exact);
    return exact;
}

qint64 Table::countRows(const QVector<QVariant> *before)
{
    QStringList terms;
    Params params;
    baseWhere(terms, params, true, nullptr);
    // Counts the rows ahead of the given one, itself left out, which is its zero-based position:
    // the first row gives 0. Where sqlExact() is false the number may include rows that memory
    // would not show.
    if (before)
        terms << keyset(*before, false, false, params);
    QString text = QStringLiteral("SELECT COUNT(*) FROM %1")
                       .arg(sql::identifier(m_db->dialect(), m_tableName));
    if (!terms.isEmpty())
        text += QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
    return m_db->scalar(text, params).toLongLong();
}

namespace {

// Types whose comparison in SQL agrees with the one in memory (text compared by code
// point: plain bytes in SQLite, the "C" collation in PostgreSQL).
bool pushableType(FieldType t)
{
    // Shorter than the list in orderableType(): DateTime, Time, Float and Currency may order a
    // page but do not bound a range in SQL.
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

void Table::rangeWhere(QStringList &terms, Params &params, bool *exact) const
{
    bool dummy;
    bool &sure = exact ? *exact : dummy;
    sure = true;
    // Equality on the leading fields both ends share, then bounds on the first field where
    // they differ: every row of the range and perhaps a few more, which the check in memory
    // drops. A field whose comparison in SQL could differ from memory's ends the terms.
    const TableDef *def = tableDef();
    if (!m_hasRange)
        return;
    if (!def) {
        sure = false;
        return;
    }
    const QStringList fields = orderFields();
    const int n = std::max(m_rangeStart.size(), m_rangeEnd.size());
    for (int i = 0; i < n && i < fields.size(); ++i) {
        const ColumnDef *cd = def->column(fields[i]);
        if (!cd || !pushableType(cd->type) ||
            (cd->type == FieldType::String && m_indexCaseInsensitive)) {
            sure = false;
            return;
        }
        const bool hasStart = i < m_rangeStart.size(), hasEnd = i < m_rangeEnd.size();
        const QVariant s = hasStart ? canonicalValue(cd->type, m_rangeStart[i]) : QVariant();
        const QVariant e = hasEnd ? canonicalValue(cd->type, m_rangeEnd[i]) : QVariant();
        if ((hasStart && isNull(s)) || (hasEnd && isNull(e))) {
            sure = false;
            return; // blanks sort first in memory; SQL compares them with nothing
        }
        const QString col = columnSql(cd->name, cd->type);
        auto bind = [&](const QVariant &v) {
            // Numbered by the parameters already present, so names do not repeat: after one master
            // parameter, the first bound of the range is :r1.
            QString p = QStringLiteral(":r%1").arg(params.size());
            params.append({p, toDbValue(m_db->dialect(), cd->type, v)});
            return p;
        };
        // A range from (5, 10) to (5, 20) gives first field = 5 here, then second field >= 10 and
        // <= 20 on the next turn, and is exact. From (5, 10, 1) the same terms would also let (5,
        // 10, 0) through, so exact becomes false.
        if (hasStart && hasEnd && compareValue(s, e, false) == 0) {
            terms << col + QStringLiteral(" = ") + bind(s);
            continue;
        }
        // On a descending index the start of the range holds the higher value, so the >= and <=
        // below would be the wrong way round. The bound is left to rowInRange(), which reverses
        // the comparison.
        if (m_indexDescending) {
            sure = false;
            return;
        }
        if (hasStart)
            terms << col + QStringLiteral(" >= ") + bind(s);
        // With no start at this field, blanks belong to the range because they sort before any
        // end, and a plain <= would lose them. With a start they fall before it, so the simple
        // comparison is right.
        if (hasEnd)
            terms << (hasStart
                          ? col + QStringLiteral(" <= ") + bind(e)
                          : QStringLiteral("(%1 IS NULL OR %2 <= %3)")
                                .arg(sql::identifier(m_db->dialect(), cd->name), col, bind(e)));
        // Exact when no field after this one bounds the range further.
        sure =
            (!hasStart || m_rangeStart.size() <= i + 1) && (!hasEnd || m_rangeEnd.size() <= i + 1);
        return;
    }
}

QString Table::orderByClause() const
{
    return orderBy(true);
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
    // The fields of SetIndexFieldNames() win over a named index, and the key serves when neither
    // is set. Each of the two setters clears the other's choice, so the last one called decides.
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
    // Checked before anything changes, so an unknown field leaves the previous order in force. On
    // a closed table the names are accepted unchecked.
    for (const QString &f : fields.split(';', Qt::SkipEmptyParts))
        if (Active() && columnIndex(f.trimmed()) < 0)
            throw Error(QStringLiteral("No se encuentra el campo '%1'.").arg(f.trimmed()));
    if (Active())
        CheckBrowseMode();
    m_indexFields = fields;
    m_indexFromName.clear();
    // columnsVersion does not move when just the order changes, so the cached positions and range
    // ends are marked stale by hand. The SELECT list goes too, because it includes the order's
    // fields.
    m_orderColsVersion = -1;
    m_rangeVersion = -1;
    m_orderBySql[0].clear();
    m_orderBySql[1].clear();
    m_selectSql.clear();
    m_indexCaseInsensitive = false;
    m_indexDescending = false;
    if (Active())
        reorder();
}

void Table::SetColumns(const QStringList &fields)
{
    if (Active())
        throw Error(QStringLiteral("No se pueden cambiar las columnas de la tabla '%1' abierta.")
                        .arg(m_tableName));
    m_columns = fields;
    m_selectSql.clear();
}

void Table::SetIndexName(const QString &indexName)
{
    QStringList fields;
    bool ci = false, desc = false;
    // An empty name goes back to the order of the key. The index is looked up before any member is
    // touched, so a name not found leaves the order as it was.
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
    m_rangeVersion = -1;
    m_orderBySql[0].clear();
    m_orderBySql[1].clear();
    m_selectSql.clear();
    m_indexCaseInsensitive = ci;
    m_indexDescending = desc;
    if (Active())
        reorder();
}

const QList<int> &Table::orderColumns() const
{
    // Worked out again when the columns or the order change.
    if (m_orderColsVersion != d->columnsVersion) {
        m_orderCols.clear();
        for (const QString &f : pageOrder()) {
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
    static const QVariant none;
    for (int c : orderColumns()) {
        // A row shorter than the column list counts as blank in the missing places.
        int r = compareValue(c < a.size() ? a.at(c) : none, c < b.size() ? b.at(c) : none,
                             m_indexCaseInsensitive);
        // The direction covers the key fields added at the end as well, just as orderByText()
        // gives each part the same one.
        if (r != 0)
            return m_indexDescending ? -r : r;
    }
    return 0;
}

// A new order: rows held are sorted again, or read again by it when read in pages.
void Table::reorder()
{
    // Rows held whole are sorted in place when the new order cannot be paged or cached updates are
    // on; otherwise they are read again, so a table may start or stop being paged here.
    if (!d->paged && !(canPage() && !m_cachedUpdates)) {
        sortRows();
        rebuildVisible();
        notifyDataChanged();
        return;
    }
    // The row is copied because reloadRows() replaces the rows this pointer leads to. Afterwards
    // the record is found again from its values if just part of the table is held, or by its key
    // among the rows in memory.
    const QVector<QVariant> *cur = currentRow();
    const QVector<QVariant> at = cur ? *cur : QVector<QVariant>();
    reloadRows();
    if (d->paged && !at.isEmpty() && !(d->atStart && d->atEnd))
        showFoundRow(rowFromValues(at));
    else if (!at.isEmpty()) {
        const QString key = keyText(at);
        for (int i = 0; i < visibleCount(); ++i)
            if (keyText(visibleRow(i)) == key)
                d->cur = i;
    }
    d->bof = d->cur <= 0;
    d->eof = d->vis.empty();
    notifyDataChanged();
}

void Table::sortRows()
{
    if (orderColumns().isEmpty())
        return;
    // The database's order may differ from this one: for an index that ignores case it can deliver
    // 'B' before 'a', which is turned round here.
    auto less = [&](const RowPtr &a, const RowPtr &b) { return compareOrder(a->v, b->v) < 0; };
    // Rows read come sorted by the database; only new ones (or a new order) need sorting.
    if (!std::is_sorted(d->rows.begin(), d->rows.end(), less))
        std::stable_sort(d->rows.begin(), d->rows.end(), less);
}

// Negative when the row comes before the values in index order, whichever way the index runs. Just
// the leading fields given are compared, so the single value 5 on an index of two fields matches
// each row whose first field is 5.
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
    // Every row read or posted is checked: the ends' columns and values as the rows hold
    // them are worked out once for the range, the order and the columns (as compareOnIndex).
    if (m_rangeVersion != d->columnsVersion) {
        const QStringList fields = orderFields();
        auto ends = [&](const QVariantList &values, std::vector<std::pair<int, QVariant>> &out) {
            out.clear();
            for (int i = 0; i < fields.size() && i < values.size(); ++i) {
                const int c = columnIndex(fields[i]);
                if (c < 0)
                    throw Error(QStringLiteral("No se encuentra el campo '%1'.").arg(fields[i]));
                out.emplace_back(c, canonicalValue(d->columns[c].type, values[i]));
            }
        };
        ends(m_rangeStart, m_rangeFrom);
        ends(m_rangeEnd, m_rangeTo);
        // Set last, so that an unknown field thrown above leaves the ends stale and they are
        // worked out again next time.
        m_rangeVersion = d->columnsVersion;
    }
    static const QVariant none;
    auto compare = [&](const std::vector<std::pair<int, QVariant>> &end) {
        // An end with fewer values than the index has fields bounds just those. From (5, 10) to
        // (5), the row (5, 12) is inside and (5, 9) is not; an empty end sets no bound.
        for (const auto &[c, want] : end) {
            const int r =
                compareValue(c < row.size() ? row.at(c) : none, want, m_indexCaseInsensitive);
            if (r != 0)
                return m_indexDescending ? -r : r;
        }
        return 0;
    };
    return compare(m_rangeFrom) >= 0 && compare(m_rangeTo) <= 0;
}

// The leading index fields equal to values, as SQL.
QString Table::keyEquals(const QVariantList &values, Params &params) const
{
    const QStringList fields = orderFields();
    QStringList terms;
    for (int i = 0; i < values.size() && i < fields.size(); ++i) {
        const int c = columnIndex(fields[i]);
        if (c < 0)
            throw Error(QStringLiteral("No se encuentra el campo '%1'.").arg(fields[i]));
        const ColumnInfo &ci = d->columns[c];
        const QVariant v = toDbValue(m_db->dialect(), ci.type, canonicalValue(ci.type, values[i]));
        const QString col = columnSql(ci.name, ci.type);
        // In SQL a comparison with NULL is not true even for a blank field, so a blank value needs
        // IS NULL to find its rows.
        if (isNull(v)) {
            terms << col + QStringLiteral(" IS NULL");
        } else {
            const QString p = QStringLiteral(":fk%1").arg(params.size());
            terms << col + QStringLiteral(" = ") + p;
            params.append({p, v});
        }
    }
    return terms.join(QStringLiteral(" AND "));
}

bool Table::FindKey(const QVariantList &values)
{
    if (!Active())
        throw Error(QStringLiteral("El conjunto de datos no está abierto."));
    CheckBrowseMode();
    // Asks the database only when part of the rows is missing; once both ends of the table are
    // held, the scan below is enough.
    if (Paged() && !(d->atStart && d->atEnd)) {
        Params params;
        const QString where = keyEquals(values, params);
        QVector<QVariant> found;
        if (!seekRow(
                where, params,
                [&](const QVector<QVariant> &row) {
                    return compareOnIndex(row, values, values.size()) == 0;
                },
                &found))
            return false;
        showFound(found);
        return true;
    }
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
    if (Paged() && !(d->atStart && d->atEnd)) {
        // From a row made of the values and blanks after them: blanks come first.
        QVector<QVariant> from(d->columns.size() + 1);
        const QStringList fields = orderFields();
        // For the value 'M' on Nombre and Id, the starting row is ('M', blank). Blanks precede
        // each Id, so the inclusive page of one row begins at the first 'M' or, without one, at
        // the next name.
        for (int i = 0; i < values.size() && i < fields.size(); ++i) {
            const int c = columnIndex(fields[i]);
            if (c >= 0)
                from[c] = canonicalValue(d->columns[c].type, values[i]);
        }
        QVector<QVariant> found;
        bool ok = false;
        // On a descending index blanks come last, so that starting row would fall after the rows
        // being looked for. The search goes by the comparison in memory instead.
        if (m_indexDescending) {
            ok = seekRow(
                {}, {},
                [&](const QVector<QVariant> &row) {
                    return compareOnIndex(row, values, values.size()) >= 0;
                },
                &found);
        } else {
            PageRequest r;
            r.from = &from;
            r.inclusive = true;
            r.limit = 1;
            ResultSet rs = readPage(r);
            prepareLink();
            if (!rs.rows.isEmpty()) {
                found = makeRow(rs.rows.first(), rs)->v;
                ok = true;
            }
        }
        // No row is at or after the values, so the last one is the nearest.
        if (!ok) {
            Last();
            return;
        }
        showFound(found);
        // Checked in memory: the next row that shows.
        return;
    }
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
    // Kept as given: the conversion to the fields' types happens when the range is used, so it can
    // be set before the table is opened.
    m_rangeStart = start;
    m_rangeEnd = end;
    m_hasRange = true;
    m_rangeVersion = -1;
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
    // The cached ends need no reset: rowInRange() does not look at them without a range, and
    // SetRange() marks them stale.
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
    // Deletes every row of the table, whatever range, filter or master link is set on this
    // dataset.
    m_db->exec(QStringLiteral("DELETE FROM %1").arg(sql::identifier(m_db->dialect(), m_tableName)));
    if (Active()) {
        // Changes still held back belong to rows that are gone, so they are dropped before reading
        // again.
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
