#pragma once
// Runs the program's modal windows (pickers, modal record windows), with a hook through
// which tests drive a window instead of a user.

#include <QDialog>
#include <functional>

namespace ui {

// Tests: receives each modal window, already shown, instead of the event loop. The hook
// types, clicks and closes it; a window the hook leaves open counts as closed with its
// close box. Pass nullptr to run real modal loops again.
using ModalHook = std::function<void(QDialog &)>;
void setModalHook(ModalHook hook);

// Shows the window modally and answers its result (QDialog::Accepted or Rejected).
int EjecutaModal(QDialog &dialog);

} // namespace ui
