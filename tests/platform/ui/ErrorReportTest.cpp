/*
 * Checks how ui::guarded turns an exception into a false result and a message, and how ui::confirm
 * reads its answer. An answer hook stands in for the message boxes: it gets the request and
 * returns a button as an int. The hook and the exception handler are set through free functions
 * and outlast a test's locals, so each test clears what it set.
 */
#include "platform/ui/ErrorReport.h"
#include "platform/db/Errors.h"
#include "platform/ui/Dialogs.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {
// Records the boxes shown instead of showing them.
struct BoxRecorder
{
    QStringList texts;
    BoxRecorder()
    {
        // The lambda keeps this, so the recorder must stay at one address while the hook is set,
        // and its destructor must clear the hook.
        ui::setAnswerHook([this](const ui::MessageRequest &r) {
            texts << r.text;
            return int(ui::Ok);
        });
    }
    ~BoxRecorder() { ui::setAnswerHook(nullptr); }
};
} // namespace

TEST(ErrorReport, AbortIsSilentAndErrorsShowTheirMessage)
{
    BoxRecorder boxes;
    EXPECT_FALSE(ui::guarded(nullptr, [] { throw db::Abort{}; }));
    EXPECT_FALSE(ui::guarded(nullptr, [] { throw db::Error(QStringLiteral("Código duplicado")); }));
    EXPECT_FALSE(ui::guarded(nullptr, [] { throw std::runtime_error("sin memoria"); }));
    EXPECT_TRUE(ui::guarded(nullptr, [] {}));
    EXPECT_EQ(boxes.texts,
              QStringList({QStringLiteral("Código duplicado"), QStringLiteral("sin memoria")}));
}

TEST(ErrorReport, InstalledHandlerTakesTheErrors)
{
    BoxRecorder boxes;
    QStringList handled;
    // It holds handled by reference, so it has to be removed before the test returns.
    ui::setExceptionHandler(
        [&](std::exception_ptr e, QWidget *) { handled << ui::exceptionText(e); });
    ui::guarded(nullptr, [] { throw db::Error(QStringLiteral("Registro ya bloqueado")); });
    // Abort skips the handler too: handled ends with one entry after two throws.
    ui::guarded(nullptr, [] { throw db::Abort{}; });
    ui::setExceptionHandler(nullptr);
    EXPECT_EQ(handled, QStringList({QStringLiteral("Registro ya bloqueado")}));
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST(Dialogs, HookAnswersConfirmation)
{
    ui::setAnswerHook([](const ui::MessageRequest &r) {
        EXPECT_EQ(r.buttons, ui::Yes | ui::No);
        EXPECT_EQ(r.icon, ui::Icon::Question);
        return r.text.contains(QStringLiteral("Eliminar")) ? int(ui::Yes) : int(ui::No);
    });
    EXPECT_TRUE(ui::confirm(QStringLiteral("¿Eliminar Compañía?")));
    EXPECT_FALSE(ui::confirm(QStringLiteral("¿Salir?")));
    ui::setAnswerHook(nullptr);
}
