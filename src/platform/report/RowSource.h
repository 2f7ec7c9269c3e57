#pragma once
// Where a report reads its rows: a small cursor interface, a record filter made of code
// lists, and an in-memory row set (also the clone of a window's loaded result rows).

#include "platform/db/Errors.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

namespace report {

// Errors of the report engine (a bad expression, a missing field); shown by the main
// window's handler like any other engine error.
class Error : public db::Error
{
public:
    using db::Error::Error;
};

// A copy of one row: values and the texts the report shows for them.
struct RowSnapshot
{
    QHash<QString, QVariant> values; // keys in lower case
    QHash<QString, QString> texts;
    bool has(const QString &field) const { return values.contains(field.toLower()); }
};

// A record filter as the print windows pass it: one field and the values that pass
// ("Codigo=12 OR Codigo=15"). Only such lists are accepted, so a filter text can never
// turn into anything but a comparison of one field with literal values.
struct CodeFilter
{
    QString field;
    QVariantList values; // qint64 or QString
    bool isEmpty() const { return field.isEmpty(); }
    // Parses "Codigo=12", "Codigo=12 OR Codigo=15", "Estado='A'" (quotes doubled inside);
    // an empty text gives an empty filter. Throws report::Error on anything else.
    static CodeFilter parse(const QString &text);
    // The same filter written back in the engine's filter syntax.
    QString toText() const;
    bool matches(const QVariant &value) const;
};

class MemoryRowSource;

// A forward cursor over the rows a band prints.
class RowSource
{
public:
    virtual ~RowSource();
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    virtual QStringList fieldNames() const = 0;
    virtual bool hasField(const QString &name) const;
    // Throws report::Error when the field does not exist.
    virtual QVariant value(const QString &field) const = 0;
    // The text shown for the field (its display format); by default the value as text.
    virtual QString displayText(const QString &field) const;
    // Record filter; an empty filter switches filtering off.
    virtual void setCodeFilter(const CodeFilter &filter) = 0;
    // Freezes the current row (group footers print the values of the group's last row).
    virtual RowSnapshot snapshot() const;
    // A window's grid stops following the rows while a report walks them.
    virtual void disableControls() {}
    virtual void enableControls() {}
    // Copies the visible rows, in their order, with their shown texts (a report's copy of
    // a window's loaded rows). By default walks the rows from the first.
    virtual void copyRowsTo(MemoryRowSource &target);
    // Puts the rows in order of these fields (ascending, blanks first) ahead of the source's
    // own order, where they are read, so that a report groups them without a copy; an empty
    // list gives the source's own order back. False when the source cannot, changing nothing.
    virtual bool orderBy(const QStringList &fields) { return fields.isEmpty(); }
};

// Rows held in memory with named columns and optional display formats per column.
class MemoryRowSource : public RowSource
{
public:
    explicit MemoryRowSource(const QStringList &fields = {});
    void setFields(const QStringList &fields);
    void addRow(const QVariantList &values);
    // A row's shown texts, when they differ from what the display formats would give
    // (copied from a dataset's display texts).
    void addRow(const QVariantList &values, const QStringList &texts);
    void clear();
    int rowCount() const { return m_rows.size(); }
    // "#,##0.00", "dd/mm/yyyy", ... applied by displayText.
    void setDisplayFormat(const QString &field, const QString &format);
    // Orders the rows held by these fields, ascending, blanks first; rows that compare
    // equal keep their order. Unknown fields throw report::Error.
    void sortBy(const QStringList &fields);

    // Shows only the rows whose detailField equals the master's masterField, read
    // when first() runs (a sub-detail over its master's current row).
    void linkToMaster(const RowSource *master, const QString &masterField,
                      const QString &detailField);

    void first() override;
    void next() override;
    bool eof() const override;
    QStringList fieldNames() const override { return m_fields; }
    bool hasField(const QString &name) const override;
    QVariant value(const QString &field) const override;
    QString displayText(const QString &field) const override;
    void setCodeFilter(const CodeFilter &filter) override;
    // The visible rows without moving this cursor.
    void copyRowsTo(MemoryRowSource &target) override;
    int currentRow() const { return m_pos; } // index in the held rows, -1 at eof

private:
    int column(const QString &field) const;
    bool visible(int row) const;
    void skipHidden();

    QStringList m_fields;
    QHash<QString, int> m_index;
    QVector<QVariantList> m_rows;
    QVector<QStringList> m_texts;
    QHash<int, QString> m_formats;
    CodeFilter m_filter;
    int m_filterColumn = -1;
    const RowSource *m_master = nullptr;
    QString m_masterField, m_detailField;
    QVariant m_masterValue;
    int m_pos = -1;
};

// Text of a value with a display format: numbers with a numeric mask, dates and times
// with date tokens; without a format numbers print plainly and dates as dd/mm/yyyy.
QString formatValue(const QVariant &value, const QString &format = {});

} // namespace report
