#pragma once
// What a user would find clipped in a shown window.

#include <QStringList>

class QWidget;

namespace test {

// Everything a user would find clipped in a shown window, one readable line each: the
// captions of RotulosCortados, a caption lying over another control, a control or panel
// squeezed below the least its layout needs, a tab behind its bar's scroll arrows, and a window
// running past the edges of the MDI area it lives in (empty when the window reads whole).
QStringList ProblemasVentana(QWidget *ventana);

} // namespace test
