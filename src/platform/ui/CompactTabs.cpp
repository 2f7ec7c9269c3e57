/*
 * Lays out a tab bar by hand in several rows, on top of the tab data QTabBar holds. The visible
 * tabs are split into rows by width, the split is turned into rectangles, and painting, clicks and
 * tooltips all use those rectangles, so what is drawn and what answers the mouse agree. The layout
 * is not cached: it is worked out again from the tabs, the current index and the page control's
 * width. The page control installs the bar and asks for a new geometry when a resize changes the
 * number of rows.
 */
#include "CompactTabs.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QToolTip>
#include <algorithm>
#include <limits>

namespace ui {

namespace {

// Press, move and release do not reach the base class, which would look for tabs in its own
// single-row layout.
class RowTabBar : public QTabBar
{
public:
    explicit RowTabBar(QWidget *parent) : QTabBar(parent)
    {
        setElideMode(Qt::ElideNone);
        setUsesScrollButtons(false);
        setExpanding(false);
        // Move events must arrive with no button held, or the hover highlight would not follow the
        // mouse.
        setMouseTracking(true);
    }

    // The visible tabs in rows, top to bottom; the current tab's row last, next to the page.
    QList<QList<int>> rows() const
    {
        const int room = std::max(1, rowWidth());
        QList<QList<int>> rows(1);
        int used = 0;
        for (int i = 0; i < count(); ++i) {
            if (!isTabVisible(i))
                continue;
            const int w = tabSizeHint(i).width();
            // A row takes at least one tab, however wide, so a wide tab never leaves an empty row
            // before it. With room for 200 and tabs of 90, 80 and 60, the first two use 170 and
            // the third, which would make 230, opens a second row. With no visible tab the result
            // is one empty row.
            if (!rows.last().isEmpty() && used + w > room) {
                rows.append(QList<int>());
                used = 0;
            }
            rows.last().append(i);
            used += w;
        }
        // The last row needs no move, so the loop stops short of it. With rows A, B, C and the
        // current tab in A, the order becomes B, C, A.
        for (int r = 0; r + 1 < rows.size(); ++r)
            if (rows.at(r).contains(currentIndex())) {
                rows.append(rows.takeAt(r));
                break;
            }
        return rows;
    }

    int rowHeight() const
    {
        int h = 0;
        for (int i = 0; i < count(); ++i)
            if (isTabVisible(i))
                h = std::max(h, tabSizeHint(i).height());
        return h;
    }

    // Tabs are placed from the left at their hinted width, and all rows share the height of the
    // tallest tab. QTabBar::tabRect() is not virtual and knows nothing of these rows, so the code
    // here must ask this method instead.
    QRect shownRect(int index) const
    {
        const QList<QList<int>> rs = rows();
        const int h = rowHeight();
        for (int r = 0; r < rs.size(); ++r) {
            int x = 0;
            for (int i : rs.at(r)) {
                const int w = tabSizeHint(i).width();
                if (i == index)
                    return QRect(x, r * h, w, h);
                x += w;
            }
        }
        return {};
    }

    int shownTabAt(const QPoint &p) const
    {
        for (int i = 0; i < count(); ++i)
            if (isTabVisible(i) && shownRect(i).contains(p))
                return i;
        return -1;
    }

    QSize sizeHint() const override
    {
        // The width asked for is that of all tabs side by side, while the height follows the rows
        // needed at the present width.
        int total = 0;
        for (int i = 0; i < count(); ++i)
            if (isTabVisible(i))
                total += tabSizeHint(i).width();
        return QSize(total, rowHeight() * int(rows().size()));
    }

    // As wide as the widest tab only, so that the window can shrink and make the tabs wrap.
    QSize minimumSizeHint() const override
    {
        int widest = 0;
        for (int i = 0; i < count(); ++i)
            if (isTabVisible(i))
                widest = std::max(widest, tabSizeHint(i).width());
        return QSize(widest, rowHeight() * int(rows().size()));
    }

protected:
    // Never squeezed: a tab that does not fit goes to the next row instead.
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }

    void tabLayoutChange() override
    {
        QTabBar::tabLayoutChange();
        // A tab added, removed or renamed can change the number of rows, so the parent must ask
        // for the size again.
        updateGeometry();
        update();
    }

    void paintEvent(QPaintEvent *) override
    {
        QStylePainter p(this);
        const QList<QList<int>> rs = rows();
        const QPoint mouse = mapFromGlobal(QCursor::pos());
        QStyleOptionTab selected;
        bool haySelected = false;
        for (const QList<int> &row : rs)
            for (int k = 0; k < row.size(); ++k) {
                const int i = row.at(k);
                QStyleOptionTab o;
                // The base fills the option from its own layout; the rectangle, full text, hover
                // state and position are then replaced with those of the rows.
                initStyleOption(&o, i);
                o.rect = shownRect(i);
                o.text = tabText(i);
                o.state &= ~QStyle::State_MouseOver;
                if (underMouse() && o.rect.contains(mouse))
                    o.state |= QStyle::State_MouseOver;
                // Positions count within the row: with rows {0, 1} and {2, 3, 4}, tab 2 is a
                // Beginning although it follows tab 1.
                o.position = row.size() == 1 ? QStyleOptionTab::OnlyOneTab
                             : k == 0         ? QStyleOptionTab::Beginning
                             : k + 1 == row.size() ? QStyleOptionTab::End
                                                   : QStyleOptionTab::Middle;
                o.selectedPosition =
                    k > 0 && row.at(k - 1) == currentIndex() ? QStyleOptionTab::PreviousIsSelected
                    : k + 1 < row.size() && row.at(k + 1) == currentIndex()
                        ? QStyleOptionTab::NextIsSelected
                        : QStyleOptionTab::NotAdjacent;
                if (i == currentIndex()) {
                    selected = o; // drawn last, over its neighbours
                    haySelected = true;
                    continue;
                }
                p.drawControl(QStyle::CE_TabBarTab, o);
            }
        if (haySelected)
            p.drawControl(QStyle::CE_TabBarTab, selected);
    }

    void mousePressEvent(QMouseEvent *e) override
    {
        if (e->button() != Qt::LeftButton) {
            e->ignore();
            return;
        }
        const int i = shownTabAt(e->position().toPoint());
        // Choosing a tab in an upper row brings that whole row to the bottom, since rows() depends
        // on the current index.
        if (i >= 0 && isTabEnabled(i))
            setCurrentIndex(i);
        e->accept();
    }

    void mouseMoveEvent(QMouseEvent *e) override
    {
        update();
        e->accept();
    }

    void mouseReleaseEvent(QMouseEvent *e) override { e->accept(); }

    void leaveEvent(QEvent *e) override
    {
        QTabBar::leaveEvent(e);
        update();
    }

    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::ToolTip) {
            auto *h = static_cast<QHelpEvent *>(e);
            const int i = shownTabAt(h->pos());
            if (i >= 0 && !tabToolTip(i).isEmpty())
                QToolTip::showText(h->globalPos(), tabToolTip(i), this);
            else
                QToolTip::hideText();
            return true;
        }
        return QTabBar::event(e);
    }

private:
    // The rows are laid out for the page control's width (the bar is given it after asking).
    // Before the page control has been given a width, one row is what it asks for.
    int rowWidth() const
    {
        const QWidget *page = parentWidget();
        // WA_Resized tells a width really given from the default one a new widget reports.
        if (!page || !page->testAttribute(Qt::WA_Resized))
            return std::numeric_limits<int>::max() / 2;
        return page->width() - 8;
    }
};

} // namespace

PageControl::PageControl(QWidget *parent) : QTabWidget(parent)
{
    // QTabWidget requires its bar to be replaced before any page is added, hence in the
    // constructor. The casts below rely on this bar staying in place.
    setTabBar(new RowTabBar(this));
}

int PageControl::tabRows() const
{
    return int(static_cast<const RowTabBar *>(tabBar())->rows().size());
}

QRect PageControl::shownTabRect(int index) const
{
    if (index < 0 || index >= count() || !isTabVisible(index))
        return {};
    return static_cast<const RowTabBar *>(tabBar())->shownRect(index);
}

void PageControl::resizeEvent(QResizeEvent *e)
{
    QTabWidget::resizeEvent(e);
    // Another row of tabs asks the window for the height it takes.
    if (const int rows = tabRows(); rows != m_rows) {
        // Remembered so that later resizes with the same number of rows do not ask for a new
        // layout.
        m_rows = rows;
        updateGeometry();
    }
}

} // namespace ui
