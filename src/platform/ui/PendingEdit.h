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

} // namespace ui
