#pragma once
// Entering rules: what a window does when the user moves into a control or a group of
// controls (a proposal for an empty field, a list limited to what fits the record).

#include <functional>

class QWidget;

namespace ui {

// True when the focus moves from before to now into area (the widget itself or one inside
// it) from another control of the same window. The focus coming back from the area's own
// list, from a message box, a dialog or another window, or bounced through the MDI child's
// frame by a click on a tool bar or an empty spot, is no entering.
bool entersFromOwnWindow(QWidget *area, QWidget *before, QWidget *now);

// Runs rule each time the user enters area as entersFromOwnWindow tells; the rule lives as
// long as the area.
void onEnter(QWidget *area, std::function<void()> rule);

} // namespace ui
