// Claim payment posting ("SPS"): the payment reclaimed from the insurer or provider, paid
// from a treasury account or credited to the claim's sub-agent.

#include "DCnt.h"

namespace {

// contrapartida: the paying account; empty: the sub-agent's claim sub-account.
bool pagoSiniestro(TDCnt &cnt, int pago, int compania, int proveedor, int subAgente,
                   const QDate &fecha, const QString &contrapartida, const QString &concepto,
                   Money importe, bool abono)
{
    // The closed check comes second because it follows the year that fecha has just activated.
    if (cnt.ActivaEjercicioFecha(false, fecha) || cnt.EjercicioCerrado())
        return true;
    if (importe.isZero())
        return false;
    try {
        cnt.IniciaApuntes();
        // A company code other than 0 wins: proveedor is read only when compania is 0.
        const bool cia = compania != 0;
        const QString parte = cnt.SubcuentaParte(
            cia ? TTercero::Compania : TTercero::Proveedor, cia ? compania : proveedor,
            cia ? cnt.Cuentas.CtaCiaSiniestro : cnt.Cuentas.CtaProSiniestro, false);
        if (parte.isEmpty())
            return true; // the unit is already rolled back
        QString otra = contrapartida;
        // The flag decides, not an empty contrapartida: with abono the sub-agent's sub-account
        // replaces whatever was passed.
        if (abono) {
            otra = cnt.SubcuentaParte(TTercero::Subagente, subAgente, cnt.Cuentas.CtaSubSiniestro);
            if (otra.isEmpty())
                return true;
        }
        // A payment of 300 debits 300 to the company or provider and credits 300 to the paying
        // account or the sub-agent, so the two lines balance.
        cnt.EscribeAsientoNuevo(
            QStringLiteral("SPS"), pago, fecha, concepto,
            {{parte, concepto, importe, Money()}, {otra, concepto, Money(), importe}});
        return false;
    } catch (...) {
        // Any exception undoes the unit and goes on to the caller, with no message from here.
        cnt.AnulaApuntes();
        throw;
    }
}

} // namespace

bool TDCnt::ContabilizaPagoSiniestro(int Pago, int Compania, int Proveedor, const QDate &Fecha,
                                     const QString &Cuenta, const QString &Concepto, Money Importe)
{
    // The 0 fills the sub-agent's place; it is not read, as abono is false.
    return pagoSiniestro(*this, Pago, Compania, Proveedor, 0, Fecha, Cuenta, Concepto, Importe,
                         false);
}

bool TDCnt::ContabilizaPagoSiniestroAbono(int Pago, int Compania, int Proveedor, int SubAgente,
                                          const QDate &Fecha, const QString &Concepto,
                                          Money Importe)
{
    return pagoSiniestro(*this, Pago, Compania, Proveedor, SubAgente, Fecha, QString(), Concepto,
                         Importe, true);
}
