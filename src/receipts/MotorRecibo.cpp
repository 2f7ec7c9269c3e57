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
    return QStringLiteral("A%1").arg(anualidad);
}

// x / y, or 0 when the quotient cannot be computed.
double cociente(double x, double y)
{
    if (y == 0)
        return 0;
    const double q = x / y;
    return std::isfinite(q) ? q : 0;
}

bool abre(const QString &lados, const char *lado)
{
    return lados == QLatin1String("T") || lados == QLatin1String(lado);
}

} // namespace

MotorRecibo::MotorRecibo(db::Database &base) : contabilidad(DCnt), m_base(base) {}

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
    const bool primero =
        m_base.select(QStringLiteral("SELECT Codigo FROM Recibo WHERE Poliza = :p LIMIT 1"), pp)
            .rows.isEmpty();

    ReciboNuevo r = ReciboDePoliza(p, hoy);

    // The product tables hold eight years; later years use the eighth, while the receipt
    // keeps the true policy year.
    int anualidad = AnualidadPoliza(p.fecha("FecAlta"), r.efecto);
    if (anualidad < 1)
        anualidad = 1;
    r.emision = anualidad;
    anualidad = std::min(anualidad, 8);

    if (!primero) {
        r.tipRec = QStringLiteral("S");
        r.forPago = QStringLiteral("U");
    } else {
        r.tipRec = anualidad == 1 ? QStringLiteral("P") : QStringLiteral("C");
    }

    const QString lados = p.texto("Recibo");
    r.ca = prd.texto("PNT");
    ladoCompania(r, anualidad, lados, p.dinero("Comision"), prd.dinero("FijPol"));
    ladoSubagente(r, anualidad, lados);
    ladoCobrador(r, lados);
    return r;
}

void MotorRecibo::ladoCompania(ReciboNuevo &r, int anualidad, const QString &lados,
                               Money comisionPoliza, Money fijo)
{
    if (!abre(lados, "A"))
        return;
    const QString columna = columnaAnualidad(anualidad);
    if (!comisionPoliza.isZero()) {
        // A commission agreed on the policy replaces the product's rows.
        r.comA = comisionPoliza;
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
        if (items.rows.size() < 2) {
            const db::ResultSet fila = m_base.select(
                QStringLiteral("SELECT %1 FROM RamPri WHERE Ramo = :r ORDER BY Codigo LIMIT 1")
                    .arg(columna),
                {{QStringLiteral("r"), r.ramo}});
            if (!fila.rows.isEmpty()) {
                r.porA = FilaResultado(fila, 0).real(qPrintable(columna));
                const Money comision =
                    Money::fromRaw(std::llroundl(
                        static_cast<long double>(EurosAMoneda(Base(r.ca, r), pesetas).raw()) *
                        r.porA / 100.0L)) +
                    EurosAMoneda(fijo, pesetas);
                r.comA = MonedaAEuros(comision, pesetas);
            }
        } else {
            // Each item earns its own percentage on its premium with its bonus; the shown
            // percentage is the mean over all the policy's items, those without a row too.
            Money acumulado;
            double sumaPorcentajes = 0;
            for (int i = 0; i < items.rows.size(); ++i) {
                const FilaResultado item(items, i);
                PrimaRecibo pr{item.entero("Prima"), item.dinero("Importe"),
                               item.dinero("Bonifica")};
                const db::ResultSet fila = m_base.select(
                    QStringLiteral("SELECT %1 FROM RamPri WHERE Ramo = :r AND Prima = :t "
                                   "ORDER BY Codigo LIMIT 1")
                        .arg(columna),
                    {{QStringLiteral("r"), r.ramo}, {QStringLiteral("t"), pr.prima}});
                if (!fila.rows.isEmpty()) {
                    const double porcentaje = FilaResultado(fila, 0).real(qPrintable(columna));
                    if (!pr.importe.isZero() || !pr.bonifica.isZero()) {
                        const Money base =
                            EurosAMoneda(pr.importe, pesetas) + EurosAMoneda(pr.bonifica, pesetas);
                        acumulado += Money::fromRaw(std::llroundl(
                            static_cast<long double>(base.raw()) * porcentaje / 100.0L));
                    }
                    sumaPorcentajes += porcentaje;
                }
                r.primas.push_back(pr);
            }
            r.comA = MonedaAEuros(acumulado, pesetas) + fijo;
            r.porA = cociente(sumaPorcentajes, items.rows.size());
        }
    }

    const db::ResultSet ret =
        r.proveedor != 0
            ? m_base.select(QStringLiteral("SELECT Retencion FROM Proveedo WHERE Codigo = :c"),
                            {{QStringLiteral("c"), r.proveedor}})
            : m_base.select(QStringLiteral("SELECT Retencion FROM Compania WHERE Codigo = :c"),
                            {{QStringLiteral("c"), r.compania}});
    if (!ret.rows.isEmpty())
        r.retA = FilaResultado(ret, 0).real("Retencion");
    r.ira = PorcentajeEnMoneda(r.retA, r.comA, pesetas);
    r.sitA = QStringLiteral("P");
    r.fSitA = hoy;
}

void MotorRecibo::ladoSubagente(ReciboNuevo &r, int anualidad, const QString &lados)
{
    if (!abre(lados, "S"))
        return;
    if (r.subAgente != codigoMediador) {
        const db::ResultSet sub = m_base.select(
            QStringLiteral("SELECT Comision, GruCom, Ret, ComisionPro, ComisionCar FROM Subagent "
                           "WHERE Codigo = :c"),
            {{QStringLiteral("c"), r.subAgente}});
        if (!sub.rows.isEmpty()) {
            const FilaResultado s(sub, 0);
            if (s.texto("Comision") != QLatin1String("F")) {
                const QString columna = columnaAnualidad(anualidad);
                const db::ResultSet fila = m_base.select(
                    QStringLiteral("SELECT PNCT, %1 FROM RamCom WHERE Ramo = :r AND GruCom = :g "
                                   "ORDER BY Codigo LIMIT 1")
                        .arg(columna),
                    {{QStringLiteral("r"), r.ramo}, {QStringLiteral("g"), s.entero("GruCom")}});
                if (!fila.rows.isEmpty()) {
                    r.cs = FilaResultado(fila, 0).texto("PNCT");
                    r.porS = FilaResultado(fila, 0).real(qPrintable(columna));
                }
            } else {
                // Fixed percentages, always on the insurer-side commission.
                r.cs = QStringLiteral("C");
                r.porS = anualidad == 1 ? s.real("ComisionPro") : s.real("ComisionCar");
            }
            r.retS = s.real("Ret");
        }
        r.comS = PorcentajeEnMoneda(r.porS, Base(r.cs, r), pesetas);
        r.irs = PorcentajeEnMoneda(r.retS, r.comS, pesetas);
    }
    // The own office too gets an open side, without commission.
    r.sitS = QStringLiteral("P");
    r.fSitS = hoy;
}

void MotorRecibo::ladoCobrador(ReciboNuevo &r, const QString &lados)
{
    if (!abre(lados, "S"))
        return;
    const db::ResultSet cob =
        m_base.select(QStringLiteral("SELECT GruCom, Ret FROM Subagent WHERE Codigo = :c"),
                      {{QStringLiteral("c"), r.cobrador}});
    db::ResultSet fila;
    if (!cob.rows.isEmpty())
        fila =
            m_base.select(QStringLiteral("SELECT ApliComCob, ComCob, MaxCob, MinCob FROM RamCom "
                                         "WHERE Ramo = :r AND GruCom = :g ORDER BY Codigo LIMIT 1"),
                          {{QStringLiteral("r"), r.ramo},
                           {QStringLiteral("g"), FilaResultado(cob, 0).entero("GruCom")}});
    const bool aplica = !fila.rows.isEmpty() && FilaResultado(fila, 0).logico("ApliComCob");
    const bool otroCobrador =
        r.cobrador != r.subAgente && r.cobrador != 0 && r.cobrador != codigoMediador;
    if (!aplica && !otroCobrador)
        return;
    if (!fila.rows.isEmpty()) {
        const FilaResultado f(fila, 0);
        r.porC = f.real("ComCob");
        r.comC = PorcentajeEnMoneda(r.porC, r.total, pesetas);
        const Money maximo = f.dinero("MaxCob");
        const Money minimo = f.dinero("MinCob");
        if (!maximo.isZero() && r.comC > maximo)
            r.comC = maximo;
        if (!minimo.isZero() && r.comC < minimo)
            r.comC = minimo;
        r.retC = FilaResultado(cob, 0).real("Ret");
        r.irc = PorcentajeEnMoneda(r.retC, r.comC, pesetas);
    }
    r.sitC = QStringLiteral("P");
    r.fSitC = hoy;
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
        const int codigo =
            m_base.scalar(QStringLiteral("SELECT MAX (Codigo) as Num FROM Recibo")).toInt() + 1;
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
            cnt->CancelaApuntes();
            if (intento >= 20)
                throw;
        } catch (...) {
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
        codigo = rec.FieldByName(QStringLiteral("Codigo")).AsInteger();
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
    if (sit != QLatin1String("V"))
        return 0;
    if (DApp->CuentaRegistros(QStringLiteral("Recibo"), QStringLiteral("Poliza"), poliza) > 0)
        return 0;
    if (!ui::confirm(QStringLiteral("Póliza vigente no tiene recibos. ¿Facturar recibo ahora?"),
                     parent))
        return 0;
    return DApp->CreaRecibo(poliza);
}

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
    if (!p.nulo("NBM"))
        r.nbm = p.entero("NBM");
    r.bon = p.real("Bon");
    r.forPago = p.texto("ForPago");
    r.efecto = p.fecha("EfeRecibo");
    r.vto = p.fecha("VtoRecibo");
    r.fecCargo = hoy;
    return r;
}
