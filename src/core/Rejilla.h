#pragma once
// Helpers of the list windows for their grids and queries: fit the column widths, export
// the grid to a semicolon-separated file, reopen a query and come back to the same row.

#include <QString>

class QWidget;

namespace db {
class Query;
}
namespace ui {
class DBGrid;
}

// Sets each column's width to the widest of its field name and the displayed values of the
// first `filas` rows (0: all), plus 10 pixels. The current row stays.
void AjustaColumnas(ui::DBGrid &rejilla, int filas);
// Writes the visible columns to a Windows-1252 text file, one quoted value per column
// separated by ";": every row, or, in a grid that selects several rows, only the selected
// rows in the order chosen. Quotes inside a value are doubled. Throws db::Error when the file
// cannot be written.
void ExportaRejilla(ui::DBGrid &rejilla, const QString &archivo);
// The save dialog of an export ("Exportar a fichero CSV", "*.csv"); empty when cancelled.
QString PideArchivoCsv(QWidget *padre);
// Reopens the query (with its parameter ID set to id when id is not 0) and returns to the
// row with the key it had; the first row when that one is gone.
void RefrescaConsulta(db::Query &consulta, const QString &campoClave, int id);
// Replaces the condition line of the query (its third line), reopens it and returns to
// the row with the same key.
void CambiaCondicionConsulta(db::Query &consulta, const QString &campoClave, const QString &linea);
