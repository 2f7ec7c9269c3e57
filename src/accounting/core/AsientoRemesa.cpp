// Remittance and returned-charge postings.

#include "AsientoRemesa.h"

#include "DCnt.h"
#include "core/Moneda.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/ui/Dialogs.h"

#include <vector>

namespace {

// The expense account, added with the bank account's title when missing; empty after the
// failure message.
QString cuentaGastos(TDCnt &cnt, const QString &banco)
{
    const QString gastos = CuentaGastosBanco(banco);
    db::Database &libros = cnt.BasGesEmp();
    // An account already in the chart is used as it stands; its title is not touched.
    if (libros
            .scalar(QStringLiteral("SELECT Count(*) FROM Cuenta WHERE Cuenta = :c"),
                    {{QStringLiteral(":c"), gastos}})
            .toInt() > 0)
        return gastos;
    const QString titulo =
        libros
            .scalar(QStringLiteral("SELECT Titulo FROM Cuenta WHERE Cuenta = :c"),
                    {{QStringLiteral(":c"), banco}})
            .toString();
    // A refused insert gives the empty string, which both callers turn into their own failure
    // answer.
    if (!cnt.AnadeSubcuenta(gastos, titulo, {}, {}, {}, {}, {}, {}, {}, {}, 0, 0))
        return {};
    return gastos;
}

} // namespace

QString CuentaGastosBanco(const QString &cuentaBanco)
{
    // For 5720000001, mid(3) keeps 0000001 and the result is 6260000001. A code of three
    // characters or fewer yields plain 626.
    return QStringLiteral("626") + cuentaBanco.mid(3);
}

bool ContabilizaRemesa(TDCnt &cnt, int Remesa)
{
    const db::ResultSet rs = cnt.BaseDatos().select(
        QStringLiteral("SELECT Imputa, Cta, Gasto FROM RecBan WHERE Codigo = :c"),
        {{QStringLiteral(":c"), Remesa}});
    // true is the failure answer, so a number without a row in RecBan posts nothing and deletes
    // nothing.
    if (rs.rows.isEmpty())
        return true;
    return ContabilizaRemesa(cnt, Remesa, rs.rows[0].value(0).toDate(),
                             rs.rows[0].value(1).toString(), rs.money(0, 2));
}

bool ContabilizaRemesa(TDCnt &cnt, int Remesa, const QDate &Imputa, const QString &Cta, Money Gasto)
{
    // The year of Imputa is made the active one before EjercicioCerrado is asked, and || keeps
    // that order. A closed year stops here, before the old entry is deleted.
    if (cnt.ActivaEjercicioFecha(false, Imputa) || cnt.EjercicioCerrado())
        return true;
    // The old entry goes even when nothing replaces it: if the total below is zero, the remittance
    // ends without an entry and the answer is still false, success.
    if (cnt.EliminaAsientoDocumento(QStringLiteral("SCB"), Remesa, Imputa))
        return true;

    // Only collected and returned charges are in the bank's movement, and each gets its
    // credit line, so that the entry balances: a charge still pending, or one whose receipt
    // or sub-agent is gone, is left out of both sides.
    const db::ResultSet filas = cnt.BaseDatos().select(
        QStringLiteral("SELECT d.Recibo, d.Importe, r.SubAgente FROM RecBanD d "
                       "INNER JOIN Recibo r ON r.Codigo = d.Recibo "
                       "INNER JOIN Subagent s ON s.Codigo = r.SubAgente "
                       "WHERE d.RecBan = :r AND (d.Sit = 'C' OR d.Sit = 'D') ORDER BY d.Codigo"),
        {{QStringLiteral(":r"), Remesa}});
    Money total; // in the working currency
    for (int i = 0; i < filas.rows.size(); ++i)
        total += EurosAMoneda(filas.money(i, 1));
    if (total.isZero())
        return false;

    const QString doc = QStringLiteral("SCB");
    try {
        cnt.IniciaApuntes();
        QString gastos;
        if (!Gasto.isZero()) {
            // Looked up only when there are charges, and after IniciaApuntes, because a missing
            // account is inserted and that insert belongs with the entry.
            gastos = cuentaGastos(cnt, Cta);
            if (gastos.isEmpty())
                return true;
        }
        std::vector<TApunte> lineas;
        // Receipts of 100 and 50 with charges of 3 give the bank a debit of 147 and the expense
        // account one of 3, against credits of 100 and 50: 150 on each side. The subtraction is
        // done in the working currency and taken back to euros for the line.
        lineas.push_back({Cta, QStringLiteral("Recibos cobrados"),
                          MonedaAEuros(total - EurosAMoneda(Gasto)), Money()});
        if (!Gasto.isZero())
            lineas.push_back({gastos, QStringLiteral("Gatos"), Gasto, Money()});
        for (int i = 0; i < filas.rows.size(); ++i) {
            // Credits are per receipt, not per sub-agent: a sub-agent with two receipts gets two
            // lines, each naming its receipt.
            const QString sub =
                cnt.SubcuentaParte(TTercero::Subagente, filas.rows[i].value(2).toInt(),
                                   cnt.Cuentas.CtaSubRemesa, true);
            // One receipt without a sub-account fails the whole remittance; the lines gathered so
            // far are only in memory.
            if (sub.isEmpty())
                return true;
            lineas.push_back(
                {sub, QStringLiteral("Rbo. Nº") + QString::number(filas.rows[i].value(0).toInt()),
                 Money(), filas.money(i, 1)});
        }
        cnt.EscribeAsientoNuevo(doc, Remesa, Imputa,
                                QStringLiteral("Remesa banco ") + QString::number(Remesa), lineas);
    } catch (const db::Abort &) {
        cnt.AnulaApuntes();
        throw;
    } catch (...) {
        // The undo comes before the message, so the dialog does not wait with the entry half done.
        // An Abort is undone too, but passed on without a message.
        cnt.AnulaApuntes();
        ui::error(QStringLiteral("Imposible contabilizar remesa banco nº ") +
                  QString::number(Remesa) + QLatin1Char('.'));
        throw;
    }
    return false;
}

bool ContabilizaRemesaDevuelta(TDCnt &cnt, int Detalle, int SubAgente, const QString &Concepto,
                               const QString &Cuenta, const QDate &Fecha, Money Importe,
                               Money Gasto)
{
    // Without a date there is no year to hold an entry, old or new.
    if (!Fecha.isValid())
        return false;
    // Done before the amount is looked at, so a return changed to zero loses its old entry and
    // gets no new one.
    if (cnt.EliminaAsientoDocumento(QStringLiteral("SDB"), Detalle, Fecha))
        return true;
    if (Importe.isZero())
        return false;
    try {
        cnt.IniciaApuntes();
        const QString sub =
            cnt.SubcuentaParte(TTercero::Subagente, SubAgente, cnt.Cuentas.CtaSubRemesa, true);
        if (sub.isEmpty())
            return true;
        // An amount of 60 with charges of 2.50 debits the sub-agent 60 and the expense account
        // 2.50, and credits the bank 62.50 in the single last line.
        std::vector<TApunte> lineas{{sub, Concepto, Importe, Money()}};
        if (!Gasto.isZero()) {
            const QString gastos = cuentaGastos(cnt, Cuenta);
            if (gastos.isEmpty())
                return true;
            lineas.push_back({gastos, Concepto, Gasto, Money()});
        }
        lineas.push_back({Cuenta, Concepto, Money(), SumaEnMoneda(Importe, Gasto)});
        cnt.EscribeAsientoNuevo(QStringLiteral("SDB"), Detalle, Fecha,
                                QStringLiteral("Remesa recibos banco - Devuelto"), lineas);
    } catch (const db::Abort &) {
        cnt.AnulaApuntes();
        throw;
    } catch (...) {
        cnt.AnulaApuntes();
        ui::error(QStringLiteral("Imposible contabilizar remesa banco devuelto nº ") +
                  QString::number(Detalle) + QLatin1Char('.'));
        throw;
    }
    return false;
}
