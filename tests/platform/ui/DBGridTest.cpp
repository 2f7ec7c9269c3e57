#include "platform/ui/DBGrid.h"
#include "UiTestData.h"
#include "platform/db/Dataset.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/ui/PendingEdit.h"
#include "support/TecleoRejilla.h"
#include "support/TitulosRejilla.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

using namespace uitest;

namespace {
QString cell(ui::DBGrid &g, int row, int col)
{
    return g.model()->index(row, col).data().toString();
}

std::unique_ptr<ui::DBGrid> shownGrid(db::DataSource *source)
{
    auto g = std::make_unique<ui::DBGrid>(source);
    g->resize(500, 300);
    g->setColumns({{QStringLiteral("Codigo"), QStringLiteral("Código"), 60},
                   {QStringLiteral("Nombre")},
                   {QStringLiteral("Importe"), QStringLiteral("Importe"), 90}});
    g->show();
    QApplication::processEvents();
    return g;
}

// Counts the paint events a widget gets.
struct PaintCounter : QObject
{
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}
} // namespace

TEST(DBGrid, ShowsRowsWithColumnTitlesAndWidths)
{
    UiData data;
    auto g = shownGrid(&data.source());
    ASSERT_EQ(g->model()->rowCount(), 3);
    ASSERT_EQ(g->model()->columnCount(), 3);
    EXPECT_EQ(g->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Código"));
    EXPECT_EQ(g->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nombre"));
    EXPECT_EQ(g->columnWidth(0), 60);
    EXPECT_EQ(g->columnWidth(2), 90);
    EXPECT_EQ(cell(*g, 1, 1), QStringLiteral("Nombre 2"));
    EXPECT_EQ(cell(*g, 2, 2), QStringLiteral("4,50"));
    const auto align = g->model()->index(0, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
    EXPECT_TRUE(align & Qt::AlignRight);
}

TEST(DBGrid, CurrentRowFollowsTheDatasetBothWays)
{
    UiData data;
    auto g = shownGrid(&data.source());
    EXPECT_EQ(g->currentIndex().row(), 0);
    g->setCurrentIndex(g->model()->index(2, 1));
    EXPECT_EQ(data.table().RecNo(), 3);
    EXPECT_EQ(data.table().FieldByName(QStringLiteral("Nombre")).AsString(),
              QStringLiteral("Nombre 3"));
    data.table().Prior();
    EXPECT_EQ(g->currentIndex().row(), 1);
    data.table().First();
    EXPECT_EQ(g->currentIndex().row(), 0);
}

TEST(DBGrid, MovingAwayPostsTheEditAndShowsIt)
{
    UiData data;
    auto g = shownGrid(&data.source());
    data.table().Edit();
    data.table().FieldByName(QStringLiteral("Nombre")).SetAsString(QStringLiteral("Cambiado"));
    EXPECT_EQ(cell(*g, 0, 1), QStringLiteral("Cambiado"));
    g->setCurrentIndex(g->model()->index(1, 0));
    EXPECT_EQ(data.table().State(), db::DatasetState::Browse);
    EXPECT_EQ(data.stored(1, QStringLiteral("Nombre")).toString(), QStringLiteral("Cambiado"));
    EXPECT_EQ(data.table().RecNo(), 2);
}

TEST(DBGrid, RefusedMoveKeepsTheGridOnTheRecord)
{
    UiData data;
    BoxRecorder boxes;
    data.table().BeforePost = [](db::Dataset &) {
        throw db::Error(QStringLiteral("Falta indicar Compañía."));
    };
    auto g = shownGrid(&data.source());
    data.table().Edit();
    data.table().FieldByName(QStringLiteral("Nombre")).SetAsString(QStringLiteral("X"));
    g->setCurrentIndex(g->model()->index(2, 0));
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Falta indicar Compañía.")});
    EXPECT_EQ(data.table().RecNo(), 1);
    EXPECT_EQ(g->currentIndex().row(), 0);
}

TEST(DBGrid, InsertedRowShowsAtItsPlaceUntilCancelled)
{
    UiData data;
    auto g = shownGrid(&data.source());
    data.table().Next();
    data.table().Insert();
    ASSERT_EQ(g->model()->rowCount(), 4);
    EXPECT_EQ(g->currentIndex().row(), 1);
    EXPECT_EQ(cell(*g, 1, 1), QString());
    EXPECT_EQ(cell(*g, 2, 1), QStringLiteral("Nombre 2"));
    data.table().FieldByName(QStringLiteral("Nombre")).SetAsString(QStringLiteral("Nuevo"));
    EXPECT_EQ(cell(*g, 1, 1), QStringLiteral("Nuevo"));
    data.table().Cancel();
    ASSERT_EQ(g->model()->rowCount(), 3);
    EXPECT_EQ(cell(*g, 1, 1), QStringLiteral("Nombre 2"));
    EXPECT_EQ(g->currentIndex().row(), 1);
}

// The current row is scrolled into sight when the dataset moves, whether the grid was shown
// before the move or only after it.
TEST(DBGrid, TheCurrentRowIsInSightWhereverTheDatasetMoves)
{
    auto enVista = [](ui::DBGrid &g) {
        const QRect r = g.visualRect(g.currentIndex());
        return r.isValid() && r.top() >= 0 && r.bottom() <= g.viewport()->height();
    };
    UiData data(2000);
    auto g = shownGrid(&data.source());
    ASSERT_TRUE(data.table().Locate(QStringLiteral("Codigo"), 1500));
    QApplication::processEvents();
    EXPECT_EQ(cell(*g, g->currentIndex().row(), 0), QStringLiteral("1500"));
    EXPECT_TRUE(enVista(*g));
    data.table().First();
    QApplication::processEvents();
    EXPECT_TRUE(enVista(*g));

    UiData antes(2000);
    ASSERT_TRUE(antes.table().Locate(QStringLiteral("Codigo"), 700));
    auto h = shownGrid(&antes.source());
    QApplication::processEvents();
    EXPECT_EQ(cell(*h, h->currentIndex().row(), 0), QStringLiteral("700"));
    EXPECT_TRUE(enVista(*h));
}

TEST(DBGrid, ManyRowsReadOnDemand)
{
    UiData data(20000);
    auto g = shownGrid(&data.source());
    EXPECT_LT(g->model()->rowCount(), 20000); // read as the grid scrolls
    data.table().Last();
    EXPECT_EQ(cell(*g, g->currentIndex().row(), 0), QStringLiteral("20000"));
    ASSERT_TRUE(data.table().Locate(QStringLiteral("Codigo"), 12345));
    EXPECT_EQ(cell(*g, g->currentIndex().row(), 1), QStringLiteral("Nombre 12345"));
    const int row = g->currentIndex().row() + 1;
    g->setCurrentIndex(g->model()->index(row, 0));
    EXPECT_EQ(data.table().FieldByName(QStringLiteral("Codigo")).AsInteger(), 12346);
}

TEST(DBGrid, ColumnsFromTheDatasetWhenNoneGiven)
{
    UiData data;
    data.table().FieldByName(QStringLiteral("Foto")).SetVisible(false);
    data.table()
        .FieldByName(QStringLiteral("Nombre"))
        .SetDisplayLabel(QStringLiteral("Nombre o razón social"));
    ui::DBGrid g(&data.source());
    EXPECT_EQ(g.model()->columnCount(), 7);
    EXPECT_EQ(g.model()->headerData(1, Qt::Horizontal).toString(),
              QStringLiteral("Nombre o razón social"));
}

TEST(DBGrid, SortByClickingATitle)
{
    UiData data;
    data.database().exec(QStringLiteral("UPDATE UiPrueba SET Nombre = 'Zeta' WHERE Codigo = 1"));
    data.table().Refresh();
    auto g = shownGrid(&data.source());
    g->setSortable(true);
    emit g->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(cell(*g, 0, 1), QStringLiteral("Nombre 2"));
    EXPECT_EQ(cell(*g, 2, 1), QStringLiteral("Zeta"));
    // The grid stays on the record it was on.
    EXPECT_EQ(data.table().FieldByName(QStringLiteral("Nombre")).AsString(),
              QStringLiteral("Zeta"));
    EXPECT_EQ(g->currentIndex().row(), 2);

    QStringList asked;
    g->setSortable(true, [&](const QString &field, Qt::SortOrder order) {
        asked << field + (order == Qt::AscendingOrder ? QStringLiteral("+") : QStringLiteral("-"));
    });
    emit g->horizontalHeader()->sectionClicked(2);
    emit g->horizontalHeader()->sectionClicked(2);
    EXPECT_EQ(asked, QStringList({QStringLiteral("Importe+"), QStringLiteral("Importe-")}));
}

TEST(DBGrid, SelectedRowsAndActivation)
{
    UiData data(5);
    auto g = shownGrid(&data.source());
    g->setSelectionMode(QAbstractItemView::MultiSelection);
    g->selectRow(3);
    g->selectRow(1);
    EXPECT_EQ(g->selectedRecNos().size(), 3); // the current first row, and the two chosen
    int activated = 0;
    QObject::connect(g.get(), &ui::DBGrid::activated, [&] { ++activated; });
    pressKey(g.get(), Qt::Key_Return);
    EXPECT_EQ(activated, 1);
}

TEST(DBGrid, RowsReadInPagesAsTheGridScrolls)
{
    UiData data(300);
    db::Table &t = data.table();
    t.Close();
    t.SetPageSize(10);
    t.Open();
    ASSERT_TRUE(t.Paged());
    auto g = shownGrid(&data.source());
    const int first = g->model()->rowCount();
    EXPECT_GE(first, 11);
    EXPECT_LT(first, 300); // only what the grid needs so far
    EXPECT_EQ(cell(*g, 0, 0), QStringLiteral("1"));

    // Scrolling down reads the following rows.
    g->scrollToBottom();
    QApplication::processEvents();
    EXPECT_GT(g->model()->rowCount(), first);
    EXPECT_EQ(t.RecNo(), 1); // the current record does not move

    // Ctrl+End goes to the last row of all; the rows before it come as the grid goes up.
    g->setFocus();
    pressKey(g.get(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(t.FieldByName(QStringLiteral("Codigo")).AsInteger(), 300);
    EXPECT_EQ(t.RecNo(), 300);
    const int row = g->currentIndex().row();
    EXPECT_EQ(cell(*g, row, 0), QStringLiteral("300"));
    EXPECT_GT(row, 0); // with rows above it to see
    QApplication::processEvents();
    const int before = g->model()->rowCount();
    g->scrollToTop();
    QApplication::processEvents();
    EXPECT_GT(g->model()->rowCount(), before);
    EXPECT_EQ(cell(*g, g->currentIndex().row(), 0), QStringLiteral("300"));
    EXPECT_EQ(g->selectedRecNos(), QList<int>{300});

    // Clicking a row moves the dataset there (reaching the top reads the rows before it).
    g->setCurrentIndex(g->model()->index(0, 0));
    EXPECT_EQ(t.FieldByName(QStringLiteral("Codigo")).AsInteger(),
              cell(*g, g->currentIndex().row(), 0).toInt());
    pressKey(g.get(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(t.RecNo(), 1);
    EXPECT_EQ(g->currentIndex().row(), 0);
}

TEST(DBGrid, EllipsisCellsAndDropDownColumns)
{
    UiData data;
    auto g = shownGrid(&data.source());
    g->setEditable(true);
    // Ctrl+Enter in an ellipsis cell calls the chooser with its field on that row; in
    // other cells it does not.
    QStringList llamadas;
    g->setEllipsis({QStringLiteral("nombre")}, [&](const QString &f) {
        llamadas << f + QLatin1Char('@') +
                        data.table().FieldByName(QStringLiteral("Codigo")).AsString();
    });
    g->setCurrentIndex(g->model()->index(1, 1));
    QKeyEvent ctrlEnter(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
    QApplication::sendEvent(g.get(), &ctrlEnter);
    g->setCurrentIndex(g->model()->index(2, 0));
    QApplication::sendEvent(g.get(), &ctrlEnter);
    EXPECT_EQ(llamadas, QStringList{QStringLiteral("Nombre@2")});
    // Typed in an open editor it keeps the text and calls the chooser; the editor leaves the
    // button uncovered.
    const QModelIndex celda = g->model()->index(1, 1);
    g->setCurrentIndex(celda);
    g->edit(celda);
    auto *editor = g->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    EXPECT_LT(editor->geometry().right(), g->visualRect(celda).right() - 15);
    editor->setText(QStringLiteral("Tecleado"));
    QKeyEvent enEditor(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
    QApplication::sendEvent(editor, &enEditor);
    EXPECT_EQ(llamadas.size(), 2);
    EXPECT_EQ(data.table().FieldByName(QStringLiteral("Nombre")).AsString(),
              QStringLiteral("Tecleado"));
    data.table().Cancel();

    // A drop-down column shows texts and writes the chosen value to another field.
    g->setChoices(QStringLiteral("Nombre"),
                  {{QStringLiteral("Uno"), 10}, {QStringLiteral("Dos"), 20}},
                  QStringLiteral("Codigo"));
    const QModelIndex i = g->model()->index(0, 1);
    g->setCurrentIndex(i);
    g->edit(i);
    auto *combo = g->findChild<QComboBox *>();
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(1), QStringLiteral("Dos"));
    combo->setCurrentIndex(1);
    g->itemDelegate()->setModelData(combo, g->model(), i);
    EXPECT_TRUE(data.table().Editing());
    EXPECT_EQ(data.table().FieldByName(QStringLiteral("Codigo")).AsInteger(), 20);
    EXPECT_EQ(data.table().FieldByName(QStringLiteral("Nombre")).AsString(),
              QStringLiteral("Nombre 1"));
}

// A grid is painted once when it shows with its rows already read (as a list window opens),
// and once when its rows come while it is shown, with or without a scroll bar: laying the
// rows out, sizing the columns and bringing the current row into sight paint nothing again.
TEST(DBGrid, PaintsOnceWhenItShowsAndWhenItsRowsCome)
{
    struct Case
    {
        int rows;
        bool readBeforeShown;
    };
    for (const Case c : {Case{3, true}, Case{2000, true}, Case{3, false}, Case{2000, false}}) {
        SCOPED_TRACE(QStringLiteral("%1 rows, read %2 shown")
                         .arg(c.rows)
                         .arg(c.readBeforeShown ? QStringLiteral("before") : QStringLiteral("once"))
                         .toStdString());
        UiData data(c.rows);
        data.table().Close();
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *g = new ui::DBGrid(&data.source());
        g->setColumns({{QStringLiteral("Codigo"), QStringLiteral("Código")},
                       {QStringLiteral("Nombre")},
                       {QStringLiteral("Importe")}});
        layout->addWidget(g);
        PaintCounter counter;
        g->viewport()->installEventFilter(&counter);
        if (c.readBeforeShown)
            data.table().Open();
        window.resize(500, 300);
        window.show();
        settle();
        if (!c.readBeforeShown) {
            counter.paints = 0;
            data.table().Open();
            settle();
        }
        EXPECT_EQ(counter.paints, 1);
        EXPECT_EQ(cell(*g, 0, 1), QStringLiteral("Nombre 1"));
        EXPECT_EQ(g->currentIndex().row(), 0);
        EXPECT_EQ(g->verticalScrollBar()->isVisible(), c.rows > 100);
    }
}

namespace {
// Records what a widget paints on it: lines stroked with a pen and texts drawn.
class PaintRecord : public QPaintDevice
{
public:
    PaintRecord(QSize size) : m_size(size) {}
    int strokedLines() const { return m_engine.strokedLines; }
    int texts() const { return m_engine.texts; }
    QPaintEngine *paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(m);
        }
    }

private:
    struct Engine : QPaintEngine
    {
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        int strokedLines = 0, texts = 0;
        bool pen = true;
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &s) override
        {
            if (s.state() & QPaintEngine::DirtyPen)
                pen = s.pen().style() != Qt::NoPen;
        }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawLines(const QLine *, int n) override { strokedLines += pen ? n : 0; }
        void drawLines(const QLineF *, int n) override { strokedLines += pen ? n : 0; }
        void drawTextItem(const QPointF &, const QTextItem &) override { ++texts; }
        void drawPath(const QPainterPath &) override {}
        Type type() const override { return QPaintEngine::User; }
    };
    QSize m_size;
    mutable Engine m_engine;
};
} // namespace

// The grid paints its lines and its cells' backgrounds as a plain table view with the same
// settings paints the same rows, pixel for pixel (alternate rows, the current row, a scrolled
// grid, an empty one), while it strokes no line and draws each shown text once.
TEST(DBGrid, PaintsAsATableViewOverTheSameRows)
{
    struct Case
    {
        int rows;
        int nameWidth; // 0: from the field
        int current;   // 1-based record
    };
    for (const Case c : {Case{3, 0, 2}, Case{200, 40, 5}, Case{200, 0, 150}, Case{0, 0, 0}}) {
        SCOPED_TRACE(QStringLiteral("%1 rows, current %2").arg(c.rows).arg(c.current).toStdString());
        UiData data(c.rows);
        ui::DBGrid g(&data.source());
        g.setColumns({{QStringLiteral("Codigo"), QStringLiteral("Código"), 60},
                      {QStringLiteral("Nombre"), QString(), c.nameWidth},
                      {QStringLiteral("Importe"), QStringLiteral("Importe"), 90}});
        g.setFocusPolicy(Qt::NoFocus);
        g.resize(420, 260);
        g.show();
        settle();
        if (c.current > 0)
            data.table().MoveBy(c.current - 1);
        settle();

        QTableView ref;
        ref.setModel(g.model());
        ref.setFocusPolicy(Qt::NoFocus);
        ref.setSelectionBehavior(QAbstractItemView::SelectRows);
        ref.setSelectionMode(QAbstractItemView::SingleSelection);
        ref.setAlternatingRowColors(true);
        ref.setWordWrap(false);
        ref.verticalHeader()->hide();
        ref.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        ref.verticalHeader()->setDefaultSectionSize(g.verticalHeader()->defaultSectionSize());
        ref.horizontalHeader()->setHighlightSections(false);
        ref.horizontalHeader()->setSectionsClickable(false);
        ref.horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        for (int i = 0; i < g.model()->columnCount(); ++i)
            ref.setColumnWidth(i, g.columnWidth(i));
        ref.resize(g.size());
        ref.show();
        settle();
        if (g.currentIndex().isValid())
            ref.selectionModel()->setCurrentIndex(g.currentIndex(),
                                                  QItemSelectionModel::ClearAndSelect |
                                                      QItemSelectionModel::Rows);
        ref.verticalScrollBar()->setValue(g.verticalScrollBar()->value());
        settle();
        ASSERT_EQ(g.verticalScrollBar()->value(), ref.verticalScrollBar()->value());
        // The cells' backgrounds and the lines alone: the texts are the grid's own.
        struct NoText : QStyledItemDelegate
        {
            void paint(QPainter *, const QStyleOptionViewItem &, const QModelIndex &) const override {}
        };
        QAbstractItemDelegate *own = g.itemDelegate();
        NoText noText;
        g.setItemDelegate(&noText);
        ref.setItemDelegate(&noText);
        EXPECT_TRUE(g.grab().toImage() == ref.grab().toImage());
        g.setItemDelegate(own);

        PaintRecord record(g.viewport()->size());
        g.viewport()->render(&record);
        EXPECT_EQ(record.strokedLines(), 0);
        const int shown = c.rows == 0 ? 0
                                      : (g.rowAt(g.viewport()->height() - 1) < 0
                                             ? c.rows
                                             : g.rowAt(g.viewport()->height() - 1) + 1) -
                                            g.rowAt(0);
        EXPECT_EQ(record.texts(), shown * 3);
    }
}

namespace {
// Counts the item panels a style paints: a cell painted again from the pixels kept of it
// paints none.
struct PanelCounter : QProxyStyle
{
    mutable int panels = 0;
    void drawPrimitive(PrimitiveElement e, const QStyleOption *o, QPainter *p,
                       const QWidget *w) const override
    {
        if (e == PE_PanelItemViewItem)
            ++panels;
        QProxyStyle::drawPrimitive(e, o, p, w);
    }
};
} // namespace

// The cells' texts come out as the style's own item delegate paints them, on their first
// paint and when painted again from the pixels kept on screen: a selected row, a disabled
// grid, an inactive window's colours, right to left, a long text elided, numbers aligned right.
TEST(DBGrid, PaintsItsTextsAsTheStyleDoesFirstAndAgain)
{
    struct Case
    {
        const char *name;
        int nameWidth; // 0: from the field
        bool enabled;
        Qt::LayoutDirection direction;
        bool inactive;
    };
    const Case cases[] = {
        {"plain, third row selected", 0, true, Qt::LeftToRight, false},
        {"long names elided", 52, true, Qt::LeftToRight, false},
        {"disabled", 0, false, Qt::LeftToRight, false},
        {"inactive colours", 0, true, Qt::LeftToRight, true},
        {"right to left", 0, true, Qt::RightToLeft, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UiData data(40);
        // One text on plain, alternate and selected rows alike.
        data.database().exec(QStringLiteral(
            "UPDATE UiPrueba SET Nombre = 'Ñandú de la Compañía Aseguradora del Norte' "
            "WHERE Codigo % 3 = 0"));
        data.table().Refresh();
        PanelCounter style;
        ui::DBGrid g(&data.source());
        g.setStyle(&style);
        g.setColumns({{QStringLiteral("Codigo"), QStringLiteral("Código"), 60},
                      {QStringLiteral("Nombre"), QString(), c.nameWidth},
                      {QStringLiteral("Importe"), QStringLiteral("Importe"), 90}});
        g.setFocusPolicy(Qt::NoFocus);
        g.setEnabled(c.enabled);
        g.setLayoutDirection(c.direction);
        if (c.inactive) {
            QPalette p = g.palette();
            for (const auto role : {QPalette::Highlight, QPalette::HighlightedText, QPalette::Text})
                p.setColor(QPalette::Inactive, role,
                           role == QPalette::Highlight ? QColor(200, 30, 30) : QColor(20, 90, 20));
            g.setPalette(p);
        }
        g.resize(420, 260);
        data.table().MoveBy(2);

        QTableView ref;
        ref.setStyle(&style);
        ref.setModel(g.model());
        ref.setFocusPolicy(Qt::NoFocus);
        ref.setEnabled(c.enabled);
        ref.setLayoutDirection(c.direction);
        ref.setPalette(g.palette());
        ref.setSelectionBehavior(QAbstractItemView::SelectRows);
        ref.setAlternatingRowColors(true);
        ref.setWordWrap(false);
        ref.verticalHeader()->hide();
        ref.verticalHeader()->setDefaultSectionSize(g.verticalHeader()->defaultSectionSize());
        ref.horizontalHeader()->setHighlightSections(false);
        ref.horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        for (int i = 0; i < g.model()->columnCount(); ++i)
            ref.setColumnWidth(i, g.columnWidth(i));
        ref.resize(g.size());
        ref.selectionModel()->setCurrentIndex(g.model()->index(2, 0),
                                              QItemSelectionModel::ClearAndSelect |
                                                  QItemSelectionModel::Rows);
        // First paints: not yet shown, nothing kept.
        settle();
        style.panels = 0;
        const QImage first = g.grab().toImage();
        const int firstPanels = style.panels;
        EXPECT_TRUE(first == ref.grab().toImage());

        // Shown, and painted again: from the pixels kept of each cell, which paint no panel.
        g.show();
        ref.show();
        settle();
        g.viewport()->repaint();
        style.panels = 0;
        const QImage again = g.grab().toImage();
        const int againPanels = style.panels;
        EXPECT_TRUE(again == ref.grab().toImage());
        // Right to left the style paints every cell.
        EXPECT_GT(firstPanels, 0);
        EXPECT_EQ(againPanels, c.direction == Qt::LeftToRight ? 0 : firstPanels);

        // On an image with an alpha channel, in colours not painted yet, twice: kept from it,
        // then painted from it.
        QPalette otra = g.palette();
        otra.setColor(QPalette::Base, QColor(250, 250, 235));
        g.setPalette(otra);
        ref.setPalette(otra);
        for (int vez = 0; vez < 2; ++vez) {
            QImage conAlfa(g.size(), QImage::Format_ARGB32_Premultiplied);
            QImage refAlfa(g.size(), QImage::Format_ARGB32_Premultiplied);
            conAlfa.fill(Qt::transparent);
            refAlfa.fill(Qt::transparent);
            g.render(&conAlfa);
            ref.render(&refAlfa);
            EXPECT_TRUE(conAlfa == refAlfa);
        }
    }
}

// A cell's text is worked out once while the rows stay: painted again, or read after its
// paint, it is not formatted again; an edit, an insert, a row read again, a move and a changed
// text handler each show what the field gives now.
TEST(DBGrid, WorksOutEachShownTextOnceWhileTheRowsStay)
{
    UiData data;
    int made = 0;
    QString mark = QStringLiteral("!");
    db::Field &nombre = data.table().FieldByName(QStringLiteral("Nombre"));
    nombre.OnGetText = [&](const db::Field &f) {
        ++made;
        return f.AsString() + mark;
    };
    auto g = shownGrid(&data.source());
    EXPECT_EQ(made, 3);
    g->viewport()->repaint();
    EXPECT_EQ(cell(*g, 2, 1), QStringLiteral("Nombre 3!"));
    EXPECT_EQ(made, 3);

    data.table().Edit();
    nombre.SetAsString(QStringLiteral("Cambiado"));
    EXPECT_EQ(cell(*g, 0, 1), QStringLiteral("Cambiado!"));
    data.table().Post();
    EXPECT_EQ(cell(*g, 0, 1), QStringLiteral("Cambiado!"));
    data.table().Append();
    nombre.SetAsString(QStringLiteral("Nuevo"));
    EXPECT_EQ(cell(*g, 3, 1), QStringLiteral("Nuevo!"));
    data.table().Cancel();
    EXPECT_EQ(g->model()->rowCount(), 3);

    data.database().exec(QStringLiteral("UPDATE UiPrueba SET Nombre = 'Otro' WHERE Codigo = 2"));
    data.table().Refresh();
    EXPECT_EQ(cell(*g, 1, 1), QStringLiteral("Otro!"));
    data.table().Last();
    EXPECT_EQ(cell(*g, 2, 1), QStringLiteral("Nombre 3!"));

    mark = QStringLiteral("?");
    g->datasetModel()->refreshTexts();
    EXPECT_EQ(cell(*g, 1, 1), QStringLiteral("Otro?"));
}

// The column titles are measured once, not again on every reset or resize of the grid: the
// header's height comes from its tallest title.
TEST(DBGrid, MeasuresEachColumnTitleOnce)
{
    struct Counting : QProxyStyle
    {
        Counting() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
        mutable int measures = 0;
        QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                               const QWidget *widget) const override
        {
            if (type == CT_HeaderSection)
                ++measures;
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        }
    };
    Counting style;
    UiData data;
    ui::DBGrid g(&data.source());
    g.horizontalHeader()->setStyle(&style);
    g.setColumns({{QStringLiteral("Codigo"), QStringLiteral("Código único")},
                  {QStringLiteral("Nombre"), QStringLiteral("Nombre del titular")},
                  {QStringLiteral("Importe"), QStringLiteral("Importe total")}});
    g.resize(420, 260);
    g.show();
    settle();
    const int first = style.measures;
    EXPECT_LE(first, 3);
    const int height = g.horizontalHeader()->height();
    // The rows read again and the grid resized, three times.
    const auto leeOtraVez = [&] {
        for (int i = 0; i < 3; ++i) {
            data.table().Close();
            data.table().Open();
            g.resize(400 + 20 * i, 260);
            settle();
        }
    };
    leeOtraVez();
    EXPECT_EQ(style.measures, first);
    EXPECT_EQ(g.horizontalHeader()->height(), height);

    // A title in bold, as a window shows the one it sorts by, is measured once in bold.
    QFont negrita = g.horizontalHeader()->font();
    negrita.setBold(true);
    g.model()->setHeaderData(1, Qt::Horizontal, negrita, Qt::FontRole);
    settle();
    const int enNegrita = style.measures;
    EXPECT_LE(enNegrita, first + 1);
    leeOtraVez();
    EXPECT_EQ(style.measures, enNegrita);
}

// A column keeps room for its whole title whoever sets its width: its declared width, the
// window's own, a fit to the rows, the sort arrow coming to it, its title turning bold (also
// once the rows are read again). A hidden column stays hidden.
TEST(DBGrid, NoColumnIsSetNarrowerThanItsTitle)
{
    struct Caso
    {
        const char *nombre;
        std::function<void(ui::DBGrid &, UiData &)> haz;
    };
    const auto negrita = [](ui::DBGrid &g) {
        QFont f = g.horizontalHeader()->font();
        f.setBold(true);
        for (int i = 0; i < g.model()->columnCount(); ++i)
            EXPECT_TRUE(g.model()->setHeaderData(i, Qt::Horizontal, f, Qt::FontRole));
    };
    const QList<Caso> casos = {
        {"ancho declarado", [](ui::DBGrid &, UiData &) {}},
        {"ancho de la ventana",
         [](ui::DBGrid &g, UiData &) {
             g.setColumnWidthFor(QStringLiteral("Nombre"), 12);
             g.setColumnWidth(2, 5);
         }},
        {"flecha de orden",
         [](ui::DBGrid &g, UiData &) {
             g.setSortable(true);
             for (const char *campo : {"Codigo", "Nombre", "Importe"})
                 g.setSortIndicatorFor(QString::fromLatin1(campo), Qt::AscendingOrder);
         }},
        {"negrita", [&](ui::DBGrid &g, UiData &) { negrita(g); }},
        {"flecha y negrita al leer otra vez",
         [&](ui::DBGrid &g, UiData &d) {
             g.setSortable(true);
             g.setSortIndicatorFor(QStringLiteral("Importe"), Qt::AscendingOrder);
             negrita(g);
             d.table().Close();
             d.table().Open();
             for (int i = 0; i < 3; ++i)
                 g.setColumnWidth(i, 5);
         }},
        {"columna oculta",
         [](ui::DBGrid &g, UiData &) {
             g.setColumnHidden(0, true);
             g.setColumnWidth(1, 5);
         }},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        UiData data;
        ui::DBGrid g(&data.source());
        g.setColumns({{QStringLiteral("Codigo"), QStringLiteral("Código del cliente"), 20},
                      {QStringLiteral("Nombre"), QStringLiteral("Nombre o razón social"), 30},
                      {QStringLiteral("Importe"), QStringLiteral("Importe total"), 10}});
        g.resize(900, 260);
        g.show();
        settle();
        c.haz(g, data);
        settle();
        EXPECT_EQ(test::TitulosRejillaCortados(&g), QStringList{});
        EXPECT_EQ(g.isColumnHidden(0), QString::fromLatin1(c.nombre) == "columna oculta");
    }
}

// The user may still narrow a column below its title by dragging its edge.
TEST(DBGrid, TheUserMayNarrowAColumnByHand)
{
    UiData data;
    ui::DBGrid g(&data.source());
    g.setColumns({{QStringLiteral("Codigo"), QStringLiteral("Código"), 60},
                  {QStringLiteral("Nombre"), QStringLiteral("Nombre o razón social"), 200}});
    g.resize(600, 260);
    g.show();
    settle();
    QHeaderView *h = g.horizontalHeader();
    const int antes = h->sectionSize(1);
    const int borde = h->sectionViewportPosition(1) + antes - 1;
    const int y = h->height() / 2;
    const auto raton = [&](QEvent::Type t, int x, Qt::MouseButtons botones) {
        const QPointF p(x, y);
        QMouseEvent e(t, p, h->viewport()->mapToGlobal(p), Qt::LeftButton, botones,
                      Qt::NoModifier);
        QApplication::sendEvent(h->viewport(), &e);
    };
    raton(QEvent::MouseButtonPress, borde, Qt::LeftButton);
    raton(QEvent::MouseMove, borde - 150, Qt::LeftButton);
    raton(QEvent::MouseButtonRelease, borde - 150, Qt::NoButton);
    settle();
    EXPECT_EQ(h->sectionSize(1), antes - 150);
    EXPECT_EQ(test::TitulosRejillaCortados(&g).size(), 1);
}

// Sorting, refreshing or opening again reads the rows with the same columns: the widths the window
// fitted to its rows, or the user dragged, stay.
TEST(DBGrid, AWidthSetSinceOutlivesTheRowsReadAgain)
{
    UiData data;
    auto g = shownGrid(&data.source());
    g->setSortable(true);
    g->setColumnWidth(1, 230);
    emit g->horizontalHeader()->sectionClicked(1);
    settle();
    EXPECT_EQ(g->columnWidth(1), 230);
    data.table().Refresh();
    settle();
    EXPECT_EQ(g->columnWidth(1), 230);
    data.table().Close();
    data.table().Open();
    settle();
    EXPECT_EQ(g->columnWidth(1), 230);
    EXPECT_EQ(g->columnWidth(0), 60);
    // New columns are laid out anew.
    g->setColumns({{QStringLiteral("Codigo"), QStringLiteral("Código"), 70},
                   {QStringLiteral("Nombre"), QStringLiteral("Nombre"), 120}});
    settle();
    EXPECT_EQ(g->columnWidth(0), 70);
    EXPECT_EQ(g->columnWidth(1), 120);
}

namespace {
// A window whose save numbers a new row (the highest plus one) before posting it, or refuses.
struct VentanaQueGuarda : QWidget, ui::RowSaver
{
    bool rehusa = false;
    int veces = 0;
    int codigoNuevo = 4; // the number a new row is saved with
    bool saveRow(db::Dataset &ds) override
    {
        ++veces;
        if (rehusa)
            throw db::Error(QStringLiteral("Falta indicar Nombre."));
        if (ds.State() == db::DatasetState::Insert)
            ds.FieldByName(QStringLiteral("Codigo")).SetAsInteger(codigoNuevo);
        ds.Post();
        return true;
    }
};
} // namespace

// A row typed in the grid and left by any route (a click on another row, Tab out of its last
// cell, Down, Ctrl+End, a sort) goes through its window's save, and the grid lands on the row
// aimed at; refused, it stays where it was, in edit. An untouched new row is dropped unasked.
TEST(DBGrid, LeavingARowGoesThroughItsWindowsSave)
{
    enum class Via { Clic, Tab, Abajo, CtrlFin, Orden };
    const struct
    {
        Via via;
        bool rehusa;
        int destino; // Codigo of the row the grid lands on when saved
    } casos[] = {{Via::Clic, false, 2},   {Via::Clic, true, 0},   {Via::Tab, false, 1},
                 {Via::Tab, true, 0},     {Via::Abajo, false, 1}, {Via::CtrlFin, false, 4},
                 {Via::CtrlFin, true, 0}, {Via::Orden, false, 0}, {Via::Orden, true, 0}};
    for (const auto &c : casos) {
        SCOPED_TRACE(int(c.via) * 10 + c.rehusa);
        UiData data;
        BoxRecorder boxes;
        VentanaQueGuarda w;
        auto *g = new ui::DBGrid(&data.source(), &w);
        g->setColumns({{QStringLiteral("Codigo")}, {QStringLiteral("Nombre")}});
        g->setEditable(true, {QStringLiteral("Codigo")});
        g->setSortable(true);
        w.resize(500, 300);
        g->resize(500, 300);
        w.show();
        settle();
        w.rehusa = c.rehusa;
        // A new row at the top: "Nuevo" and a name typed; the rows below show one down.
        data.table().First();
        data.table().Insert();
        g->editCurrentRow();
        ASSERT_TRUE(test::EditorAbierto(*g));
        ASSERT_TRUE(test::TecleaCelda(*g, QStringLiteral("Nombre"), QStringLiteral("Nuevo"),
                                      test::Apertura::F2, test::Salida::Intro));
        switch (c.via) {
        case Via::Clic:
            test::ClicEnFila(*g, 2); // the stored row 2, shown third
            break;
        case Via::Tab:
            QTest::keyClick(g, Qt::Key_Tab); // from the last cell to the next row
            break;
        case Via::Abajo:
            QTest::keyClick(g, Qt::Key_Down);
            break;
        case Via::CtrlFin:
            QTest::keyClick(g, Qt::Key_End, Qt::ControlModifier);
            break;
        case Via::Orden:
            g->horizontalHeader()->sectionClicked(1);
            break;
        }
        settle();
        EXPECT_EQ(w.veces, 1);
        if (c.rehusa) {
            EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Falta indicar Nombre.")});
            EXPECT_EQ(data.table().State(), db::DatasetState::Insert);
            EXPECT_EQ(g->currentIndex().row(), 0);
            EXPECT_TRUE(data.stored(4, QStringLiteral("Nombre")).isNull());
            data.table().Cancel();
            continue;
        }
        EXPECT_EQ(data.table().State(), db::DatasetState::Browse);
        EXPECT_EQ(data.stored(4, QStringLiteral("Nombre")).toString(), QStringLiteral("Nuevo"));
        if (c.destino) {
            EXPECT_EQ(data.table().FieldByName(QStringLiteral("Codigo")).AsInteger(), c.destino);
            EXPECT_TRUE(test::ResaltadaEsLaActual(*g));
        }
    }

    // A new row left untouched is dropped without asking the window.
    UiData data;
    VentanaQueGuarda w;
    auto *g = new ui::DBGrid(&data.source(), &w);
    g->setEditable(true);
    w.resize(500, 300);
    g->resize(500, 300);
    w.show();
    settle();
    data.table().Insert();
    test::ClicEnFila(*g, 2);
    EXPECT_EQ(w.veces, 0);
    EXPECT_EQ(data.table().State(), db::DatasetState::Browse);
    EXPECT_EQ(data.table().RecordCount(), 3);
}

// What a cell's open editor holds goes to its field when the row is saved by other means (a
// window's save button); a data source that does not edit by itself gives no editor at all.
TEST(DBGrid, AnOpenEditorIsSavedAndAReadOnlySourceIsNotTyped)
{
    UiData data;
    auto g = shownGrid(&data.source());
    g->setEditable(true);
    g->setCurrentIndex(g->model()->index(1, 1));
    data.table().Edit(); // the row in edit ("Modificar")
    QTest::keyClick(g.get(), Qt::Key_F2);
    auto *editor = g->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Escrito"));
    // Typed, the cell not yet left: a save (the data source told to give what its controls
    // hold, as a window's save does) takes it.
    data.table().Post();
    EXPECT_EQ(data.stored(2, QStringLiteral("Nombre")).toString(), QStringLiteral("Escrito"));

    data.source().SetAutoEdit(false);
    for (const test::Apertura a :
         {test::Apertura::F2, test::Apertura::Tecla, test::Apertura::DobleClic})
        EXPECT_FALSE(test::TecleaCelda(*g, QStringLiteral("Nombre"), QStringLiteral("X"), a));
    EXPECT_EQ(data.table().State(), db::DatasetState::Browse);
}

// A click or a double click on a row while another is typed: the row typed is saved and sorts
// to its place, and the grid lands on the record that was under the pointer, highlighted there,
// whatever rows came or went above it; a second click at the same place stays on it. A new row
// dropped, a row deleted: the highlight is the current record's.
TEST(DBGrid, TheRecordUnderThePointerIsTheOnePickedWhateverTheRowsAboveIt)
{
    enum class Clic { Uno, Doble, DosSeguidos };
    for (const Clic clic : {Clic::Uno, Clic::Doble, Clic::DosSeguidos}) {
        SCOPED_TRACE(int(clic));
        UiData data(6);
        VentanaQueGuarda w;
        auto *g = new ui::DBGrid(&data.source(), &w);
        g->setColumns({{QStringLiteral("Codigo")}, {QStringLiteral("Nombre")}});
        g->setEditable(true, {QStringLiteral("Codigo")});
        int activaciones = 0, activadoEn = 0;
        QObject::connect(g, &ui::DBGrid::activated, g, [&] {
            ++activaciones;
            activadoEn = data.table().FieldByName(QStringLiteral("Codigo")).AsInteger();
        });
        w.resize(500, 300);
        g->resize(500, 300);
        w.show();
        settle();
        // A new row above the second, typed: saved as number 10 it goes to the end.
        w.codigoNuevo = 10;
        data.table().Next();
        data.table().Insert();
        g->editCurrentRow();
        ASSERT_TRUE(test::TecleaCelda(*g, QStringLiteral("Nombre"), QStringLiteral("Nuevo"),
                                      test::Apertura::F2, test::Salida::Intro));
        ASSERT_EQ(cell(*g, 5, 0), QStringLiteral("5")); // shown one row down
        activaciones = 0; // Enter, which closed the cell, asks for the row too
        switch (clic) {
        case Clic::Uno:
            test::ClicEnFila(*g, 5);
            break;
        case Clic::Doble:
            test::DobleClicEnFila(*g, 5);
            break;
        case Clic::DosSeguidos:
            // The second click, once the first is over, picks what the pointer shows then.
            test::ClicEnFila(*g, 5);
            QTest::qWait(QApplication::doubleClickInterval() + 50);
            test::ClicEnFila(*g, 5);
            break;
        }
        settle();
        ASSERT_EQ(data.table().State(), db::DatasetState::Browse);
        EXPECT_EQ(data.table().FieldByName(QStringLiteral("Codigo")).AsInteger(),
                  clic == Clic::DosSeguidos ? 6 : 5);
        EXPECT_TRUE(test::ResaltadaEsLaActual(*g));
        if (clic == Clic::Doble) {
            EXPECT_EQ(activaciones, 1);
            EXPECT_EQ(activadoEn, 5);
        }
    }

    // A new row dropped by a click above it, a row deleted.
    UiData data(5);
    VentanaQueGuarda w;
    auto *g = new ui::DBGrid(&data.source(), &w);
    g->setColumns({{QStringLiteral("Codigo")}, {QStringLiteral("Nombre")}});
    w.resize(500, 300);
    g->resize(500, 300);
    w.show();
    settle();
    data.table().Last();
    data.table().Insert();
    test::ClicEnFila(*g, 1);
    EXPECT_EQ(data.table().State(), db::DatasetState::Browse);
    EXPECT_EQ(data.table().FieldByName(QStringLiteral("Codigo")).AsInteger(), 2);
    EXPECT_TRUE(test::ResaltadaEsLaActual(*g));
    data.table().Delete();
    EXPECT_TRUE(test::ResaltadaEsLaActual(*g));
    test::ClicEnFila(*g, 3);
    data.table().Delete();
    EXPECT_TRUE(test::ResaltadaEsLaActual(*g));
}

// Tab out of the last cell of a grid's only row leaves that row as it leaves any other: it is
// saved (a new row and a stored one alike), and the grid stays on it; refused, the row stays
// in edit.
TEST(DBGrid, TheOnlyRowIsLeftByTabAsAnyOther)
{
    for (const bool nueva : {true, false})
        for (const bool rehusa : {false, true}) {
            SCOPED_TRACE(std::string(nueva ? "nueva" : "guardada") + (rehusa ? ", rehusada" : ""));
            UiData data(nueva ? 0 : 1);
            BoxRecorder boxes;
            VentanaQueGuarda w;
            auto *g = new ui::DBGrid(&data.source(), &w);
            g->setColumns({{QStringLiteral("Codigo")}, {QStringLiteral("Nombre")}});
            g->setEditable(true, {QStringLiteral("Codigo")});
            w.resize(500, 300);
            g->resize(500, 300);
            w.show();
            settle();
            w.rehusa = rehusa;
            if (nueva)
                data.table().Insert();
            g->editCurrentRow();
            ASSERT_TRUE(test::TecleaCelda(*g, QStringLiteral("Nombre"), QStringLiteral("Solo")));
            settle();
            EXPECT_EQ(w.veces, 1);
            const int codigo = nueva ? 4 : 1;
            if (rehusa) {
                EXPECT_TRUE(data.table().Editing());
                EXPECT_TRUE(data.stored(codigo, QStringLiteral("Nombre")).isNull() ||
                            data.stored(codigo, QStringLiteral("Nombre")).toString() != "Solo");
                data.table().Cancel();
                continue;
            }
            EXPECT_EQ(data.table().State(), db::DatasetState::Browse);
            EXPECT_EQ(data.stored(codigo, QStringLiteral("Nombre")).toString(),
                      QStringLiteral("Solo"));
            EXPECT_TRUE(test::ResaltadaEsLaActual(*g));
        }
}
