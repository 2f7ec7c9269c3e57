#include "PendingEdit.h"

#include "ErrorReport.h"
#include "FieldLink.h"
#include "platform/db/Dataset.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QShortcutEvent>
#include <QWidget>
#include <QWindow>

namespace ui {

namespace {

// The data-aware control with the focus (or holding it) writes what the user typed; false
// when it refused it.
bool escribePendiente(QWidget *foco)
{
    for (QWidget *w = foco; w && !w->isWindow(); w = w->parentWidget())
        for (FieldLink *l : w->findChildren<FieldLink *>(Qt::FindDirectChildrenOnly)) {
            db::Dataset *ds = l->dataset();
            if (!ds || !ds->Active())
                continue;
            return guarded(w, [&] { emit l->updateRecord(); });
        }
    return true;
}

class LetrasDeBotones : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::WindowBlocked && m_ventana &&
            (o == m_ventana || o == m_ventana->windowHandle())) {
            m_tapada = true;
            return false;
        }
        if (e->type() != QEvent::Shortcut)
            return false;
        auto *b = qobject_cast<QAbstractButton *>(o);
        if (!b || !b->isEnabled() || !(b->focusPolicy() & Qt::ClickFocus) || b->hasFocus())
            return false;
        QWidget *foco = QApplication::focusWidget();
        if (!foco || foco->window() != b->window() || m_ventana)
            return false;
        const auto *s = static_cast<QShortcutEvent *>(e);
        if (s->isAmbiguous())
            return false;
        // The control being left writes what it holds; one that refuses it (saying why) keeps
        // the focus and what was typed, and the button is not pressed.
        const QPointer<QAbstractButton> boton(b);
        if (!escribePendiente(foco))
            return true;
        if (!boton || !b->isEnabled() || !b->isVisible() || QApplication::focusWidget() != foco)
            return true;
        m_ventana = b->window();
        m_tapada = false;
        b->setFocus(Qt::ShortcutFocusReason);
        const bool tapada = m_tapada;
        m_ventana = nullptr;
        // The button gone or disabled by what the control wrote, or a box shown over it: no
        // click, as none comes from the mouse then.
        return tapada || !boton || !boton->isEnabled();
    }

private:
    QPointer<QWidget> m_ventana; // the window of the button whose letter is being run
    bool m_tapada = false;       // a modal window came over it meanwhile
};

} // namespace

void listenToButtonLetters()
{
    static QPointer<LetrasDeBotones> filtro;
    if (filtro || !QCoreApplication::instance())
        return;
    filtro = new LetrasDeBotones(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filtro);
}

void commitFocusedControl(db::Dataset &ds)
{
    if (!ds.Editing())
        return;
    // The focus may rest on a part of the control (the edit inside a combo or a date box).
    for (QWidget *w = QApplication::focusWidget(); w && !w->isWindow(); w = w->parentWidget())
        for (FieldLink *l : w->findChildren<FieldLink *>(Qt::FindDirectChildrenOnly))
            if (l->dataset() == &ds) {
                emit l->updateRecord();
                return;
            }
}

bool untouchedNewRecord(db::Dataset &ds)
{
    if (!ds.Active() || ds.State() != db::DatasetState::Insert)
        return false;
    commitFocusedControl(ds);
    return !ds.Modified() && !ds.DetailsAdded();
}

} // namespace ui
