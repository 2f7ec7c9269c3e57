#include "WrappingToolBar.h"

#include <QActionEvent>
#include <QStyle>
#include <QStyleOption>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <limits>

namespace ui {

WrappingToolBar::WrappingToolBar(QWidget *parent) : QWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    const int icono = style()->pixelMetric(QStyle::PM_ToolBarIconSize, nullptr, this);
    m_iconSize = QSize(icono, icono);
    newRow();
}

QToolBar *WrappingToolBar::newRow()
{
    auto *row = new QToolBar(this);
    row->setMovable(false);
    row->setFloatable(false);
    row->setToolButtonStyle(m_style);
    row->setIconSize(m_iconSize);
    m_layout->addWidget(row);
    m_rows.append(row);
    return row;
}

void WrappingToolBar::setToolButtonStyle(Qt::ToolButtonStyle style)
{
    m_style = style;
    for (QToolBar *r : m_rows)
        r->setToolButtonStyle(style);
    m_widths.clear();
    relayout();
}

void WrappingToolBar::setIconSize(const QSize &size)
{
    m_iconSize = size;
    for (QToolBar *r : m_rows)
        r->setIconSize(size);
    m_widths.clear();
    relayout();
}

QAction *WrappingToolBar::addSeparator()
{
    auto *a = new QAction(this);
    a->setSeparator(true);
    addAction(a);
    return a;
}

QAction *WrappingToolBar::addWidget(QWidget *widget)
{
    return insertWidget(nullptr, widget);
}

QAction *WrappingToolBar::insertWidget(QAction *before, QWidget *widget)
{
    auto *a = new QWidgetAction(this);
    a->setDefaultWidget(widget);
    insertAction(before, a);
    return a;
}

QWidget *WrappingToolBar::widgetForAction(QAction *action) const
{
    for (QToolBar *r : m_rows)
        if (QWidget *w = r->widgetForAction(action))
            return w;
    return nullptr;
}

void WrappingToolBar::actionEvent(QActionEvent *e)
{
    QWidget::actionEvent(e);
    QAction *a = e->action();
    m_widths.remove(a);
    if (e->type() == QEvent::ActionAdded) {
        relayout(); // its button is asked for at once
        return;
    }
    // A removed action (perhaps one being destroyed with its window) leaves its row now; the
    // rows are laid out again once the change is over.
    if (e->type() == QEvent::ActionRemoved)
        for (QToolBar *r : m_rows)
            r->removeAction(a);
    if (!m_pending) {
        m_pending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_pending = false;
                relayout();
            },
            Qt::QueuedConnection);
    }
}

void WrappingToolBar::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    relayout();
}

void WrappingToolBar::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::StyleChange || e->type() == QEvent::FontChange) {
        m_widths.clear();
        relayout();
    }
}

// The room an action takes on a row, measured as the row's own button would be.
int WrappingToolBar::widthOf(QAction *a) const
{
    if (auto it = m_widths.constFind(a); it != m_widths.constEnd())
        return *it;
    int ancho = 0;
    if (a->isSeparator()) {
        QStyleOption o;
        o.initFrom(this);
        ancho = style()->pixelMetric(QStyle::PM_ToolBarSeparatorExtent, &o, this);
    } else if (auto *wa = qobject_cast<QWidgetAction *>(a); wa && wa->defaultWidget()) {
        ancho = wa->defaultWidget()->sizeHint().width();
    } else {
        QToolButton b;
        b.setFont(font());
        b.setAutoRaise(true);
        b.setToolButtonStyle(m_style);
        b.setIconSize(m_iconSize);
        b.setDefaultAction(a);
        ancho = b.sizeHint().width();
    }
    m_widths.insert(a, ancho);
    return ancho;
}

void WrappingToolBar::relayout()
{
    if (m_relaying)
        return;
    m_relaying = true;
    // Before the bar has a width of its own everything waits on one row.
    const bool medido = testAttribute(Qt::WA_Resized) || isVisible();
    const int disponible = medido ? width() : std::numeric_limits<int>::max() / 2;
    QStyleOption o;
    o.initFrom(this);
    const int margen = 2 * (style()->pixelMetric(QStyle::PM_ToolBarItemMargin, &o, this) +
                            style()->pixelMetric(QStyle::PM_ToolBarFrameWidth, &o, this));
    const int espacio = style()->pixelMetric(QStyle::PM_ToolBarItemSpacing, &o, this);

    QList<QList<QAction *>> filas(1);
    int usado = margen;
    bool vacia = true;
    for (QAction *a : actions()) {
        if (!a->isVisible()) {
            filas.last().append(a); // takes no room, keeps its place
            continue;
        }
        const int w = widthOf(a) + (vacia ? 0 : espacio);
        if (!vacia && usado + w > disponible) {
            filas.append(QList<QAction *>());
            usado = margen;
            vacia = true;
            if (a->isSeparator())
                continue; // a row break is separation enough
        }
        filas.last().append(a);
        usado += vacia ? widthOf(a) : w;
        vacia = false;
    }

    // An action moves between rows only once it has left the first (an embedded widget can
    // be in one row at a time).
    for (int i = 0; i < m_rows.size(); ++i)
        if (i >= filas.size() || m_rows.at(i)->actions() != filas.at(i))
            for (QAction *a : m_rows.at(i)->actions())
                m_rows.at(i)->removeAction(a);
    while (m_rows.size() > filas.size())
        delete m_rows.takeLast();
    while (m_rows.size() < filas.size())
        newRow();
    for (int i = 0; i < filas.size(); ++i)
        if (m_rows.at(i)->actions() != filas.at(i))
            m_rows.at(i)->addActions(filas.at(i));
    // The rows' own measure has the last word (a button with a menu arrow, a style's extra
    // room): a row still too wide hands its last actions on to the next.
    for (int i = 0; medido && i < m_rows.size(); ++i) {
        QToolBar *r = m_rows.at(i);
        auto visibles = [r] {
            int n = 0;
            for (QAction *a : r->actions())
                n += a->isVisible() ? 1 : 0;
            return n;
        };
        while (r->sizeHint().width() > disponible && visibles() > 1) {
            QAction *ultima = r->actions().constLast();
            r->removeAction(ultima);
            if (i + 1 == m_rows.size())
                newRow();
            QToolBar *siguiente = m_rows.at(i + 1);
            siguiente->insertAction(siguiente->actions().value(0, nullptr), ultima);
        }
    }
    m_relaying = false;
}

} // namespace ui
