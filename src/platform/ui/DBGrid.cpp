#include "DBGrid.h"

#include "ErrorReport.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

namespace ui {

DBGrid::DBGrid(QWidget *parent) : QTableView(parent), m_model(new DatasetModel(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    setWordWrap(false);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    // Fixed row heights keep scrolling over many rows cheap.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    connect(m_model, &DatasetModel::currentRowChanged, this, &DBGrid::followDataset);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyWidths();
        followDataset(m_model->currentRow());
        // Once laid out: rows before the first read, and the current one in sight.
        QMetaObject::invokeMethod(
            this,
            [this] {
                readBefore(true);
                if (currentIndex().isValid())
                    scrollTo(currentIndex());
            },
            Qt::QueuedConnection);
    });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            &DBGrid::onCurrentChanged);
    connect(this, &QAbstractItemView::doubleClicked, this, [this] { emit activated(); });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DBGrid::onHeaderClicked);
    // Rows read in pages: reaching the top reads the ones before (the view itself asks
    // for those after when it reaches the bottom), keeping the same rows in sight.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { readBefore(false); });
}

void DBGrid::readBefore(bool showCurrent)
{
    if (verticalScrollBar()->value() != verticalScrollBar()->minimum())
        return;
    const int added = m_model->fetchBefore();
    if (added <= 0)
        return;
    if (showCurrent && currentIndex().isValid())
        scrollTo(currentIndex());
    else
        scrollTo(m_model->index(added, 0), QAbstractItemView::PositionAtTop);
}

DBGrid::DBGrid(db::DataSource *source, QWidget *parent) : DBGrid(parent)
{
    setDataSource(source);
}

void DBGrid::setDataSource(db::DataSource *source)
{
    m_model->setDataSource(source);
}

void DBGrid::setColumns(const QList<GridColumn> &columns)
{
    m_model->setColumns(columns);
}

void DBGrid::setColumnWidthFor(const QString &field, int width)
{
    const auto &cols = m_model->effectiveColumns();
    for (int i = 0; i < cols.size(); ++i)
        if (cols.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            setColumnWidth(i, width);
}

void DBGrid::applyWidths()
{
    const auto &cols = m_model->effectiveColumns();
    const int charWidth = fontMetrics().averageCharWidth();
    for (int i = 0; i < cols.size(); ++i) {
        int w = cols.at(i).width;
        if (w <= 0) {
            db::Field *f = m_model->columnField(i);
            int chars = f ? f->DisplayWidth() : 0;
            if (chars <= 0 && f && f->DataType() == db::FieldType::String)
                chars = qMin(f->Size(), 30);
            if (chars <= 0)
                chars = 10;
            w = qMax(chars * charWidth,
                     fontMetrics().horizontalAdvance(cols.at(i).title) + 4 * charWidth) +
                8;
        }
        setColumnWidth(i, w);
    }
}

void DBGrid::followDataset(int row)
{
    if (m_syncing)
        return;
    const QModelIndex cur = currentIndex();
    if (row < 0) {
        m_syncing = true;
        selectionModel()->clearCurrentIndex();
        m_syncing = false;
        return;
    }
    if (cur.isValid() && cur.row() == row)
        return;
    m_syncing = true;
    const QModelIndex target = m_model->index(row, cur.isValid() ? cur.column() : 0);
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect |
                                                  QItemSelectionModel::Rows);
    scrollTo(target);
    m_syncing = false;
}

void DBGrid::onCurrentChanged(const QModelIndex &current, const QModelIndex &)
{
    if (m_syncing || !current.isValid())
        return;
    db::Dataset *ds = m_model->dataset();
    if (!ds || !ds->Active())
        return;
    const int row = current.row();
    const int shown = ds->DisplayCurrentRow();
    if (row != shown) {
        // While inserting, the rows below the new one are shown one further down.
        guarded(this, [&] { ds->MoveToDisplayRow(row); });
    }
    // A refused move (a record that could not be saved) puts the grid back on the dataset.
    if (m_model->currentRow() != row)
        followDataset(m_model->currentRow());
}

void DBGrid::setSortable(bool on, SortHandler handler)
{
    m_sortable = on;
    m_sortHandler = std::move(handler);
    horizontalHeader()->setSectionsClickable(on);
    horizontalHeader()->setSortIndicatorShown(on);
}

void DBGrid::setSortIndicatorFor(const QString &field, Qt::SortOrder order)
{
    const auto &cols = m_model->effectiveColumns();
    for (int i = 0; i < cols.size(); ++i)
        if (cols.at(i).field.compare(field, Qt::CaseInsensitive) == 0) {
            m_sortSection = i;
            m_sortOrder = order;
            horizontalHeader()->setSortIndicator(i, order);
            return;
        }
}

void DBGrid::onHeaderClicked(int section)
{
    if (!m_sortable)
        return;
    const auto &cols = m_model->effectiveColumns();
    if (section < 0 || section >= cols.size())
        return;
    Qt::SortOrder order = Qt::AscendingOrder;
    if (m_sortHandler && section == m_sortSection && m_sortOrder == Qt::AscendingOrder)
        order = Qt::DescendingOrder;
    const QString field = cols.at(section).field;
    bool ok = guarded(this, [&] {
        if (m_sortHandler)
            m_sortHandler(field, order);
        else if (auto *table = dynamic_cast<db::Table *>(m_model->dataset()))
            table->SetIndexFieldNames(field);
    });
    if (ok) {
        m_sortSection = section;
        m_sortOrder = order;
        horizontalHeader()->setSortIndicator(section, order);
    }
}

QList<int> DBGrid::selectedRecNos() const
{
    QList<int> out;
    const QModelIndexList rows = selectionModel()->selectedRows();
    db::Dataset *ds = m_model->dataset();
    for (const QModelIndex &i : rows)
        out.append(ds ? ds->DisplayRecNo(i.row()) : i.row() + 1);
    return out;
}

void DBGrid::setEditable(bool on, const QStringList &readOnlyFields)
{
    m_model->setEditable(on);
    m_model->setReadOnlyFields(readOnlyFields);
    setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed
                       : QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(on ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    setTabKeyNavigation(on);
}

void DBGrid::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        emit activated();
        e->accept();
        return;
    }
    // The first and last rows of the whole dataset, not only of the rows read so far.
    db::Dataset *ds = m_model->dataset();
    if (ds && ds->Active() && (e->modifiers() & Qt::ControlModifier) &&
        (e->key() == Qt::Key_Home || e->key() == Qt::Key_End)) {
        guarded(this, [&] { e->key() == Qt::Key_Home ? ds->First() : ds->Last(); });
        e->accept();
        return;
    }
    QTableView::keyPressEvent(e);
}

} // namespace ui
