#pragma once
// Statement designs: the balance-sheet (Sit, Situa) and profit-and-loss (Pg, PerGan) designs
// of the data directory, their kinds of line by code, and the master designs delivered for
// the three charts of accounts.

#include <QString>
#include <QStringList>

namespace db {
class Database;
}

// Which statement a design draws.
enum class TipoBalance { Situacion, PerdidaGanancia };

// The names a statement's tables and fields take.
struct TablasBalance
{
    QString diseno;         // "Sit" / "Pg"
    QString lineas;         // "Situa" / "PerGan"
    QString enlace;         // "Sit" / "PerGan": the design's code in a line
    QString lado;           // "AP" / "DH"
    QString cuentas;        // last code of the account lines: "Z" / "ZZZZ"
    QString totalD, totalA; // range of the total lines: "01".."99" / "01AF".."99BF"
};
const TablasBalance &Tablas(TipoBalance tipo);

// Whether a line code is an account line (a comma list) or a total line ("+"/"-" of codes).
bool EsLineaCuentas(TipoBalance tipo, const QString &grupo);
bool EsLineaTotal(TipoBalance tipo, const QString &grupo);

// The items of an account line's formula: split at commas, "(", ")" and blanks dropped.
QStringList ElementosFormula(const QString &formula);

// Writes the master designs that are missing (by title) into the data database.
void CargaDisenosMaestros(db::Database &base);
