#pragma once
// A message box shown without waiting for its answer: what runs (a long job that turns the
// event loop) keeps running under it, and holds nothing of other workstations while the box
// waits for the user. Goes through the test hook of Dialogs.h as every box does.

#include "platform/ui/Dialogs.h"

#include <functional>

class QWidget;

namespace ui {

// Shows the box and returns at once. answered, when given, gets the button pressed once the
// user answers (under a test hook, at once). Answers the box shown, which deletes itself once
// answered (nullptr under a test hook).
QWidget *messageWithoutWaiting(Icon icon, const QString &text, int buttons = Ok,
                               QWidget *parent = nullptr, std::function<void(int)> answered = {});

// Gives a box that messageWithoutWaiting shows, while it waits, a new text: what it tells has
// changed meanwhile (the job it spoke of has ended). Nothing for a box already answered.
void setMessageText(QWidget *box, const QString &text);

// Tests: whether the box the answer hook is asked about waits for its answer (false while
// messageWithoutWaiting asks it).
bool answerIsAwaited();

} // namespace ui
