#pragma once
// A grid edited in place as a user edits it: a click in a cell, F2 (or the first key typed)
// opens its editor, the text typed over what it held, and Tab, Enter or a click elsewhere
// leaves it; a click on another row, or Tab out of the last cell, leaves the row.
//
//   ASSERT_TRUE(test::TecleaCelda(*grid, "Concepto", "Cambio de domicilio"));
//   test::ClicEnFila(*grid, 0);

#include <QList>
#include <QString>
#include <gtest/gtest.h>

namespace ui {
class DBGrid;
}

namespace test {

// How the editor of a cell is opened.
enum class Apertura { F2, Tecla, DobleClic };

// The column of a field in the grid, -1 when it shows none.
int ColumnaDe(ui::DBGrid &rejilla, const QString &campo);
// How the typed cell is left: Tab (to the next cell, or out of the row from the last one) or
// Enter (the cell closes, the row stays).
enum class Salida { Tab, Intro };
// A click in the cell of campo on the current row, its editor opened, texto typed over what it
// held and the cell left. False when no editor opened (the cell cannot be typed).
bool TecleaCelda(ui::DBGrid &rejilla, const QString &campo, const QString &texto,
                 Apertura apertura = Apertura::F2, Salida salida = Salida::Tab);
// A click on a row's first cell.
void ClicEnFila(ui::DBGrid &rejilla, int fila);
// Whether an editor is open in one of the grid's cells.
bool EditorAbierto(ui::DBGrid &rejilla);
// A double click on a row's first cell, its presses and releases as a window system gives them.
void DobleClicEnFila(ui::DBGrid &rejilla, int fila);
// The rows the grid shows highlighted, in order.
QList<int> FilasResaltadas(ui::DBGrid &rejilla);
// The highlighted row, the grid's current cell and its dataset's current record are one row;
// the failure tells the three apart.
testing::AssertionResult ResaltadaEsLaActual(ui::DBGrid &rejilla);

} // namespace test
