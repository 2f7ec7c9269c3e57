/*
 * Computes the next receipt of a policy from the policy row, its product and the commission
 * tables, then stores it with its accounting entries. Prepara fills a ReciboNuevo without writing,
 * and Guarda posts the entries and stores the row; CreaRecibo chains the two. The sides must be
 * worked out in the order insurer, sub-agent, collector, because the sub-agent's commission may be
 * based on the insurer's. The table-reading functions at file level keep no state and take the
 * currency flag as an argument where they need it, so they also work outside the engine.
 */
#include "MotorRecibo.h"

#include "accounting/core/DCnt.h"
#include "core/DApp.h"
#include "core/Fechas.h"
#include "core/Moneda.h"
#include "core/Registros.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "platform/ui/Dialogs.h"

#include <algorithm>
#include <cmath>

namespace {

// The year column (A1 ... A8) of a commission row.
QString columnaAnualidad(int anualidad)
{
    // The result is spliced into SQL as a column name, which cannot be a bound parameter, so
    // callers must pass a year from 1 to 8.
    return QStringLiteral("A%1").arg(anualidad);
}

// x / y, or 0 when the quotient cannot be computed.
double cociente(double x, double y)
{
    // Testing the divisor first covers a zero premium; the finite check below also catches a
    // quotient that overflows.
    if (y == 0)
        return 0;
    const double q = x / y;
    return std::isfinite(q) ? q : 0;
}

// Tells whether a side of the receipt is to be opened. "T" opens them all, while "A" opens the
// insurer side alone and "S" the sub-agent and collector sides.
bool abre(const QString &lados, const char *lado)
{
    return lados == QLatin1String("T") || lados == QLatin1String(lado);
}

} // namespace

// The global posting module is copied at construction, so a later change of DCnt does not reach an
// existing engine. Callers may replace or clear the member afterwards.
MotorRecibo::MotorRecibo(db::Database &base) : contabilidad(DCnt), m_base(base) {}

// Reads amounts already in the receipt, so code "C" gives zero until ladoCompania has set comA,
// and stays zero when that side is closed.
Money MotorRecibo::Base(const QString &codigo, const ReciboNuevo &r) const
{
    if (codigo == QLatin1String("P"))
        return r.prima;
    if (codigo == QLatin1String("N"))
        return SumaEnMoneda(r.prima, r.bonifica, pesetas);
    if (codigo == QLatin1String("T"))
        return r.total;
    if (codigo == QLatin1String("C"))
        return r.comA;
    return Money();
}

std::optional<ReciboNuevo> MotorRecibo::Prepara(int poliza)
{
    const db::Params pp{{QStringLiteral("p"), poliza}};
    // A column missing from this list would not fail: FilaResultado reads absent columns as empty,
    // so the receipt would silently get a zero or a blank. Keep it in step with ReciboDePoliza and
    // the reads below.
    const db::ResultSet pol = m_base.select(
        QStringLiteral("SELECT Codigo, Ramo, Tomador, SubAgente, Inspector, Cobrador, Compania, "
                       "Proveedor, EfeRecibo, VtoRecibo, RecCia, Prima, Bonifica, Consorcio, "
                       "Impuesto, RecExt, Total, CobCia, CobBan, NBM, Bon, FecAlta, ForPago, "
                       "Recibo, Comision FROM Poliza WHERE Codigo = :p"),
        pp);
    if (pol.rows.isEmpty())
        return std::nullopt;
    const FilaResultado p(pol, 0);
    const db::ResultSet ramo =
        m_base.select(QStringLiteral("SELECT PNT, FijPol FROM Ramo WHERE Codigo = :r"),
                      {{QStringLiteral("r"), p.entero("Ramo")}});
    if (ramo.rows.isEmpty())
        return std::nullopt;
    const FilaResultado prd(ramo, 0);
    // One earlier receipt of the policy, whatever its state, is enough to make this one a
    // follow-up.
    const bool primero =
        m_base.select(QStringLiteral("SELECT Codigo FROM Recibo WHERE Poliza = :p LIMIT 1"), pp)
            .rows.isEmpty();

    ReciboNuevo r = ReciboDePoliza(p, hoy);

    // The product tables hold eight years; later years use the eighth, while the receipt
    // keeps the true policy year.
    int anualidad = AnualidadPoliza(p.fecha("FecAlta"), r.efecto);
    // A year below 1 is treated as the first, since there is no column before A1.
    if (anualidad < 1)
        anualidad = 1;
    // Must be stored before the clamp below: in year 11 the receipt keeps 11 while the tables are
    // read at A8.
    r.emision = anualidad;
    anualidad = std::min(anualidad, 8);

    // A follow-up receipt gets its own type, and its payment form replaces the one copied from the
    // policy. A first receipt keeps the policy's form and takes its type from the year: "P" in
    // year 1, "C" later.
    if (!primero) {
        r.tipRec = QStringLiteral("S");
        r.forPago = QStringLiteral("U");
    } else {
        r.tipRec = anualidad == 1 ? QStringLiteral("P") : QStringLiteral("C");
    }

    const QString lados = p.texto("Recibo");
    // Set before ladoCompania, which looks up its commission base through this code.
    r.ca = prd.texto("PNT");
    ladoCompania(r, anualidad, lados, p.dinero("Comision"), prd.dinero("FijPol"));
    ladoSubagente(r, anualidad, lados);
    ladoCobrador(r, lados);
    return r;
}

// Fills the insurer side from one of three sources: the commission agreed on the policy, the
// product's first premium row, or one row per premium item. The withholding is then taken on
// whichever commission resulted.
void MotorRecibo::ladoCompania(ReciboNuevo &r, int anualidad, const QString &lados,
                               Money comisionPoliza, Money fijo)
{
    if (!abre(lados, "A"))
        return;
    if (!comisionPoliza.isZero()) {
        // A commission agreed on the policy replaces the product's rows.
        r.comA = comisionPoliza;
        // Here the amount is known and the percentage is derived from it, for display. A
        // commission of 15 on a base of 120 gives 15 * 100 / 120 = 12.5. If the product's code
        // yields no base, the premium with its bonus is used, and if that is zero too, cociente
        // answers 0.
        Money base = Base(r.ca, r);
        if (base.isZero())
            base = SumaEnMoneda(r.prima, r.bonifica, pesetas);
        r.porA = cociente(EurosAMoneda(r.comA, pesetas).toDouble() * 100,
                          EurosAMoneda(base, pesetas).toDouble());
    } else {
        const db::ResultSet items = m_base.select(
            QStringLiteral("SELECT Prima, Importe, Bonifica FROM PolPri WHERE Poliza = :p "
                           "ORDER BY Codigo"),
            {{QStringLiteral("p"), r.poliza}});
        // With no item or just one, r.primas stays empty, so escribe adds no RecPri rows and the
        // commission is worked out on the receipt's own amounts.
        if (items.rows.size() < 2) {
            const ComisionTabla c =
                ComisionPrimeraPrima(m_base, r.ramo, anualidad, Base(r.ca, r), fijo, pesetas);
            // Without a product row both percentage and commission stay 0, and the fixed amount is
            // not granted either.
            if (c.hay) {
                r.porA = c.por;
                r.comA = c.com;
            }
        } else {
            // The items are kept in the receipt because they serve twice: for the commission below
            // and as the RecPri rows written on saving.
            for (int i = 0; i < items.rows.size(); ++i) {
                const FilaResultado item(items, i);
                r.primas.push_back(
                    {item.entero("Prima"), item.dinero("Importe"), item.dinero("Bonifica")});
            }
            const ComisionTabla c = ComisionPorPrimas(m_base, r.ramo, anualidad, r.primas, pesetas);
            // ComisionPorPrimas leaves out the fixed amount, so it is added here, once per receipt
            // and not per item. It is added even when no item has a row.
            r.comA = c.com + fijo;
            r.porA = c.por;
        }
    }

    r.retA = RetencionCompania(m_base, r.proveedor, r.compania);
    r.ira = PorcentajeEnMoneda(r.retA, r.comA, pesetas);
    r.sitA = QStringLiteral("P");
    r.fSitA = hoy;
}

// Expects comA to be final, since the base code read from the tables may be "C".
void MotorRecibo::ladoSubagente(ReciboNuevo &r, int anualidad, const QString &lados)
{
    if (!abre(lados, "S"))
        return;
    // The own office earns nothing as sub-agent, so its percentages and amounts keep their zero
    // defaults.
    if (r.subAgente != codigoMediador) {
        const ComisionColaborador c = LeeComisionSubagente(m_base, r.ramo, anualidad, r.subAgente);
        if (c.existe) {
            if (c.fila) {
                r.cs = c.cs;
                r.porS = c.por;
            }
            r.retS = c.ret;
        }
        // With no sub-agent or group row porS is still 0, so the commission and its withholding
        // come out as 0.
        r.comS = PorcentajeEnMoneda(r.porS, Base(r.cs, r), pesetas);
        r.irs = PorcentajeEnMoneda(r.retS, r.comS, pesetas);
    }
    // The own office too gets an open side, without commission.
    r.sitS = QStringLiteral("P");
    r.fSitS = hoy;
}

void MotorRecibo::ladoCobrador(ReciboNuevo &r, const QString &lados)
{
    // The collector has no code of its own in lados; this side opens under the same condition as
    // the sub-agent's.
    if (!abre(lados, "S"))
        return;
    const ComisionCobro c = LeeComisionCobrador(m_base, r.ramo, r.cobrador);
    // A collector counts as a separate party only if set and neither the sub-agent nor the own
    // office. With office 1 and sub-agent 7, collector 9 opens the side even when the row's flag
    // is off, whereas collector 7 needs the flag.
    const bool otroCobrador =
        r.cobrador != r.subAgente && r.cobrador != 0 && r.cobrador != codigoMediador;
    if (!c.aplica && !otroCobrador)
        return;
    if (c.fila) {
        r.porC = c.por;
        // The bounds are applied before the withholding, so irc is computed on the commission
        // actually granted.
        r.comC = AcotaComisionCobrador(PorcentajeEnMoneda(r.porC, r.total, pesetas), c);
        r.retC = c.ret;
        r.irc = PorcentajeEnMoneda(r.retC, r.comC, pesetas);
    }
    r.sitC = QStringLiteral("P");
    r.fSitC = hoy;
}

// Converts the base to the working currency, takes the percentage there and converts the result
// back, so rounding happens in the unit the user works in.
ComisionTabla ComisionPrimeraPrima(db::Database &base, int ramo, int anualidad, Money baseCom,
                                   Money fijo, bool pesetas)
{
    const QString columna = columnaAnualidad(anualidad);
    const db::ResultSet fila =
        base.select(QStringLiteral("SELECT %1 FROM RamPri WHERE Ramo = :r ORDER BY Codigo LIMIT 1")
                        .arg(columna),
                    {{QStringLiteral("r"), ramo}});
    ComisionTabla c;
    if (fila.rows.isEmpty())
        return c;
    c.hay = true;
    // The name from qPrintable points into a temporary that lives until the end of this statement,
    // so it must not be kept in a variable.
    c.por = FilaResultado(fila, 0).real(qPrintable(columna));
    // The percentage is applied to the raw integer amount in long double and rounded to the
    // nearest unit, halves away from zero. The fixed amount is added afterwards, untouched by the
    // percentage.
    const Money comision =
        Money::fromRaw(std::llroundl(
            static_cast<long double>(EurosAMoneda(baseCom, pesetas).raw()) * c.por / 100.0L)) +
        EurosAMoneda(fijo, pesetas);
    c.com = MonedaAEuros(comision, pesetas);
    return c;
}

ComisionTabla ComisionPorPrimas(db::Database &base, int ramo, int anualidad,
                                const QVector<PrimaRecibo> &primas, bool pesetas)
{
    // Each item earns its own percentage on its premium with its bonus; the shown percentage
    // is the mean over all the items, those without a row too.
    const QString columna = columnaAnualidad(anualidad);
    ComisionTabla c;
    Money acumulado;
    double sumaPorcentajes = 0;
    for (const PrimaRecibo &pr : primas) {
        const db::ResultSet fila =
            base.select(QStringLiteral("SELECT %1 FROM RamPri WHERE Ramo = :r AND Prima = :t "
                                       "ORDER BY Codigo LIMIT 1")
                            .arg(columna),
                        {{QStringLiteral("r"), ramo}, {QStringLiteral("t"), pr.prima}});
        if (fila.rows.isEmpty())
            continue;
        c.hay = true;
        const double porcentaje = FilaResultado(fila, 0).real(qPrintable(columna));
        // An item without amounts adds no commission, but its percentage still enters the mean.
        if (!pr.importe.isZero() || !pr.bonifica.isZero()) {
            const Money b = EurosAMoneda(pr.importe, pesetas) + EurosAMoneda(pr.bonifica, pesetas);
            // Each item is rounded on its own before being summed, so the total can differ by some
            // units from one percentage taken on the whole sum.
            acumulado += Money::fromRaw(
                std::llroundl(static_cast<long double>(b.raw()) * porcentaje / 100.0L));
        }
        sumaPorcentajes += porcentaje;
    }
    c.com = MonedaAEuros(acumulado, pesetas);
    // Divides by all the items, not by the rows found: three items with 10, 20 and no row show (10
    // + 20) / 3 = 10. An empty list gives 0 through cociente.
    c.por = cociente(sumaPorcentajes, primas.size());
    return c;
}

double RetencionCompania(db::Database &base, int proveedor, int compania)
{
    // A provider that is set but has no row answers 0; the insurer's rate is not tried in its
    // place.
    const db::ResultSet ret =
        proveedor != 0
            ? base.select(QStringLiteral("SELECT Retencion FROM Proveedo WHERE Codigo = :c"),
                          {{QStringLiteral("c"), proveedor}})
            : base.select(QStringLiteral("SELECT Retencion FROM Compania WHERE Codigo = :c"),
                          {{QStringLiteral("c"), compania}});
    return ret.rows.isEmpty() ? 0 : FilaResultado(ret, 0).real("Retencion");
}

ComisionColaborador LeeComisionSubagente(db::Database &base, int ramo, int anualidad, int subAgente)
{
    ComisionColaborador c;
    const db::ResultSet sub = base.select(
        QStringLiteral("SELECT Comision, GruCom, Ret, ComisionPro, ComisionCar FROM Subagent "
                       "WHERE Codigo = :c"),
        {{QStringLiteral("c"), subAgente}});
    if (sub.rows.isEmpty())
        return c;
    const FilaResultado s(sub, 0);
    c.existe = true;
    // Read before the group row is looked up, so the withholding rate is answered even when fila
    // stays false.
    c.ret = s.real("Ret");
    if (s.texto("Comision") != QLatin1String("F")) {
        const QString columna = columnaAnualidad(anualidad);
        const db::ResultSet fila =
            base.select(QStringLiteral("SELECT PNCT, %1 FROM RamCom WHERE Ramo = :r AND GruCom = "
                                       ":g ORDER BY Codigo LIMIT 1")
                            .arg(columna),
                        {{QStringLiteral("r"), ramo}, {QStringLiteral("g"), s.entero("GruCom")}});
        if (!fila.rows.isEmpty()) {
            c.fila = true;
            c.cs = FilaResultado(fila, 0).texto("PNCT");
            c.por = FilaResultado(fila, 0).real(qPrintable(columna));
        }
    } else {
        // Fixed percentages, always on the insurer-side commission.
        c.fila = true;
        c.cs = QStringLiteral("C");
        // The first policy year takes one fixed rate and later years the other, so the RamCom year
        // columns play no part here.
        c.por = anualidad == 1 ? s.real("ComisionPro") : s.real("ComisionCar");
    }
    return c;
}

ComisionCobro LeeComisionCobrador(db::Database &base, int ramo, int cobrador)
{
    ComisionCobro c;
    const db::ResultSet cob =
        base.select(QStringLiteral("SELECT GruCom, Ret FROM Subagent WHERE Codigo = :c"),
                    {{QStringLiteral("c"), cobrador}});
    if (cob.rows.isEmpty())
        return c;
    // From here on the collector exists, but existe alone does not mean a commission: fila stays
    // false when the product has no row for the collector's group.
    c.existe = true;
    c.gruCom = FilaResultado(cob, 0).entero("GruCom");
    c.ret = FilaResultado(cob, 0).real("Ret");
    const db::ResultSet fila =
        base.select(QStringLiteral("SELECT ApliComCob, ComCob, MaxCob, MinCob FROM RamCom "
                                   "WHERE Ramo = :r AND GruCom = :g ORDER BY Codigo LIMIT 1"),
                    {{QStringLiteral("r"), ramo}, {QStringLiteral("g"), c.gruCom}});
    if (fila.rows.isEmpty())
        return c;
    const FilaResultado f(fila, 0);
    c.fila = true;
    c.aplica = f.logico("ApliComCob");
    c.por = f.real("ComCob");
    c.maximo = f.dinero("MaxCob");
    c.minimo = f.dinero("MinCob");
    return c;
}

// The maximum is applied first and the minimum last, so the minimum wins if the two cross. With
// bounds 30 and 5, a commission of 42 becomes 30 and one of 3 becomes 5; a commission of 0 is
// raised to 5 as well.
Money AcotaComisionCobrador(Money com, const ComisionCobro &c)
{
    if (!c.maximo.isZero() && com > c.maximo)
        com = c.maximo;
    if (!c.minimo.isZero() && com < c.minimo)
        com = c.minimo;
    return com;
}

int MotorRecibo::Guarda(const ReciboNuevo &r)
{
    TDCnt *cnt = contabilidad;
    if (!cnt)
        return escribe(r, 0);
    // The entries are posted first, in the posting module's unit of work, and the receipt is
    // written inside it; confirming the unit commits both. A clash on the code (another
    // workstation saved a receipt meanwhile) undoes the entries and takes the next code.
    for (int intento = 0;; ++intento) {
        // Read again on each attempt, so that after a clash the other workstation's code is
        // counted. An empty table gives 0 + 1 = 1.
        const int codigo =
            m_base.scalar(QStringLiteral("SELECT MAX (Codigo) as Num FROM Recibo")).toInt() + 1;
        // A true answer means the posting was refused. The code is passed in because the entries
        // are made before the receipt row exists.
        if (cnt->ContabilizaRecibo(codigo, r.compania, r.proveedor, r.subAgente, r.cobrador,
                                   r.fecCargo, r.total, r.cobCia, r.cobBan)) {
            // Refused (fiscal year missing or closed, a sub-account that cannot be added):
            // the module told the user; the receipt is kept without entries.
            cnt->CancelaApuntes();
            return escribe(r, 0);
        }
        try {
            escribe(r, codigo);
            cnt->ConfirmaApuntes();
            return codigo;
        } catch (const db::KeyViolation &) {
            // The entries carry the clashing code, so they are undone before a new one is tried.
            // Attempts 0 to 20 make 21 in all; a clash on the last is passed to the caller.
            cnt->CancelaApuntes();
            if (intento >= 20)
                throw;
        } catch (...) {
            // Any other failure also drops the entries before it propagates, leaving no posting
            // without its receipt.
            cnt->CancelaApuntes();
            throw;
        }
    }
}

int MotorRecibo::escribe(const ReciboNuevo &r, int codigo)
{
    db::Table rec(&m_base, QStringLiteral("Recibo"));
    rec.SetRange({-1}, {-1}); // nothing to read: the table is only written
    rec.Open();
    rec.Append();
    auto pon = [&](const char *campo, const QVariant &v) {
        rec.FieldByName(QString::fromLatin1(campo)).SetValue(v);
    };
    // An invalid date is stored as null, which is how the dates of a side that was not opened end
    // up in the table.
    auto fecha = [](const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(); };
    pon("Poliza", r.poliza);
    pon("Tomador", r.tomador);
    pon("SubAgente", r.subAgente);
    pon("Inspector", r.inspector);
    pon("Cobrador", r.cobrador);
    pon("Compania", r.compania);
    pon("Proveedor", r.proveedor);
    pon("Ramo", r.ramo);
    pon("RecCia", r.recCia);
    pon("Prima", (r.prima).toDouble());
    pon("Bonifica", (r.bonifica).toDouble());
    pon("Consorcio", (r.consorcio).toDouble());
    pon("Impuesto", (r.impuesto).toDouble());
    pon("RecExt", (r.recExt).toDouble());
    pon("Total", (r.total).toDouble());
    pon("CobCia", r.cobCia);
    pon("CobBan", r.cobBan);
    // Null is kept apart from level 0, which is a value in its own right.
    pon("NBM", r.nbm ? QVariant(*r.nbm) : QVariant());
    pon("Bon", r.bon);
    pon("ForPago", r.forPago);
    pon("Efecto", fecha(r.efecto));
    pon("Vto", fecha(r.vto));
    pon("FecCargo", fecha(r.fecCargo));
    pon("ExcluirCobertura", false);
    pon("Cobrado", QVariant::fromValue(Money()));
    pon("Anticipo", QVariant::fromValue(Money()));
    pon("Entrega", QVariant::fromValue(Money()));
    pon("Emision", r.emision);
    pon("TipRec", r.tipRec);
    pon("CA", r.ca);
    pon("CS", r.cs);
    pon("PorA", r.porA);
    pon("ComA", (r.comA).toDouble());
    pon("RetA", r.retA);
    pon("IRA", (r.ira).toDouble());
    pon("SitA", r.sitA);
    pon("FSitA", fecha(r.fSitA));
    pon("PorS", r.porS);
    pon("ComS", (r.comS).toDouble());
    pon("RetS", r.retS);
    pon("IRS", (r.irs).toDouble());
    pon("SitS", r.sitS);
    pon("FSitS", fecha(r.fSitS));
    pon("PorC", r.porC);
    pon("ComC", (r.comC).toDouble());
    pon("RetC", r.retC);
    pon("IRC", (r.irc).toDouble());
    pon("SitC", r.sitC);
    pon("FSitC", fecha(r.fSitC));

    // A code given is kept (a clash raises db::KeyViolation); 0 takes the next free one.
    pon("Codigo", codigo > 0 ? QVariant(codigo) : QVariant());
    GuardaConCodigo(rec, QStringLiteral("Recibo"), QStringLiteral("Codigo"), [&] {
        // The code is read back from the field because with 0 the parameter holds no usable
        // number. It is captured by reference, so the RecPri rows and the returned value both use
        // the code being posted.
        codigo = rec.FieldByName(QStringLiteral("Codigo")).AsInteger();
        // The receipt goes in before its premium rows, so a clash on the code stops the work
        // before any RecPri row is inserted.
        rec.Post();
        for (const PrimaRecibo &pr : r.primas)
            m_base.exec(QStringLiteral("INSERT INTO RecPri (Recibo, Prima, Importe, Bonifica) "
                                       "VALUES (:r, :p, :i, :b)"),
                        {{QStringLiteral("r"), codigo},
                         {QStringLiteral("p"), pr.prima},
                         {QStringLiteral("i"), QVariant::fromValue(pr.importe)},
                         {QStringLiteral("b"), QVariant::fromValue(pr.bonifica)}});
    });
    rec.Close();
    return codigo;
}

int MotorRecibo::CreaRecibo(int poliza)
{
    const std::optional<ReciboNuevo> r = Prepara(poliza);
    // Nothing has been written yet at this point, so 0 can be answered without undoing anything.
    if (!r)
        return 0;
    return Guarda(*r);
}

int FacturaReciboAhora(int poliza, QWidget *parent)
{
    db::Database &base = DApp->Base();
    const QString sit = base.scalar(QStringLiteral("SELECT Sit FROM Poliza WHERE Codigo = :p"),
                                    {{QStringLiteral("p"), poliza}})
                            .toString();
    // The silent checks come before the question, so the user is asked only when a first receipt
    // is really due. A policy that does not exist yields no state and ends here too.
    if (sit != QLatin1String("V"))
        return 0;
    if (DApp->CuentaRegistros(QStringLiteral("Recibo"), QStringLiteral("Poliza"), poliza) > 0)
        return 0;
    if (!ui::confirm(QStringLiteral("Póliza vigente no tiene recibos. ¿Facturar recibo ahora?"),
                     parent))
        return 0;
    return DApp->CreaRecibo(poliza);
}

// Copies only what the policy row holds. The policy year, receipt type, base codes and the three
// sides keep their defaults, and the caller has to fill them.
ReciboNuevo ReciboDePoliza(const FilaResultado &p, const QDate &hoy)
{
    ReciboNuevo r;
    r.poliza = p.entero("Codigo");
    r.tomador = p.entero("Tomador");
    r.subAgente = p.entero("SubAgente");
    r.inspector = p.entero("Inspector");
    r.cobrador = p.entero("Cobrador");
    r.compania = p.entero("Compania");
    r.proveedor = p.entero("Proveedor");
    r.ramo = p.entero("Ramo");
    r.recCia = p.texto("RecCia");
    r.prima = p.dinero("Prima");
    r.bonifica = p.dinero("Bonifica");
    r.consorcio = p.dinero("Consorcio");
    r.impuesto = p.dinero("Impuesto");
    r.recExt = p.dinero("RecExt");
    r.total = p.dinero("Total");
    r.cobCia = p.logico("CobCia");
    r.cobBan = p.logico("CobBan");
    // Checked first because entero would turn a null into 0 and lose the difference between no
    // level and level 0.
    if (!p.nulo("NBM"))
        r.nbm = p.entero("NBM");
    r.bon = p.real("Bon");
    r.forPago = p.texto("ForPago");
    r.efecto = p.fecha("EfeRecibo");
    r.vto = p.fecha("VtoRecibo");
    r.fecCargo = hoy;
    return r;
}
