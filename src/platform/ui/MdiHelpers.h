#pragma once
// Finding and bringing forward the child windows of the main window's MDI area.

#include <QString>
#include <functional>

class QDialog;
class QMdiArea;
class QSize;
class QMdiSubWindow;
class QWidget;

namespace ui {

// The child window whose form (or the sub-window itself) has this exact object name;
// nullptr when none.
QMdiSubWindow *findMdiChild(QMdiArea *area, const QString &objectName);
// Makes a child the active window, restoring it first when it is minimised.
void bringToFront(QMdiSubWindow *child);
// findMdiChild + bringToFront; answers whether a window was found.
bool activateMdiChild(QMdiArea *area, const QString &objectName);
// The sub-window that holds a form, nullptr when the form is not an MDI child.
QMdiSubWindow *mdiSubWindowOf(QWidget *form);
// Sizes a child to what it asks (quiere) within the area's visible part, never below what its
// layout needs (fields would overlap their captions), and moves it to the corner when it
// would start past the area's edges.
void fitMdiChild(QMdiArea *area, QMdiSubWindow *child, const QSize &quiere);
// Shows a child just added to the area. Over a maximised window it opens maximised, as the
// area carries that state when windows are switched; otherwise at the size quiere() answers
// (read once the frame is shown) within the area, one title bar below and right of the window
// it opens over, so that both titles show (at the area's top left corner when enEsquina).
// Closing it while active brings that window back, maximised when the child was, whichever way
// it is closed (its frame, or its form's own close).
void showNewMdiChild(QMdiArea *area, QMdiSubWindow *child, const std::function<QSize()> &quiere,
                     bool enEsquina = false);
// Closes the sub-window that holds a form, or the form itself when it is not an MDI child.
void closeForm(QWidget *form);

// A window opened while a modal window is active would sit behind it in the MDI area, out of
// reach. Such a form opens instead in a dialog of its own in front of the modal window, modal
// too, and the call returns at once (as showing an MDI child does); closing the form closes
// the dialog and the dialog's close box asks the form. Answers the dialog, or nullptr when
// no modal window is active and the caller shows the form itself.
QDialog *MuestraDelanteDeModal(QWidget *form);

} // namespace ui
