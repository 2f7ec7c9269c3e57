#pragma once
// What a user would find clipped in a shown window.

#include <QStringList>

class QWidget;

namespace test {

// Everything a user would find clipped or hidden in a shown window, one readable line each,
// naming the window, the widget and what is wrong (empty when the window reads whole):
// a label, button or check box whose caption does not fit (or a word-wrapped label lower than
// its lines), a date, figure or masked edit narrower than its text, a caption lying over
// another control, a control or panel squeezed below the least its layout needs, an elided
// tab caption or a tab behind the bar's scroll arrows, a tool bar hiding actions behind its
// "»" button, a window smaller than its contents, and a window running past the edges of the
// MDI area it lives in. Grid cells are not read: a grid elides and scrolls by design; its
// column titles read whole (see TitulosRejillaCortados).
QStringList ProblemasVentana(QWidget *ventana);

} // namespace test
