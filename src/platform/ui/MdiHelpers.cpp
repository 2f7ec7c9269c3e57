#include "MdiHelpers.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QVBoxLayout>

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
    // A maximised window is the area's to size: resized, it would keep its maximised state
    // (no title bar) short of the area's edges, over a strip of what lies behind.
    if (child->isMaximized())
        return;
    const QSize cabe = area->viewport()->size();
    const QSize minimo = child->minimumSizeHint();
    if (cabe.isValid() && !cabe.isEmpty())
        child->resize(std::max(minimo.width(), std::min(quiere.width(), cabe.width())),
                      std::max(minimo.height(), std::min(quiere.height(), cabe.height())));
    if (!area->viewport()->rect().contains(child->geometry()))
        child->move(0, 0);
}

namespace {

// Notes whether the child was the active window when asked to close, the sub-window or the
// form inside it (a form's own "Cerrar" closes the form, and the sub-window goes with it);
// once it is gone, the window it was opened over comes back to the front.
// It notes too whether it was maximised then. Closed by its frame (its close box, Ctrl+F4),
// a maximised child hides first and the area hands its maximised state to the window it
// brings forward. Closed by the form's own "Cerrar", the form hides and the sub-window is
// deleted still maximised, never hidden, and the area brings the next one forward at normal
// size (and the windows opened after it with it): the state is handed on here instead.
class VuelveAlAbridor : public QObject
{
public:
    VuelveAlAbridor(QMdiSubWindow *child, QMdiSubWindow *abridor)
        : QObject(child), m_area(child->mdiArea()), m_child(child), m_abridor(abridor)
    {
        child->installEventFilter(this);
        if (QWidget *form = child->widget()) {
            form->installEventFilter(this);
            // A form deleted without a close still leaves from the front.
            connect(form, &QObject::destroyed, this, [this] { nota(m_activa); });
        }
    }
    ~VuelveAlAbridor() override
    {
        if (!m_activa || !m_area)
            return;
        // This runs inside the closed window's destruction: the area still lists it (and may
        // hold it as its active window), so activating another one now reaches what is left
        // of it. The opener comes forward on the next turn of the event loop, once the closed
        // window is gone, if it is still there and shown by then (closing every window closes
        // it too); without one, the window the area brought forward. A call posted to the
        // area is dropped when the area goes first.
        QPointer<QMdiArea> area = m_area;
        QPointer<QMdiSubWindow> abridor = m_abridor;
        const bool maximizada = m_maximizada;
        QMetaObject::invokeMethod(
            area.data(),
            [area, abridor, maximizada] {
                if (!area)
                    return;
                const bool vuelve =
                    abridor && abridor->mdiArea() == area && abridor->isVisible();
                QMdiSubWindow *delante = vuelve ? abridor.data() : area->currentSubWindow();
                if (maximizada && delante && !delante->isMaximized())
                    delante->showMaximized();
                if (vuelve)
                    bringToFront(abridor);
            },
            Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        // A close refused (a record kept open) is asked again at the next close.
        if (e->type() == QEvent::Close) {
            nota(false);
            if (m_child)
                m_maximizada = m_child->isMaximized() && m_child->isVisible();
        }
        return false;
    }

private:
    void nota(bool yaActiva)
    {
        if (m_area && m_child)
            m_activa = yaActiva || m_area->currentSubWindow() == m_child;
    }

    QPointer<QMdiArea> m_area;
    QPointer<QMdiSubWindow> m_child;
    QPointer<QMdiSubWindow> m_abridor;
    bool m_activa = false;
    bool m_maximizada = false;
};

} // namespace

void showNewMdiChild(QMdiArea *area, QMdiSubWindow *child, const std::function<QSize()> &quiere,
                     bool enEsquina)
{
    // The window it opens over: the one active before it. Adding and showing the form may
    // already have made the child the area's current window, so the history is asked.
    QMdiSubWindow *abridor = nullptr;
    const QList<QMdiSubWindow *> historia = area->subWindowList(QMdiArea::ActivationHistoryOrder);
    for (auto it = historia.crbegin(); it != historia.crend(); ++it)
        if (*it != child && (*it)->isVisible()) {
            abridor = *it;
            break;
        }
    if (abridor && abridor->isMaximized()) {
        child->showMaximized();
    } else {
        child->show();
        if (!child->isMaximized()) {
            fitMdiChild(area, child, quiere ? quiere() : child->size());
            QPoint donde(0, 0);
            if (abridor && !abridor->isMinimized() && !enEsquina) {
                QStyleOptionTitleBar opcion;
                opcion.initFrom(child);
                // One title bar down: the opener's own when its form sits below one.
                const int paso = std::max(
                    {child->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opcion, child),
                     abridor->widget() ? abridor->widget()->y() : 0, 18});
                donde = abridor->pos() + QPoint(paso, paso);
            }
            if (!area->viewport()->rect().contains(QRect(donde, child->size())))
                donde = QPoint(0, 0);
            child->move(donde);
        }
    }
    new VuelveAlAbridor(child, abridor);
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

namespace {

// The dialog that holds a form opened from a modal window.
class DialogoDelante : public QDialog
{
public:
    DialogoDelante(QWidget *form, QWidget *modal) : QDialog(modal), m_form(form)
    {
        setObjectName(QStringLiteral("Dialogo") + form->objectName());
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        form->setParent(this);
        form->setWindowFlags(Qt::Widget);
        l->addWidget(form);
        setWindowTitle(form->windowTitle());
        connect(form, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
        // A form deleted without a close: the dialog goes with it, once the form is gone
        // (hiding the dialog from inside the form's destruction would move the focus and send
        // events to what is left of it).
        connect(
            form, &QObject::destroyed, this,
            [this] {
                if (!m_cerrando)
                    termina(Accepted);
            },
            Qt::QueuedConnection);
        form->installEventFilter(this);
        resize(form->size().expandedTo(form->sizeHint()));
    }

    void done(int r) override
    {
        // The close box and Escape ask the form (pending edits) before anything goes.
        if (m_form && m_form->isVisible() && !m_cerrando) {
            m_cerrando = true;
            const bool cerrado = m_form->close();
            m_cerrando = false;
            if (!cerrado)
                return;
        }
        termina(r);
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == m_form && e->type() == QEvent::Hide && !m_cerrando && isVisible())
            termina(Accepted);
        return QDialog::eventFilter(o, e);
    }

private:
    void termina(int r)
    {
        m_cerrando = true;
        QDialog::done(r);
        deleteLater();
    }

    QPointer<QWidget> m_form;
    bool m_cerrando = false;
};

} // namespace

QDialog *MuestraDelanteDeModal(QWidget *form)
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !form || form->window() == modal)
        return nullptr;
    auto *d = new DialogoDelante(form, modal);
    d->setWindowModality(Qt::ApplicationModal);
    form->show();
    d->show();
    d->raise();
    d->activateWindow();
    return d;
}

} // namespace ui
