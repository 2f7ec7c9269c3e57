#pragma once
// Rows of a statement read when a report needs them: only the rows whose key is in the
// record filter (read in chunks, keys bound), kept in the filter's order; or every row when
// the report runs without a filter. A report over a table of millions then costs the rows
// it prints.

#include "RowSource.h"

#include "platform/db/Database.h"

#include <functional>

namespace report {

class SqlRows : public MemoryRowSource
{
public:
    // select: "SELECT ... FROM ... [WHERE ...]" without ORDER BY; keyExpr: the key column
    // as the statement names it ("pol.Codigo"); order: the order of an unfiltered read.
    SqlRows(db::Database &base, const QString &select, const QString &keyExpr,
            const QString &order = {});

    // Calculated columns appended to every row read, computed from the row.
    void addCalculated(const QString &field,
                       std::function<QVariant(const SqlRows &rows, const QVariantList &row)> f);
    // The value of a column in a row being read (for calculated columns).
    QVariant valueIn(const QVariantList &row, const QString &field) const;

    void setCodeFilter(const CodeFilter &filter) override;
    void first() override;
    // Reads the rows of these keys (in this order); an empty list reads none.
    void loadKeys(const QVariantList &keys);
    // Reads every row.
    void loadAll();
    // Reads the rows of a condition over the statement (values bound), in the key's order.
    void loadWhere(const QString &where, const db::Params &params);
    bool loaded() const { return m_loaded; }
    // The keys of the rows read, in their order.
    QVariantList keys() const { return m_keys; }

private:
    void read(const QString &where, const db::Params &params, QVector<QVariantList> &out);
    void add(const QVector<QVariantList> &rows);

    db::Database &m_base;
    QString m_select, m_key, m_order;
    QStringList m_calcNames;
    QList<std::function<QVariant(const SqlRows &, const QVariantList &)>> m_calc;
    QHash<QString, int> m_columns; // of the statement, lower case
    QVariantList m_keys;
    bool m_loaded = false;
};

} // namespace report
