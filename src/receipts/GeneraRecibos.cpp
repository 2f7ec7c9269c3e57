/*
 * Turns each policy marked with GenRec into a receipt, with the commissions and withholdings of
 * insurer, sub-agent and collector, and posts it to the accounts when there are any. Ejecuta
 * drives the run: it loads the master tables into memory, reads the marked policies and their
 * premium items, and then takes the policies one by one. For each, calcula works out the receipt
 * and escribe inserts it, inside a transaction that also clears the mark and holds the accounting
 * entry. A policy that fails is reported with its reason and the run goes on with the next.
 */
#include "GeneraRecibos.h"

#include "accounting/core/DCnt.h"
#include "core/DApp.h"
#include "core/Fechas.h"
#include "core/Moneda.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/GrowingTables.h"
#include "platform/db/MarkClaim.h"
#include "platform/db/PagedUnits.h"
#include "platform/db/WholeUnit.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// Division for percentages, where a zero divisor or a result that is not finite counts as 0, so
// that neither reaches a receipt.
double cociente(double x, double y)
{
    if (y == 0)
        return 0;
    const double q = x / y;
    return std::isfinite(q) ? q : 0;
}

// Tells whether the policy's Recibo value opens a side: T opens both, otherwise the letter must
// match, so A opens the insurer's side and leaves the sub-agent's closed.
bool abre(const QString &lados, const char *lado)
{
    return lados == QLatin1String("T") || lados == QLatin1String(lado);
}

// Ends in its WHERE clause because Ejecuta appends the insurer condition and the order. Codigo
// must stay first, since Ejecuta reads it by position, while calcula reads its columns by name.
const QString kPolizas = QStringLiteral(
    "SELECT Codigo, Ramo, Tomador, SubAgente, Inspector, Cobrador, Compania, Proveedor, "
    "EfeRecibo, VtoRecibo, RecCia, Prima, Bonifica, Consorcio, Impuesto, RecExt, Total, "
    "CobCia, CobBan, NBM, Bon, FecAlta, ForPago, Recibo, Comision FROM Poliza "
    "WHERE GenRec = :g");

} // namespace

// Posting goes to the global DCnt unless the caller changes contabilidad; when that is null,
// Ejecuta generates receipts without entries.
GeneraRecibos::GeneraRecibos(db::Database &base) : contabilidad(DCnt), m_base(base), m_motor(base)
{
}

// Uses the same mark and insurer conditions as Ejecuta, so the codes returned here can be given to
// it as listadas. An insurer code of 0 means no insurer filter.
QVector<int> GeneraRecibos::Seleccion(int compania)
{
    db::Params p{{QStringLiteral("g"), true}};
    QString sql = QStringLiteral("SELECT Codigo FROM Poliza WHERE GenRec = :g");
    if (compania != 0) {
        sql += QStringLiteral(" AND Compania = :c");
        p.push_back({QStringLiteral("c"), compania});
    }
    QVector<int> codigos;
    const db::ResultSet rs = m_base.select(sql + QStringLiteral(" ORDER BY Codigo"), p);
    for (const auto &row : rs.rows)
        codigos.push_back(row.value(0).toInt());
    return codigos;
}

// Fills the maps that calcula looks things up in, so it has to run before the first policy. The
// maps are emptied first because the percentage rows are appended: a second run on the same object
// would otherwise hold them twice.
void GeneraRecibos::cargaMaestros()
{
    // Read once per run: a batch of thousands of policies touches few products and parties.
    m_productos.clear();
    m_colaboradores.clear();
    m_retCompania.clear();
    m_retProveedor.clear();
    const db::ResultSet ramos =
        m_base.select(QStringLiteral("SELECT Codigo, PNT, FijPol FROM Ramo"));
    for (int i = 0; i < ramos.rows.size(); ++i) {
        const FilaResultado f(ramos, i);
        Producto &p = m_productos[f.entero("Codigo")];
        p.pnt = f.texto("PNT");
        p.fijPol = f.dinero("FijPol");
    }
    // Copies columns A1 to A8 to positions 0 to 7, so the policy's year n is found at n - 1.
    auto anos = [](const FilaResultado &f, FilaComision &c) {
        for (int a = 0; a < 8; ++a)
            c.anos[a] = f.real(qPrintable(QStringLiteral("A%1").arg(a + 1)));
    };
    // The order by Codigo matters: calcula takes the first row when a policy has fewer than two
    // premium items, and the first match for each item otherwise.
    const db::ResultSet pri = m_base.select(QStringLiteral(
        "SELECT Ramo, Prima, A1, A2, A3, A4, A5, A6, A7, A8 FROM RamPri ORDER BY Ramo, Codigo"));
    for (int i = 0; i < pri.rows.size(); ++i) {
        const FilaResultado f(pri, i);
        FilaComision c;
        c.prima = f.entero("Prima");
        anos(f, c);
        m_productos[f.entero("Ramo")].primas.push_back(c);
    }
    // Here too the order decides amounts, because calcula falls back on the product's last row
    // when no row has the sub-agent's group.
    const db::ResultSet com = m_base.select(
        QStringLiteral("SELECT Ramo, GruCom, PNCT, A1, A2, A3, A4, A5, A6, A7, A8, ComCob, "
                       "MaxCob, MinCob FROM RamCom ORDER BY Ramo, Codigo"));
    for (int i = 0; i < com.rows.size(); ++i) {
        const FilaResultado f(com, i);
        FilaComision c;
        c.gruCom = f.entero("GruCom");
        c.pnct = f.texto("PNCT");
        anos(f, c);
        c.comCob = f.real("ComCob");
        c.maxCob = f.dinero("MaxCob");
        c.minCob = f.dinero("MinCob");
        m_productos[f.entero("Ramo")].grupos.push_back(c);
    }
    const db::ResultSet sub = m_base.select(QStringLiteral(
        "SELECT Codigo, Comision, GruCom, Ret, ComisionPro, ComisionCar FROM Subagent"));
    for (int i = 0; i < sub.rows.size(); ++i) {
        const FilaResultado f(sub, i);
        // The values go in by position, so their order must match the fields of the structure
        // stored in the map.
        m_colaboradores.insert(f.entero("Codigo"),
                               {f.texto("Comision"), f.entero("GruCom"), f.real("Ret"),
                                f.real("ComisionPro"), f.real("ComisionCar")});
    }
    const db::ResultSet cia =
        m_base.select(QStringLiteral("SELECT Codigo, Retencion FROM Compania"));
    for (const auto &row : cia.rows)
        m_retCompania.insert(row.value(0).toInt(), row.value(1).toDouble());
    const db::ResultSet pro =
        m_base.select(QStringLiteral("SELECT Codigo, Retencion FROM Proveedo"));
    for (const auto &row : pro.rows)
        m_retProveedor.insert(row.value(0).toInt(), row.value(1).toDouble());
}

// Works out the whole receipt of one policy row from the product and the premium items, and leaves
// the writing to escribe. The steps depend on each other: the year picks the percentage, the
// percentage gives the commission, and the commission gives the withholding.
ReciboNuevo GeneraRecibos::calcula(const db::ResultSet &pol, int fila, const Producto &prd,
                                   const QVector<PrimaRecibo> &items)
{
    const FilaResultado p(pol, fila);
    ReciboNuevo r = ReciboDePoliza(p, hoy);

    // The year of the policy is at least 1. The receipt keeps it uncapped in emision, while the
    // percentages stop at the eighth column: in year 11 emision is 11, but the column used is A8,
    // position 7.
    int anualidad = std::max(AnualidadPoliza(p.fecha("FecAlta"), r.efecto), 1);
    r.emision = anualidad;
    anualidad = std::min(anualidad, 8);
    // Production in the policy's first year, portfolio later, whatever receipts it has.
    r.tipRec = anualidad == 1 ? QStringLiteral("P") : QStringLiteral("C");
    const int col = anualidad - 1;

    const QString lados = p.texto("Recibo");
    // Set before any commission is worked out, because Base receives this code to choose the
    // amount the percentage applies to.
    r.ca = prd.pnt;

    // Insurer side.
    if (abre(lados, "A")) {
        // A commission written on the policy itself overrides the product's percentages, and the
        // percentage is then derived from it: 30 on a base of 200 gives 15. When Base returns
        // zero, premium plus bonus is the divisor, and if that is zero as well the percentage is
        // 0.
        const Money comisionPoliza = p.dinero("Comision");
        if (!comisionPoliza.isZero()) {
            r.comA = comisionPoliza;
            Money base = m_motor.Base(r.ca, r);
            if (base.isZero())
                base = SumaEnMoneda(r.prima, r.bonifica, pesetas);
            r.porA = cociente(EurosAMoneda(r.comA, pesetas).toDouble() * 100,
                              EurosAMoneda(base, pesetas).toDouble());
        } else if (items.size() < 2) {
            if (!prd.primas.isEmpty()) {
                // The percentage applies to the base in the working currency, and the product's
                // fixed amount is added before converting back to euros. With a base of 200, 15 %
                // and a fixed amount of 5, the commission is 35, while porA still says 15.
                r.porA = prd.primas.first().anos[col];
                const Money comision = Money::fromRaw(std::llroundl(
                                           static_cast<long double>(
                                               EurosAMoneda(m_motor.Base(r.ca, r), pesetas).raw()) *
                                           r.porA / 100.0L)) +
                                       EurosAMoneda(prd.fijPol, pesetas);
                r.comA = MonedaAEuros(comision, pesetas);
            } else {
                // No percentage row: the product's fixed amount is the whole commission.
                r.comA = prd.fijPol;
            }
        } else {
            // With two or more items each one earns its own percentage on importe plus bonifica,
            // rounded item by item. Items of 100 at 10 % and 300 at 20 % give 10 + 60 = 70. An
            // item without a percentage row adds nothing to the commission.
            Money acumulado;
            double sumaPorcentajes = 0;
            for (const PrimaRecibo &pr : items) {
                const auto it =
                    std::find_if(prd.primas.begin(), prd.primas.end(),
                                 [&](const FilaComision &c) { return c.prima == pr.prima; });
                if (it != prd.primas.end()) {
                    const double porcentaje = it->anos[col];
                    const Money base =
                        EurosAMoneda(pr.importe, pesetas) + EurosAMoneda(pr.bonifica, pesetas);
                    acumulado += Money::fromRaw(
                        std::llroundl(static_cast<long double>(base.raw()) * porcentaje / 100.0L));
                    sumaPorcentajes += porcentaje;
                }
            }
            r.comA = MonedaAEuros(acumulado, pesetas);
            // This is the plain average over all the items, not weighted by amount: 10 % and 20 %
            // show as 15, whatever the size of each premium.
            r.porA = cociente(sumaPorcentajes, items.size());
        }
        // The supplier's withholding takes the place of the insurer's when the policy has a
        // supplier. A code not found in the map gives 0.
        r.retA =
            r.proveedor != 0 ? m_retProveedor.value(r.proveedor) : m_retCompania.value(r.compania);
        r.ira = PorcentajeEnMoneda(r.retA, r.comA, pesetas);
        r.sitA = QStringLiteral("P");
        r.fSitA = hoy;
    }
    // The breakdown is copied only from two items up, and escribe adds RecPri rows whenever
    // r.primas is not empty.
    if (items.size() >= 2)
        r.primas = items;

    // Sub-agent side: by group, fixed, or no commission at all.
    if (abre(lados, "S")) {
        // When the sub-agent is the mediator himself the commission is skipped, but the side still
        // gets its state and date below.
        if (r.subAgente != codigoMediador) {
            const auto s = m_colaboradores.constFind(r.subAgente);
            if (s != m_colaboradores.cend()) {
                if (s->comision == QLatin1String("G")) {
                    // The first row of the sub-agent's group wins, and without one the last row
                    // serves as the default: with rows for groups 1, 2 and 5, a sub-agent of group
                    // 3 gets the row of group 5.
                    const FilaComision *elegida = nullptr;
                    for (const FilaComision &c : prd.grupos)
                        if (c.gruCom == s->gruCom) {
                            elegida = &c;
                            break;
                        }
                    if (!elegida && !prd.grupos.isEmpty())
                        elegida = &prd.grupos.last();
                    if (elegida) {
                        r.cs = elegida->pnct;
                        r.porS = elegida->anos[col];
                    }
                } else if (s->comision == QLatin1String("F")) {
                    // A fixed sub-agent ignores the product's table: his own production percentage
                    // applies in the first year and his portfolio percentage from the second on.
                    r.cs = QStringLiteral("C");
                    r.porS = anualidad == 1 ? s->comisionPro : s->comisionCar;
                }
                r.retS = s->ret;
            }
            // The basis code and the percentage must be settled by now, and the withholding comes
            // last because it is taken on the commission just worked out.
            r.comS = PorcentajeEnMoneda(r.porS, m_motor.Base(r.cs, r), pesetas);
            r.irs = PorcentajeEnMoneda(r.retS, r.comS, pesetas);
        }
        r.sitS = QStringLiteral("P");
        r.fSitS = hoy;

        // Collector side: a collector of his own, neither the insurer nor the bank collecting.
        if (!r.cobCia && !r.cobBan && r.cobrador != 0 && r.cobrador != codigoMediador) {
            // This block sits inside the sub-agent's side, so a policy that opens only the
            // insurer's side gets no collector commission.
            const auto c = m_colaboradores.constFind(r.cobrador);
            if (c != m_colaboradores.cend()) {
                for (const FilaComision &g : prd.grupos)
                    if (g.gruCom == c->gruCom) {
                        // The collection commission is a percentage of the receipt's total, held
                        // between the group's limits, where a zero limit means none. With a total
                        // of 400, 2 % and a maximum of 6, the 8 becomes 6 and porC stays at 2.
                        // Without a row for the group there is no default row, unlike the
                        // sub-agent's case.
                        r.porC = g.comCob;
                        r.comC = PorcentajeEnMoneda(r.porC, r.total, pesetas);
                        if (!g.maxCob.isZero() && r.comC > g.maxCob)
                            r.comC = g.maxCob;
                        if (!g.minCob.isZero() && r.comC < g.minCob)
                            r.comC = g.minCob;
                        break;
                    }
                r.retC = c->ret;
            }
            // Taken after the limits, so the withholding matches the commission actually due.
            r.irc = PorcentajeEnMoneda(r.retC, r.comC, pesetas);
            r.sitC = QStringLiteral("P");
            r.fSitC = hoy;
        }
    }
    return r;
}

// Inserts the receipt and then its premium rows. It opens no transaction of its own: Ejecuta calls
// it inside one, so that both inserts stand or fall together.
void GeneraRecibos::escribe(const ReciboNuevo &r, int codigo)
{
    static const QString sql = QStringLiteral(
        "INSERT INTO Recibo (Codigo, Poliza, Tomador, SubAgente, Inspector, Cobrador, Compania, "
        "Proveedor, Ramo, RecCia, Prima, Bonifica, Consorcio, Impuesto, RecExt, Total, CobCia, "
        "CobBan, NBM, Bon, ForPago, Efecto, Vto, FecCargo, ExcluirCobertura, Cobrado, Anticipo, "
        "Entrega, Emision, TipRec, CA, CS, PorA, ComA, RetA, IRA, SitA, FSitA, PorS, ComS, RetS, "
        "IRS, SitS, FSitS, PorC, ComC, RetC, IRC, SitC, FSitC) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // An invalid date or an empty text is stored as NULL.
    auto fecha = [](const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(); };
    auto texto = [](const QString &t) { return t.isEmpty() ? QVariant() : QVariant(t); };
    auto m = [](Money v) { return QVariant::fromValue(v); };
    // The values are bound by position, so this list must keep the exact order of the columns in
    // the statement. The false and the three zero amounts after fecCargo are ExcluirCobertura,
    // Cobrado, Anticipo and Entrega: a new receipt starts with nothing collected.
    const QVariant vals[] = {codigo,
                             r.poliza,
                             r.tomador,
                             r.subAgente,
                             r.inspector,
                             r.cobrador,
                             r.compania,
                             r.proveedor,
                             r.ramo,
                             texto(r.recCia),
                             m(r.prima),
                             m(r.bonifica),
                             m(r.consorcio),
                             m(r.impuesto),
                             m(r.recExt),
                             m(r.total),
                             r.cobCia,
                             r.cobBan,
                             r.nbm ? QVariant(*r.nbm) : QVariant(),
                             r.bon,
                             texto(r.forPago),
                             fecha(r.efecto),
                             fecha(r.vto),
                             fecha(r.fecCargo),
                             false,
                             m(Money()),
                             m(Money()),
                             m(Money()),
                             r.emision,
                             texto(r.tipRec),
                             texto(r.ca),
                             texto(r.cs),
                             r.porA,
                             m(r.comA),
                             r.retA,
                             m(r.ira),
                             texto(r.sitA),
                             fecha(r.fSitA),
                             r.porS,
                             m(r.comS),
                             r.retS,
                             m(r.irs),
                             texto(r.sitS),
                             fecha(r.fSitS),
                             r.porC,
                             m(r.comC),
                             r.retC,
                             m(r.irc),
                             texto(r.sitC),
                             fecha(r.fSitC)};
    db::Params p;
    for (const QVariant &v : vals)
        p.push_back({QString(), v});
    m_base.exec(sql, p);
    if (!r.primas.isEmpty()) {
        // The premium rows in one statement.
        QString valores;
        db::Params pp;
        for (const PrimaRecibo &pr : r.primas) {
            // One group of four marks goes in for each item, and its four values are appended in
            // the same order: two items make two groups and eight values.
            valores += valores.isEmpty() ? QStringLiteral("(?, ?, ?, ?)")
                                         : QStringLiteral(", (?, ?, ?, ?)");
            pp.append({QString(), codigo});
            pp.append({QString(), pr.prima});
            pp.append({QString(), m(pr.importe)});
            pp.append({QString(), m(pr.bonifica)});
        }
        m_base.exec(
            QStringLiteral("INSERT INTO RecPri (Recibo, Prima, Importe, Bonifica) VALUES ") +
                valores,
            pp);
    }
}

// Generates the receipts of the marked policies, of one insurer or of all when compania is 0. The
// listed codes do not limit the run; they serve only to count those that are no longer in the
// selection. The result carries the receipts made, the failures with their reasons, and whether
// the run was cancelled.
GeneraRecibos::Resultado GeneraRecibos::Ejecuta(int compania, const QVector<int> &listadas)
{
    // Copied at the start of each run, since the caller can change these settings after
    // construction and calcula and the engine must use the same ones.
    m_motor.pesetas = pesetas;
    m_motor.codigoMediador = codigoMediador;
    cargaMaestros();

    db::Params p{{QStringLiteral("g"), true}};
    QString sql = kPolizas;
    if (compania != 0) {
        sql += QStringLiteral(" AND Compania = :c");
        p.push_back({QStringLiteral("c"), compania});
    }
    const db::ResultSet pol = m_base.select(sql + QStringLiteral(" ORDER BY Codigo"), p);

    // The premium items of all the marked policies, in one read.
    QHash<int, QVector<PrimaRecibo>> items;
    // This read is not narrowed by insurer. Items of policies outside the run stay unused in the
    // map, and a policy without items gets an empty list.
    const db::ResultSet pri = m_base.select(
        QStringLiteral("SELECT pp.Poliza, pp.Prima, pp.Importe, pp.Bonifica FROM PolPri pp "
                       "JOIN Poliza mas ON mas.Codigo = pp.Poliza WHERE mas.GenRec = :g "
                       "ORDER BY pp.Poliza, pp.Codigo"),
        {{QStringLiteral("g"), true}});
    for (int i = 0; i < pri.rows.size(); ++i) {
        const FilaResultado f(pri, i);
        items[f.entero("Poliza")].push_back(
            {f.entero("Prima"), f.dinero("Importe"), f.dinero("Bonifica")});
    }

    // A refused posting does not stop the run with a box: its reason is listed at the end.
    std::optional<TSilencioContable> quieto;
    // Held until the method returns, and created only when there is accounting to keep quiet.
    if (contabilidad)
        quieto.emplace(*contabilidad);
    // Joins the reasons the accounting gathered with one more text, left out when it is empty or
    // already among them.
    auto razones = [&](const QString &otra) {
        QStringList r = contabilidad ? contabilidad->Errores : QStringList();
        if (!otra.isEmpty() && !r.contains(otra))
            r << otra;
        return r.join(QLatin1Char(' '));
    };

    // The receipts and entries the run adds are soon most of their tables.
    std::vector<std::pair<db::Database *, QString>> crecen = {{&m_base, QStringLiteral("Recibo")},
                                                              {&m_base, QStringLiteral("RecPri")}};
    if (contabilidad)
        for (const char *t : {"Asi", "Asiento", "Cuenta"})
            crecen.push_back({&contabilidad->BasGesEmp(), QString::fromLatin1(t)});
    db::GrowingTables estadisticas(std::move(crecen));

    Resultado res;
    res.total = pol.rows.size();
    if (!listadas.isEmpty()) {
        // Listed codes missing from the rows just read are counted in ajenos: if 5, 7 and 9 were
        // listed and only 5 and 9 are still marked, it grows by 1.
        QSet<int> marcadas;
        for (const auto &row : pol.rows)
            marcadas.insert(row.value(0).toInt());
        for (int codigo : listadas)
            res.ajenos += !marcadas.contains(codigo);
    }
    // The next receipt code, read once and counted on: a clash with a receipt another
    // workstation saved meanwhile rolls the policy's unit back, and it is done again with the
    // code read anew.
    int siguiente = 0;
    // Each policy's receipt and entry are one unit, committed a page of units at a time.
    db::PagedUnits paginas(m_base);
    for (int i = 0; i < pol.rows.size(); ++i) {
        const int poliza = pol.rows[i].value(0).toInt();
        const int ramo = FilaResultado(pol, i).entero("Ramo");
        QString motivo;
        // A policy whose product is unknown never reaches the transaction, so its mark stays set
        // and the reason goes to the list of failures.
        if (!m_productos.contains(ramo)) {
            motivo = QStringLiteral("El producto %1 no existe.").arg(ramo);
        } else {
            // Worked out once, outside the transaction. The receipt does not hold its own code, so
            // a retry after a clash can write the same one under a new code.
            const ReciboNuevo r = calcula(pol, i, m_productos.value(ramo), items.value(poliza));
            TDCnt *cnt = contabilidad;
            for (int intento = 0;; ++intento) {
                // Each attempt starts without the reasons of the previous one; otherwise a policy
                // saved on its second try would still be listed as a failure.
                motivo.clear();
                if (cnt)
                    cnt->Errores.clear();
                bool choque = false;
                // Any failure below rolls the policy's unit back whole.
                db::WholeUnit unidad(m_base);
                try {
                    // The books of the receipt's year are reached between two units, where a
                    // set not yet attached can be.
                    if (cnt && cnt->ActivaEjercicioFecha(false, r.fecCargo)) {
                        // A true result means the books refused the year. No retry would help, so
                        // the break leaves the loop of attempts with the reason kept.
                        motivo = razones({});
                        if (motivo.isEmpty())
                            motivo = QStringLiteral("Contabilización rechazada.");
                        break;
                    }
                    db::Transaction tx(m_base);
                    // The policy is this unit's only while its mark is still set: another
                    // workstation generating at the same time may have taken it.
                    if (!db::claimMark(m_base, {QStringLiteral("Poliza"), QStringLiteral("Codigo"),
                                                poliza, QStringLiteral("GenRec"), true, false})) {
                        // Not a failure: motivo stays empty, so the policy is counted in ajenos
                        // and does not appear in fallos.
                        ++res.ajenos;
                        break;
                    }
                    // Zero means the code has to be read. With 4120 as the highest receipt the
                    // next is 4121, and an empty table gives 1.
                    if (siguiente == 0)
                        siguiente =
                            m_base.scalar(QStringLiteral("SELECT MAX (Codigo) as Num FROM Recibo"))
                                .toInt() +
                            1;
                    const int codigo = siguiente;
                    bool rechazado = false;
                    if (cnt) {
                        // A true result is a refusal. The receipt's code is passed before the
                        // receipt exists, so escribe below must use this same code.
                        rechazado = cnt->ContabilizaRecibo(codigo, r.compania, r.proveedor,
                                                           r.subAgente, r.cobrador, r.fecCargo,
                                                           r.total, r.cobCia, r.cobBan);
                        if (!rechazado)
                            cnt->IniciaApuntes(); // also when nothing was posted
                    }
                    if (rechazado) {
                        // Leaving without a commit also undoes the claim of the mark, so a refused
                        // policy remains marked for a later run.
                        cnt->CancelaApuntes();
                        motivo = razones({});
                        if (motivo.isEmpty())
                            motivo = QStringLiteral("Contabilización rechazada.");
                    } else {
                        // The receipt is written first, then the entry is confirmed, and the
                        // commit comes last, so an exception in either step still undoes both.
                        escribe(r, codigo);
                        if (cnt)
                            cnt->ConfirmaApuntes();
                        tx.commit();
                        // The counter moves only after the commit: if the policy given 4121 is
                        // refused, the next one takes 4121 and no number is skipped.
                        ++siguiente;
                        ++res.generados;
                    }
                } catch (const db::KeyViolation &e) {
                    if (cnt)
                        cnt->CancelaApuntes();
                    // Only a key clash asks for another attempt. Its reason is kept in case the
                    // attempts run out.
                    choque = true;
                    motivo = razones(QString::fromUtf8(e.what()));
                } catch (const std::exception &e) {
                    if (cnt)
                        cnt->CancelaApuntes();
                    // Any other error ends this policy but not the run: the entry is dropped, the
                    // reason is kept, and the loop moves on.
                    motivo = razones(QString::fromUtf8(e.what()));
                    if (motivo.isEmpty())
                        motivo = QStringLiteral("Error de base de datos.");
                } catch (...) {
                    if (cnt)
                        cnt->CancelaApuntes();
                    motivo = razones(QStringLiteral("Error de base de datos."));
                }
                if (!choque)
                    break;
                // Forces the code to be read again, by the next attempt or, when this was the
                // last, by the next policy.
                siguiente = 0;
                // Attempts count from 0, so a policy is tried six times at most before its clash
                // is reported as a failure.
                if (intento >= 5)
                    break;
            }
        }
        if (!motivo.isEmpty())
            res.fallos.push_back({poliza, motivo});
        // Called for every policy, failed ones included, so pages and table statistics advance
        // with the policies handled and not with the receipts made.
        paginas.next();
        estadisticas.unitDone();
        // The callback gets the policies done and the total, and returning false stops the run.
        // After the last policy its answer no longer counts: with three policies, false after the
        // second cancels, false after the third does not.
        if (avance && !avance(i + 1, res.total) && i + 1 < res.total) {
            res.cancelado = true;
            break;
        }
    }
    // Reached after a cancel too, so the last page, which may be only partly filled, is closed in
    // both cases.
    paginas.finish();
    return res;
}
