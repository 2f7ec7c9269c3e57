// Receipt posting: the invoice of a receipt towards the insurer or provider ("SRC") and
// towards the sub-agent or collector who handles it ("SRS"), balanced through the receipt
// invoice account of the year.

#include "DCnt.h"

#include "platform/db/Errors.h"
#include "platform/ui/Dialogs.h"

bool TDCnt::ContabilizaRecibo(int Recibo, int Compania, int Proveedor, int SubAgente, int Cobrador,
                              const QDate &Fecha, Money Importe, bool CobCia, bool CobBan)
{
    if (ActivaEjercicioFecha(false, Fecha))
        return true;

    // Collected by the insurer itself, or nothing to invoice: the receipt has no entries.
    if (CobCia || Importe.isZero()) {
        if (EjercicioCerrado())
            return true;
        (void)EliminaAsientoDocumento(QStringLiteral("SRC"), Recibo, Fecha, false);
        (void)EliminaAsientoDocumento(QStringLiteral("SRS"), Recibo, Fecha, false);
        return false;
    }

    // Inside the unit, in one read: whether the set is closed now, the next entry number
    // (the unit holds the numbering lock) and the receipt's entries already written. Their
    // lookups are grouped so that the planner takes the document index: a lowest code found
    // by walking the key in order would walk the whole set for a receipt without entries.
    IniciaApuntes();
    qint64 cabCia = -1, cabSub = -1;
    int numero = 0;
    try {
        const db::ResultSet rs = BasGesEmp().select(
            QStringLiteral(
                "SELECT (SELECT Sit FROM Empresa WHERE Codigo = :e), "
                "(SELECT MAX(Asiento) FROM Asi), "
                "(SELECT MIN(Codigo) FROM Asi WHERE TD = 'SRC' AND ND = :nc GROUP BY TD, ND), "
                "(SELECT MIN(Codigo) FROM Asi WHERE TD = 'SRS' AND ND = :ns GROUP BY TD, ND)"),
            {{QStringLiteral(":e"), CodigoActivo},
             {QStringLiteral(":nc"), Recibo},
             {QStringLiteral(":ns"), Recibo}});
        const auto &f = rs.rows.first();
        if (avisaCerrado(f.value(0).toString())) {
            AnulaApuntes();
            return true;
        }
        const QVariant max = f.value(1);
        numero = !max.isValid() || max.isNull() ? 2 : qMax(max.toInt() + 1, 2);
        auto cabecera = [](const QVariant &v) {
            return !v.isValid() || v.isNull() ? qint64(-1) : v.toLongLong();
        };
        cabCia = cabecera(f.value(2));
        cabSub = cabecera(f.value(3));
    } catch (...) {
        AnulaApuntes();
        throw;
    }

    // Towards the insurer, or the provider the policy came through.
    const QString tituloCia = Proveedor != 0 ? QStringLiteral("Fra. Rbo. Proveedor Seg.")
                                             : QStringLiteral("Fra. Rbo. Compañía");
    try {
        const QString cuenta =
            Proveedor != 0
                ? SubcuentaParte(TTercero::Proveedor, Proveedor, Cuentas.CtaProFactura, false)
                : SubcuentaParte(TTercero::Compania, Compania, Cuentas.CtaCiaFactura, false);
        if (cuenta.isEmpty())
            return true; // the unit is already rolled back
        escribeEnSitio(QStringLiteral("SRC"), Recibo, Fecha, tituloCia,
                       {{Cuentas.CtaRboFactura, tituloCia, Importe, Money()},
                        {cuenta, tituloCia, Money(), Importe}},
                       QStringLiteral("A"), cabCia, numero);
    } catch (const db::Abort &) {
        AnulaApuntes();
        throw;
    } catch (...) {
        AnulaApuntes();
        avisa(QStringLiteral("Imposible contabilizar factura recibo compañía ") +
              QString::number(Recibo));
        throw;
    }

    // Towards the collector when there is one other than the sub-agent; the collector's
    // code is used whenever it is given.
    QString tituloSub = Cobrador != 0 && Cobrador != SubAgente
                            ? QStringLiteral("Fra. Rbo. Cobrador")
                            : QStringLiteral("Fra. Rbo. Sub/Agente");
    if (CobBan)
        tituloSub += QStringLiteral(" - Cobro banco");
    const int parte = Cobrador != 0 ? Cobrador : SubAgente;
    // The broker's own business, with neither sub-agent nor collector, has no such side:
    // an entry left from an earlier posting of the receipt goes.
    if (parte == 0) {
        try {
            if (cabSub >= 0)
                eliminaCabecera(cabSub);
        } catch (...) {
            AnulaApuntes();
            throw;
        }
        return false;
    }
    try {
        const QString cuenta =
            SubcuentaParte(TTercero::Subagente, parte, Cuentas.CtaSubFactura, true);
        if (cuenta.isEmpty())
            return true;
        escribeEnSitio(QStringLiteral("SRS"), Recibo, Fecha, tituloSub,
                       {{cuenta, tituloSub, Importe, Money()},
                        {Cuentas.CtaRboFactura, tituloSub, Money(), Importe}},
                       QStringLiteral("A"), cabSub, numero);
    } catch (const db::Abort &) {
        AnulaApuntes();
        throw;
    } catch (...) {
        AnulaApuntes();
        avisa((Cobrador != 0 ? QStringLiteral("Imposible contabilizar factura recibo cobrador ")
                             : QStringLiteral("Imposible contabilizar factura recibo subagente ")) +
              QString::number(Recibo) + QLatin1Char('.'));
        throw;
    }
    return false;
}
