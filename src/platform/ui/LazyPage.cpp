#include "LazyPage.h"

namespace ui {

LazyPage::LazyPage(std::function<void(QWidget *page)> make, QWidget *parent)
    : QWidget(parent), m_make(std::move(make))
{
}

void LazyPage::setVisible(bool visible)
{
    // Made before it shows, so that its widgets show with it.
    if (visible)
        build();
    QWidget::setVisible(visible);
}

void LazyPage::build()
{
    if (!m_make)
        return;
    // The last widget before the page that Tab reaches: the page's own come after it.
    QWidget *antes = nullptr;
    for (QWidget *w = previousInFocusChain(); w && w != this && w != window();
         w = w->previousInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus) {
            antes = w;
            break;
        }
    const auto make = std::move(m_make);
    m_make = nullptr;
    make(this);
    // A widget made inside a window joins the end of its focus chain; put the page's back in
    // their place, in the order they were made.
    if (!antes || antes->window() != window())
        return;
    QList<QWidget *> propios;
    for (QWidget *w = antes->nextInFocusChain(); w && w != antes; w = w->nextInFocusChain())
        if (isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus))
            propios << w;
    for (QWidget *w : std::as_const(propios)) {
        setTabOrder(antes, w);
        antes = w;
    }
}

} // namespace ui
