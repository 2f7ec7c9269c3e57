#pragma once
// The text searches of lists and pickers compare with accents and case folded on both sides,
// so that "garcia", "GARCÍA" and "García" find one another on either database.

#include "platform/db/Database.h"

#include <QString>

// The text typed, as compared.
QString TextoBusqueda(const QString &texto);
// The SQL expression of a column, as compared.
QString ColumnaBusqueda(const QString &expr);
// The column for a LIKE with a pattern of the text as compared (a word anywhere in it): the
// rows ColumnaBusqueda finds, in a form a search that reads every row computes cheaply. The
// accents' fold was nine tenths of such a scan on PostgreSQL, so only texts it could change go
// through it (on SQLite an ASCII text only has its case raised). No index is made on this
// form.
QString ColumnaPalabras(db::Dialect d, const QString &expr);

// "The column starts with the text", folded on both sides, as a range by code point: the form
// an index on the column's fold serves in both dialects (SQLite's LIKE uses no index on an
// expression). The values are bound as nombre_d and nombre_h.
QString EmpiezaPorBusqueda(db::Dialect d, const QString &expr, const QString &texto,
                           db::Params &params, const QString &nombre);
// "The column starts with the text", both in upper case (accents kept), in the same form: an
// index on UPPER(column) serves it (LIKE is served by none). Bound as nombre_d and nombre_h.
QString EmpiezaPorMayusculas(db::Dialect d, const QString &columna, const QString &texto,
                             db::Params &params, const QString &nombre);
// "The column equals the text", folded on both sides, in the same form; bound as nombre.
QString IgualBusqueda(db::Dialect d, const QString &expr, const QString &texto, db::Params &params,
                      const QString &nombre);
// "The column ends with the text", compared as stored (case, spaces and zeros kept), in the
// form the index on the column's end serves; bound as nombre_d, nombre_h (and nombre_t).
QString TerminaEnBusqueda(db::Dialect d, const QString &campo, const QString &texto,
                          db::Params &params, const QString &nombre);
// The expression of that index: the column's characters last first.
QString FinalBusqueda(db::Dialect d, const QString &campo);
// The indexes on the fold of the numbers the lists search by their start (claims' insurer
// number and plate, policies' number), on the upper case of the insured objects' plate or
// reference and of the policies' number, and those on the end of the numbers the import's
// checks search within the insurer (policies' number, receipts' insurer number), made where
// missing.
void CreaIndicesBusqueda(db::Database &base);
