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
    try {
        std::rethrow_exception(error);
    } catch (const db::Abort &) {
        return {};
    } catch (const db::Error &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Error desconocido.");
    }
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
