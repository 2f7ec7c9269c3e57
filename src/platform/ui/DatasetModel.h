#pragma once
// A table model over the rows a dataset shows. Cells are read on demand by row index
// (nothing is copied); over a dataset read in pages the rows grow as the view scrolls
// (fetchMore, and fetchBefore at the top), so that a grid over a million rows opens at
// once and holds little. The model follows the data source's signals.

#include "platform/db/DataSource.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QHash>
#include <QPointer>
#include <QVector>
#include <utility>

namespace ui {

// One column of a grid: the field shown, its title and width in pixels (0: from
// the field).
struct GridColumn
{
    QString field;
    QString title; // empty: the field's display label
    int width = 0;
    Qt::Alignment alignment = {}; // empty: numbers right, the rest left
    bool visible = true;
};

class DatasetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DatasetModel(QObject *parent = nullptr);

    void setDataSource(db::DataSource *source);
    db::DataSource *dataSource() const { return m_source; }
    db::Dataset *dataset() const;

    // The columns; empty: every visible field of the dataset, in order.
    void setColumns(const QList<GridColumn> &columns);
    QList<GridColumn> columns() const { return m_columns; }
    // The columns in effect (the given ones, or those taken from the dataset).
    const QList<GridColumn> &effectiveColumns() const { return m_effective; }
    db::Field *columnField(int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // A column title's font (Qt::FontRole), kept until the columns change: a window shows the
    // title it sorts by in bold.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;

    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    // Reads the rows before the first shown, when there are any; answers how many.
    int fetchBefore();

    // The row of the dataset's current record, -1 when none.
    int currentRow() const;

    // Editable cells: a typed text goes to the field as a user types it (Field::SetText),
    // the row's record first made current and put into edit through the data source (none
    // while it does not edit by itself: AutoEdit); a refused text shows its message and keeps
    // the value. Read-only columns stay so.
    void setEditable(bool on) { m_editable = on; }
    bool editable() const { return m_editable; }
    void setReadOnlyFields(const QStringList &fields) { m_readOnly = fields; }
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // Whether a text was refused since the last call.
    bool takeRefusal() { return std::exchange(m_refused, false); }

    // The cells show again what their fields give now (a field's text handler changed while
    // the rows stayed).
    void refreshTexts();

signals:
    // The dataset's current record moved (or the rows were reloaded).
    void currentRowChanged(int row);

private:
    void rebuild();
    void onDataChanged();
    void onFieldChanged(db::Field *f);
    QPointer<db::DataSource> m_source;
    QList<GridColumn> m_columns;
    QList<GridColumn> m_effective;
    QVector<db::Field *> m_fields; // per effective column; nullptr when absent
    int m_rows = 0;
    bool m_active = false;
    bool m_editable = false;
    bool m_refused = false;
    QStringList m_readOnly;
    QHash<int, QFont> m_fonts; // titles' fonts by column
    // The text of each cell read while the rows stay as they are (by row and column): a grid
    // paints a cell again and again, and a date's or an amount's text is worked out once.
    // Any notice of the data source, and any rows read or gone, forget them.
    mutable QHash<quint64, QString> m_textos;
};

} // namespace ui
