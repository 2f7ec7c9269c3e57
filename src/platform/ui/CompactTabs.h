#pragma once
// A page control whose tab captions are always read whole: when they do not fit in one row,
// the tabs go on in further rows above, and the row holding the current tab comes down next
// to its page (as a multi-line page control does). Nothing is elided and no tab hides behind
// scroll arrows.

#include <QTabWidget>

namespace ui {

class PageControl : public QTabWidget
{
    Q_OBJECT
public:
    explicit PageControl(QWidget *parent = nullptr);
    // How many rows the tabs take at the present width.
    int tabRows() const;
    // Where a tab is drawn (in the tab bar's coordinates); empty for a hidden tab.
    QRect shownTabRect(int index) const;

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    int m_rows = 1;
};

} // namespace ui
