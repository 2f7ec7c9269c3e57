// Invoice, due-date and treasury postings of the posting module.

#include "accounting/core/AsientoFactura.h"
#include "accounting/core/DCnt.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"

// Returns false when the invoice is posted and true when the posting did not go ahead; a failure
// is thrown again after the rollback, so a caller has three outcomes to handle. Posting the same
// invoice again replaces its entry, because the one under the same TD and ND is removed before the
// new one is written.
bool TDCnt::ContabilizaFactura(const QString &TD, int ND, const QString &Tipo,
                               const QString &CliPro, const QString &Concepto,
                               const QString &Cuenta, const QString &CueRet, const QDate &Fecha,
                               Money Total, double Ret, Money Bas1, Money Bas2, Money Bas3,
                               double Iva1, double Iva2, double Iva3)
{
    if (ActivaEjercicioFecha(false, Fecha) || EjercicioCerrado())
        return true;
    TDatosFactura f;
    f.Tipo = Tipo;
    f.CliPro = CliPro;
    f.Concepto = Concepto;
    f.Cuenta = Cuenta;
    f.CueRet = CueRet;
    f.Bas = {Bas1, Bas2, Bas3};
    f.Iva = {Iva1, Iva2, Iva3};
    f.Ret = Ret;
    f.Total = Total;
    try {
        IniciaApuntes();
        // The lines are built and their sub-accounts checked before the old entry is removed, so
        // bad data is refused while that entry still stands.
        const std::vector<TApunte> lineas = LineasFactura(f);
        // A line on a missing VAT or party sub-account is refused with its name.
        CompruebaSubcuentasLineas(*m_base, lineas);
        if (EliminaAsientoDocumento(TD, ND, Fecha))
            return true;
        // The invoice's own type, so that the journal still reaches the invoice.
        EscribeAsientoNuevo(TD, ND, Fecha, Concepto, lineas,
                            Tipo.isEmpty() ? QStringLiteral("A") : Tipo,
                            TD + QLatin1Char(' ') + QString::number(ND));
    } catch (const db::Abort &) {
        // db::Abort is passed on without a message, while other exceptions first tell the user
        // which invoice failed.
        AnulaApuntes();
        throw;
    } catch (...) {
        AnulaApuntes();
        avisa((Tipo == QLatin1String("R")
                   ? QStringLiteral("Imposible contabilizar factura recibida nº ")
                   : QStringLiteral("Imposible contabilizar factura emitida nº ")) +
              TD + QString::number(ND) + QLatin1Char('.'));
        throw;
    }
    return false;
}

bool TDCnt::ContabilizaVencimiento(int Vencimiento, const QString &Teso, const QDate &Fecha,
                                   const QString &Cuenta, const QString &Concepto,
                                   const QString &CP, Money Importe)
{
    if (ActivaEjercicioFecha(false, Fecha) || EjercicioCerrado())
        return true;
    const QString td = QStringLiteral("VT");
    // "VT" and the due-date number identify the entry: Vencimiento 123 gives the reference
    // "VT123", without the space that an invoice reference has.
    EscribeAsientoNuevo(td, Vencimiento, Fecha, Concepto,
                        LineasVencimiento(Teso, Cuenta, CP, Concepto, Importe), QStringLiteral("A"),
                        td + QString::number(Vencimiento));
    return false;
}

bool TDCnt::ContabilizaTesoreria(const QString &Teso, const QString &Cuenta, const QDate &Fecha,
                                 const QString &Concepto, const QString &GI, const QString &Doc,
                                 Money Importe, qint64 Codigo, const QString &Libro, qint64 *nuevo)
{
    if (Libro != QLatin1String("A"))
        return true;
    // A closed year is refused here as well: its books no longer change.
    if (ActivaEjercicioFecha(false, Fecha) || EjercicioCerrado())
        return true;
    // With a zero amount no entry should remain, so the one under Codigo is removed instead of
    // being rewritten with empty lines.
    if (Importe.isZero())
        return EliminaAsientoTesoreria(Codigo, Libro, Fecha);
    // With GI "I" and 100, Teso takes 100 as its first amount and Cuenta takes 100 as its second;
    // any other GI swaps the two accounts. Both lines carry the same Importe, so the entry
    // balances.
    const bool ingreso = GI == QLatin1String("I");
    const std::vector<TApunte> lineas = {{ingreso ? Teso : Cuenta, Concepto, Importe, Money()},
                                         {ingreso ? Cuenta : Teso, Concepto, Money(), Importe}};
    try {
        IniciaApuntes();
        // Codigo may belong to an entry that is gone. In that case -1 is passed below, the same
        // mark ContabilizaRecibo uses for a receipt without an entry.
        const bool existe =
            m_base
                ->scalar(QStringLiteral("SELECT COUNT(*) FROM Asi WHERE Codigo = :c"),
                         {{QStringLiteral(":c"), Codigo}})
                .toInt() > 0;
        int numero = 0;
        // The document is cut to eight characters: "FAC-2024-01" becomes "FAC-2024".
        const QString doc = Doc.left(8);
        const qint64 cab = escribeEnSitio(QString(), 0, Fecha, Concepto, lineas,
                                          QStringLiteral("N"), existe ? Codigo : -1, numero, &doc);
        // Set only once the entry is written. When Codigo was not found the code can differ from
        // it, so a caller that stores the code should take this one.
        if (nuevo)
            *nuevo = cab;
    } catch (const db::Abort &) {
        AnulaApuntes();
        throw;
    } catch (...) {
        AnulaApuntes();
        avisa(QStringLiteral("Imposible contabilizar asiento tesorería."));
        throw;
    }
    return false;
}

bool TDCnt::EliminaAsientoTesoreria(qint64 Codigo, const QString &Libro, const QDate &Fecha)
{
    if (Libro != QLatin1String("A"))
        return true;
    if (ActivaEjercicioFecha(false, Fecha) || EjercicioCerrado())
        return true;
    try {
        IniciaApuntes();
        // An entry that is not there is no error: nothing is deleted and the result is still
        // false.
        if (m_base
                ->scalar(QStringLiteral("SELECT COUNT(*) FROM Asi WHERE Codigo = :c"),
                         {{QStringLiteral(":c"), Codigo}})
                .toInt() > 0)
            eliminaCabecera(Codigo);
    } catch (...) {
        AnulaApuntes();
        avisa(QStringLiteral("Imposible eliminar asiento."));
        throw;
    }
    return false;
}
