#pragma once
// A dataset of the data layer seen as the rows of a report: the report walks the
// dataset's visible rows (filter, range and order applied) and shows its fields' texts.

#include "RowSource.h"

#include <functional>

namespace db {
class Dataset;
}

namespace report {

class DatasetRows : public RowSource
{
public:
    explicit DatasetRows(db::Dataset &dataset) : m_ds(dataset) {}

    db::Dataset &dataset() const { return m_ds; }

    void first() override;
    void next() override;
    bool eof() const override;
    QStringList fieldNames() const override;
    bool hasField(const QString &name) const override;
    QVariant value(const QString &field) const override;
    QString displayText(const QString &field) const override;
    // The filter goes to the dataset's engine filter as a list of literal codes.
    void setCodeFilter(const CodeFilter &filter) override;
    void disableControls() override;
    void enableControls() override;
    // Copies the visible rows in their order and puts the dataset back where it was.
    void copyRowsTo(MemoryRowSource &target) override;
    // The owner of the dataset orders its rows (a query ordered by the database).
    void setOrdering(std::function<bool(const QStringList &)> f) { m_ordering = std::move(f); }
    bool orderBy(const QStringList &fields) override;

private:
    db::Dataset &m_ds;
    std::function<bool(const QStringList &)> m_ordering;
};

} // namespace report
