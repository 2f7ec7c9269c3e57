#pragma once
// Errors raised while a control or an action works for the user: a silent abort is dropped,
// any other error goes to the handler the main window installs (a message box until then); a
// record found gone is then told to whoever shows it.

#include <QString>
#include <exception>
#include <functional>

class QObject;
class QWidget;

namespace db {
class RecordChanged;
class RecordGone;
}

namespace ui {

using ExceptionHandler = std::function<void(std::exception_ptr error, QWidget *parent)>;

// The main window installs its handler (message and log); nullptr brings the default back.
void setExceptionHandler(ExceptionHandler handler);
// Reports one caught exception: db::Abort silently, the rest through the handler.
void reportException(std::exception_ptr error, QWidget *parent = nullptr);
// Told, once an error saying that a record is gone (db::RecordGone) has been reported and its
// box closed, so that a window showing that record closes; as long as owner lives.
using RecordGoneListener = std::function<void(const db::RecordGone &gone)>;
void onRecordGone(QObject *owner, RecordGoneListener listener);
// Told likewise once a save or delete refused because another session changed the record
// (db::RecordChanged) has been reported, so that a window showing it shows it as stored.
using RecordChangedListener = std::function<void(const db::RecordChanged &changed)>;
void onRecordChanged(QObject *owner, RecordChangedListener listener);
// The message text of an exception (empty for db::Abort).
QString exceptionText(std::exception_ptr error);

// Runs f; an exception is reported and answers false.
template <class F> bool guarded(QWidget *parent, F &&f)
{
    try {
        f();
        return true;
    } catch (...) {
        reportException(std::current_exception(), parent);
        return false;
    }
}

} // namespace ui
