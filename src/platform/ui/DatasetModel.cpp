/*
 * Serves a dataset's rows to a table view and writes edited cells back. rebuild() works out the
 * columns and the row count; after that the source's signals and the two fetch methods keep them
 * in step. m_effective and m_fields run in parallel, one entry for each shown column. m_rows is
 * the count the view has been told, so it changes only between the begin and end calls of a reset
 * or an insertion. Display texts are cached in m_textos by row and column, and the cache must be
 * emptied whenever values or row numbers may have changed.
 */
#include "DatasetModel.h"

#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/ui/ErrorReport.h"

namespace ui {

DatasetModel::DatasetModel(QObject *parent) : QAbstractTableModel(parent) {}

void DatasetModel::setDataSource(db::DataSource *source)
{
    // Without this the old source would go on driving the model, and setting the same source twice
    // would run each slot twice per signal.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source) {
        connect(m_source, &db::DataSource::dataChanged, this, &DatasetModel::onDataChanged);
        connect(m_source, &db::DataSource::stateChanged, this, &DatasetModel::onDataChanged);
        connect(m_source, &db::DataSource::fieldChanged, this, &DatasetModel::onFieldChanged);
        connect(m_source, &db::DataSource::activeChanged, this, &DatasetModel::rebuild);
        connect(m_source, &QObject::destroyed, this, &DatasetModel::rebuild);
    }
    rebuild();
}

db::Dataset *DatasetModel::dataset() const
{
    return m_source ? m_source->dataset() : nullptr;
}

void DatasetModel::setColumns(const QList<GridColumn> &columns)
{
    m_columns = columns;
    // Fonts are kept by column number, so with other columns they would land on the wrong titles.
    m_fonts.clear();
    rebuild();
}

db::Field *DatasetModel::columnField(int column) const
{
    return column >= 0 && column < m_fields.size() ? m_fields.at(column) : nullptr;
}

void DatasetModel::rebuild()
{
    beginResetModel();
    m_textos.clear();
    m_effective.clear();
    m_fields.clear();
    db::Dataset *ds = dataset();
    m_active = ds && ds->Active();
    // Columns given by the caller stay, with their titles, while the dataset is closed; those
    // taken from the visible fields exist only while it is open.
    if (!m_columns.isEmpty()) {
        for (const GridColumn &c : std::as_const(m_columns))
            if (c.visible)
                m_effective.append(c);
    } else if (m_active) {
        for (int i = 0; i < ds->FieldCount(); ++i) {
            db::Field &f = ds->Fields(i);
            if (f.Visible()) {
                GridColumn c;
                c.field = f.FieldName();
                m_effective.append(c);
            }
        }
    }
    for (GridColumn &c : m_effective) {
        db::Field *f = m_active ? ds->FindField(c.field) : nullptr;
        // A null is appended too, for a closed dataset or an unknown field name, so that both
        // lists keep the same indexes. Code that uses m_fields has to check for it.
        m_fields.append(f);
        if (!f)
            continue;
        if (c.title.isEmpty())
            c.title = f->DisplayLabel();
        if (!c.alignment)
            c.alignment =
                (db::isNumericType(f->DataType()) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }
    m_rows = m_active ? ds->DisplayRowCount() : 0;
    endResetModel();
    // A reset makes the view lose its current index, so the row is announced again once the reset
    // is over.
    emit currentRowChanged(currentRow());
}

void DatasetModel::onDataChanged()
{
    m_textos.clear();
    db::Dataset *ds = dataset();
    const bool active = ds && ds->Active();
    // The field pointers hold only for the open dataset, so opening or closing it needs the
    // columns worked out again, not just the rows.
    if (active != m_active) {
        rebuild();
        return;
    }
    const int rows = active ? ds->DisplayRowCount() : 0;
    if (rows != m_rows) {
        // Rows came or went: the view only asks again for what it shows.
        beginResetModel();
        m_rows = rows;
        endResetModel();
    } else if (m_rows > 0 && !m_effective.isEmpty()) {
        emit dataChanged(index(0, 0), index(m_rows - 1, int(m_effective.size()) - 1));
    }
    emit currentRowChanged(currentRow());
}

void DatasetModel::onFieldChanged(db::Field *f)
{
    m_textos.clear();
    const int row = currentRow();
    if (row < 0 || row >= m_rows)
        return;
    // A null f refreshes the whole row. Calculated fields are refreshed with any change, since
    // they may depend on the field that changed.
    for (int c = 0; c < m_fields.size(); ++c)
        if (!f || m_fields.at(c) == f || (m_fields.at(c) && m_fields.at(c)->Calculated()))
            emit dataChanged(index(row, c), index(row, c));
}

int DatasetModel::currentRow() const
{
    db::Dataset *ds = dataset();
    if (!ds || !ds->Active())
        return -1;
    return ds->DisplayCurrentRow();
}

bool DatasetModel::canFetchMore(const QModelIndex &parent) const
{
    db::Dataset *ds = dataset();
    return !parent.isValid() && m_active && ds && ds->CanFetchMore(true);
}

void DatasetModel::fetchMore(const QModelIndex &parent)
{
    db::Dataset *ds = dataset();
    if (parent.isValid() || !ds || !ds->CanFetchMore(true))
        return;
    const int added = ds->FetchMore(true);
    m_textos.clear();
    if (added <= 0)
        return;
    // The dataset reads first, because the insertion must be announced with its exact range: with
    // 50 rows shown and 20 added, rows 50 to 69.
    beginInsertRows({}, m_rows, m_rows + added - 1);
    m_rows += added;
    endInsertRows();
}

int DatasetModel::fetchBefore()
{
    db::Dataset *ds = dataset();
    if (!m_active || !ds || !ds->CanFetchMore(false))
        return 0;
    const int added = ds->FetchMore(false);
    // Rows put in at the top shift the number of those below: with 20 added, row 3 becomes row 23,
    // and a text cached under the old number would show in the wrong row. The current row has
    // moved too, hence the signal at the end.
    m_textos.clear();
    if (added <= 0)
        return 0;
    beginInsertRows({}, 0, added - 1);
    m_rows += added;
    endInsertRows();
    emit currentRowChanged(currentRow());
    return added;
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_effective.size());
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_fields.size())
        return {};
    db::Field *f = m_fields.at(index.column());
    db::Dataset *ds = dataset();
    if (!f || !ds || !ds->Active())
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        // The row takes the high 32 bits and the column the low ones, so two cells cannot share a
        // key: row 2, column 3 gives 2 * 4294967296 + 3 = 8589934595.
        const quint64 clave = quint64(index.row()) << 32 | quint64(index.column());
        if (const auto it = m_textos.constFind(clave); it != m_textos.cend())
            return *it;
        QString texto;
        // A Boolean reads as the user's word, not the engine's True/False.
        if (f->DataType() == db::FieldType::Boolean && !f->OnGetText) {
            const QVariant v = ds->ValueAt(index.row(), *f);
            if (!v.isNull())
                texto = v.toBool() ? QStringLiteral("Sí") : QStringLiteral("No");
        } else {
            texto = ds->DisplayTextAt(index.row(), *f);
        }
        // A grid shows a few hundred cells; one scrolled through many rows starts again.
        if (m_textos.size() >= 20000)
            m_textos.clear();
        m_textos.insert(clave, texto);
        return texto;
    }
    case Qt::EditRole:
        // An editable cell is edited as the text the user reads.
        return m_editable ? QVariant(ds->DisplayTextAt(index.row(), *f))
                          : ds->ValueAt(index.row(), *f);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_effective.at(index.column()).alignment);
    default:
        return {};
    }
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (m_editable && index.isValid() && index.column() < m_fields.size()) {
        db::Field *campo = m_fields.at(index.column());
        db::Dataset *ds = dataset();
        // While a row is edited, only that row: another is typed once this one is left.
        const bool editando = ds && ds->Editing();
        // With no edit under way, any row qualifies provided the source is enabled and starts
        // edits by itself; otherwise the editor would open on a cell whose text could not be
        // written.
        if (campo && ds && ds->CanModify() &&
            (editando ? index.row() == ds->DisplayCurrentRow()
                      : m_source->AutoEdit() && m_source->Enabled()) &&
            !m_readOnly.contains(campo->FieldName(), Qt::CaseInsensitive))
            f |= Qt::ItemIsEditable;
    }
    return f;
}

bool DatasetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !m_editable || !index.isValid() ||
        index.column() >= m_fields.size())
        return false;
    db::Field *f = m_fields.at(index.column());
    db::Dataset *ds = dataset();
    if (!f || !ds || !ds->Active())
        return false;
    const QString texto = value.toString();
    // Moving to another row here would leave the one being edited, so the write is refused
    // instead.
    if (ds->Editing() && index.row() != ds->DisplayCurrentRow())
        return false;
    const bool ok = guarded(nullptr, [&] {
        // The move comes before the comparison below, as the field's DisplayText() is that of the
        // current record.
        if (!ds->Editing())
            ds->MoveToDisplayRow(index.row());
        // An editor opened and closed with the same text starts no edit and counts as success.
        // Once the row is in edit, the text is set even if equal.
        if (f->DisplayText() == texto && !ds->Editing())
            return;
        if (!ds->Editing() && !m_source->Edit())
            throw db::Abort{};
        f->SetText(texto);
    });
    // Gathers refusals: a later write that succeeds does not clear an earlier one.
    m_refused = m_refused || !ok;
    return ok;
}

void DatasetModel::refreshTexts()
{
    // Emptied before the signal, or the view would be given the old texts again.
    m_textos.clear();
    if (m_rows > 0 && !m_effective.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows - 1, int(m_effective.size()) - 1));
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical || section < 0 || section >= m_effective.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_effective.at(section).title;
    // Titles are aligned left even over numbers, whose cells are aligned right by default.
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    if (role == Qt::FontRole && m_fonts.contains(section))
        return m_fonts.value(section);
    return {};
}

bool DatasetModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                                 int role)
{
    if (orientation != Qt::Horizontal || role != Qt::FontRole || section < 0 ||
        section >= m_effective.size() || !value.canConvert<QFont>())
        return false;
    const QFont f = value.value<QFont>();
    // The same font again emits nothing, so a caller that answers header changes by setting fonts
    // does not set itself off endlessly.
    if (m_fonts.contains(section) && m_fonts.value(section) == f)
        return true;
    m_fonts.insert(section, f);
    emit headerDataChanged(orientation, section, section);
    return true;
}

} // namespace ui
