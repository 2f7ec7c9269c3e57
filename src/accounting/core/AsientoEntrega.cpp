// Payment-on-account ("SEN") and advance ("SAN") postings: one entry per document, rewritten
// in place on every save, so that its number survives the changes of the document.

#include "DCnt.h"
#include "platform/db/Errors.h"

namespace {

// The two lines of a cash movement: the first one debits, the second credits; a negative
// amount swaps the accounts and posts the amount's opposite.
std::vector<TApunte> lineasCaja(const QString &debe, const QString &haber, const QString &concepto,
                                Money importe)
{
    // The posted amounts come out positive whatever the sign. With debe A, haber B and importe
    // -50, B is debited 50 and A credited 50; with +50, A is debited and B credited.
    if (importe < Money())
        return {{haber, concepto, -importe, Money()}, {debe, concepto, Money(), -importe}};
    return {{debe, concepto, importe, Money()}, {haber, concepto, Money(), importe}};
}

} // namespace

// Answers true when the year cannot be posted to or the sub-account could not be made, and false
// once the entry is written. A failure inside the unit is rolled back and thrown on, so the caller
// has to handle both ways.
bool TDCnt::ContabilizaEntrega(int Entrega, int SubAgente, int Cobrador, const QDate &Fecha,
                               const QString &Concepto, Money Importe, const QString &Cuenta)
{
    const QString td = QStringLiteral("SEN");
    // A document of amount zero keeps no entry, so the answer here is that of the removal.
    if (Importe.isZero())
        return EliminaAsientoDocumento(td, Entrega, Fecha);
    if (ActivaEjercicioFecha(false, Fecha) || EjercicioCerrado())
        return true;
    // With SubAgente 7, a Cobrador of 0 or 7 gives the sub-agent title; a Cobrador of 9 gives the
    // collector's title, and 9 is then also the party whose sub-account is used below.
    const QString titulo = Cobrador != 0 && Cobrador != SubAgente
                               ? QStringLiteral("Entrega Cobrador")
                               : QStringLiteral("Entrega Sub/Agente");
    try {
        IniciaApuntes();
        const QString parte = SubcuentaParte(
            TTercero::Subagente, Cobrador != 0 ? Cobrador : SubAgente, Cuentas.CtaSubEntrega);
        if (parte.isEmpty())
            return true; // the unit is already rolled back
        EscribeAsientoEnSitio(td, Entrega, Fecha, titulo,
                              lineasCaja(Cuenta, parte, Concepto, Importe));
    } catch (const db::Abort &) {
        // An Abort is rolled back and passed on without a message, unlike the other failures
        // below.
        AnulaApuntes();
        throw;
    } catch (...) {
        // The rollback comes before the message, so the unit is not left open while avisa runs.
        AnulaApuntes();
        avisa(QStringLiteral("Imposible contabilizar entrega nº ") + QString::number(Entrega) +
              QLatin1Char('.'));
        throw;
    }
    return false;
}

bool TDCnt::ContabilizaAnticipo(int Anticipo, int Compania, int Proveedor, const QDate &Fecha,
                                Money Importe, const QString &Cuenta)
{
    const QString td = QStringLiteral("SAN");
    if (Importe.isZero())
        return EliminaAsientoDocumento(td, Anticipo, Fecha);
    if (ActivaEjercicioFecha(false, Fecha) || EjercicioCerrado())
        return true;
    // A provider takes precedence: Compania is used only when Proveedor is 0.
    const bool proveedor = Proveedor != 0;
    const QString titulo =
        proveedor ? QStringLiteral("Anticipo proveedor") : QStringLiteral("Anticipo compañía");
    try {
        IniciaApuntes();
        const QString parte =
            proveedor
                ? SubcuentaParte(TTercero::Proveedor, Proveedor, Cuentas.CtaProAnticipo, false)
                : SubcuentaParte(TTercero::Compania, Compania, Cuentas.CtaCiaAnticipo, false);
        if (parte.isEmpty())
            return true;
        // The sides are the reverse of a payment on account: the party is debited and Cuenta
        // credited. The title also serves as the concept of both lines.
        EscribeAsientoEnSitio(td, Anticipo, Fecha, titulo,
                              lineasCaja(parte, Cuenta, titulo, Importe));
    } catch (const db::Abort &) {
        AnulaApuntes();
        throw;
    } catch (...) {
        AnulaApuntes();
        avisa(QStringLiteral("Imposible contabilizar anticipo nº ") + QString::number(Anticipo) +
              QLatin1Char('.'));
        throw;
    }
    return false;
}
