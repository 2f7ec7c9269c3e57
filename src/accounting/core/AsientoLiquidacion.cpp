// Settlement posting: the entry of a settled settlement with an insurer ("SCL"), a provider
// ("SPL") or a sub-agent or collector ("SSL") on the party's sub-accounts, and the two-line
// entry of each realised payment or collection line ("SCP", "SPP", "SSP").

#include "DCnt.h"

#include "platform/db/Errors.h"

namespace {

// The prefixes of one kind of party.
struct PrefijosParte
{
    // Each field is completed with the party's number by SubcuentaParte; remesa is filled for
    // sub-agents only and stays empty for the other parties.
    QString factura, retencion, comision, descuento, siniestro, liquida, remesa;
};

// Gives the three kinds of party one common shape, so that the posting code need not know which
// setting each comes from. The descuento slot holds the advances of an insurer or provider and the
// payments on account of a sub-agent.
PrefijosParte prefijos(const TCuentasContables &c, TTercero t)
{
    switch (t) {
    case TTercero::Compania:
        return {c.CtaCiaFactura,
                c.CtaCiaRetencion,
                c.CtaCiaComision,
                c.CtaCiaAnticipo,
                c.CtaCiaSiniestro,
                c.CtaCiaLiquida,
                {}};
    case TTercero::Proveedor:
        return {c.CtaProFactura,
                c.CtaProRetencion,
                c.CtaProComision,
                c.CtaProAnticipo,
                c.CtaProSiniestro,
                c.CtaProLiquida,
                {}};
    // Leaves the switch for the return below it, which gives the function a value on every path.
    case TTercero::Subagente:
        break;
    }
    return {c.CtaSubFactura,   c.CtaSubRetencion, c.CtaSubComision, c.CtaSubEntrega,
            c.CtaSubSiniestro, c.CtaSubLiquida,   c.CtaSubRemesa};
}

// The receipts account the receipt invoices go through, so that cancelled receipts leave it
// at zero; the usual account when a year has none set.
QString cuentaRecibos(const TCuentasContables &c)
{
    return c.CtaRboFactura.isEmpty() ? QStringLiteral("5615000001") : c.CtaRboFactura;
}

TApunte debe(const QString &cuenta, const QString &concepto, Money importe)
{
    return {cuenta, concepto, importe, Money()};
}

TApunte haber(const QString &cuenta, const QString &concepto, Money importe)
{
    return {cuenta, concepto, Money(), importe};
}

// Runs a posting inside the unit of work: any failure rolls the unit back and reaches the
// caller; a sub-account that could not be made answers true (its message was shown).
template <typename F> bool enUnidad(TDCnt &cnt, F &&f)
{
    // IniciaApuntes is inside the try, so a failure while starting the unit is handled like one in
    // f. When f returns normally nothing more is done here: its answer goes straight to the
    // caller, with no commit or rollback of its own.
    try {
        cnt.IniciaApuntes();
        return f();
    } catch (...) {
        cnt.AnulaApuntes();
        throw;
    }
}

// Builds one entry from the settlement's amounts, which it takes as computed by the caller and
// does not check against each other. For an insurer or provider the sides balance when liquidar =
// cobrados + retencion - comision - siniestros - descuento; for a sub-agent cobrado is subtracted
// too. Answers true when the entry could not be made and false otherwise, including when there was
// nothing to post.
bool liquidacion(TDCnt &cnt, TTercero tercero, int liq, int parte, const QDate &fecha,
                 Money cobrados, Money anulados, Money retencion, Money comision, Money siniestros,
                 Money liquidar, Money descuento, Money cobrado)
{
    if (cnt.ActivaEjercicioFecha(false, fecha) || cnt.EjercicioCerrado())
        return true;
    // With these three at zero nothing is posted, even if a commission or withholding was given,
    // and the answer is false because this is not a failure.
    if (cobrados.isZero() && anulados.isZero() && liquidar.isZero())
        return false;
    const bool subagente = tercero == TTercero::Subagente;
    // Read after ActivaEjercicioFecha, so the prefixes are the ones in Cuentas once the year of
    // the entry's date is active.
    const PrefijosParte p = prefijos(cnt.Cuentas, tercero);
    return enUnidad(cnt, [&] {
        // The party's sub-accounts that the entry needs, made when missing.
        bool falla = false;
        // Returns an empty string both for an account that is not needed and for one that failed,
        // so callers look at falla and not at the text. After the first failure the later calls do
        // nothing, which matters because the unit has been rolled back by then.
        auto cuenta = [&](const QString &prefijo, bool necesaria) {
            if (!necesaria || falla)
                return QString();
            QString c = cnt.SubcuentaParte(tercero, parte, prefijo, tercero != TTercero::Compania);
            falla = c.isEmpty();
            return c;
        };
        const QString cFactura = cuenta(p.factura, true);
        // The conditions here repeat those of the lines below: a line added under a wider
        // condition than its account's would be posted with an empty sub-account.
        const QString cRetencion = cuenta(p.retencion, !retencion.isZero());
        const QString cComision = cuenta(p.comision, !comision.isZero());
        const QString cDescuento = cuenta(p.descuento, !descuento.isZero());
        const QString cSiniestro = cuenta(p.siniestro, !siniestros.isZero());
        const QString cLiquida = cuenta(p.liquida, !liquidar.isZero());
        // The subagente test is needed as well as the amount, since the other parties have no
        // remesa prefix to build an account from.
        const QString cRemesa = cuenta(p.remesa, subagente && !cobrado.isZero());
        if (falla)
            return true; // the unit is already rolled back
        const QString cAnulados = cuentaRecibos(cnt.Cuentas);

        std::vector<TApunte> l;
        const QString recibos = QStringLiteral("Recibos cobrados y anulados");
        // An insurer's example: cobrados 1000, anulados 50, retencion 15, descuento 200, comision
        // 100, siniestros 0 and liquidar 715. The debits are 1050 + 15 = 1065 and the credits 200
        // + 715 + 100 + 50 = 1065.
        if (!subagente) {
            // Cancelled receipts are part of this sum and are posted again on the opposite side
            // against the receipts account, so they do not alter what is left to settle.
            if (!cobrados.isZero() || !anulados.isZero())
                l.push_back(debe(cFactura, recibos, cobrados + anulados));
            if (!retencion.isZero())
                l.push_back(debe(cRetencion, QStringLiteral("Retenciones"), retencion));
            if (!descuento.isZero())
                l.push_back(haber(cDescuento, QStringLiteral("Anticipos"), descuento));
            // Only the settled balance changes sides with its sign: -30 is posted as a debit of
            // 30, where +30 would be a credit. The other amounts keep their side and are posted
            // with the sign they came with.
            if (liquidar.raw() > 0)
                l.push_back(haber(cLiquida, QStringLiteral("Liquidación"), liquidar));
            else if (liquidar.raw() < 0)
                l.push_back(debe(cLiquida, QStringLiteral("Liquidación"), -liquidar));
            if (!comision.isZero())
                l.push_back(haber(cComision, QStringLiteral("Comisiones"), comision));
            if (!anulados.isZero())
                l.push_back(haber(cAnulados, QStringLiteral("Anulados"), anulados));
            if (!siniestros.isZero())
                l.push_back(haber(cSiniestro, QStringLiteral("Pagos de siniestros"), siniestros));
        } else {
            // The sub-agent's entry is the mirror: he owes the collected premiums.
            if (!anulados.isZero())
                l.push_back(debe(cAnulados, QStringLiteral("Anulados"), anulados));
            if (!comision.isZero())
                l.push_back(debe(cComision, QStringLiteral("Comisiones"), comision));
            if (!descuento.isZero())
                l.push_back(debe(cDescuento, QStringLiteral("Entregas a cuenta"), descuento));
            if (!cobrado.isZero())
                l.push_back(debe(cRemesa, QStringLiteral("Cobrado por banco"), cobrado));
            if (!siniestros.isZero())
                l.push_back(debe(cSiniestro, QStringLiteral("Pagos de siniestros"), siniestros));
            // The sides are the reverse of those for an insurer: a positive balance is debited to
            // the sub-agent, and a negative one is credited with its sign changed.
            if (liquidar.raw() > 0)
                l.push_back(debe(cLiquida, QStringLiteral("Liquidación"), liquidar));
            else if (liquidar.raw() < 0)
                l.push_back(haber(cLiquida, QStringLiteral("Liquidación"), -liquidar));
            if (!cobrados.isZero() || !anulados.isZero())
                l.push_back(haber(cFactura, recibos, cobrados + anulados));
            if (!retencion.isZero())
                l.push_back(haber(cRetencion, QStringLiteral("Retenciones"), retencion));
        }
        // The code tells the entries of the three parties apart, so settlements with the same
        // number in different kinds do not share a key.
        const char *td = tercero == TTercero::Compania    ? "SCL"
                         : tercero == TTercero::Proveedor ? "SPL"
                                                          : "SSL";
        const QString titulo =
            tercero == TTercero::Compania    ? QStringLiteral("Liquidación Compañía")
            : tercero == TTercero::Proveedor ? QStringLiteral("Liquidación Proveedor")
                                             : QStringLiteral("Liquidación Sub/agente o cobrador");
        cnt.EscribeAsientoNuevo(QString::fromLatin1(td), liq, fecha, titulo, l);
        return false;
    });
}

// Posts one payment or collection as two lines, the party's settlement sub-account against cuenta.
// That sub-account uses the same liquida prefix as the balance line in liquidacion, so the payment
// works against the balance posted there.
bool lineaLiquidacion(TDCnt &cnt, TTercero tercero, int pago, int parte, const QDate &fecha,
                      const QString &concepto, const QString &cuenta, Money importe)
{
    if (cnt.ActivaEjercicioFecha(false, fecha) || cnt.EjercicioCerrado())
        return true;
    const QString td = tercero == TTercero::Compania    ? QStringLiteral("SCP")
                       : tercero == TTercero::Proveedor ? QStringLiteral("SPP")
                                                        : QStringLiteral("SSP");
    return enUnidad(cnt, [&] {
        // The previous entry of the same payment is removed first, so that posting it again does
        // not duplicate it. Doing so inside the unit means that a later failure brings the old
        // entry back.
        if (cnt.EliminaAsientoDocumento(td, pago, fecha))
            return true;
        const QString cParte = cnt.SubcuentaParte(
            tercero, parte, prefijos(cnt.Cuentas, tercero).liquida, tercero != TTercero::Compania);
        // An empty account means that SubcuentaParte failed and rolled the unit back, the removal
        // above included.
        if (cParte.isEmpty())
            return true;
        // An insurer or provider is paid (the party debited); a sub-agent pays the broker.
        const bool parteAlDebe = (importe.raw() > 0) != (tercero == TTercero::Subagente);
        // The sign has already decided the side, so both lines carry the positive amount. For an
        // insurer, 80 debits the party and -80 debits cuenta; for a sub-agent, 80 debits cuenta
        // and -80 debits the party.
        const Money m = importe.raw() > 0 ? importe : -importe;
        std::vector<TApunte> l;
        if (parteAlDebe)
            l = {debe(cParte, concepto, m), haber(cuenta, concepto, m)};
        else
            l = {debe(cuenta, concepto, m), haber(cParte, concepto, m)};
        cnt.EscribeAsientoNuevo(td, pago, fecha, concepto, l);
        return false;
    });
}

} // namespace

// Anticipos goes into the descuento slot; the final zero is the amount collected by bank, which
// only sub-agents have.
bool TDCnt::ContabilizaLiqCompania(int Liquidacion, int Compania, const QDate &Fecha,
                                   Money Cobrados, Money Anulados, Money Retencion, Money Comision,
                                   Money Siniestros, Money Liquidar, Money Anticipos)
{
    return liquidacion(*this, TTercero::Compania, Liquidacion, Compania, Fecha, Cobrados, Anulados,
                       Retencion, Comision, Siniestros, Liquidar, Anticipos, Money());
}

bool TDCnt::ContabilizaLiqProveedor(int Liquidacion, int Proveedor, const QDate &Fecha,
                                    Money Cobrados, Money Anulados, Money Retencion, Money Comision,
                                    Money Siniestros, Money Liquidar, Money Anticipos)
{
    return liquidacion(*this, TTercero::Proveedor, Liquidacion, Proveedor, Fecha, Cobrados,
                       Anulados, Retencion, Comision, Siniestros, Liquidar, Anticipos, Money());
}

// Entregas takes the place the advances have for the other parties, and Cobrado, the part
// collected by bank, is debited to the remesa sub-account and so lowers what the sub-agent still
// owes.
bool TDCnt::ContabilizaLiqSubagente(int Liquidacion, int SubAgente, const QDate &Fecha,
                                    Money Cobrados, Money Anulados, Money Retencion, Money Comision,
                                    Money Siniestros, Money Liquidar, Money Entregas, Money Cobrado)
{
    return liquidacion(*this, TTercero::Subagente, Liquidacion, SubAgente, Fecha, Cobrados,
                       Anulados, Retencion, Comision, Siniestros, Liquidar, Entregas, Cobrado);
}

// Pago identifies the entry, not the settlement's number, so each payment line of a settlement has
// its own entry and can be posted again separately.
bool TDCnt::ContabilizaTesLiqCompania(int Pago, int Compania, const QDate &Fecha,
                                      const QString &Concepto, const QString &Cuenta, Money Importe)
{
    return lineaLiquidacion(*this, TTercero::Compania, Pago, Compania, Fecha, Concepto, Cuenta,
                            Importe);
}

bool TDCnt::ContabilizaTesLiqProveedor(int Pago, int Proveedor, const QDate &Fecha,
                                       const QString &Concepto, const QString &Cuenta,
                                       Money Importe)
{
    return lineaLiquidacion(*this, TTercero::Proveedor, Pago, Proveedor, Fecha, Concepto, Cuenta,
                            Importe);
}

// A positive Importe is money coming in from the sub-agent, so Cuenta is debited, the opposite of
// the insurer and provider versions.
bool TDCnt::ContabilizaTesLiqSubagente(int Pago, int SubAgente, const QDate &Fecha,
                                       const QString &Concepto, const QString &Cuenta,
                                       Money Importe)
{
    return lineaLiquidacion(*this, TTercero::Subagente, Pago, SubAgente, Fecha, Concepto, Cuenta,
                            Importe);
}
