#include "MdiHelpers.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>

namespace ui {

QMdiSubWindow *findMdiChild(QMdiArea *area, const QString &objectName)
{
    if (!area || objectName.isEmpty())
        return nullptr;
    const QList<QMdiSubWindow *> list = area->subWindowList();
    for (QMdiSubWindow *sub : list) {
        if (sub->objectName() == objectName)
            return sub;
        if (sub->widget() && sub->widget()->objectName() == objectName)
            return sub;
    }
    return nullptr;
}

void bringToFront(QMdiSubWindow *child)
{
    if (!child)
        return;
    if (child->isMinimized())
        child->showNormal();
    else if (!child->isVisible())
        child->show();
    if (QMdiArea *area = child->mdiArea())
        area->setActiveSubWindow(child);
    child->raise();
    if (child->widget())
        child->widget()->setFocus();
}

bool activateMdiChild(QMdiArea *area, const QString &objectName)
{
    QMdiSubWindow *sub = findMdiChild(area, objectName);
    if (!sub)
        return false;
    bringToFront(sub);
    return true;
}

void fitMdiChild(QMdiArea *area, QMdiSubWindow *child, const QSize &quiere)
{
    const QSize cabe = area->viewport()->size();
    const QSize minimo = child->minimumSizeHint();
    if (cabe.isValid() && !cabe.isEmpty())
        child->resize(std::max(minimo.width(), std::min(quiere.width(), cabe.width())),
                      std::max(minimo.height(), std::min(quiere.height(), cabe.height())));
    if (!area->viewport()->rect().contains(child->geometry()))
        child->move(0, 0);
}

QMdiSubWindow *mdiSubWindowOf(QWidget *form)
{
    for (QWidget *w = form; w; w = w->parentWidget())
        if (auto *sub = qobject_cast<QMdiSubWindow *>(w))
            return sub;
    return nullptr;
}

void closeForm(QWidget *form)
{
    if (QMdiSubWindow *sub = mdiSubWindowOf(form))
        sub->close();
    else
        form->close();
}

} // namespace ui
