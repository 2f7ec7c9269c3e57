#pragma once
// The rules of sub-accounts and journal entries that the accounting windows share, without
// widgets: the typing shorthand of a code, the next free code, the monthly balances, the
// monthly totals kept from an entry's lines, moving every line of one sub-account to
// another, the amount formulas of predefined entries and the sub-account window's settings.

#include "platform/sys/Money.h"

#include <QDate>
#include <QString>
#include <array>
#include <functional>

namespace db {
class Database;
class Dataset;
} // namespace db

using Meses = std::array<Money, 12>;

// Digits of a sub-account in the working set (10 when unset, 12 at most).
int NivelSubcuentas();
// The accounting windows' shorthand with nivel digits: "430-5" fills zeros where the "-"
// stands (4300000005), "4300" is completed with zeros and a final "1" (4300000001); a text of
// nivel characters or more, or an empty one, stays.
QString CompletaSubcuenta(const QString &texto, int nivel);
// Only the "-" of the shorthand: the first "-" becomes as many zeros as make the text
// largo characters long.
QString ExpandeGuion(const QString &texto, int largo);
// The code a new sub-account takes from what was typed: the shorthand, then, when an account
// has that code, the one after the highest sub-account that begins with its first four
// characters.
QString CodigoNuevaSubcuenta(db::Database &libros, const QString &texto, int nivel);
// True when the set of books has an account (sub-account or not) with that code.
bool ExisteCuenta(db::Database &libros, const QString &cuenta, bool soloSubcuentas = false);
// The title of an account; empty when it does not exist.
QString TituloCuenta(db::Database &libros, const QString &cuenta);

// The balance of each month (debit minus credit). Accumulated, a month with movement shows
// the running balance of the year so far, and a month without movement shows 0.
Meses SaldosMensuales(const Meses &debe, const Meses &haber, bool acumulado);

// Adds (signo 1) or takes off (-1) amounts from the totals of fecha's month of an account,
// inside the transaction in progress; answers the rows changed (0: no such account). These
// three refuse a closed set (CompruebaEjercicioAbierto, "Ejercicio cerrado.").
int SumaSaldoMes(db::Database &libros, const QString &cuenta, const QDate &fecha, Money d, Money h,
                 int signo);
// Adds or takes off every stored line of an entry (its header's Codigo) from its account's
// totals of the month of the line's date; throws when a line's account is not in the chart.
void SaldosLineasAsiento(db::Database &libros, qint64 cabecera, int signo);

// The amounts of the rows a dataset shows (its filter applied), summed in the working
// currency and kept in euros: the rows whose clase field is valor in *con, the others in *sin.
// The current row stays current.
void SumaPorClase(db::Dataset &ds, const QString &importe, const QString &clase,
                  const QString &valor, Money *con, Money *sin);

// Moves every entry line of the set of books from one sub-account to another, the monthly
// totals of both rebuilt from their lines, in the unit of the jobs that move lines
// (TrasladaLineas): a closed set throws TRechazoEjercicio (RechazoCambiarCuentas). Answers the
// lines moved.
int SustituyeSubcuenta(db::Database &libros, const QString &origen, const QString &destino);

// The amount formula of a predefined entry line: operands (decimal numbers with a comma, or
// a letter followed by a line number: "L2") and the operators + - * /, computed strictly from
// left to right ("10+5*2" is 30). linea gives the amount of a numbered line. An operand that
// is neither throws db::Error.
Money EvaluaFormula(const QString &formula, const std::function<Money(int linea)> &linea = {});

// The settings of the sub-account window, read from the user's settings file under the key
// path the program has always used; absent or not a number: 0.
struct TOpcionesSubCuenta
{
    int Orden = 0;
    int Poblacion = 0;
};
inline constexpr const char *kClaveSubCuenta = "Software\\Vorblane\\tramonta\\SubCuenta";
TOpcionesSubCuenta LeeOpcionesSubCuenta(const QString &archivo = {});
