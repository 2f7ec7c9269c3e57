#pragma once
// What the filter and criteria frames of the report windows share: code literals that no
// typed text can turn into SQL, the search of a master table by code or name, the Nombre
// pickers by table name, the sorted code=name list and the masked edits' texts.
//
// Every result a frame publishes is a finished piece of SQL: numbers and dates are converted
// before they are written, codes that are not numbers are quoted with their quotes doubled,
// and dates are complete literals of the data directory's dialect (quotes included), so a
// host writes " AND p.FecAlta>=" + frame->De without adding quotes.

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>

class QEvent;
class QLineEdit;
class QListWidget;

// A code as it is written in a statement: an integer as its number, any other text (or any
// code at all when comoTexto) in single quotes with its quotes doubled.
QString CodigoSQL(const QString &codigo, bool comoTexto = false);

// The items joined by commas; an item holding a blank, a comma or a double quote goes in
// double quotes, its double quotes doubled ("a b",c,"d ""e""").
QString TextoDelimitado(const QStringList &items);

// The rows (code, name) of a master table whose key is the text, when it is a whole number
// other than 0, or whose upper-cased name holds the text anywhere. The text is bound, never
// written into the statement; comoTexto compares the key as a text.
db::ResultSet BuscaCodigoNombre(const QString &tabla, const QString &campoCodigo,
                                const QString &campoNombre, const QString &texto,
                                bool comoTexto = false);

// The picker of a table that answers code and name, by its exact-case name, when the table
// is among permitidas: true when a row was chosen. False for any other table.
bool SeleccionaNombreTabla(const QString &tabla, const QStringList &permitidas, QString &codigo,
                           QString &nombre);

// The text of a masked edit, empty while it holds no digit (a mask with nothing typed).
QString TextoMascara(const QLineEdit *edit);

// Whether the event is the focus leaving a control for another one of the same window (not
// for a message box or a menu, which would otherwise validate the edit again behind it).
bool SaleDelControl(const QEvent *e);

// A list of code=name items kept sorted by their text without regard to case.
namespace ListaCodigos {
QString Codigo(const QString &item);                                        // before the first '='
int Busca(const QListWidget *lista, const QString &codigo);                 // row, -1 when absent
void Pon(QListWidget *lista, const QString &codigo, const QString &nombre); // sorted place
QStringList Items(const QListWidget *lista);
QStringList Codigos(const QListWidget *lista);
} // namespace ListaCodigos
