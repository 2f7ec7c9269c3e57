/*
 * Lets a report walk a dataset through the RowSource calls. The position is the dataset's own
 * cursor, so whoever else uses the dataset sees it move; first opens the dataset when needed and
 * starts the walk. Only copyRowsTo puts the cursor back afterwards.
 */
#include "DatasetRows.h"

#include "platform/db/Dataset.h"

namespace report {

void DatasetRows::first()
{
    if (!m_ds.Active())
        m_ds.Open();
    m_ds.First();
}

void DatasetRows::next()
{
    m_ds.Next();
}

// A closed dataset counts as finished, so a loop that tests eof does not touch its rows.
bool DatasetRows::eof() const
{
    return !m_ds.Active() || m_ds.Eof() || m_ds.IsEmpty();
}

QStringList DatasetRows::fieldNames() const
{
    return m_ds.FieldNames();
}

bool DatasetRows::hasField(const QString &name) const
{
    return m_ds.FindField(name) != nullptr;
}

QVariant DatasetRows::value(const QString &field) const
{
    const db::Field *f = m_ds.FindField(field);
    if (!f)
        throw Error(QStringLiteral("Campo no encontrado: %1").arg(field));
    return f->IsNull() ? QVariant() : f->Value();
}

QString DatasetRows::displayText(const QString &field) const
{
    const db::Field *f = m_ds.FindField(field);
    if (!f)
        throw Error(QStringLiteral("Campo no encontrado: %1").arg(field));
    return f->DisplayText();
}

void DatasetRows::setCodeFilter(const CodeFilter &filter)
{
    if (filter.isEmpty()) {
        m_ds.SetFiltered(false);
        return;
    }
    // The field is only checked on an open dataset; on a closed one the filter is set without the
    // check.
    if (!m_ds.FindField(filter.field) && m_ds.Active())
        throw Error(QStringLiteral("Campo no encontrado: %1").arg(filter.field));
    m_ds.SetFilter(filter.toText());
    m_ds.SetFiltered(true);
}

// Without an ordering function, only the empty list succeeds, as it asks for no order.
bool DatasetRows::orderBy(const QStringList &fields)
{
    return m_ordering ? m_ordering(fields) : fields.isEmpty();
}

void DatasetRows::disableControls()
{
    m_ds.DisableControls();
}

void DatasetRows::enableControls()
{
    m_ds.EnableControls();
}

void DatasetRows::copyRowsTo(MemoryRowSource &target)
{
    const QStringList names = fieldNames();
    target.setFields(names);
    if (!m_ds.Active() || m_ds.IsEmpty())
        return;
    // Its destructor also runs when a row throws midway, so the position and the controls come
    // back on that path too.
    struct Restore
    {
        db::Dataset &ds;
        db::Bookmark mark;
        ~Restore()
        {
            try {
                if (ds.BookmarkValid(mark))
                    ds.GotoBookmark(mark);
            } catch (...) {
                // the copy is what matters; the position is a courtesy
            }
            ds.EnableControls();
        }
    };
    m_ds.DisableControls();
    Restore restore{m_ds, m_ds.GetBookmark()};
    for (m_ds.First(); !m_ds.Eof(); m_ds.Next()) {
        QVariantList values;
        QStringList texts;
        for (const QString &n : names) {
            const db::Field &f = m_ds.FieldByName(n);
            values << (f.IsNull() ? QVariant() : f.Value());
            texts << f.DisplayText();
        }
        target.addRow(values, texts);
    }
}

} // namespace report
