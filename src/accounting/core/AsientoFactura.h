#pragma once
// The entries of the invoices and accounting due dates: the amounts of an invoice, the lines
// of its entry and of a due date's entry, and the writing of such an entry straight into the
// set of books open on a database, inside the caller's transaction (the invoice and due-date
// windows save the document, its entry and the monthly totals together).

#include "accounting/core/DCnt.h"
#include "platform/sys/Money.h"

#include <QDate>
#include <QString>
#include <array>
#include <vector>

namespace db {
class Database;
}

// The output and input VAT sub-accounts of every set of books.
inline constexpr const char *kCuentaIvaRepercutido = "4770000001";
inline constexpr const char *kCuentaIvaSoportado = "4720000001";

// What an invoice's entry is made of: its Factura row's fields.
struct TDatosFactura
{
    QString Tipo; // "R" received; anything else issued
    QString CliPro, Cuenta, CueRet, Concepto;
    std::array<Money, 3> Bas{};
    std::array<double, 3> Iva{};
    double Ret = 0;
    Money Total;
};

// The derived amounts: each VAT and the withholding (on the first base) computed in the
// working currency and stored in euros, and the total they make.
struct TImportesFactura
{
    std::array<Money, 3> TotIva{};
    Money RetTot;
    Money Total; // bases + VAT - withholding
};
TImportesFactura CalculaFactura(const TDatosFactura &f);
// The first base that gives a typed total, with the withholding of the base before the change.
Money BaseDesdeTotal(Money total, Money retTot, double iva1);

// The lines of an invoice's entry, in posting order: a VAT line for every rate that is not
// 0 (even on a base of 0); the withholding only when it is not 0. Total is the invoice's.
std::vector<TApunte> LineasFactura(const TDatosFactura &f);
// The VAT sub-account of an invoice of that type.
QString CuentaIvaFactura(const QString &tipo);
// The two lines of a due date's entry: a collection ("C") debits the treasury sub-account,
// anything else credits it.
std::vector<TApunte> LineasVencimiento(const QString &teso, const QString &cuenta,
                                       const QString &cp, const QString &concepto, Money importe);

// Throws "Subcuenta X no existe." for the first line whose account is not a sub-account of
// the set open on libros.
void CompruebaSubcuentasLineas(db::Database &libros, const std::vector<TApunte> &lineas);

// Writes the entry (TD, ND) into the set open on libros: an existing header keeps its number
// and takes the date, title and type given; its old lines go (their amounts off the monthly
// totals) and the new ones come in (their amounts on). A new header takes the next number of
// the set codigoEjercicio. Call it inside a transaction. Returns the header's Codigo. Both
// refuse a closed set (CompruebaEjercicioAbierto).
qint64 EscribeAsientoLibros(db::Database &libros, int codigoEjercicio, const QString &TD, int ND,
                            const QDate &fecha, const QString &titulo, const QString &tipo,
                            const QString &doc, const std::vector<TApunte> &lineas);
// Removes the entry (TD, ND) and its lines' amounts from the totals; false when none.
bool EliminaAsientoLibros(db::Database &libros, const QString &TD, int ND);

// A due date of ConVto as its entry needs it.
struct TDatosVencimiento
{
    int Codigo = 0;
    QDate Fecha;
    QString Concepto, Teso, Cuenta, CP;
    Money Importe;
    bool Conta = false;
};
// Brings the due date's "VT" entry in line with it: written when posted, removed otherwise.
void ContabilizaVencimientoLibros(db::Database &libros, int codigoEjercicio,
                                  const TDatosVencimiento &v);
