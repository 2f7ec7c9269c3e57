#pragma once
// The text searches of lists and pickers compare with accents and case folded on both sides,
// so that "garcia", "GARCÍA" and "García" find one another on either database.

#include <QString>

// The text typed, as compared.
QString TextoBusqueda(const QString &texto);
// The SQL expression of a column, as compared.
QString ColumnaBusqueda(const QString &expr);
