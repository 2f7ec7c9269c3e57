#pragma once
// The ledger and the summary journal of a set of books, without widgets: the sub-accounts
// with movements in a selection and the extract of one of them (running or per-line
// balance, no balance brought forward), and the lines condensed by period and by account
// cut to a breakdown level. Results go to the private tables MayExt and DiaRes of the run.

#include "platform/sys/Money.h"

#include <QDate>
#include <QString>
#include <vector>

namespace db {
class Database;
}

// The workstation's private database (DBTMP) of the books' scratch tables; throws when none.
db::Database &BasePrivada();
// Creates a private table of the catalog when the private database lacks it.
void AseguraTablaPrivada(db::Database &tmp, const QString &tabla);

// The ledger's selection: dates and accounts (empty: no limit) and the kind of balance.
struct TSeleccionMayor
{
    QDate desde, hasta;
    QString cuentaD, cuentaA;
    bool acumulado = true;
    // " Fecha: 01/03/2025 - 31/03/2025 Cuenta: 430 - 431 saldo acumulado"
    QString Leyenda() const;
};

struct TCuentaMayor
{
    QString Cuenta, Titulo;
    Money D, H, S;
};

struct TLineaMayor
{
    int Asiento = 0;
    QString Tipo;
    QDate Fecha;
    QString Concepto;
    Money D, H, S;
    QString Doc, TD;
    int ND = 0;
};

class TMayor
{
public:
    explicit TMayor(db::Database &libros) : m_libros(libros) {}
    // The sub-accounts with lines in the selection, in code order; sums in the working
    // currency, kept in euros.
    std::vector<TCuentaMayor> Cuentas(const TSeleccionMayor &s) const;
    // The lines of one sub-account in the selection's dates, by date and entry number.
    std::vector<TLineaMayor> Extracto(const QString &cuenta, const TSeleccionMayor &s) const;
    // The same lines written into MayExt of tmp (emptied first), in one transaction.
    static void LlenaMayExt(db::Database &tmp, const std::vector<TLineaMayor> &lineas);

private:
    db::Database &m_libros;
};

// The summary journal's selection.
struct TSeleccionDiaRes
{
    QString cuentaD, cuentaA;
    QDate desde, hasta;
    int dptD = 0, pryD = 0, dptA = 0, pryA = 0;
    int nivel = 3;
};

// The period names of the summary journal: "Apertura", the months, "Regularización", "Cierre".
QString NombrePeriodo(int grupo);

// Fills DiaRes of tmp for the selection: a row per period and account code cut to the level,
// split into a debit row and a credit row when it has both. aa, ar, ac: the numbers of the
// opening, regularisation and closing entries. Answers the rows written.
int CalculaDiarioResumen(db::Database &libros, db::Database &tmp, const TSeleccionDiaRes &s, int aa,
                         int ar, int ac);
