#pragma once
// The text searches of lists and pickers compare with accents and case folded on both sides,
// so that "garcia", "GARCÍA" and "García" find one another on either database.

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>

#include <functional>

// The text typed, as compared: character by character, each letter in lower case, then upper
// ("ß" and "ﬁ" become two letters), the accents of the vowels and "ç" dropped ("ñ" is a letter
// of its own), as the word searches fold the columns on both databases; without the characters
// SinCaracteresNulos drops.
QString TextoBusqueda(const QString &texto);
// The text without what no text column can hold (NUL, a surrogate without its pair): a text
// searched for never holds them.
QString SinCaracteresNulos(const QString &texto);
// The most words a word search looks for: each is a condition on every column searched, and a
// few thousand made a statement no database would run.
constexpr int kMaxPalabras = 64;
// Throws db::Error, with a message for the user, when a search has more words than that.
void CompruebaPalabras(const QStringList &palabras);
// The SQL expression of a column, as compared.
QString ColumnaBusqueda(const QString &expr);
// The column for a LIKE with a pattern of the text as compared (a word anywhere in it): the
// rows ColumnaBusqueda finds, in a form a search that reads every row computes cheaply. The
// accents' fold was nine tenths of such a scan on PostgreSQL, so only texts it could change go
// through it (on SQLite an ASCII text only has its case raised). On PostgreSQL it is a function
// made by CreaIndicesPalabras, which folds as TextoBusqueda whatever the server's collation, and
// the trigram indexes are made on this form.
QString ColumnaPalabras(db::Dialect d, const QString &expr);
// The most rows of a list's word search that CandidatosPalabras gives the list by their keys
// (past some 4,400 keys among 1,000,000 policies the planner walks the list's order over them too).
constexpr int kCandidatosPalabras = 4000;
// On PostgreSQL, for a list's statement `consulta` read in an order and paged by its key `clave`
// (an alias's integer column), and the WHERE clause `donde` of a word search (a condition on
// ColumnaPalabras) with its values: the keys of the rows it finds, read through the trigram
// index, as "WHERE clave IN (SELECT unnest(...))" for the statement to order and page, when
// they are at most `limite`. The planner guesses a word's rows spread evenly over the list's order and
// walks that order until a page is full, which reads most of the table when a few thousand
// rows match and lie late in it. A search the planner guesses at more than five times the
// limit is not read first, and one that finds more than the limit keeps the walk (a common
// word fills its page early on it): `donde` is returned as it is then, and on SQLite, for a
// condition with values bound (a word search's patterns are in its text) or for any other.
QString CandidatosPalabras(db::Database &base, const QString &consulta, const QString &donde,
                           const db::Params &params, const QString &clave,
                           int limite = kCandidatosPalabras);
// "expr LIKE patron" of a search for words (patron written with db::sql::likeContains or
// likePrefix): on SQLite the pattern is bound as nombre; on PostgreSQL it is written in the
// statement (an escape string), because only a plan made for the pattern itself reads the trigram
// index for a rare text: a statement's plan made once for any pattern guesses that a word
// matches one row in 200 and walks the list's order to fill a page, reading every row when
// few match.
QString LikePalabras(db::Dialect d, const QString &expr, const QString &patron,
                     const QString &nombre, db::Params &params);
// Every text of textos inside the column (ColumnaPalabras LIKE %text%, each text's own % and _
// taken literally), the column not null; one parameter per text named prefijo + its index. A
// text repeated or inside another is compared once; more than kMaxPalabras throw.
QString CondicionPalabrasColumna(db::Dialect d, const QString &campo, const QStringList &textos,
                                 const QString &prefijo, db::Params &params);

// The columns the word searches look inside, by table, served by an index on both databases:
// on PostgreSQL a trigram index (pg_trgm, GIN, `<tabla>_<campo>_Tri`) on each column's
// ColumnaPalabras, which serves the searches' own LIKE; on SQLite one FTS5 table of trigrams per
// table (`<tabla>_Pal`, its row id the table's key) over the columns' folded texts, kept in step by
// triggers in the transaction that writes the rows.
struct TablaPalabras
{
    QString tabla, clave;
    QStringList campos;
};
const QList<TablaPalabras> &TablasPalabras();

// One condition of a word search: every text of textos inside the column (alias.Campo), or,
// with alComienzo, the one text at its start.
struct PalabrasEnColumna
{
    QString columna;
    QStringList textos;
    bool alComienzo = false;
};
// On SQLite, the rows of the search's tables that the word index finds for the disjunction of
// busquedas: "alias.clave IN (...)" (several aliases OR'ed), a superset of the rows the
// searches' own conditions find, which stay in the statement as the final check. Empty (the
// plain condition reads every row) on PostgreSQL, whose index serves the condition itself, and
// when a search has no text of three characters or more or a column has no index. An alias
// names its table: mas is tablaMas (as is a column without alias), pat Patrimo, cli and prt
// Cliente. The index's query is bound as nombre.
QString AcotaPalabras(db::Dialect d, const QString &tablaMas,
                      const QList<PalabrasEnColumna> &busquedas, db::Params &params,
                      const QString &nombre);
// The same, for a search run on base: of a term of several words, those the index finds in
// more than `limite` rows each are left to the search's own condition and the index looks for
// the rarer ones (a word in every row cost it the positions of every row); words so common
// that the index finds more than `limite` rows for them all are not narrowed (empty, their
// parameters taken back out of params), nor are the rows of a table whose index is missing or
// out of step with it (made again by CreaIndicesPalabras, at the next regeneration). Walking the
// list's order finds their page at once, where checking each row the index gives took seconds
// at a million rows.
QString AcotaPalabras(db::Database &base, const QString &tablaMas,
                      const QList<PalabrasEnColumna> &busquedas, db::Params &params,
                      const QString &nombre, int limite = 20000);

// The word indexes, made where missing (on SQLite an index found out of step with its table's
// columns or triggers is made again and refilled; on PostgreSQL a fold made by an older version
// is made again, and its trigram indexes with it). avance, when given, is told each table as
// its index is made. On PostgreSQL the trigram extension is created when missing; when the
// database refuses it, no trigram index is made (the searches read every row) and the text
// returned tells the user what the database's administrator must run; empty otherwise.
QString CreaIndicesPalabras(db::Database &base,
                            const std::function<void(const QString &tabla)> &avance = {});

// After a table's columns changed (a field's type, the table rebuilt): on SQLite, when one of
// its columns is in a word index, the index is made again from the table's rows as they are
// now; nothing on PostgreSQL, whose indexes are rebuilt with the table.
void RehaceIndicePalabras(db::Database &base, const QString &tabla, const QString &campo);

// On SQLite, the tables whose word index is missing or out of step with them (its table or a
// trigger missing, made for other columns or another fold), to be made again by
// CreaIndicesPalabras; none on PostgreSQL. Reads only the schema, never a table's rows.
QStringList IndicesPalabrasDesfasados(db::Database &base);

// On SQLite, when `tabla` (as SQLite names it in "no such table", with or without the schema)
// is a word index table that is missing, drops the triggers of its table that fed it, in the
// transaction in progress, and answers true: writing the table works again, and its index,
// now out of step, is not read until CreaIndicesPalabras makes it again (at the next start).
bool QuitaDisparadoresSinIndice(db::Database &base, const QString &tabla);

// Makes every write on SQLite refused for a missing word index table mend it as
// QuitaDisparadoresSinIndice does and run again: a save never fails for the index.
void VigilaIndicesPalabras();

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
