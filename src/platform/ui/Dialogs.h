#pragma once
// Message boxes with Spanish buttons. Every box of the program goes through here, so that
// tests can answer them (setAnswerHook) and no box blocks an offscreen run.

#include <QString>
#include <functional>

class QWidget;

namespace ui {

enum class Icon { Information, Warning, Error, Question };

enum Button {
    NoButton = 0,
    Ok = 1,
    Cancel = 2,
    Yes = 4,
    No = 8,
    Close = 16, // the box was closed with its close button or Esc
};

struct MessageRequest
{
    Icon icon;
    QString title;
    QString text;
    int buttons;          // Button flags
    QString content = {}; // the lines under the text (a list of errors), when any
};

// What a box says of an error that brought no words of its own.
QString textoErrorSinDescripcion();
// Shows a box and answers the button pressed (Close when dismissed otherwise).
// content, when given, shows under the text in smaller type (one line per item).
int message(Icon icon, const QString &text, int buttons = Ok, QWidget *parent = nullptr,
            const QString &title = {}, const QString &content = {});
void info(const QString &text, QWidget *parent = nullptr);
void warning(const QString &text, QWidget *parent = nullptr);
void error(const QString &text, QWidget *parent = nullptr);
// A warning on what the user just did (a field left): shown once the action that left it is
// done. A box put up between a mouse button's press and its release would take the release,
// and the click that left the field (a "Guardar") would be lost; so the warning waits for the
// button to come up and its click to run. Nothing when parent is gone by then.
void warningAfterAction(const QString &text, QWidget *parent);
bool confirm(const QString &text, QWidget *parent = nullptr); // Sí / No, true on Sí

// Tests: answer boxes without showing them. The hook gets each request and returns the
// button to press. Pass nullptr to show real boxes again.
using AnswerHook = std::function<int(const MessageRequest &)>;
void setAnswerHook(AnswerHook hook);

} // namespace ui
