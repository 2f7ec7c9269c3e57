/*
 * Sorts a caught exception by its type: an abort ends there, and the rest are shown by the
 * installed handler or by an error box. Listeners for a record gone or changed are told
 * afterwards. Exceptions travel as exception_ptr and are rethrown wherever their type is needed.
 * The handler and the listener lists are function statics shared by all windows.
 */
#include "ErrorReport.h"

#include "Dialogs.h"
#include "platform/db/Errors.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

namespace ui {

namespace {
ExceptionHandler &handler()
{
    static ExceptionHandler h;
    return h;
}

template <class E> struct Listener
{
    QPointer<QObject> owner;
    std::function<void(const E &)> listener;
};

// Each exception type E gets a list of its own, so a listener is called just for the type it
// registered for.
template <class E> std::vector<Listener<E>> &listeners()
{
    static std::vector<Listener<E>> l;
    return l;
}

template <class E> void addListener(QObject *owner, std::function<void(const E &)> listener)
{
    std::vector<Listener<E>> &all = listeners<E>();
    // Entries of destroyed owners are dropped here, at the next registration, so the list does not
    // keep growing as windows come and go. Until then tell() skips them.
    std::erase_if(all, [](const Listener<E> &l) { return !l.owner; });
    all.push_back({owner, std::move(listener)});
}

// The listeners of a record found gone or changed, after its box: a copy of the list, since a
// window that closes may register or go meanwhile.
template <class E> void tell(const E &e)
{
    const std::vector<Listener<E>> now = listeners<E>();
    // The owner is tested at each turn, not once before the loop: one listener may destroy the
    // owner of a later one, and the copied QPointer then reads null.
    for (const Listener<E> &l : now)
        if (l.owner)
            l.listener(e);
}

// Rethrows to find the type again; an error that is neither of the two ends in the empty catch.
void tellRecordGone(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const db::RecordGone &gone) {
        tell(gone);
    } catch (const db::RecordChanged &changed) {
        tell(changed);
    } catch (...) {
    }
}
} // namespace

void onRecordGone(QObject *owner, RecordGoneListener listener)
{
    addListener<db::RecordGone>(owner, std::move(listener));
}

void onRecordChanged(QObject *owner, RecordChangedListener listener)
{
    addListener<db::RecordChanged>(owner, std::move(listener));
}

void setExceptionHandler(ExceptionHandler h)
{
    handler() = std::move(h);
}

// error must not be null, as rethrowing needs an exception; reportException() tests that before it
// calls here.
QString exceptionText(std::exception_ptr error)
{
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const db::Abort &) {
        return {};
    } catch (const db::Error &e) {
        text = e.message();
    } catch (const std::exception &e) {
        text = QString::fromLocal8Bit(e.what());
    } catch (...) {
    }
    // An error that brings no words of its own is still said.
    if (text.trimmed().isEmpty())
        text = textoErrorSinDescripcion();
    return text;
}

void reportException(std::exception_ptr error, QWidget *parent)
{
    if (!error)
        return;
    try {
        // An abort leaves here, before the handler and the listeners. The other types are caught
        // only to go on below, outside the catch.
        std::rethrow_exception(error);
    } catch (const db::Abort &) {
        return;
    } catch (...) {
    }
    if (handler())
        handler()(error, parent);
    else
        ui::error(exceptionText(error), parent);
    // Comes last because a listener may close the window that served as parent of the box.
    tellRecordGone(error);
}

} // namespace ui
