/*
 * Turns one policy row into a receipt row within one transaction and, when a posting module is
 * given, into its accounting entries as well. Crea lets the caller's update of the policy run
 * first, reads the policy with its joined parties, turns away a receipt number already stored, and
 * then works out the insurer, sub-agent and collector sides. The insurer side comes first because
 * the sub-agent's commission can be based on it, and the row is inserted before posting because
 * the entries need its code. A failure inside the transaction is rolled back and comes back as
 * text in the result.
 */
#include "import/CrearReciboDePoliza.h"

#include "accounting/core/DCnt.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Fechas.h"
#include "import/CadenixComprobarRegistro.h"
#include "import/CadenixRutinas.h"
#include "platform/db/Database.h"
#include "platform/db/WholeUnit.h"
#include "receipts/MotorRecibo.h"

#include <cmath>

namespace {

// The outer joins keep the policy's row even when its client, insurer or another party has no
// match. The ID columns come from the joined tables and not from the policy, so a code that points
// to no row reaches the receipt as no party instead of being copied.
const QString kPoliza = QStringLiteral(
    "SELECT po.Codigo, po.Compania, po.Ramo, po.FecAlta, po.Prima, po.Total, po.Impuesto, "
    "po.Bonifica, po.Consorcio, po.ForPago, po.RecCia, po.RecExt, po.Comision, po.EfeRecibo, "
    "po.VtoRecibo, po.CobBan, po.CobCia, cli.Codigo AS IDTomador, cia.Codigo AS IDCompania, "
    "cia.Retencion AS CiaRet, pro.Codigo AS IDProveedor, pro.Retencion AS ProRet, "
    "sub.Codigo AS IDSubagente, sub.Ret AS SubRet, sub.GruCom AS GruComSub, "
    "sub.Comision AS SubComision, sub.ComisionPro AS SubComPro, sub.ComisionCar AS SubComCar, "
    "cob.Codigo AS IDCobrador, cob.Ret AS CobRet, cob.GruCom AS GruComCob, ins.IDInspector, "
    "prd.Codigo AS IDProducto, prd.PNT\n"
    "FROM Poliza po\n"
    "LEFT OUTER JOIN Cliente cli ON cli.Codigo = po.Tomador\n"
    "LEFT OUTER JOIN Compania cia ON cia.Codigo = po.Compania\n"
    "LEFT OUTER JOIN Proveedo pro ON pro.Codigo = po.Proveedor\n"
    "LEFT OUTER JOIN Ramo prd ON prd.Codigo = po.Ramo\n"
    "LEFT OUTER JOIN Subagent sub ON sub.Codigo = po.Subagente\n"
    "LEFT OUTER JOIN Subagent cob ON cob.Codigo = po.Cobrador\n"
    "LEFT OUTER JOIN tblInspector ins ON ins.IDInspector = po.Inspector\n"
    "WHERE po.Codigo = :c");

// The parameters are positional: the 48 columns here and the values listed in Crea must stay in
// the same order, and a column added here needs its value at the same place there.
const QString kInsertaRecibo = QStringLiteral(
    "INSERT INTO Recibo (Codigo, FecCargo, Prima, Bonifica, Consorcio, Impuesto, RecExt, Total, "
    "Anticipo, Entrega, Cobrado, Poliza, RecCia, Compania, Ramo, SubAgente, Cobrador, Proveedor, "
    "Inspector, ExcluirCobertura, CobCia, CobBan, Tomador, Efecto, Vto, Emision, TipRec, ForPago, "
    "CA, ComA, PorA, IRA, RetA, SitA, FSitA, PorS, ComS, RetS, IRS, CS, SitS, FSitS, PorC, ComC, "
    "RetC, IRC, SitC, FSitC) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

// The commission base a side's letter names; fuera: the base of any other letter.
Money base(const QString &letra, Money prima, Money bonifica, Money total, Money comA, Money fuera)
{
    if (letra == QLatin1String("P"))
        return prima;
    // The bonus is added with its sign: a premium of 100 with a bonus of -10 gives a base of 90.
    if (letra == QLatin1String("N"))
        return prima + bonifica;
    if (letra == QLatin1String("T"))
        return total;
    if (letra == QLatin1String("C"))
        return comA;
    // An empty letter ends here too, so the caller decides what a side without a base letter is
    // reckoned on.
    return fuera;
}

// a × 100 / b as a rate; 0 when b is 0.
double porcentaje(Money a, Money b)
{
    // 15 on a base of 120 gives 12.5. The test for zero comes first because a receipt may well
    // have no base, and the division would then give no usable rate.
    return b.isZero() ? 0.0 : a.toDouble() * 100.0 / b.toDouble();
}

QVariant fecha(const QDate &d)
{
    // An invalid date is stored as NULL.
    return d.isValid() ? QVariant(d) : QVariant();
}

QVariant texto(const QString &t)
{
    // An empty text is stored as NULL, as for the collector's state when there is no collector
    // side.
    return t.isEmpty() ? QVariant() : QVariant(t);
}

QVariant dinero(Money m)
{
    return QVariant::fromValue(m);
}

} // namespace

TCreaReciboPoliza::TCreaReciboPoliza(db::Database &base, TDCnt *cnt)
    : codigoMediador(CodigoMediador), m_base(base), m_cnt(cnt)
{
}

// Each way out before the commit leaves recibo at 0 and a reason in motivo; the caller tells a
// repeated receipt from a real failure by yaGrabado.
TCreaReciboPoliza::Resultado TCreaReciboPoliza::Crea(int poliza, const QString &tipo,
                                                     std::optional<bool> cobro, const QDate &cargo,
                                                     Money retencion,
                                                     const std::function<bool()> &antes)
{
    Resultado res;
    // Built only when there is a posting module, and declared before the transaction's guard so
    // that it outlasts it and holds until the call returns.
    std::optional<TSilencioContable> quieto;
    if (m_cnt) {
        quieto.emplace(*m_cnt);
        // The set of books is made the open one before the transaction: on SQLite a set is
        // attached outside one.
        if (m_cnt->ActivaEjercicioFecha(false, cargo)) {
            // A true answer means failure here, as it does from ContabilizaRecibo below. No
            // transaction is open yet, so there is nothing to roll back.
            res.motivo = m_cnt->Errores.join(QLatin1Char(' '));
            return res;
        }
    }
    db::WholeUnit unidad(m_base);
    m_base.begin();
    try {
        // Must run before the select below: the receipt is built from the policy as the reader's
        // update leaves it, including the receipt number tested further down.
        if (antes && !antes()) {
            m_base.rollback();
            res.motivo = QStringLiteral("La póliza %1 no existe.").arg(poliza);
            return res;
        }
        const db::ResultSet rs = m_base.select(kPoliza, {{QStringLiteral(":c"), poliza}});
        if (rs.rows.isEmpty()) {
            m_base.rollback();
            res.motivo = QStringLiteral("La póliza %1 no existe.").arg(poliza);
            return res;
        }
        const FilaResultado p(rs, 0);
        // Tested here, in the receipt's own transaction, not only by the analysis: a run
        // stopped and started again must not store a receipt twice.
        if (ReciboGrabadoCadenix(m_base, p.entero("IDCompania"), p.texto("RecCia"))) {
            // The rollback also takes back what antes has just written to the policy.
            m_base.rollback();
            res.yaGrabado = true;
            res.motivo = QStringLiteral("Recibo nº %1 ya existe.").arg(p.texto("RecCia"));
            return res;
        }
        const Money prima = p.dinero("Prima"), bonifica = p.dinero("Bonifica"),
                    consorcio = p.dinero("Consorcio"), impuesto = p.dinero("Impuesto"),
                    recExt = p.dinero("RecExt"), total = p.dinero("Total");
        const int compania = p.entero("IDCompania"), ramo = p.entero("IDProducto");
        const int subAgente = p.entero("IDSubagente"), proveedor = p.entero("IDProveedor");
        int cobrador = p.entero("IDCobrador");
        bool cobCia = p.logico("CobCia"), cobBan = p.logico("CobBan");
        // The caller's choice wins over the policy's own flag. When the insurer collects, the
        // collector is cleared, which also switches off the collector side further down, and both
        // collection flags are set for the row and for the posting.
        if (cobro.value_or(cobCia)) {
            cobrador = 0;
            cobCia = true;
            cobBan = true;
        }
        const QDate efecto = p.fecha("EfeRecibo"), vto = p.fecha("VtoRecibo");
        const QDate alta = p.fecha("FecAlta");

        // The policy year, at least 1.
        int emision = 1;
        // Without both dates, or with an effective date before the policy's start, the receipt
        // counts as first year. The year matters beyond its own column: it picks the receipt type
        // and the sub-agent's rate.
        if (efecto.isValid() && alta.isValid() && efecto >= alta)
            emision = qMax(AnualidadPoliza(alta, efecto), 1);
        // A type given by the caller is kept as it is; otherwise a first-year receipt is "P" and
        // one of a later year is "C".
        const QString tipRec =
            !tipo.isEmpty() ? tipo : (emision == 1 ? QStringLiteral("P") : QStringLiteral("C"));
        // Receipts of type "S" and "E" take "U" as their payment form, whatever the policy's
        // periodicity.
        const QString forPago = tipRec == QLatin1String("S") || tipRec == QLatin1String("E")
                                    ? QStringLiteral("U")
                                    : p.texto("ForPago");

        // Insurer side: the file's commission on the product's base.
        const QString ca = p.texto("PNT");
        const Money comA = p.dinero("Comision");
        // "C" (the commission itself) is a base of the other sides only.
        const Money baseA =
            ca == QLatin1String("C") ? Money() : base(ca, prima, bonifica, total, comA, Money());
        // The amount is the given figure and the rate is derived from it: a commission of 18 on a
        // base of 120 gives 15. With no usable base the rate is 0 and the amount stays.
        const double porA = porcentaje(comA, baseA);
        double retA = 0;
        Money ira;
        // A withholding given by the caller is an amount, and its rate is worked back from the
        // commission: 3 on 20 gives 15. With 0 it goes the other way, from the stored rate to the
        // amount, and the provider's rate replaces the insurer's when the policy has a provider.
        if (!retencion.isZero()) {
            ira = retencion;
            retA = porcentaje(ira, comA);
        } else {
            retA = proveedor != 0 ? p.real("ProRet") : p.real("CiaRet");
            ira = comA.percent(retA);
        }

        // Sub-agent side.
        double porS = 0, retS = 0;
        Money comS, irs;
        QString cs;
        const QString subComision = p.texto("SubComision");
        // With "G" the rate comes from the row for this product and the sub-agent's commission
        // group. If there is no such row, the rate and the commission stay 0.
        if (subComision == QLatin1String("G")) {
            const db::ResultSet rc = m_base.select(
                QStringLiteral("SELECT PNCT, A1, A2, A3, A4, A5, A6, A7, A8 FROM RamCom "
                               "WHERE Ramo = :r AND GruCom = :g"),
                {{QStringLiteral(":r"), ramo}, {QStringLiteral(":g"), p.entero("GruComSub")}});
            if (!rc.rows.isEmpty()) {
                // Column 0 is the base letter and columns 1 to 8 hold the rates by policy year, so
                // the year serves directly as the index. Year 3 reads A3; year 10 is held at 8 and
                // reads A8.
                porS = rc.rows[0].value(qMin(emision, 8)).toDouble();
                cs = rc.rows[0].value(0).toString();
            }
        } else if (subComision == QLatin1String("F")) {
            // With "F" the rate is the sub-agent's own, one for the first year and another for
            // later ones, and it applies to the insurer's commission: 50 on a commission of 20
            // gives 10.
            cs = QStringLiteral("C");
            porS = emision == 1 ? p.real("SubComPro") : p.real("SubComCar");
        }
        // A letter that names no base falls back to the insurer's base. Half cents go to the even
        // cent, so 10.125 becomes 10.12.
        comS = RedondeaCentimosPar(base(cs, prima, bonifica, total, comA, baseA).percent(porS));
        // The rate is made whole before it is used, with 14.5 becoming 14, and the withholding is
        // then taken on the commission already rounded. Changing this order can change the cents.
        retS = RedondeaEnteroPar(p.real("SubRet"));
        irs = RedondeaCentimosPar(comS.percent(retS));

        // Collector side, only for a collector other than the sub-agent and the broker.
        double porC = 0, retC = 0;
        Money comC, irc;
        QString sitC;
        QDate fSitC;
        // A cleared collector is 0 and stops here, so a receipt collected by the insurer has no
        // collector commission and no collector state.
        if (cobrador != subAgente && cobrador != 0 && cobrador != codigoMediador) {
            const int gruCom = p.entero("GruComCob");
            if (gruCom != 0) {
                const db::ResultSet rc =
                    m_base.select(QStringLiteral("SELECT MaxCob, ComCob, MinCob FROM RamCom WHERE "
                                                 "Ramo = :r AND GruCom = :g"),
                                  {{QStringLiteral(":r"), ramo}, {QStringLiteral(":g"), gruCom}});
                if (!rc.rows.isEmpty()) {
                    // The indexes follow the order of the select: maximum, rate, minimum.
                    const Money maxCob = rc.money(0, 0), minCob = rc.money(0, 2);
                    porC = rc.rows[0].value(1).toDouble();
                    comC = RedondeaCentimosPar(total.percent(porC));
                    // The bounds as stored: a MaxCob of 0 caps the commission at 0.
                    if (comC > maxCob || comC < minCob) {
                        // The minimum is applied last, so it wins if the stored bounds cross.
                        if (comC > maxCob)
                            comC = maxCob;
                        if (comC < minCob)
                            comC = minCob;
                        // The rate is worked back so that it agrees with the bounded amount: 5 on
                        // a total of 200 gives 10, a maximum of 8 brings it to 8, and the stored
                        // rate becomes 4.
                        porC = porcentaje(comC, total);
                    }
                    retC = RedondeaEnteroPar(p.real("CobRet"));
                    irc = RedondeaCentimosPar(comC.percent(retC));
                }
            }
            // Set for each separate collector, even when no group or rate row was found and the
            // commission is 0.
            sitC = QStringLiteral("P");
            fSitC = hoy;
        }

        // MAX over an empty table is NULL, which reads as 0, so the first receipt gets code 1. The
        // number is taken inside the transaction that inserts it.
        const int codigo =
            m_base.scalar(QStringLiteral("SELECT MAX (Codigo) as Num FROM Recibo")).toInt() + 1;
        // In the order of the columns of kInsertaRecibo. The three zero amounts are Anticipo,
        // Entrega and Cobrado: the receipt starts with nothing paid.
        const QVariant vals[] = {codigo,
                                 fecha(cargo),
                                 dinero(prima),
                                 dinero(bonifica),
                                 dinero(consorcio),
                                 dinero(impuesto),
                                 dinero(recExt),
                                 dinero(total),
                                 dinero(Money()),
                                 dinero(Money()),
                                 dinero(Money()),
                                 poliza,
                                 texto(p.texto("RecCia")),
                                 compania,
                                 ramo,
                                 subAgente,
                                 cobrador,
                                 proveedor,
                                 p.entero("IDInspector"),
                                 false,
                                 cobCia,
                                 cobBan,
                                 p.entero("IDTomador"),
                                 fecha(efecto),
                                 fecha(vto),
                                 emision,
                                 texto(tipRec),
                                 texto(forPago),
                                 texto(ca),
                                 dinero(comA),
                                 porA,
                                 dinero(ira),
                                 retA,
                                 QStringLiteral("P"),
                                 fecha(hoy),
                                 porS,
                                 dinero(comS),
                                 retS,
                                 dinero(irs),
                                 texto(cs),
                                 QStringLiteral("P"),
                                 fecha(hoy),
                                 porC,
                                 dinero(comC),
                                 retC,
                                 dinero(irc),
                                 texto(sitC),
                                 fecha(fSitC)};
        db::Params params;
        params.reserve(std::size(vals));
        // The names stay empty because the statement uses positional marks.
        for (const QVariant &v : vals)
            params.push_back({QString(), v});
        m_base.exec(kInsertaRecibo, params);

        if (m_cnt) {
            // A true answer means the posting was refused. The pending entries are cancelled
            // before the rollback, which removes the inserted receipt and the policy's update
            // together.
            if (m_cnt->ContabilizaRecibo(codigo, compania, proveedor, subAgente, cobrador, cargo,
                                         total, cobCia, cobBan)) {
                m_cnt->CancelaApuntes();
                m_base.rollback();
                res.motivo = m_cnt->Errores.join(QLatin1Char(' '));
                if (res.motivo.isEmpty())
                    res.motivo = QStringLiteral("Contabilización rechazada.");
                return res;
            }
            m_cnt->ConfirmaApuntes();
        }
        m_base.commit();
        // Set only after the commit, so a code other than 0 means that the receipt is stored.
        res.recibo = codigo;
    } catch (const std::exception &e) {
        if (m_cnt)
            m_cnt->CancelaApuntes();
        m_base.rollback();
        // The posting module's own messages go first, followed by the text of the exception.
        QStringList r = m_cnt ? m_cnt->Errores : QStringList();
        r << QString::fromUtf8(e.what());
        res.motivo = r.join(QLatin1Char(' ')).trimmed();
        if (res.motivo.isEmpty())
            res.motivo = QStringLiteral("Error de base de datos.");
    } catch (...) {
        if (m_cnt)
            m_cnt->CancelaApuntes();
        m_base.rollback();
        res.motivo = QStringLiteral("Error de base de datos.");
    }
    return res;
}

void CrearReciboDePoliza(int poliza, const QString &tipo, bool cobro, const QDate &cargo,
                         Money retencion)
{
    // No antes is passed here, so the policy must already hold the file's data when this is
    // called. The result is dropped.
    TCreaReciboPoliza(DApp->Base(), DCnt).Crea(poliza, tipo, cobro, cargo, retencion);
}
