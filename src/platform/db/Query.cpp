#include "Query.h"

#include "DatasetImpl.h"
#include "Errors.h"
#include "OrdenValores.h"

#include <QRegularExpression>

#include <algorithm>

namespace db {

namespace {

// Positions of ":Name" parameters in a statement, skipping quoted text, comments and
// PostgreSQL "::" casts.
struct ParamRef
{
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
            if (i + 1 < n && sql[i + 1] == ':') {
                ++i; // a cast
                continue;
            }
            int j = i + 1;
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

void Query::parseParams()
{
    const QString text = SQLText();
    if (text == m_parsedFor && (!m_params.empty() || text.isEmpty() || !text.contains(':')))
        return;
    std::vector<std::unique_ptr<Param>> old = std::move(m_params);
    m_params.clear();
    for (const ParamRef &r : findParams(text)) {
        bool seen = false;
        for (const auto &p : m_params)
            seen = seen || p->m_name.compare(r.name, Qt::CaseInsensitive) == 0;
        if (seen)
            continue;
        std::unique_ptr<Param> p;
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
    const_cast<Query *>(this)->parseParams();
    return int(m_params.size());
}

namespace {

// The statement with its parameters renamed one per occurrence and their values, so
// that a name used twice is bound twice and nothing of the text is spliced.
QString bindStatement(const QString &text, Dialect dialect,
                      const std::function<QVariant(const QString &)> &valueOf, Params *params)
{
    QString out;
    int last = 0;
    int k = 0;
    for (const ParamRef &r : findParams(text)) {
        out += text.mid(last, r.pos - last);
        QString holder = QStringLiteral(":p%1").arg(k++);
        out += holder;
        params->append({holder, toDbValue(dialect, FieldType::Unknown, valueOf(r.name))});
        last = r.pos + r.len;
    }
    out += text.mid(last);
    return out;
}

} // namespace

ResultSet Query::fetch()
{
    parseParams();
    // A detail query takes its parameters from the master's fields of the same names.
    Dataset *master = d->master ? d->master->dataset() : nullptr;
    if (master && master->Active())
        for (auto &p : m_params)
            if (Field *f = master->FindField(p->m_name))
                p->m_value = f->Value();
    Params params;
    QString sql = bindStatement(
        SQLText(), m_db->dialect(), [this](const QString &n) { return ParamByName(n).Value(); },
        &params);
    // Columns read from a declared table come with its types and widths.
    ResultSet rs = m_db->select(sql, params);
    // A live query over a declared table knows its columns by the table.
    if (const TableDef *def = tableDef())
        for (ColumnInfo &ci : rs.columns)
            if (ci.type == FieldType::Unknown)
                if (const ColumnDef *cd = def->column(ci.name)) {
                    ci.type = cd->type;
                    ci.size = cd->size;
                }
    return rs;
}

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
    d->keyColsValid = false;
}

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

QStringList Query::keyFields() const
{
    if (!m_updateKey.isEmpty())
        return m_updateKey;
    if (const TableDef *def = tableDef()) {
        if (def->primaryKey.isEmpty())
            return {QStringLiteral("tramonta_rowid")};
        return def->primaryKey;
    }
    return {};
}

void Query::SetIndexFieldNames(const QString &fields)
{
    m_indexFields = fields;
    if (!Active())
        return;
    sortRows();
    rebuildVisible();
    notifyDataChanged();
}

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
    auto menor = [&](const RowPtr &a, const RowPtr &b) {
        for (int c : cols)
            if (const int r = db::comparaParaOrden(a->v.value(c), b->v.value(c)); r != 0)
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

QVariantList Query::masterSignature() const
{
    Dataset *master = d->master ? d->master->dataset() : nullptr;
    if (!master || !master->Active())
        return {QStringLiteral("(sin maestro)")};
    QVariantList out;
    const_cast<Query *>(this)->parseParams();
    for (const auto &p : m_params)
        if (Field *f = master->FindField(p->m_name))
            out << f->Value();
    return out;
}

} // namespace db
