#pragma once
// Errors raised while a control or an action works for the user: a silent abort is dropped,
// any other error goes to the handler the main window installs (a message box until then).

#include <QString>
#include <exception>
#include <functional>

class QWidget;

namespace ui {

using ExceptionHandler = std::function<void(std::exception_ptr error, QWidget *parent)>;

// The main window installs its handler (message and log); nullptr brings the default back.
void setExceptionHandler(ExceptionHandler handler);
// Reports one caught exception: db::Abort silently, the rest through the handler.
void reportException(std::exception_ptr error, QWidget *parent = nullptr);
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
