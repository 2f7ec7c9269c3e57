#pragma once
// What the user typed and has not yet left: a data-aware control writes its text into the
// field when it loses the focus, and a tool bar button takes no focus.

namespace db {
class Dataset;
}

namespace ui {

// The control with the focus, when it is bound to ds, writes its pending text now.
void commitFocusedControl(db::Dataset &ds);
// A new record the user has not typed into (the focused control's text counted): the save
// prompts drop it without asking.
bool untouchedNewRecord(db::Dataset &ds);

// A button's letter (Alt and the underlined letter) does what its click does: the focus goes
// to the button first, as the mouse's press gives it, so that the control being left writes
// what it holds (or refuses it) before the button acts; a window that comes over it meanwhile
// (a refusal) takes the click, as it takes the mouse's release. Listened to once per program,
// from the first data-aware control made.
void listenToButtonLetters();

// A window that saves the rows its grids leave. Before a grid moves off a row being edited (a
// click on another row, Tab out of its last cell, the arrow and page keys, Ctrl+Home or
// Ctrl+End, a sort) it asks the first such window among its parents to save that row; without
// one the row is posted as it stands. A new row the user has not typed into is dropped.
class RowSaver
{
public:
    virtual ~RowSaver() = default;
    // Saves the row of ds being edited; false, or a throw, keeps the grid on it, in edit.
    virtual bool saveRow(db::Dataset &ds) = 0;
};

} // namespace ui
