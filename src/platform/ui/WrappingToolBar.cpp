#include "WrappingToolBar.h"

#include <QAbstractButton>
#include <QActionEvent>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <algorithm>
#include <limits>

namespace ui {

namespace {

// The window a widget belongs to as the user sees it: a window of the main window's area
// counts as one of its own.
QWidget *ventanaDe(QWidget *w)
{
    for (; w; w = w->parentWidget())
        if (w->isWindow() || qobject_cast<QMdiSubWindow *>(w->parentWidget()))
            return w;
    return nullptr;
}

int profundidad(const QWidget *w)
{
    int n = 0;
    for (; w; w = w->parentWidget())
        ++n;
    return n;
}

// The bar action whose caption marks that key, in the window of the widget with the focus;
// of two, the one on the bar nearest the focus (a tab's own bar before the window's). Its bar
// in barra.
QAction *accionDeTecla(QWidget *foco, const QKeySequence &tecla, WrappingToolBar **barra)
{
    QWidget *ventana = ventanaDe(foco);
    if (!ventana)
        return nullptr;
    QAction *mejor = nullptr;
    int cercania = -1;
    for (WrappingToolBar *b : ventana->findChildren<WrappingToolBar *>()) {
        if (!b->isVisible() || ventanaDe(b) != ventana)
            continue;
        QWidget *p = b->parentWidget();
        const int c = p && (p == foco || p->isAncestorOf(foco)) ? profundidad(p) : 0;
        if (c <= cercania)
            continue;
        for (QAction *a : b->actions())
            if (!a->isSeparator() && a->isVisible() && a->isEnabled() &&
                QKeySequence::mnemonic(a->text()) == tecla) {
                mejor = a;
                *barra = b;
                cercania = c;
                break;
            }
    }
    return mejor;
}

// Whether a control of the window answers to that key by the letter of its caption, as Qt
// gives buttons, labels with a buddy, tabs and group boxes their own shortcut.
bool tieneLetra(QWidget *ventana, const QKeySequence &tecla)
{
    const auto es = [&](const QString &texto) { return QKeySequence::mnemonic(texto) == tecla; };
    for (QWidget *w : ventana->findChildren<QWidget *>()) {
        if (!w->isVisible() || !w->isEnabled() || ventanaDe(w) != ventana)
            continue;
        if (auto *b = qobject_cast<QAbstractButton *>(w); b && es(b->text()))
            return true;
        if (auto *l = qobject_cast<QLabel *>(w); l && l->buddy() && es(l->text()))
            return true;
        if (auto *g = qobject_cast<QGroupBox *>(w); g && es(g->title()))
            return true;
        if (auto *t = qobject_cast<QTabBar *>(w))
            for (int i = 0; i < t->count(); ++i)
                if (t->isTabVisible(i) && t->isTabEnabled(i) && es(t->tabText(i)))
                    return true;
    }
    return false;
}

// The main window's menus give way to a window of its area for this key press: Qt would hand
// the key to the menu bar, whose letter was taken first, and the window's own control would
// never see it. They are back once the key has been dealt with.
void apartaMenus(QWidget *ventana)
{
    QWidget *principal = ventana->window();
    if (principal == ventana)
        return;
    for (QMenuBar *m : principal->findChildren<QMenuBar *>()) {
        if (!m->isEnabled() || ventana->isAncestorOf(m))
            continue;
        m->setEnabled(false);
        QTimer::singleShot(0, m, [m] { m->setEnabled(true); });
    }
}

// The letter of a caption acts as a click on its button: a drop-down's menu drops down, any
// other button runs its action.
void pulsa(WrappingToolBar *barra, QAction *a)
{
    auto *boton = qobject_cast<QToolButton *>(barra->widgetForAction(a));
    if (a->menu() && boton && boton->popupMode() == QToolButton::InstantPopup)
        boton->showMenu();
    else
        a->trigger();
}

// Alt and a caption's letter: the shortcut is claimed before the main window's menus see it,
// and the key press then runs the action. A letter of another control of the window also wins
// over the main window's menus.
class TeclasDeBarras : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::ShortcutOverride && e->type() != QEvent::KeyPress)
            return false;
        auto *k = static_cast<QKeyEvent *>(e);
        if ((k->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier || k->key() < Qt::Key_0 ||
            k->key() > Qt::Key_Z)
            return false;
        QWidget *foco = QApplication::focusWidget();
        if (!foco)
            foco = qobject_cast<QWidget *>(o);
        // Heard once, where the key arrives first (it also goes up to the focus's parents).
        if (!foco || o != foco)
            return false;
        const QKeySequence tecla(k->key() | Qt::AltModifier);
        WrappingToolBar *barra = nullptr;
        QAction *a = accionDeTecla(foco, tecla, &barra);
        if (!a) {
            if (e->type() == QEvent::ShortcutOverride)
                if (QWidget *ventana = ventanaDe(foco); ventana && tieneLetra(ventana, tecla))
                    apartaMenus(ventana);
            return false;
        }
        e->accept();
        if (e->type() == QEvent::KeyPress)
            pulsa(barra, a);
        return true;
    }
};

void escuchaTeclas()
{
    static QPointer<TeclasDeBarras> filtro;
    if (filtro || !QCoreApplication::instance())
        return;
    filtro = new TeclasDeBarras(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filtro);
}

} // namespace

WrappingToolBar::WrappingToolBar(QWidget *parent) : QWidget(parent)
{
    escuchaTeclas();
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
    if (e->type() == QEvent::ActionRemoved) {
        m_ajustes.remove(a);
        m_partidos.remove(a);
        for (QToolBar *r : m_rows)
            r->removeAction(a);
    }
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

// The room an action takes on a row: its button's, with the width its window may have given
// it, or measured as the row's own button would be before it has one.
int WrappingToolBar::widthOf(QAction *a) const
{
    if (!a->isSeparator() && !qobject_cast<QWidgetAction *>(a))
        if (QWidget *b = widgetForAction(a))
            return std::clamp(b->sizeHint().width(), b->minimumWidth(), b->maximumWidth());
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

// Takes off a row the actions that are not to stay on it, and all of them when those that
// stay would change their order.
void WrappingToolBar::quitaDeFila(QToolBar *fila, const QList<QAction *> &quedan)
{
    const QList<QAction *> tiene = fila->actions();
    if (tiene == quedan)
        return;
    QList<QAction *> siguen;
    for (QAction *a : tiene) {
        if (quedan.contains(a))
            siguen.append(a);
        else
            quita(fila, a);
    }
    QList<QAction *> orden;
    for (QAction *a : quedan)
        if (siguen.contains(a))
            orden.append(a);
    if (orden != siguen)
        for (QAction *a : siguen)
            quita(fila, a);
}

// An action leaves a row; what its window set on its button (widths, menu mode) is kept for
// the button the next row makes.
void WrappingToolBar::quita(QToolBar *fila, QAction *a)
{
    if (auto *b = qobject_cast<QToolButton *>(fila->widgetForAction(a))) {
        const Ajuste j{b->minimumWidth(), b->maximumWidth(), int(b->popupMode())};
        if (j.minimo != 0 || j.maximo != QWIDGETSIZE_MAX || j.modo != QToolButton::DelayedPopup)
            m_ajustes.insert(a, j);
    }
    fila->removeAction(a);
}

// An action joins a row: its button gets what its window set on it, and an action carrying a
// menu a drop-down (unless its window made it a split button).
void WrappingToolBar::pon(QToolBar *fila, QAction *antes, QAction *a)
{
    fila->insertAction(antes, a);
    auto *b = qobject_cast<QToolButton *>(fila->widgetForAction(a));
    if (!b)
        return;
    if (auto it = m_ajustes.constFind(a); it != m_ajustes.cend()) {
        b->setMinimumWidth(it->minimo);
        b->setMaximumWidth(it->maximo);
        b->setPopupMode(QToolButton::ToolButtonPopupMode(it->modo));
    } else if (a->menu()) {
        b->setPopupMode(m_partidos.contains(a) ? QToolButton::MenuButtonPopup
                                               : QToolButton::InstantPopup);
    }
}

void WrappingToolBar::setSplitButton(QAction *action)
{
    m_partidos.insert(action);
    m_ajustes.remove(action);
    if (auto *b = qobject_cast<QToolButton *>(widgetForAction(action)))
        b->setPopupMode(QToolButton::MenuButtonPopup);
}

// Puts on a row the actions it lacks, each before the first of those after it that the row
// already holds: only their buttons are made.
void WrappingToolBar::ponEnFila(QToolBar *fila, const QList<QAction *> &acciones)
{
    QList<QAction *> tiene = fila->actions();
    if (tiene == acciones)
        return;
    for (int i = acciones.size() - 1; i >= 0; --i) {
        QAction *a = acciones.at(i);
        if (tiene.contains(a))
            continue;
        QAction *antes = i + 1 < acciones.size() ? acciones.at(i + 1) : nullptr;
        pon(fila, antes, a);
        tiene.insert(antes ? tiene.indexOf(antes) : tiene.size(), a);
    }
}

// A row no longer needed goes once the event that did without it is over: the row may be
// among the children that a window showing them is going through.
void WrappingToolBar::retiraFila(QToolBar *fila)
{
    m_layout->removeWidget(fila);
    fila->hide();
    fila->deleteLater();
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

    // Each row keeps the buttons of the actions that stay on it (a button is made when its
    // action joins a row and goes when it leaves, with whatever width or menu mode its window
    // gave it). An action moves between rows only once it has left the first (an embedded
    // widget can be in one row at a time).
    for (int i = 0; i < m_rows.size(); ++i)
        quitaDeFila(m_rows.at(i), i < filas.size() ? filas.at(i) : QList<QAction *>());
    while (m_rows.size() > filas.size())
        retiraFila(m_rows.takeLast());
    while (m_rows.size() < filas.size())
        newRow();
    for (int i = 0; i < filas.size(); ++i)
        ponEnFila(m_rows.at(i), filas.at(i));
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
            quita(r, ultima);
            if (i + 1 == m_rows.size())
                newRow();
            QToolBar *siguiente = m_rows.at(i + 1);
            pon(siguiente, siguiente->actions().value(0, nullptr), ultima);
        }
    }
    m_relaying = false;
}

} // namespace ui
