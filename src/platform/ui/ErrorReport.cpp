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

struct GoneListener
{
    QPointer<QObject> owner;
    RecordGoneListener listener;
};

std::vector<GoneListener> &goneListeners()
{
    static std::vector<GoneListener> l;
    return l;
}

// The listeners of a record found gone, after its box: a copy of the list, since a window that
// closes may register or go meanwhile.
void tellRecordGone(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const db::RecordGone &gone) {
        const std::vector<GoneListener> now = goneListeners();
        for (const GoneListener &l : now)
            if (l.owner)
                l.listener(gone);
    } catch (...) {
    }
}
} // namespace

void onRecordGone(QObject *owner, RecordGoneListener listener)
{
    std::vector<GoneListener> &all = goneListeners();
    std::erase_if(all, [](const GoneListener &l) { return !l.owner; });
    all.push_back({owner, std::move(listener)});
}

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
    if (handler())
        handler()(error, parent);
    else
        ui::error(exceptionText(error), parent);
    tellRecordGone(error);
}

} // namespace ui
