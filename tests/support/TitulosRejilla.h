#pragma once
// Grid column titles a user would find clipped in a shown window.

#include <QStringList>

class QWidget;

namespace test {

// The titles of the shown grids' columns that are narrower than their text as the header
// paints it (its font, its margins, the sort arrow of the sorted column), one readable line
// each naming the grid, the title and the widths; empty when every title reads whole.
QStringList TitulosRejillaCortados(QWidget *ventana);

} // namespace test
