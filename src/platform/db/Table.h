#pragma once
// A dataset over one table, ordered by an index, with ranges and key search.
//
// Only the rows of the range (and of the master's link) are read, so a window that shows
// one record opens its table on that key without reading the whole table:
//
//   db::Table t(&db, "Recibo");                // index: the primary key unless set
//   t.SetRange({codigo}, {codigo});            // before Open(): reads that row alone
//   t.Open();
//   ... t.SetRange({otro}, {otro});            // move to another record: reads it alone
//
// FindKey, Locate and navigation work within the range. A record posted while a range is
// set (a new one, or one whose key moved outside it) stays visible and current until the
// range changes or the rows are read again (Refresh, CancelRange); to go on showing it,
// set the range to its key. CancelRange reads the whole table.

#include "Dataset.h"

namespace db {

class Table : public Dataset
{
public:
    explicit Table(Database *db, const QString &tableName = {});

    QString TableName() const { return m_tableName; }
    void SetTableName(const QString &name); // only while inactive

    // Order: the fields of an index ("Codigo", "Cliente;Codigo"), or a named index of
    // the catalog. The primary key when neither is set.
    void SetIndexFieldNames(const QString &fields);
    QString IndexFieldNames() const { return m_indexFields; }
    void SetIndexName(const QString &indexName);

    // Reads only these fields, beside those the table needs itself (the key, the fields of
    // its indexes and of its order, the master link's): a list reads what it shows and leaves
    // long texts and images on the server. Empty (the default): every column. Only while
    // inactive.
    void SetColumns(const QStringList &fields);

    // Key search on the index fields (leading fields may be given alone).
    bool FindKey(const QVariantList &values);
    void FindNearest(const QVariantList &values); // first row >= values, or the last

    // Range on the leading index fields, inclusive at both ends; reads the rows again
    // when open. Pending cached rows stay and show when they fall in the range.
    void SetRange(const QVariantList &start, const QVariantList &end);
    void CancelRange();

    // Deletes every row of the table (not only the visible ones).
    void EmptyTable();

    bool Exists() const;

protected:
    ResultSet fetch() override;
    QString updateTableName() const override { return m_tableName; }
    QStringList keyFields() const override;
    void sortRows() override;
    bool rowInRange(const QVector<QVariant> &row) const override;
    const TableDef *tableDef() const override;
    bool keepsSorted() const override { return true; }
    int compareOrder(const QVector<QVariant> &a, const QVector<QVariant> &b) const override;
    bool canPage() const override;
    ResultSet fetchPage(const PageRequest &r) override;
    bool sqlExact() const override;
    qint64 countRows(const QVector<QVariant> *before) override;

private:
    QStringList orderFields() const;
    // The index fields and then the key's, so that the order is the same every time.
    QStringList pageOrder() const;
    QString orderBy(bool forward) const;
    QString orderByText(bool forward) const;
    QString selectListText() const;
    // Built once for the table and its order (m_orderColsVersion resets them too).
    mutable QString m_orderBySql[2], m_selectSql;
    mutable const Database *m_sqlFor = nullptr;
    mutable int m_sqlDialect = -1;
    void checkSqlCache() const;
    QString keyset(const QVector<QVariant> &from, bool forward, bool inclusive,
                   Params &params) const;
    // The conditions of the rows shown that SQL carries; exact: all of them.
    void baseWhere(QStringList &terms, Params &params, bool withFilter, bool *exact) const;
    void describeColumns(ResultSet &rs) const;
    QString selectList() const;
    QString keyEquals(const QVariantList &values, Params &params) const;
    void reorder();
    const QList<int> &orderColumns() const;
    mutable QList<int> m_orderCols; // columns of orderFields(), for m_orderColsVersion
    mutable int m_orderColsVersion = -1;
    void rangeWhere(QStringList &terms, Params &params, bool *exact = nullptr) const;
    QString orderByClause() const;
    int compareOnIndex(const QVector<QVariant> &row, const QVariantList &values, int n) const;
    QStringList m_indexFromName; // fields of a named index
    bool m_indexCaseInsensitive = false;
    bool m_indexDescending = false;
    QString m_tableName;
    mutable const TableDef *m_def = nullptr; // of m_tableName, once found
    QString m_indexFields;
    QStringList m_columns; // SetColumns
    QVariantList m_rangeStart, m_rangeEnd;
    bool m_hasRange = false;
    // The range's ends as rowInRange compares them (column, value as the rows hold it), for
    // the columnsVersion m_rangeVersion; -1 after a change of range or order.
    mutable std::vector<std::pair<int, QVariant>> m_rangeFrom, m_rangeTo;
    mutable int m_rangeVersion = -1;
};

} // namespace db
