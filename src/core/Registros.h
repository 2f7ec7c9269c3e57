#pragma once
// One-shot record queries on the data directory (existence, counts, single values), the
// statement executor, next codes, and the pending-edit prompt shown before a window with an
// unsaved record closes, prints or moves.
//
// Values are bound as parameters. Conditions ("Estado = 'A'", "IDCliente = :c") are program
// text: a condition that carries user input names a parameter and passes it in params.

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QWidget;

namespace db {
class Dataset;
class Table;
} // namespace db

// Yes posts, No cancels (both answer true); Cancel — and closing the box any other way —
// answers false and leaves the record untouched. Browse state answers true at once.
// An error raised while posting propagates.
bool PreguntaGuardar(db::Dataset &ds);
// The same prompt over padre for a window with its own save and cancel: Yes answers what
// guardar answers (a new record numbered and checked as the window's save does), No runs
// cancelar and answers true.
bool PreguntaGuardar(db::Dataset &ds, QWidget *padre, const std::function<bool()> &guardar,
                     const std::function<void()> &cancelar);
// The text of the prompt for an inserting (true) or editing (false) record.
QString TextoPreguntaGuardar(bool nuevo);

bool ExisteRegistro(const QString &tabla, const QString &campo, const QVariant &valor,
                    const QString &lineaExtra = {}, const db::Params &params = {});
bool ExisteRegistroY(const QString &tabla, const QString &campo, const QVariant &valor,
                     const QString &campo2, const QVariant &valor2);
int CuentaFilas(const QString &tabla, const QString &condicion = {}, const db::Params &params = {});

// The column of the first row whose key field equals the value; "", 0 or 0.0 when none.
QString LeeTexto(const QString &tabla, const QString &campoClave, const QVariant &valorClave,
                 const QString &columna);
int LeeEntero(const QString &tabla, const QString &campoClave, const QVariant &valorClave,
              const QString &columna);
double LeeReal(const QString &tabla, const QString &campoClave, const QVariant &valorClave,
               const QString &columna);
QString LeeTextoDonde(const QString &tabla, const QString &columna, const QString &condicion,
                      const db::Params &params = {});
int LeeEnteroDonde(const QString &tabla, const QString &columna, const QString &condicion,
                   const db::Params &params = {});
double LeeRealDonde(const QString &tabla, const QString &columna, const QString &condicion,
                    const db::Params &params = {});

// Runs one statement (update, delete, insert) on the data directory; rows affected.
int EjecutaSQL(const QString &sentencia, const db::Params &params = {});

// A typed code (a whole number > 0) wins; otherwise the last Codigo of the open table + 1
// (1 when empty). Leaves the table on its last row ordered by Codigo.
int SiguienteCodigoTabla(db::Table &tabla, const QString &codigoDado);

// Options of CreaIndice.
enum OpcionIndice {
    IndicePrimario = 1,
    IndiceUnico = 2,
    IndiceDescendente = 4,
    IndiceSinMayusculas = 8
};
// Adds an index to a table (an empty name makes the primary key).
void CreaIndice(db::Database &base, const QString &tabla, const QString &nombre,
                const QStringList &campos, int opciones);

// Copies the named fields of the row of tabla whose key field equals the value into the
// current record of ds (which must be inserting or editing).
void CopiaCampos(db::Dataset &ds, const QString &tabla, const QString &campoClave,
                 const QVariant &valorClave, const QStringList &campos);

// Saves a new master record whose integer key is numbered "highest plus one". The number is
// taken and the record posted inside one transaction; when another workstation took the
// same number meanwhile, a generated number is taken again. A number typed by the user
// (> 0) is kept and a clash gives db::KeyViolation ("Código duplicado").
// guarda posts the record (and applies its cached detail rows) inside that transaction.
void GuardaConCodigo(db::Dataset &ds, const QString &tabla, const QString &campo,
                     const std::function<void()> &guarda);
