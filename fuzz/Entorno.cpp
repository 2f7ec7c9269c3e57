/*
 * Prepares an off-screen Qt application and answers message boxes with Ok.
 */
#include "Entorno.h"

#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <cstdlib>

namespace fuzz {

void PreparaEntorno(int *argc, char ***argv)
{
    // Must precede the QApplication, which picks its platform when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication *app = new QApplication(*argc, *argv);
    (void)app;
    ui::setAnswerHook([](const ui::MessageRequest &) { return int(ui::Ok); });
}

} // namespace fuzz
