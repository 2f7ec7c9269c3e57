#pragma once
// A dataset over an SQL statement, built line by line as the windows do, with bound
// parameters. A live query (RequestLive) writes its changes back to one table.

#include "Dataset.h"

namespace db {

class Param
{
public:
    QString Name() const { return m_name; }
    QVariant Value() const { return m_value; }
    void SetValue(const QVariant &v) { m_value = v; }
    void SetAsString(const QString &s) { m_value = s; }
    void SetAsInteger(int v) { m_value = v; }
    void SetAsFloat(double v) { m_value = v; }
    void SetAsDate(const QDate &d) { m_value = d; }
    void Clear() { m_value = QVariant(); }
    bool IsNull() const { return !m_value.isValid() || m_value.isNull(); }

private:
    friend class Query;
    QString m_name;
    QVariant m_value;
};

class Query : public Dataset
{
public:
    explicit Query(Database *db, const QString &sql = {});

    // The statement as lines; changing it closes the query.
    QStringList &SQL();
    void SetSQL(const QString &text);
    QString SQLText() const;

    // ":Name" parameters of the text, found when the text changes.
    Param &ParamByName(const QString &name); // throws db::Error when absent
    int ParamCount() const;

    // Runs a statement that returns no rows; answers the rows affected.
    int ExecSQL();

    // Live: the rows of a single-table SELECT can be edited and are written back to
    // that table by its key (the catalog's primary key unless set here).
    void SetRequestLive(bool on) { m_live = on; }
    bool RequestLive() const { return m_live; }
    void SetUpdateTable(const QString &table, const QStringList &keyFields = {});

    // The order of the rows held, as a client dataset keeps it: fields separated by ';'
    // (result columns or calculated fields), ascending, blanks first; empty: as read. The
    // current record stays current.
    void SetIndexFieldNames(const QString &fields);
    QString IndexFieldNames() const { return m_indexFields; }

    // Read in pages, as tables are: a read-only statement ordered by its ORDER BY, made
    // unique by keyFields (result columns that identify a row, ';'-separated; added to the
    // order when it lacks them), shows its first page after reading one page; moving,
    // Locate, bookmarks and RecordCount go to the database. The rows are read through the
    // statement as a subquery, so the order may name only result columns (by name, by the
    // expression that gives them, or by position). A statement that cannot be followed
    // so (no ORDER BY; LIMIT, OFFSET or FOR after it; "*" or an unnamed or repeated column
    // in its select list), a live query, an engine filter or an order set with
    // SetIndexFieldNames read every row as before. Empty: off (the default).
    void SetPagingKey(const QString &keyFields);
    QString PagingKey() const { return m_pagingKey; }

protected:
    ResultSet fetch() override;
    bool fetchWhereIn(const QString &field, const QVariantList &values, ResultSet *out) override;
    QString updateTableName() const override;
    QStringList keyFields() const override;
    void masterChanged() override;
    void sortRows() override;
    bool linkFiltersRows() const override { return false; }
    QVariantList masterSignature() const override;
    bool canPage() const override;
    ResultSet fetchPage(const PageRequest &r) override;
    bool sqlExact() const override { return true; }
    qint64 countRows(const QVector<QVariant> *before) override;

private:
    // How the statement is read in pages: its text before ORDER BY and the order's
    // result columns; worked out again when the text or the key change.
    struct PagingPlan
    {
        QString forText, forKey;
        int dialect = -1;
        bool ok = false;
        QString body;
        struct Item
        {
            QString column, collate;
            bool asc = true, nullsFirst = true;
        };
        std::vector<Item> order;
    };
    const PagingPlan &pagingPlan() const;
    // The statement's text bound, its parameters taken from the master when it has one.
    QString boundText(const QString &text, Params *params, const QString &prefix);
    QString pagedSource(Params &params);
    QString keyset(const QVector<QVariant> &from, bool forward, bool inclusive,
                   Params &params) const;
    mutable PagingPlan m_plan;
    QString m_pagingKey;
    void parseParams();
    QStringList m_sql;
    QString m_parsedFor;
    std::vector<std::unique_ptr<Param>> m_params;
    bool m_live = false;
    QString m_updateTable;
    QStringList m_updateKey;
    QString m_indexFields;
};

} // namespace db
