#include "ErrorReport.h"

#include "Dialogs.h"
#include "platform/db/Errors.h"

#include <QString>

namespace ui {

namespace {
ExceptionHandler &handler()
{
    static ExceptionHandler h;
    return h;
}
} // namespace

void setExceptionHandler(ExceptionHandler h)
{
    handler() = std::move(h);
}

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
        std::rethrow_exception(error);
    } catch (const db::Abort &) {
        return;
    } catch (...) {
    }
    if (handler()) {
        handler()(error, parent);
        return;
    }
    ui::error(exceptionText(error), parent);
}

} // namespace ui
