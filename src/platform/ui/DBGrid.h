#pragma once
// A grid over the visible rows of a data source's dataset: its current row and
// the dataset's current record follow each other; columns by field list with
// titles and widths; clicking a title can sort by that column. A column is never set
// narrower than its title (in its font, beside the sort arrow); the user may narrow it.
// A click on another row, or a key that moves to one (Up, Down, Page Up, Page Down, Home,
// End), first leaves the row being edited (see saveRow), then goes to the record aimed at,
// wherever the save or the drop moved it. A click out of a cell's open list lands on the cell
// clicked.

#include "DatasetModel.h"

#include <QTableView>
#include <QVariant>
#include <QVector>
#include <functional>

namespace ui {

class GridDelegate;

// One entry of a drop-down column: the text shown and the value written.
struct GridChoice
{
    QString text;
    QVariant value;
};

class DBGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DBGrid(QWidget *parent = nullptr);
    explicit DBGrid(db::DataSource *source, QWidget *parent = nullptr);

    void setDataSource(db::DataSource *source);
    db::DataSource *dataSource() const { return m_model->dataSource(); }
    DatasetModel *datasetModel() const { return m_model; }

    // The columns; empty: every visible field. Widths apply at once, widened to the titles.
    void setColumns(const QList<GridColumn> &columns);
    // Sets one column's width in pixels.
    void setColumnWidthFor(const QString &field, int width);

    // Sorting by a click on a column title: the handler reorders the dataset (a
    // table sorts by that field through its index field names when no handler is
    // given).
    using SortHandler = std::function<void(const QString &field, Qt::SortOrder order)>;
    void setSortable(bool on, SortHandler handler = {});

    // Cells edited in place (see DatasetModel::setEditable); Tab then moves between cells.
    void setEditable(bool on, const QStringList &readOnlyFields = {});
    // Typing starts in the current row: the focus in the grid and the editor open on its cell
    // (on the first editable one when the current cell is not).
    void editCurrentRow();
    // The row being edited goes through its save as when the grid leaves it (see RowSaver);
    // true when no row is left in edit.
    bool saveRow();

    // Cells of these columns carry a "..." button: a click on it, or Ctrl+Enter in such a
    // cell, makes the row current and calls elige with the column's field.
    void setEllipsis(const QStringList &fields, std::function<void(const QString &field)> elige);
    // The column is edited with a drop-down of choices; the chosen value is written to
    // valueField (the column's own field when empty: a title column may set a code).
    void setChoices(const QString &field, const QList<GridChoice> &choices,
                    const QString &valueField = {});

    // Shows the order the rows already have (a field's column, ascending or descending).
    void setSortIndicatorFor(const QString &field, Qt::SortOrder order);

    // The dataset's row numbers (1-based) of the selected rows, in the order
    // chosen.
    QList<int> selectedRecNos() const;

signals:
    // Double click or Enter on a row (Enter is consumed).
    void activated();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    // The grid's lines over the cells the view painted (the view itself draws none).
    void paintGridLines(const QRegion &region);
    void applyWidths();
    // Scrolls the current row into sight when the grid shows and the row is out of it.
    void showCurrent();
    // At the top of the rows read: reads the ones before them.
    void readBefore(bool showCurrent);
    void followDataset(int row);
    void onCurrentChanged(const QModelIndex &current, const QModelIndex &previous);
    void onHeaderClicked(int section);
    // What an open cell editor holds goes to its field; throws when the text is refused.
    void commitEditor();
    // The values of a shown row, and the row that shows them now (-1 when none): the row a
    // click aimed at is found again once the row left has been saved and the rows moved.
    QVector<QVariant> rowValues(int row) const;
    int rowWith(const QVector<QVariant> &values, int near) const;
    DatasetModel *m_model;
    GridDelegate *m_delegate;
    SortHandler m_sortHandler;
    bool m_sortable = false;
    bool m_syncing = false;
    bool m_saving = false;
    // The columns and widths applyWidths() last worked out: while they stay the same, the
    // widths the window or the user set since are kept.
    QStringList m_columnasCalculadas;
    QVector<int> m_anchosCalculados;
    int m_sortSection = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

} // namespace ui
