/*
 * Turns an invoice or a due date into balanced debit and credit lines and stores them in an open
 * set of books. The amounts are worked out first, in the working currency, then laid out as lines,
 * and only then written, so the calculation and layout functions touch no database. Writing and
 * removal find an entry by its document key (TD, ND) and keep the monthly totals in step by taking
 * the old lines off before deleting them and adding the new ones after inserting them. Nothing
 * here opens or commits a transaction: the caller must hold one, because an exception halfway
 * would otherwise leave header, lines and totals out of step.
 */
#include "accounting/core/AsientoFactura.h"

#include "accounting/core/Subcuentas.h"
#include "core/Moneda.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"

namespace {

// Cuts the text to the column's width and turns an empty one into a null QVariant, so that the
// column gets NULL and not an empty string.
QVariant texto(const QString &s, int ancho)
{
    const QString t = s.left(ancho);
    return t.isEmpty() ? QVariant() : QVariant(t);
}

// A sum formed in the working currency and stored in euros.
Money sumaEnMoneda(std::initializer_list<Money> sumandos, Money resta = {})
{
    // Each amount is converted before it is added, so the total is the sum of the working-currency
    // figures; only the result goes back to euros.
    Money s;
    for (Money m : sumandos)
        s += EurosAMoneda(m);
    return MonedaAEuros(s - EurosAMoneda(resta));
}

// Returns the header's Codigo, or -1 when the document has no entry; should several match, the
// lowest Codigo is taken. This key is not the entry number: Asi.Asiento holds the number, while
// Asiento.Asiento in the lines holds this Codigo.
qint64 cabeceraDe(db::Database &libros, const QString &TD, int ND)
{
    const db::ResultSet rs = libros.select(
        QStringLiteral("SELECT Codigo FROM Asi WHERE TD = :td AND ND = :nd ORDER BY Codigo"),
        {{QStringLiteral(":td"), TD}, {QStringLiteral(":nd"), ND}});
    return rs.rows.isEmpty() ? -1 : rs.rows.first().value(0).toLongLong();
}

void borraLineas(db::Database &libros, qint64 cab)
{
    // Must run before the DELETE: it is given only the header's key, so the amounts to take off
    // have to come from the lines still stored.
    SaldosLineasAsiento(libros, cab, -1);
    libros.exec(QStringLiteral("DELETE FROM Asiento WHERE Asiento = :a"),
                {{QStringLiteral(":a"), cab}});
}

} // namespace

// For a first base of 1000 with 21 % VAT and 15 % withholding, and the other bases at 0, in euros:
// VAT 210, withholding 150, total 1000 + 210 - 150 = 1060.
TImportesFactura CalculaFactura(const TDatosFactura &f)
{
    TImportesFactura r;
    for (int i = 0; i < 3; ++i)
        r.TotIva[i] = PorcentajeEnMoneda(f.Iva[i], f.Bas[i]);
    r.RetTot = PorcentajeEnMoneda(f.Ret, f.Bas[0]);
    r.Total = sumaEnMoneda({f.Bas[0], r.TotIva[0], f.Bas[1], r.TotIva[1], f.Bas[2], r.TotIva[2]},
                           r.RetTot);
    return r;
}

Money BaseDesdeTotal(Money total, Money retTot, double iva1)
{
    // Undoes the total's sum for a single base: a total of 1060 with 150 withheld gives 1210
    // before withholding, and 1210 / 1.21 = 1000.
    const Money bruto = EurosAMoneda(total) + EurosAMoneda(retTot);
    return MonedaAEuros(bruto / ((iva1 + 100.0) / 100.0));
}

QString CuentaIvaFactura(const QString &tipo)
{
    return QString::fromLatin1(tipo == QLatin1String("R") ? kCuentaIvaSoportado
                                                          : kCuentaIvaRepercutido);
}

// VAT and withholding are recomputed from the rates, but the party's line carries f.Total as
// given, so the entry balances only if that total agrees with CalculaFactura. A received invoice
// of base 1000 debits 1000 and 210 and credits 150 and 1060; an issued one has the same figures on
// the opposite sides.
std::vector<TApunte> LineasFactura(const TDatosFactura &f)
{
    const TImportesFactura imp = CalculaFactura(f);
    const Money bases = sumaEnMoneda({f.Bas[0], f.Bas[1], f.Bas[2]});
    const QString iva = CuentaIvaFactura(f.Tipo);
    const QString &c = f.Concepto;
    std::vector<TApunte> l;
    if (f.Tipo == QLatin1String("R")) {
        l.push_back({f.Cuenta, c, bases, {}});
        for (int i = 0; i < 3; ++i)
            if (f.Iva[i] != 0)
                l.push_back({iva, c, imp.TotIva[i], {}});
        if (!imp.RetTot.isZero())
            l.push_back({f.CueRet, c, {}, imp.RetTot});
        l.push_back({f.CliPro, c, {}, f.Total});
    } else {
        l.push_back({f.CliPro, c, f.Total, {}});
        if (!imp.RetTot.isZero())
            l.push_back({f.CueRet, c, imp.RetTot, {}});
        for (int i = 0; i < 3; ++i)
            if (f.Iva[i] != 0)
                l.push_back({iva, c, {}, imp.TotIva[i]});
        l.push_back({f.Cuenta, c, {}, bases});
    }
    return l;
}

std::vector<TApunte> LineasVencimiento(const QString &teso, const QString &cuenta,
                                       const QString &cp, const QString &concepto, Money importe)
{
    // The amount goes in with its sign: a negative one stays negative on both lines and does not
    // swap the accounts.
    const bool cobro = cp == QLatin1String("C");
    return {{cobro ? teso : cuenta, concepto, importe, {}},
            {cobro ? cuenta : teso, concepto, {}, importe}};
}

void CompruebaSubcuentasLineas(db::Database &libros, const std::vector<TApunte> &lineas)
{
    for (const TApunte &a : lineas)
        if (!ExisteCuenta(libros, a.Cuenta, true))
            throw db::Error(QStringLiteral("Subcuenta ") + a.Cuenta +
                            QStringLiteral(" no existe."));
}

qint64 EscribeAsientoLibros(db::Database &libros, int codigoEjercicio, const QString &TD, int ND,
                            const QDate &fecha, const QString &titulo, const QString &tipo,
                            const QString &doc, const std::vector<TApunte> &lineas)
{
    // Both checks come before the first write, so a closed set or an unknown sub-account throws
    // with the old entry still intact.
    CompruebaEjercicioAbierto(libros);
    CompruebaSubcuentasLineas(libros, lineas);
    qint64 cab = cabeceraDe(libros, TD, ND);
    if (cab < 0) {
        libros.exec(QStringLiteral("INSERT INTO Asi (Asiento, Tipo, Fecha, Titulo, TD, ND) "
                                   "VALUES (:a, :tipo, :f, :t, :td, :nd)"),
                    {{QStringLiteral(":a"), SiguienteNumeroAsiento(libros, codigoEjercicio)},
                     {QStringLiteral(":tipo"), texto(tipo, 1)},
                     {QStringLiteral(":f"), fecha},
                     {QStringLiteral(":t"), texto(titulo, 50)},
                     {QStringLiteral(":td"), texto(TD, 3)},
                     {QStringLiteral(":nd"), ND}});
        // Read straight after the INSERT, before another one can change it; the lines below hang
        // from this key.
        cab = libros.lastInsertId();
    } else {
        // The entry follows its document's date: lines and totals move with it.
        libros.exec(QStringLiteral(
                        "UPDATE Asi SET Fecha = :f, Titulo = :t, Tipo = :tipo WHERE Codigo = :c"),
                    {{QStringLiteral(":f"), fecha},
                     {QStringLiteral(":t"), texto(titulo, 50)},
                     {QStringLiteral(":tipo"), texto(tipo, 1)},
                     {QStringLiteral(":c"), cab}});
        borraLineas(libros, cab);
    }
    for (const TApunte &a : lineas)
        libros.exec(QStringLiteral("INSERT INTO Asiento (Asiento, Fecha, Cuenta, Concepto, D, H, "
                                   "Doc) VALUES (:a, :f, :cta, :con, :d, :h, :doc)"),
                    {{QStringLiteral(":a"), cab},
                     {QStringLiteral(":f"), fecha},
                     {QStringLiteral(":cta"), texto(a.Cuenta, 12)},
                     {QStringLiteral(":con"), texto(a.Concepto, 50)},
                     {QStringLiteral(":d"), QVariant::fromValue(a.D)},
                     {QStringLiteral(":h"), QVariant::fromValue(a.H)},
                     {QStringLiteral(":doc"), texto(doc, 8)}});
    // Adds the new amounts to the totals once the lines are stored, the counterpart of the -1 in
    // borraLineas.
    SaldosLineasAsiento(libros, cab, 1);
    return cab;
}

bool EliminaAsientoLibros(db::Database &libros, const QString &TD, int ND)
{
    CompruebaEjercicioAbierto(libros);
    const qint64 cab = cabeceraDe(libros, TD, ND);
    // Having no entry is a normal outcome and not an error, so removing twice does no harm; a
    // closed set throws before this point.
    if (cab < 0)
        return false;
    borraLineas(libros, cab);
    libros.exec(QStringLiteral("DELETE FROM Asi WHERE Codigo = :c"), {{QStringLiteral(":c"), cab}});
    return true;
}

// The due date's Codigo is the entry's ND, so saving it again rewrites the same entry. Codigo 12
// gives the document text VT12, and the concept serves as both title and line text.
void ContabilizaVencimientoLibros(db::Database &libros, int codigoEjercicio,
                                  const TDatosVencimiento &v)
{
    const QString td = QStringLiteral("VT");
    if (!v.Conta) {
        EliminaAsientoLibros(libros, td, v.Codigo);
        return;
    }
    EscribeAsientoLibros(libros, codigoEjercicio, td, v.Codigo, v.Fecha, v.Concepto,
                         QStringLiteral("A"), td + QString::number(v.Codigo),
                         LineasVencimiento(v.Teso, v.Cuenta, v.CP, v.Concepto, v.Importe));
}
