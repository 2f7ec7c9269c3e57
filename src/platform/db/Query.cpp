/*
 * Runs a SQL text as a dataset: the text is scanned for parameters, each occurrence is renamed and
 * bound, and the rows come back whole, narrowed to some values of a field, or a page at a time.
 * Paging rests on a plan read from the statement's own ORDER BY and completed with a key;
 * pagedSource wraps the body, keyset turns a row into a condition, and fetchPage and countRows put
 * them together. Parameters and plan are kept beside the text they were made from, so an edited
 * statement is noticed at the next use.
 */
#include "Query.h"

#include "DatasetImpl.h"
#include "Dialect.h"
#include "Errors.h"
#include "OrdenValores.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace db {

namespace {

// Positions of ":Name" parameters in a statement, skipping quoted text, comments and
// PostgreSQL "::" casts.
struct ParamRef
{
    // Position of the colon; len counts it too, while name leaves it out. For ":Cli" at 10: pos
    // 10, len 4, name "Cli".
    int pos;
    int len;
    QString name;
};

QVector<ParamRef> findParams(const QString &sql)
{
    QVector<ParamRef> out;
    const int n = sql.length();
    for (int i = 0; i < n; ++i) {
        QChar c = sql[i];
        // A doubled quote inside quoted text is an escaped one, not the end: in 'it''s :x' both
        // middle quotes are skipped and :x stays text. Text left unclosed runs to the end.
        if (c == '\'' || c == '"') {
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            i = j;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            while (i < n && sql[i] != '\n')
                ++i;
        } else if (c == ':') {
            // Both colons are passed over, or "::text" would yield a parameter called "text".
            if (i + 1 < n && sql[i + 1] == ':') {
                ++i; // a cast
                continue;
            }
            int j = i + 1;
            // A name starts with a letter or underscore, so a colon before a digit is left in the
            // text as it is.
            if (j < n && (sql[j].isLetter() || sql[j] == '_')) {
                while (j < n && (sql[j].isLetterOrNumber() || sql[j] == '_'))
                    ++j;
                out.push_back(ParamRef{i, j - i, sql.mid(i + 1, j - i - 1)});
                i = j - 1;
            }
        }
    }
    return out;
}

} // namespace

Query::Query(Database *db, const QString &sql) : Dataset(db)
{
    if (!sql.isEmpty())
        SetSQL(sql);
}

// Hands out the lines themselves, so edits made through the reference cannot be seen here;
// parseParams finds them later by comparing texts.
QStringList &Query::SQL()
{
    // The caller is about to change the statement.
    if (Active())
        Close();
    return m_sql;
}

void Query::SetSQL(const QString &text)
{
    if (Active())
        Close();
    m_sql = text.split('\n');
    parseParams();
}

QString Query::SQLText() const
{
    return m_sql.join('\n');
}

// Brings m_params into line with the text: one Param per distinct name, in order of first
// appearance. It is cheap to call before any use, since an unchanged text normally returns at
// once.
void Query::parseParams()
{
    const QString text = SQLText();
    if (text == m_parsedFor && (!m_params.empty() || text.isEmpty() || !text.contains(':')))
        return;
    // Parameters whose names survive an edit keep their objects, and so their values and the
    // references ParamByName gave out; those whose names are gone are destroyed with this vector.
    std::vector<std::unique_ptr<Param>> old = std::move(m_params);
    m_params.clear();
    for (const ParamRef &r : findParams(text)) {
        bool seen = false;
        // Names match without regard to case, so ":Cli" and ":CLI" share one Param.
        for (const auto &p : m_params)
            seen = seen || p->m_name.compare(r.name, Qt::CaseInsensitive) == 0;
        if (seen)
            continue;
        std::unique_ptr<Param> p;
        // A Param taken over leaves a null pointer behind in the old list, hence the test of o.
        for (auto &o : old)
            if (o && o->m_name.compare(r.name, Qt::CaseInsensitive) == 0)
                p = std::move(o);
        if (!p) {
            p = std::make_unique<Param>();
            p->m_name = r.name;
        }
        m_params.push_back(std::move(p));
    }
    m_parsedFor = text;
}

// The reference stays good until a later parse finds the name gone from the statement.
Param &Query::ParamByName(const QString &name)
{
    parseParams();
    for (auto &p : m_params)
        if (p->m_name.compare(name, Qt::CaseInsensitive) == 0)
            return *p;
    throw Error(QStringLiteral("No se encuentra el parámetro '%1'.").arg(name));
}

int Query::ParamCount() const
{
    // Parsing is put off until needed, even from a const method; it changes only what is derived
    // from the text.
    const_cast<Query *>(this)->parseParams();
    return int(m_params.size());
}

namespace {

// The statement with its parameters renamed one per occurrence and their values, so
// that a name used twice is bound twice and nothing of the text is spliced.
QString bindStatement(const QString &text, Dialect dialect,
                      const std::function<QVariant(const QString &)> &valueOf, Params *params,
                      const QString &prefix = QStringLiteral(":p"))
{
    // With the default prefix, "a = :x OR b = :x" becomes "a = :p0 OR b = :p1" with two entries in
    // params, both holding the value of x.
    QString out;
    int last = 0;
    int k = 0;
    for (const ParamRef &r : findParams(text)) {
        out += text.mid(last, r.pos - last);
        QString holder = prefix + QString::number(k++);
        out += holder;
        params->append({holder, toDbValue(dialect, FieldType::Unknown, valueOf(r.name))});
        last = r.pos + r.len;
    }
    out += text.mid(last);
    return out;
}

} // namespace

// The text may be only a piece of the statement, as the paging body is, but the parameters are
// those of the whole statement. New entries are appended to params, so the prefix must differ from
// the other names already there.
QString Query::boundText(const QString &text, Params *params, const QString &prefix)
{
    parseParams();
    // A detail query takes its parameters from the master's fields of the same names.
    Dataset *master = d->master ? d->master->dataset() : nullptr;
    // The master's values are written into the parameters and stay there after it closes. A
    // parameter with no field of its name in the master keeps the value it was given.
    if (master && master->Active())
        for (auto &p : m_params)
            if (Field *f = master->FindField(p->m_name))
                p->m_value = f->Value();
    return bindStatement(
        text, m_db->dialect(), [this](const QString &n) { return ParamByName(n).Value(); }, params,
        prefix);
}

ResultSet Query::fetch()
{
    Params params;
    const QString sql = boundText(SQLText(), &params, QStringLiteral(":p"));
    // Columns read from a declared table come with its types and widths; each row comes
    // with room for the calculated fields, so that it becomes the dataset's row as read.
    ResultSet rs = m_db->select(sql, params, int(d->calcDefs.size()));
    // A live query over a declared table knows its columns by the table.
    if (const TableDef *def = tableDef())
        for (ColumnInfo &ci : rs.columns)
            if (ci.type == FieldType::Unknown)
                if (const ColumnDef *cd = def->column(ci.name)) {
                    // Only a type still Unknown is filled in; one that came with the result is
                    // left alone, and so is its size.
                    ci.type = cd->type;
                    ci.size = cd->size;
                }
    return rs;
}

bool Query::fetchWhereIn(const QString &field, const QVariantList &values, ResultSet *out)
{
    // The statement as it stands, narrowed to those rows: the same columns, read fresh.
    Params params;
    // The statement becomes a subquery, where a closing semicolon would be a syntax error.
    QString text = boundText(SQLText(), &params, QStringLiteral(":p")).trimmed();
    while (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    // These holders are ":r0", ":r1" and so on, apart from the statement's own ":p0", ":p1",
    // because both lists are bound together.
    QStringList holders;
    for (const QVariant &v : values) {
        holders << QStringLiteral(":r%1").arg(holders.size());
        params.append({holders.last(), v});
    }
    // The three texts go into one arg() call, which replaces in a single pass: a "%2" within the
    // statement, as in LIKE '%2', is not taken for a placeholder.
    try {
        *out = m_db->select(QStringLiteral("SELECT * FROM (%1) filas WHERE filas.%2 IN (%3)")
                                .arg(text, sql::identifier(m_db->dialect(), field),
                                     holders.join(QStringLiteral(", "))),
                            params, int(d->calcDefs.size()));
    } catch (const Error &) {
        // A statement that cannot be read so (two columns of that name): read it whole.
        if (m_db->inTransaction())
            throw;
        // The caller can fall back only outside a transaction. Inside one the error goes up, since
        // PostgreSQL refuses further statements after a failure until a rollback, and reading
        // everything would fail as well.
        return false;
    }
    return true;
}

// Binds the parameters as they stand, without first refreshing them from the master's fields as
// boundText does.
int Query::ExecSQL()
{
    parseParams();
    Params params;
    QString sql = bindStatement(
        SQLText(), m_db->dialect(), [this](const QString &n) { return ParamByName(n).Value(); },
        &params);
    return m_db->exec(sql, params);
}

void Query::SetUpdateTable(const QString &table, const QStringList &keyFields)
{
    m_updateTable = table;
    m_updateKey = keyFields;
    // keyFields() puts this key before any other, so key columns worked out earlier no longer
    // hold.
    d->keyColsValid = false;
}

// A table set by SetUpdateTable wins; otherwise it is the name after the first FROM anywhere in
// the text, subqueries included. "select * from Cliente c" gives "Cliente".
QString Query::updateTableName() const
{
    if (!m_live)
        return {};
    if (!m_updateTable.isEmpty())
        return m_updateTable;
    static const QRegularExpression from(QStringLiteral("\\bFROM\\s+([A-Za-z_][A-Za-z0-9_.]*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    auto m = from.match(SQLText());
    return m.hasMatch() ? m.captured(1) : QString();
}

// The sources are tried in order: the key given with the update table, the declared table's
// primary key, then the paging key. An empty list means that rows have no known key.
QStringList Query::keyFields() const
{
    if (!m_updateKey.isEmpty())
        return m_updateKey;
    if (const TableDef *def = tableDef()) {
        // A table declared without a primary key is known by its row identifier column.
        if (def->primaryKey.isEmpty())
            return {QStringLiteral("tramonta_rowid")};
        return def->primaryKey;
    }
    // A read-only query read in pages knows its rows by the paging key.
    if (!m_live && !m_pagingKey.isEmpty()) {
        const PagingPlan &plan = pagingPlan();
        if (plan.ok) {
            QStringList out;
            // A key such as "p.Codigo" is reduced to "Codigo" and looked up in the plan, which
            // gives the name with the result column's own spelling.
            for (const QString &k : m_pagingKey.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                const QString name = k.trimmed().section(QLatin1Char('.'), -1);
                for (const PagingPlan::Item &it : plan.order)
                    if (it.column.compare(name, Qt::CaseInsensitive) == 0)
                        out << it.column;
            }
            return out;
        }
    }
    return {};
}

void Query::SetIndexFieldNames(const QString &fields)
{
    // A field that is not there is refused before anything changes.
    for (const QString &f : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (Active() && columnIndex(f.trimmed()) < 0)
            throw Error(QStringLiteral("No se encuentra el campo '%1'.").arg(f.trimmed()));
    if (Active())
        CheckBrowseMode();
    // Rows sorted in memory and no order now: they are read again in the statement's own.
    const bool cleared = fields.trimmed().isEmpty() && !m_indexFields.trimmed().isEmpty();
    // Stored before the choice below, because canPage() reads it: an order in memory rules paging
    // out, and an empty one may allow it again.
    m_indexFields = fields;
    if (!Active())
        return;
    // Rows already whole in memory are simply sorted. They are read again when they came in pages,
    // when they could now come in pages with no cached updates pending, or when an order was just
    // removed.
    if (!d->paged && !(canPage() && !m_cachedUpdates) && !cleared) {
        sortRows();
        rebuildVisible();
        notifyDataChanged();
        return;
    }
    // Rows sorted in memory are all of them, and the statement's order is read by pages or
    // whole again: either way the rows are read anew, staying on the record.
    const QVector<QVariant> *cur = currentRow();
    // A copy, since reloadRows() replaces the rows that cur points into.
    const QVector<QVariant> at = cur ? *cur : QVector<QVariant>();
    reloadRows();
    // With only part of the rows loaded, the record may lie outside the window, so searching the
    // visible rows would not be enough.
    if (d->paged && !at.isEmpty() && !windowWhole()) {
        showFoundRow(rowFromValues(at));
    } else {
        // By its key; rows without one by their values.
        const QString key = at.isEmpty() ? QString() : keyText(at);
        // The first row is the fallback when the old record is no longer there; -1 stands for no
        // rows.
        d->cur = d->vis.empty() ? -1 : 0;
        for (int i = 0; !at.isEmpty() && i < visibleCount(); ++i)
            if (key.isEmpty() ? visibleRow(i) == at : keyText(visibleRow(i)) == key) {
                d->cur = i;
                break;
            }
    }
    d->bof = d->cur <= 0;
    d->eof = d->vis.empty();
    notifyDataChanged();
}

// Sorts the loaded rows by the fields of m_indexFields, the first deciding and the later ones
// breaking ties. The fields are all resolved first, so an unknown one throws with the order
// untouched.
void Query::sortRows()
{
    QList<int> cols;
    for (const QString &f : m_indexFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int c = columnIndex(f.trimmed());
        if (c < 0)
            throw Error(QStringLiteral("No se encuentra el campo '%1'.").arg(f.trimmed()));
        cols << c;
    }
    if (cols.isEmpty())
        return;
    // The values are compared where they are, not copied out for each comparison.
    static const QVariant blank;
    // A row may hold fewer values than there are columns; what is missing counts as blank and
    // sorts first. The shared blank lets a reference be returned.
    auto at = [](const Row &r, int c) -> const QVariant & {
        return c < r.v.size() ? r.v.at(c) : blank;
    };
    // Case is ignored in text, so "casa" and "CASA" tie and the next field decides. Rows equal in
    // every field give false both ways, as the sort requires, and the stable sort leaves them in
    // their previous order.
    auto menor = [&](const RowPtr &a, const RowPtr &b) {
        for (int c : cols)
            if (const int r = db::comparaParaOrden(at(*a, c), at(*b, c)); r != 0)
                return r < 0;
        return false;
    };
    // Rows read in the order asked need no sorting.
    if (!std::is_sorted(d->rows.begin(), d->rows.end(), menor))
        std::stable_sort(d->rows.begin(), d->rows.end(), menor);
}

void Query::masterChanged()
{
    Dataset::masterChanged();
}

// The master's values that this query's parameters would take, in parameter order. Two equal
// signatures mean the same binding from the master, even if its other fields changed.
QVariantList Query::masterSignature() const
{
    Dataset *master = d->master ? d->master->dataset() : nullptr;
    // A marker rather than an empty list, which is what an active master sharing no field name
    // with the parameters gives.
    if (!master || !master->Active())
        return {QStringLiteral("(sin maestro)")};
    QVariantList out;
    const_cast<Query *>(this)->parseParams();
    for (const auto &p : m_params)
        if (Field *f = master->FindField(p->m_name))
            out << f->Value();
    return out;
}

// ---- paging -------------------------------------------------------------------------

namespace {

// The words and commas of a statement outside parentheses, quotes and comments.
struct TopLevel
{
    struct Word
    {
        // Offsets into the scanned text, end being one past the last character, so that callers
        // can cut the original by them.
        int pos, end;
        QString upper;
    };
    QVector<Word> words;
    QVector<int> commas;
};

bool wordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Gives the outline of a statement: in "SELECT a, (SELECT b FROM t) FROM u" the inner SELECT and
// FROM are not reported, so the words found are those of the outer statement.
TopLevel scanTopLevel(const QString &sql)
{
    TopLevel out;
    const int n = sql.length();
    int depth = 0;
    for (int i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            // Steps two characters over a doubled quote and stops at the one that really closes.
            while (j < n && !(sql[j] == c && !(j + 1 < n && sql[j + 1] == c)))
                j += sql[j] == c ? 2 : 1;
            i = j;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int e = sql.indexOf(QLatin1String("*/"), i + 2);
            // Leaves i on the closing slash, which the loop then passes; a comment never closed
            // swallows the rest.
            i = e < 0 ? n : e + 1;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (depth == 0 && c == QLatin1Char(',')) {
            out.commas << i;
        } else if (wordChar(c)) {
            // The word is consumed whole even when it is not recorded, so its tail is not read as
            // another word. The test for a colon also drops the type of a cast: "x::text" gives
            // just X.
            int j = i;
            while (j < n && wordChar(sql[j]))
                ++j;
            // Parameters (":name") and numbers are no words.
            if (depth == 0 && !c.isDigit() && !(i > 0 && sql[i - 1] == QLatin1Char(':')))
                out.words.push_back({i, j, sql.mid(i, j - i).toUpper()});
            i = j - 1;
        }
    }
    return out;
}

// "a, f(b, c), d" gives three items, as the comma inside the parentheses does not count. Empty
// text gives one empty item, which the select and order parsers refuse.
QStringList splitTopLevel(const QString &text)
{
    QStringList out;
    int last = 0;
    for (int c : scanTopLevel(text).commas) {
        out << text.mid(last, c - last).trimmed();
        last = c + 1;
    }
    out << text.mid(last).trimmed();
    return out;
}

// For comparing expressions only: "F( a, B )" and "f(a,b)" come out the same.
QString normalized(const QString &expr)
{
    QString out;
    for (QChar c : expr)
        if (!c.isSpace())
            out += c.toLower();
    return out;
}

// Accepts names joined by dots, such as "c.Nombre", and nothing with quotes, spaces or operators.
bool plainName(const QString &text)
{
    static const QRegularExpression re(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)*$"));
    return re.match(text).hasMatch();
}

struct SelectItem
{
    QString expr, name;
};

// An item of the select list: its expression and the name of its result column; false
// when the column has no name of its own that a statement around it could use.
bool parseSelectItem(const QString &text, SelectItem *out)
{
    const QString t = text.trimmed();
    // A star hides how many columns there are and what they are called, and a quoted alias is not
    // handled, so both are refused.
    if (t.isEmpty() || t == QLatin1String("*") || t.endsWith(QLatin1String(".*")) ||
        t.endsWith(QLatin1Char('"')))
        return false;
    const auto words = scanTopLevel(t).words;
    // The last word is an alias only if it reaches the end of the item; in "SUM(x)" the
    // parenthesis comes last and there is no name.
    if (!words.isEmpty() && words.last().end == t.size()) {
        const TopLevel::Word &w = words.last();
        // "SUM(x) AS Total" splits into SUM(x) and Total. The AS of a CAST is inside parentheses
        // and is not seen here.
        if (words.size() >= 2 && words[words.size() - 2].upper == QLatin1String("AS")) {
            out->name = t.mid(w.pos);
            out->expr = t.left(words[words.size() - 2].pos).trimmed();
            return !out->expr.isEmpty();
        }
        // "expression name": a word after a space that no operator or keyword precedes.
        static const QSet<QString> notAlias{"END",  "NULL", "TRUE", "FALSE", "ASC",    "DESC",
                                            "IS",   "NOT",  "AND",  "OR",    "LIKE",   "THEN",
                                            "ELSE", "WHEN", "IN",   "CASE",  "BETWEEN"};
        // "c.Nombre Titular" gives the name Titular, while "a + b" and "a IS NULL" are recognised
        // as expressions without one. "CASE ... END Estado" is also turned down, because END
        // precedes the name: it needs AS.
        if (w.pos > 0 && t[w.pos - 1].isSpace() && !notAlias.contains(w.upper)) {
            const QString before = t.left(w.pos).trimmed();
            const QChar last = before.isEmpty() ? QChar() : before.back();
            const bool prevKeyword = words.size() >= 2 &&
                                     words[words.size() - 2].end == before.size() &&
                                     notAlias.contains(words[words.size() - 2].upper);
            if ((wordChar(last) || last == QLatin1Char(')') || last == QLatin1Char('\'')) &&
                !prevKeyword) {
                out->name = t.mid(w.pos);
                out->expr = before;
                return true;
            }
        }
    }
    if (!plainName(t))
        return false;
    out->expr = t;
    out->name = t.section(QLatin1Char('.'), -1);
    return true;
}

// The result column an order item (or a key field) names: by position, by the expression
// that gives it, or by its name; empty when none.
QString orderColumn(const QString &expr, const std::vector<SelectItem> &items)
{
    bool isNumber = false;
    const int pos = expr.toInt(&isNumber);
    // Positions count from 1, as in SQL; one outside the list names nothing.
    if (isNumber)
        return pos >= 1 && pos <= int(items.size()) ? items[pos - 1].name : QString();
    // With "c.Nombre AS Titular" in the list, ordering by c.Nombre finds Titular, the name that
    // the wrapped statement exposes.
    const QString n = normalized(expr);
    for (const SelectItem &it : items)
        if (normalized(it.expr) == n)
            return it.name;
    // Only an undotted name can mean a result column; a qualified one refers to a table and had to
    // match an expression above.
    if (plainName(expr) && !expr.contains(QLatin1Char('.')))
        for (const SelectItem &it : items)
            if (it.name.compare(expr, Qt::CaseInsensitive) == 0)
                return it.name;
    return {};
}

} // namespace

void Query::SetPagingKey(const QString &keyFields)
{
    // The plan is kept: it is made again only when the text or the key it was made for
    // changed (a list sets the same key on every search).
    m_pagingKey = keyFields;
    // A read-only query may take its key columns from the paging key.
    d->keyColsValid = false;
}

// Reads from the text whether the statement can be paged and by which columns, giving up at the
// first thing it cannot read with certainty. The caller must check ok before using the rest.
const Query::PagingPlan &Query::pagingPlan() const
{
    const QString text = SQLText();
    const int dialect = m_db ? int(m_db->dialect()) : -1;
    if (m_plan.forText == text && m_plan.forKey == m_pagingKey && m_plan.dialect == dialect)
        return m_plan;
    PagingPlan plan;
    plan.forText = text;
    plan.forKey = m_pagingKey;
    plan.dialect = dialect;
    // The early returns below hand out this plan, which has no order but carries its text, key and
    // dialect, so a statement that cannot be paged is not analysed again at each call.
    m_plan = plan;
    // Nulls sort first in SQLite, last in PostgreSQL, unless the order says otherwise.
    const bool nullsLow = dialect == int(Dialect::SQLite);
    const TopLevel top = scanTopLevel(text);
    // Positions of the outer clauses: the select list lies between selectEnd and fromAt, and the
    // body ends at orderAt. Subqueries and window clauses sit in parentheses and do not disturb
    // them.
    int orderAt = -1, orderEnd = -1, selectEnd = -1, fromAt = -1;
    for (int i = 0; i < top.words.size(); ++i) {
        const TopLevel::Word &w = top.words[i];
        if (w.upper == QLatin1String("SELECT") && selectEnd < 0) {
            selectEnd = w.end;
            if (i + 1 < top.words.size() && (top.words[i + 1].upper == QLatin1String("DISTINCT") ||
                                             top.words[i + 1].upper == QLatin1String("ALL")))
                selectEnd = top.words[i + 1].end;
        } else if (w.upper == QLatin1String("FROM") && selectEnd >= 0 && fromAt < 0) {
            fromAt = w.pos;
        } else if (w.upper == QLatin1String("ORDER") && i + 1 < top.words.size() &&
                   top.words[i + 1].upper == QLatin1String("BY")) {
            orderAt = w.pos;
            orderEnd = top.words[i + 1].end;
        } else if (orderAt >= 0 &&
                   (w.upper == QLatin1String("LIMIT") || w.upper == QLatin1String("OFFSET") ||
                    w.upper == QLatin1String("FETCH") || w.upper == QLatin1String("FOR"))) {
            // The body is cut at ORDER BY, so a limit or lock written after it would be lost.
            return m_plan;
        }
    }
    // Without an order of its own the statement has no fixed sequence in which one page could
    // follow another.
    if (orderAt < 0 || selectEnd < 0 || fromAt < 0 || fromAt > orderAt)
        return m_plan;
    // The select list: every column named, no name twice.
    std::vector<SelectItem> items;
    QSet<QString> names;
    for (const QString &t : splitTopLevel(text.mid(selectEnd, fromAt - selectEnd))) {
        SelectItem it;
        // The body becomes a subquery whose columns are reached by name, so a nameless or repeated
        // one, whatever its case, would be ambiguous from outside.
        if (!parseSelectItem(t, &it) || !plainName(it.name) || names.contains(it.name.toLower()))
            return m_plan;
        names.insert(it.name.toLower());
        items.push_back(it);
    }
    // A column already in the order adds nothing when it comes again, so its first appearance
    // stands.
    auto has = [&](const QString &column) {
        for (const PagingPlan::Item &o : plan.order)
            if (o.column.compare(column, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    QString orderText = text.mid(orderEnd).trimmed();
    while (orderText.endsWith(QLatin1Char(';')))
        orderText.chop(1);
    for (QString o : splitTopLevel(orderText)) {
        PagingPlan::Item item;
        bool explicitNulls = false;
        auto words = scanTopLevel(o).words;
        // Reads words and o by reference: both must be renewed together after each cut, or the
        // positions would no longer match.
        auto lastIs = [&](const char *w) {
            return !words.isEmpty() && words.last().upper == QLatin1String(w) &&
                   words.last().end == o.size();
        };
        // The item is peeled from its end: "Nombre COLLATE NOCASE DESC NULLS LAST" loses NULLS
        // LAST, then DESC, then the collation, leaving Nombre as the column.
        if (words.size() >= 2 && words[words.size() - 2].upper == QLatin1String("NULLS") &&
            (lastIs("FIRST") || lastIs("LAST"))) {
            explicitNulls = true;
            item.nullsFirst = lastIs("FIRST");
            o = o.left(words[words.size() - 2].pos).trimmed();
            words = scanTopLevel(o).words;
        }
        if (lastIs("ASC") || lastIs("DESC")) {
            item.asc = lastIs("ASC");
            o = o.left(words.last().pos).trimmed();
            words = scanTopLevel(o).words;
        }
        // In SQLite nulls come first ascending and last descending; in PostgreSQL it is the
        // reverse. Comparing the two flags covers all four cases.
        if (!explicitNulls)
            item.nullsFirst = nullsLow == item.asc;
        for (const TopLevel::Word &w : words)
            if (w.upper == QLatin1String("COLLATE")) {
                item.collate = o.mid(w.end).trimmed();
                o = o.left(w.pos).trimmed();
                break;
            }
        item.column = orderColumn(o, items);
        // Ordering by something outside the select list cannot be paged, since the value is needed
        // from a row already read to continue after it.
        if (item.column.isEmpty())
            return m_plan;
        if (!has(item.column))
            plan.order.push_back(item);
    }
    // Made unique by the key.
    for (const QString &k : m_pagingKey.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // With ORDER BY Ciudad and key Codigo the order is Ciudad, Codigo, so two rows in one city
        // still have distinct places. The key must really be unique, or rows tied across a page
        // boundary could be skipped.
        PagingPlan::Item item;
        item.column = orderColumn(k.trimmed(), items);
        if (item.column.isEmpty())
            return m_plan;
        item.nullsFirst = nullsLow;
        if (!has(item.column))
            plan.order.push_back(item);
    }
    plan.body = text.left(orderAt).trimmed();
    plan.ok = !plan.order.empty();
    m_plan = plan;
    return m_plan;
}

// Pages arrive in the statement's order, which an order in memory or a filter would contradict.
// The simple tests go first, so the text is analysed only when they pass.
bool Query::canPage() const
{
    return m_db && !m_pagingKey.isEmpty() && !m_live && m_indexFields.isEmpty() && !m_filtered &&
           pagingPlan().ok;
}

// Wrapping lets the added conditions name result columns, even computed ones like SUM(x) AS Total,
// which the statement's own WHERE could not. The text must begin with "SELECT *", which countRows
// replaces.
QString Query::pagedSource(Params &params)
{
    // The body's parameters are named apart from those of the conditions added around it.
    return QStringLiteral("SELECT * FROM (%1) tramonta_pag")
        .arg(boundText(pagingPlan().body, &params, QStringLiteral(":qp")));
}

// Builds the condition for the rows that follow a given row in the reading direction, with that
// row itself when inclusive. It needs the dataset's columns, whose types convert the values.
QString Query::keyset(const QVector<QVariant> &from, bool forward, bool inclusive,
                      Params &params) const
{
    // Nulls where the statement's order puts them.
    std::vector<KeysetColumn> cols;
    for (const PagingPlan::Item &it : pagingPlan().order) {
        const int c = columnIndex(it.column);
        if (c < 0)
            throw Error(QStringLiteral("No se encuentra el campo '%1'.").arg(it.column));
        const ColumnInfo &ci = d->columns[c];
        QString col = sql::identifier(m_db->dialect(), ci.name);
        // The comparison must use the collation of the ORDER BY, or the page would start at a
        // different place from where the last one ended.
        if (!it.collate.isEmpty())
            col += QStringLiteral(" COLLATE ") + it.collate;
        cols.push_back({col, toDbValue(m_db->dialect(), ci.type, from.value(c)), forward == it.asc,
                        forward == it.nullsFirst});
    }
    return keysetCondition(cols, inclusive, params);
}

// Rows come back nearest to the starting row first, so a page read backward arrives in reverse
// order.
ResultSet Query::fetchPage(const PageRequest &r)
{
    Params params;
    QString text = pagedSource(params);
    QStringList terms;
    if (!r.where.isEmpty()) {
        // The parentheses keep an OR inside the caller's condition from escaping the AND that
        // joins it to the keyset.
        terms << QStringLiteral("(%1)").arg(r.where);
        params += r.params;
    }
    if (r.from)
        terms << keyset(*r.from, r.forward, r.inclusive, params);
    if (!terms.isEmpty())
        text += QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
    const bool nullsLow = m_db->dialect() == Dialect::SQLite;
    QStringList order;
    for (const PagingPlan::Item &it : pagingPlan().order) {
        // Reading backward turns both the direction and the side of the nulls, giving an exact
        // mirror. On SQLite an ascending column read backward has its nulls last, which is already
        // the default for DESC, so nothing more is written.
        const bool asc = r.forward == it.asc, nullsFirst = r.forward == it.nullsFirst;
        QString o = sql::identifier(m_db->dialect(), it.column);
        if (!it.collate.isEmpty())
            o += QStringLiteral(" COLLATE ") + it.collate;
        if (!asc)
            o += QStringLiteral(" DESC");
        // Written only where it differs from the database's own, so that indexes serve.
        if (nullsFirst != (nullsLow == asc))
            o += nullsFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
        order << o;
    }
    text += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    if (r.limit > 0)
        text += QStringLiteral(" LIMIT %1").arg(r.limit);
    // SQLite accepts OFFSET only after LIMIT, so a request with an offset must carry a limit
    // there.
    if (r.offset > 0)
        text += QStringLiteral(" OFFSET %1").arg(r.offset);
    return m_db->select(text, params, int(d->calcDefs.size()));
}

// Counts all the rows, or those strictly before the given row, which is that row's position
// counted from 0: the first row gives 0.
qint64 Query::countRows(const QVector<QVariant> *before)
{
    Params params;
    QString text = pagedSource(params);
    // Eight characters are exactly the leading "SELECT *"; the subquery and its parameters stay as
    // they are.
    text.replace(0, 8, QStringLiteral("SELECT COUNT(*)"));
    if (before)
        text += QStringLiteral(" WHERE ") + keyset(*before, false, false, params);
    return m_db->scalar(text, params).toLongLong();
}

} // namespace db
