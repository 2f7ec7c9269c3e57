#pragma once
// A page control whose tabs stay in sight: while its captions fit, the tabs are the style's;
// when they do not, the tabs first take a narrower padding, and then the longest captions are
// elided in the middle (the accelerator in front and the count at the end stay readable).
// The scroll arrows, which hide the last tabs, come only when not even that fits.

#include <QTabWidget>

namespace ui {

class PageControl : public QTabWidget
{
    Q_OBJECT
public:
    explicit PageControl(QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *e) override;
};

} // namespace ui
