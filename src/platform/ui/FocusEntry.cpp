#include "FocusEntry.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QWidget>

namespace ui {

namespace {

// The window a control belongs to as the user sees it: the form inside an MDI child, or
// the top-level window.
QWidget *formOf(QWidget *w)
{
    for (; w; w = w->parentWidget())
        if (w->isWindow() || qobject_cast<QMdiSubWindow *>(w->parentWidget()))
            return w;
    return nullptr;
}

} // namespace

bool entersFromOwnWindow(QWidget *area, QWidget *before, QWidget *now)
{
    const auto dentro = [area](const QWidget *w) {
        return w && (w == area || area->isAncestorOf(w));
    };
    if (!area || !dentro(now) || !before || dentro(before))
        return false;
    // isAncestorOf stops at windows: a popup list or a dialog is never inside the form, nor
    // is the MDI child's frame that holds it.
    const QWidget *form = formOf(area);
    return form && form->isAncestorOf(before);
}

void onEnter(QWidget *area, std::function<void()> rule)
{
    QObject::connect(qApp, &QApplication::focusChanged, area,
                     [area, rule = std::move(rule)](QWidget *before, QWidget *now) {
                         if (entersFromOwnWindow(area, before, now))
                             rule();
                     });
}

} // namespace ui
