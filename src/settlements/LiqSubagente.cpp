/*
 * Settles with a party that may stand on a receipt as its sub-agent, its collector or both, adding
 * up whichever sides are its own. Receipts enter in bulk through one INSERT ... SELECT, or singly
 * through the manual inclusions, which return a refusal text or, once the row is in and the totals
 * are recalculated, an empty one. VerificaLiquidacion compares the rows with the live records and
 * refreshes their copied values. MarcaRecibos moves each side's situation, kept in SitS and SitC,
 * from C to L for collected receipts and from A to B for cancelled ones, or back.
 */
#include "LiqSubagente.h"

#include "core/Moneda.h"
#include "core/Registros.h"
#include "platform/db/Errors.h"
#include "platform/db/GroupedWrite.h"

namespace {

// The columns of a result by name, each looked up once: a page of a settlement's rows is
// read a hundred thousand times over.
class Columnas
{
public:
    // Only a reference to the result is kept, so the result must outlive this object and every Col
    // made from it.
    explicit Columnas(const db::ResultSet &rs) : rs(rs) {}
    int operator()(const char *c)
    {
        // The key is the pointer, not the text: the same name at another address is just looked up
        // once more. Pass string literals, whose addresses stay valid, and never a temporary
        // buffer.
        auto it = m_i.constFind(c);
        if (it == m_i.constEnd())
            it = m_i.insert(c, rs.columnIndex(QString::fromLatin1(c)));
        return *it;
    }
    const db::ResultSet &rs;

private:
    QHash<const char *, int> m_i;
};

// A column of a result row by name.
class Col
{
public:
    Col(Columnas &c, int fila) : m_c(c), m_fila(fila) {}
    QVariant v(const char *c) const
    {
        const int i = m_c(c);
        // A column the query did not select reads as a null value, which entero, texto and logico
        // turn into 0, an empty text and false. A misspelt name therefore raises no error here.
        return i < 0 ? QVariant() : m_c.rs.rows[m_fila].value(i);
    }
    int entero(const char *c) const { return v(c).toInt(); }
    QString texto(const char *c) const { return v(c).toString(); }
    bool logico(const char *c) const { return v(c).toBool(); }
    Money dinero(const char *c) const { return m_c.rs.money(m_fila, m_c(c)); }

private:
    Columnas &m_c;
    int m_fila;
};

QVariant nulo(const QString &s)
{
    // Empty texts are stored as NULL, as the bulk INSERT does with NULLIF, so both ways of
    // including a record leave the same value in the row.
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// The order is a contract: filaRecibo and the SELECT list in incluyeRecibos give their values by
// position in this same order. A column added here must be added in both, at the same place. The
// collected list below is built from this one, so it has to stay defined after it.
const QStringList kColumnasAnulado{QStringLiteral("Liq"),    QStringLiteral("Recibo"),
                                   QStringLiteral("Poliza"), QStringLiteral("Tomador"),
                                   QStringLiteral("Pol"),    QStringLiteral("RecCia"),
                                   QStringLiteral("Total"),  QStringLiteral("Entrega")};
const QStringList kColumnasCobrado =
    kColumnasAnulado +
    QStringList{QStringLiteral("Por"), QStringLiteral("Com"), QStringLiteral("Ir")};

// The party's commission of a receipt: its sub-agent side, its collector side, or both.
struct Comision
{
    double Por = 0;
    Money Com, Ir;
};
Comision comisionDe(const Col &f, int parte)
{
    // The two tests are independent, not alternatives. With PorS 10 and PorC 2, a party that is
    // both sub-agent and collector gets 12, the sub-agent alone 10 and the collector alone 2; a
    // party on neither side gets zeros.
    Comision c;
    if (f.entero("SubAgente") == parte) {
        c.Por += f.v("PorS").toDouble();
        c.Com += f.dinero("ComS");
        c.Ir += f.dinero("IRS");
    }
    if (f.entero("Cobrador") == parte) {
        c.Por += f.v("PorC").toDouble();
        c.Com += f.dinero("ComC");
        c.Ir += f.dinero("IRC");
    }
    return c;
}

// A receipt row of the settlement; entrega: the receipt's payment on account (0 while
// building, the check brings it).
QVariantList filaRecibo(int liq, const Col &f, bool cobrado, int parte, Money entrega)
{
    QVariantList v{liq,
                   f.entero("Codigo"),
                   f.entero("Poliza"),
                   f.entero("Tomador"),
                   nulo(f.texto("Pol")),
                   nulo(f.texto("RecCia")),
                   QVariant::fromValue(f.dinero("Total")),
                   QVariant::fromValue(entrega)};
    // Only the collected page has commission columns, so a cancelled row stops at 8 values and a
    // collected one has 11, matching the two column lists.
    if (cobrado) {
        const Comision c = comisionDe(f, parte);
        v << c.Por << QVariant::fromValue(c.Com) << QVariant::fromValue(c.Ir);
    }
    return v;
}

// r.Poliza is the policy's key and p.Poliza the policy's own text, hence the alias Pol; without it
// two result columns would carry the same name.
const char *const kColumnasRecibo =
    "r.Codigo, r.Poliza, p.Poliza AS Pol, r.Tomador, r.RecCia, r.Total, r.Entrega, r.SubAgente, "
    "r.Cobrador, r.SitS, r.SitC, r.PorS, r.ComS, r.IRS, r.PorC, r.ComC, r.IRC, r.CobCia, r.CobBan";

} // namespace

const TipoLiquidacion &TipoLiqSubagente()
{
    static const TipoLiquidacion t = [] {
        TipoLiquidacion t;
        t.Cabecera = QStringLiteral("SubLiq");
        t.Cobrados = QStringLiteral("SubLiqCo");
        t.Anulados = QStringLiteral("SubLiqAn");
        t.Siniestros = QStringLiteral("SubLiqRB");
        t.Lineas = QStringLiteral("SubLiqTe");
        t.Parte = QStringLiteral("Sub");
        t.TablaParte = QStringLiteral("Subagent");
        t.NombreParte = QStringLiteral("Subagente");
        t.Tercero = TTercero::Subagente;
        t.Descuento = QStringLiteral("Entrega");
        t.TDLiquidacion = QStringLiteral("SSL");
        t.TDLinea = QStringLiteral("SSP");
        t.EnlaceDocumento = 12;
        t.ConceptoLinea = QStringLiteral("Cobro sub/agante o cobrador");
        t.NoExiste = QStringLiteral("Liquidación colaborador no existe");
        t.Descuentos = QStringLiteral("entregas");
        t.TieneLineas = QStringLiteral("Imposible eliminar. Liquidación tiene cobros.");
        t.CobradoBanco = true;
        t.DescuentoSinReciboSiempre = false;
        t.SitPago = QStringLiteral("SitS");
        t.PrefijoLiquida = &TCuentasContables::CtaSubLiquida;
        // Unlike the provider's posting, this one also passes the Cobrado total.
        t.Contabiliza = [](TDCnt &cnt, const CabeceraLiquidacion &c) {
            const TotalesLiquidacion &t = c.Totales;
            return cnt.ContabilizaLiqSubagente(c.Codigo, c.Parte, c.FeLiq, t.CTot, t.ATot, t.CIr,
                                               t.CCom, t.STot, t.Liquidar(), t.Descuento,
                                               t.Cobrado);
        };
        t.ContabilizaLinea = [](TDCnt &cnt, int parte, const LineaLiquidacion &l) {
            return cnt.ContabilizaTesLiqSubagente(l.Codigo, parte, l.Fecha, l.Concepto, l.Cuenta,
                                                  l.Importe);
        };
        return t;
    }();
    return t;
}

TLiqSubagente::TLiqSubagente(db::Database &base) : TLiquidacion(TipoLiqSubagente(), base) {}

Money TLiqSubagente::Liquido(Money total, Money com, Money ir, bool cobCia, bool cobBan,
                             int subAgente, int cobrador, int parte)
{
    // When neither the insurer nor the bank collected, and the collector is the party or the same
    // as the sub-agent, the premium enters the sum: total 100, commission 10 and Ir 2 give 100 -
    // 10 + 2 = 92. In the other cases the premium stays out and the result is 2 - 10 = -8, a
    // negative amount when the commission exceeds Ir.
    if (!cobCia && !cobBan && (subAgente == cobrador || cobrador == parte))
        return SumaEnMoneda(RestaEnMoneda(total, com), ir);
    return RestaEnMoneda(ir, com);
}

QString TLiqSubagente::CondicionAnticipos() const
{
    return QStringLiteral("WHERE Subagente = :parte");
}

bool TLiqSubagente::CuentaPrima(const ReciboLiquidado &r, int parte, bool cobrado) const
{
    // A bank collection counts only if the insurer did not collect as well. For a collected
    // receipt, a sub-agent equal to the collector is also enough; for a cancelled one the
    // collector must be the party itself, unless the bank collected.
    const bool banco = r.CobBan && !r.CobCia;
    if (cobrado)
        return r.Cobrador == parte || r.SubAgente == r.Cobrador || banco;
    return banco || r.Cobrador == parte;
}

// ---------------------------------------------------------------------------------------
// Building

int TLiqSubagente::incluyeRecibos(int liq, const CriteriosLiquidacion &c, bool cobrados)
{
    const int parte = Lee(liq).Parte;
    const QString sit = cobrados ? QStringLiteral("C") : QStringLiteral("A");
    // A receipt collected at the office, without collector, is taken only by hand.
    QStringList cobro;
    // Each ticked way of collecting adds one alternative, and they are joined with OR further
    // down. With none ticked there is nothing to take, so the method returns 0 before any SQL is
    // run. Cancelled receipts skip this filter altogether.
    if (cobrados) {
        if (c.cobrador)
            cobro << QStringLiteral("COALESCE(r.Cobrador, 0) <> 0");
        if (c.cobradoCia)
            cobro << QStringLiteral("COALESCE(r.CobCia, 0) <> 0");
        if (c.remesaBanco)
            cobro << QStringLiteral("(COALESCE(r.CobBan, 0) <> 0 AND COALESCE(r.CobCia, 0) = 0)");
        if (cobro.isEmpty())
            return 0;
    }
    db::Params p{{QStringLiteral(":l"), liq}};
    // The party's commission: its sub-agent side, its collector side, or both.
    QStringList comision;
    // Builds one sum per commission column, in the order Por, Com, Ir that ends kColumnasCobrado.
    // The first reads: CASE WHEN r.SubAgente = :pPorS THEN COALESCE(r.PorS, 0) ELSE 0 END, plus
    // the same for r.Cobrador with :pPorC and r.PorC. This is comisionDe written in SQL, so the
    // two must change together or the check will rewrite rows that were just built.
    for (const char *campo : {"Por", "Com", "IR"}) {
        QStringList sumandos;
        for (const QString &lado : {QStringLiteral("S"), QStringLiteral("C")}) {
            const QString nombre = QStringLiteral(":p%1%2").arg(QLatin1String(campo), lado);
            p.append({nombre, parte});
            sumandos << QStringLiteral("CASE WHEN r.%1 = %2 THEN COALESCE(r.%3%4, 0) ELSE 0 END")
                            .arg(lado == QLatin1String("S") ? QStringLiteral("SubAgente")
                                                            : QStringLiteral("Cobrador"),
                                 nombre, QLatin1String(campo), lado);
        }
        comision << sumandos.join(QStringLiteral(" + "));
    }
    // The party's half of the query: its side's situation and dates.
    const auto mitad = [&](const QString &lado) {
        // The parameter names end in the side's letter because both halves go into one statement
        // and each binds its own values.
        const QString quien = QStringLiteral(":quien") + lado;
        p.append({quien, parte});
        QString s = QStringLiteral("(r.%1 = %2 AND r.Sit%3 = '%4'")
                        .arg(lado == QLatin1String("S") ? QStringLiteral("SubAgente")
                                                        : QStringLiteral("Cobrador"),
                             quien, lado, sit);
        // By effect date both halves test the same r.Efecto; otherwise each tests the date of its
        // own situation, FSitS or FSitC. Both limits are inclusive, and an invalid date leaves
        // that end open.
        const QString campo =
            c.porEfecto ? QStringLiteral("r.Efecto") : QStringLiteral("r.FSit") + lado;
        if (c.desde.isValid()) {
            s += QStringLiteral("\nAND %1 >= :desde%2").arg(campo, lado);
            p.append({QStringLiteral(":desde") + lado, c.desde});
        }
        if (c.hasta.isValid()) {
            s += QStringLiteral("\nAND %1 <= :hasta%2").arg(campo, lado);
            p.append({QStringLiteral(":hasta") + lado, c.hasta});
        }
        return s + QLatin1Char(')');
    };
    // The SELECT list below follows the column list by position. Its last common value, 0, is
    // Entrega, which VerificaLiquidacion later fills from the receipt. The CAST gives :l a type,
    // as a parameter standing alone in a select list has no column to take one from.
    const QString destino = cobrados ? Tipo().Cobrados : Tipo().Anulados;
    // One statement writes the rows the page does not hold yet, in the receipts' order.
    QString sql =
        QStringLiteral("INSERT INTO %1 (%2)\nSELECT CAST(:l AS INTEGER), r.Codigo, r.Poliza, "
                       "COALESCE(r.Tomador, 0), NULLIF(p.Poliza, ''), NULLIF(r.RecCia, ''), "
                       "COALESCE(r.Total, 0), 0")
            .arg(destino,
                 (cobrados ? kColumnasCobrado : kColumnasAnulado).join(QStringLiteral(", ")));
    if (cobrados)
        sql += QStringLiteral(", ") + comision.join(QStringLiteral(", "));
    // Poliza is joined strictly, so a receipt whose policy does not exist is not taken in bulk.
    // The outer brackets hold the two halves together; without them the AND conditions added next
    // would bind to the collector half only.
    sql += QStringLiteral("\nFROM Recibo r, Poliza p\nWHERE r.Poliza = p.Codigo\nAND (") +
           mitad(QStringLiteral("S")) + QStringLiteral("\nOR ") + mitad(QStringLiteral("C")) +
           QStringLiteral(")");
    if (cobrados)
        sql += QStringLiteral("\nAND (") + cobro.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    // Leaves out receipts already on this settlement's page, so running the inclusion again adds
    // only new ones and never a duplicate. Receipts on another settlement's page are not looked at
    // here.
    sql += QStringLiteral("\nAND NOT EXISTS (SELECT 1 FROM %1 d WHERE d.Liq = :l2 AND d.Recibo "
                          "= r.Codigo)\nORDER BY r.Codigo")
               .arg(destino);
    p.append({QStringLiteral(":l2"), liq});
    return Base().exec(sql, p);
}

int TLiqSubagente::IncluyeRecibosCobrados(int liq, const CriteriosLiquidacion &c)
{
    return incluyeRecibos(liq, c, true);
}

int TLiqSubagente::IncluyeRecibosAnulados(int liq, const CriteriosLiquidacion &c)
{
    return incluyeRecibos(liq, c, false);
}

int TLiqSubagente::IncluyePagosSiniestro(int liq, const CriteriosLiquidacion &c)
{
    // The payment is matched through its claim's sub-agent alone; the collector plays no part in
    // claims. Only payments in situation P with Abonar set are taken, and :si serves that test as
    // well as the optional one on Pagado.
    db::Params p{{QStringLiteral(":parte"), Lee(liq).Parte}, {QStringLiteral(":si"), true}};
    QString sql =
        QStringLiteral("SELECT sp.Codigo, sp.Siniestro, s.Tomador, s.Poliza, p.Poliza AS Pol, "
                       "s.SinCia\n"
                       "FROM SinPag sp, Siniestr s, Poliza p\n"
                       "WHERE sp.Siniestro = s.Codigo AND s.Poliza = p.Codigo\n"
                       "AND s.SubAgente = :parte\n"
                       "AND sp.SitS = 'P' AND sp.Abonar = :si");
    // As on the insurer side, "only paid" keeps the payments marked paid.
    if (c.soloPagados)
        sql += QStringLiteral("\nAND sp.Pagado = :si");
    if (c.desde.isValid()) {
        sql += QStringLiteral("\nAND sp.FecS >= :desde");
        p.append({QStringLiteral(":desde"), c.desde});
    }
    if (c.hasta.isValid()) {
        sql += QStringLiteral("\nAND sp.FecS <= :hasta");
        p.append({QStringLiteral(":hasta"), c.hasta});
    }
    static const QStringList columnas{QStringLiteral("Liq"),       QStringLiteral("Pago"),
                                      QStringLiteral("Tomador"),   QStringLiteral("Poliza"),
                                      QStringLiteral("Siniestro"), QStringLiteral("Pol"),
                                      QStringLiteral("SinCia")};
    // The lambda returns its values in the order of columnas, which is not the order of the
    // SELECT. Every row yields a value, so the lambda itself never leaves one out.
    return IncluyeFilas(sql, p, QStringLiteral("sp.Codigo"), Tipo().Siniestros, "Pago", liq,
                        columnas, [&](const db::ResultSet &rs, int i) {
                            Columnas cols(rs);
                            const Col f(cols, i);
                            return std::optional<QVariantList>(
                                {liq, f.entero("Codigo"), f.entero("Tomador"), f.entero("Poliza"),
                                 f.entero("Siniestro"), nulo(f.texto("Pol")),
                                 nulo(f.texto("SinCia"))});
                        });
}

// ---------------------------------------------------------------------------------------
// Manual inclusion

QString TLiqSubagente::IncluyeCobrado(int liq, int recibo)
{
    return incluyeRecibo(liq, recibo, true);
}

QString TLiqSubagente::IncluyeAnulado(int liq, int recibo)
{
    return incluyeRecibo(liq, recibo, false);
}

QString TLiqSubagente::incluyeRecibo(int liq, int recibo, bool cobrado)
{
    // The settlement's state is tested before anything is read or written; a text that is not
    // empty is handed straight to the caller.
    if (QString m = CompruebaAbierta(liq); !m.isEmpty())
        return m;
    const int parte = Lee(liq).Parte;
    // The LEFT JOIN still finds a receipt whose policy is missing, so the refusal "Recibo no
    // existe" is kept for a receipt that really is not there. The missing policy is reported later
    // by VerificaLiquidacion.
    const db::ResultSet rs = Base().select(
        QStringLiteral("SELECT %1 FROM Recibo r LEFT JOIN Poliza p ON p.Codigo = r.Poliza WHERE "
                       "r.Codigo = :c")
            .arg(QLatin1String(kColumnasRecibo)),
        {{QStringLiteral(":c"), recibo}});
    if (rs.rows.isEmpty())
        return QStringLiteral("Recibo no existe");
    Columnas cols(rs);
    const Col f(cols, 0);
    if (f.entero("SubAgente") != parte && f.entero("Cobrador") != parte)
        return QStringLiteral("Elija Recibos del Sub/Agente o Cobrador a liquidar.");
    const QString sit = cobrado ? QStringLiteral("C") : QStringLiteral("A");
    if (f.texto("SitS") != sit && f.texto("SitC") != sit)
        return cobrado ? QStringLiteral("Recibo seleccionado no esta cobrado.")
                       : QStringLiteral("Recibo seleccionado no esta anulado.");
    const QString destino = cobrado ? Tipo().Cobrados : Tipo().Anulados;
    // Looks only at this settlement's page, which is what keeps the same receipt from being
    // counted twice in its totals.
    if (ExisteRegistroY(destino, QStringLiteral("Liq"), liq, QStringLiteral("Recibo"), recibo))
        return QStringLiteral("Recibo seleccionado ya está incluido en liquidación.");
    const QStringList &columnas = cobrado ? kColumnasCobrado : kColumnasAnulado;
    // Here Entrega is taken from the receipt at once, while the bulk inclusion writes 0 and leaves
    // it to the check.
    const QVariantList valores = filaRecibo(liq, f, cobrado, parte, f.dinero("Entrega"));
    db::Params p;
    // The values have no names and are bound by position to the question marks, 8 or 11 of them,
    // one for each column in the list.
    for (const QVariant &v : valores)
        p.append({QString(), v});
    Base().exec(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(destino, columnas.join(QStringLiteral(", ")),
                 QStringList(columnas.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
        p);
    // Has to follow the INSERT, so that the new row is part of the recalculated totals.
    CalculaLiquidacion(liq);
    return {};
}

QString TLiqSubagente::IncluyePago(int liq, int pago)
{
    if (QString m = CompruebaAbierta(liq); !m.isEmpty())
        return m;
    const int parte = Lee(liq).Parte;
    const db::ResultSet rs = Base().select(
        QStringLiteral("SELECT sp.Codigo, sp.Siniestro, sp.Abonar, sp.SitS, s.SubAgente, "
                       "s.Tomador, s.Poliza, s.SinCia, p.Poliza AS Pol FROM SinPag sp "
                       "LEFT JOIN Siniestr s ON s.Codigo = sp.Siniestro "
                       "LEFT JOIN Poliza p ON p.Codigo = s.Poliza WHERE sp.Codigo = :c"),
        {{QStringLiteral(":c"), pago}});
    if (rs.rows.isEmpty())
        return QStringLiteral("Pago NO encontrado.");
    Columnas cols(rs);
    const Col f(cols, 0);
    // The claim is joined with LEFT JOIN, so a payment without one reads sub-agent 0 and is
    // refused here for any party other than 0.
    if (f.entero("SubAgente") != parte)
        return QStringLiteral("Elija Pagos de Siniestros del Sub/Agente a liquidar.");
    if (!f.logico("Abonar") || f.texto("SitS") == QLatin1String("L"))
        return QStringLiteral("Seleccione Pagos de Siniestros pendientes de recobrar.");
    if (ExisteRegistroY(Tipo().Siniestros, QStringLiteral("Liq"), liq, QStringLiteral("Pago"),
                        pago))
        return QStringLiteral("Pago seleccionado ya está incluido en liquidación.");
    Base().exec(QStringLiteral("INSERT INTO %1 (Liq, Pago, Siniestro, Pol, Poliza, Tomador, "
                               "SinCia) VALUES (:l, :p, :s, :pol, :po, :t, :sc)")
                    .arg(Tipo().Siniestros),
                {{QStringLiteral(":l"), liq},
                 {QStringLiteral(":p"), pago},
                 {QStringLiteral(":s"), f.entero("Siniestro")},
                 {QStringLiteral(":pol"), nulo(f.texto("Pol"))},
                 {QStringLiteral(":po"), f.entero("Poliza")},
                 {QStringLiteral(":t"), f.entero("Tomador")},
                 {QStringLiteral(":sc"), nulo(f.texto("SinCia"))}});
    CalculaLiquidacion(liq);
    return {};
}

QString TLiqSubagente::IncluyeAnticipo(int liq, int entrega)
{
    if (QString m = CompruebaAbierta(liq); !m.isEmpty())
        return m;
    const int parte = Lee(liq).Parte;
    const db::ResultSet rs =
        Base().select(QStringLiteral("SELECT Liq, Subagente FROM Entrega WHERE Codigo = :c"),
                      {{QStringLiteral(":c"), entrega}});
    if (rs.rows.isEmpty())
        return QStringLiteral("Entrega NO encontrada.");
    // A NULL Liq reads as 0, and both mean that the Entrega row is still free. The UPDATE below
    // applies the same rule with COALESCE.
    if (rs.rows[0].value(0).toInt() != 0)
        return QStringLiteral("Entrega utlizada.");
    if (rs.rows[0].value(1).toInt() != parte)
        return QStringLiteral("Entrega no pertenece al subagente o cobrador.");
    // Taken only while still free: another settlement may have taken it meanwhile.
    if (Base().exec(QStringLiteral("UPDATE Entrega SET Liq = :l WHERE Codigo = :c AND "
                                   "COALESCE(Liq, 0) = 0"),
                    {{QStringLiteral(":l"), liq}, {QStringLiteral(":c"), entrega}}) == 0)
        return QStringLiteral("Entrega utlizada.");
    CalculaLiquidacion(liq);
    return {};
}

// ---------------------------------------------------------------------------------------
// The check before settling

QStringList TLiqSubagente::VerificaLiquidacion(int liq, bool *errores)
{
    // Returns the report's lines: a heading for each of the three sections, then one line per
    // faulty row. Rows that pass and differ from their records are brought up to date on the way.
    const int parte = Lee(liq).Parte;
    QStringList lineas;
    bool alguno = false;
    const QString guiones(32, QLatin1Char('-'));
    constexpr int kPagina = 5000;
    // One transaction spans the three sections, so the refreshed rows are kept together at the
    // commit or not at all if an exception leaves the method first.
    db::Transaction tx(Base());

    for (const bool cobrados : {true, false}) {
        const QString t = cobrados ? Tipo().Cobrados : Tipo().Anulados;
        const QString sit = cobrados ? QStringLiteral("C") : QStringLiteral("A");
        lineas << (cobrados ? QStringLiteral("- Cobrados ") : QStringLiteral("- Anulados ")) +
                      guiones;
        // Starts afresh for each page of receipts: an error among the collected ones does not stop
        // the cancelled ones from being refreshed. The variable alguno gathers the result of all
        // sections.
        bool error = false;
        // Only rows that differ from their receipt are written. The rows are read in pages
        // by their key ("+" keeps the Liq;Pol index, which would sort every page, unused).
        QStringList set{QStringLiteral("Poliza"), QStringLiteral("Pol"),
                        QStringLiteral("RecCia"), QStringLiteral("Tomador"),
                        QStringLiteral("Total"),  QStringLiteral("Entrega")};
        // The order here is Com, Por, Ir, not the Por, Com, Ir of kColumnasCobrado. The values
        // added to v further down follow this order; changing only one of them would write the
        // percentage into the amount.
        if (cobrados)
            set << QStringLiteral("Com") << QStringLiteral("Por") << QStringLiteral("Ir");
        db::GroupedUpdate reescribe(Base(), t, QStringLiteral("Codigo"), set);
        // Columns starting with L are the copies held in the settlement row; the others are the
        // live receipt and policy. Both joins are LEFT so that a row whose receipt or policy has
        // gone still comes back, with NULL keys, and can be reported instead of dropping out
        // unnoticed.
        db::readPages(
            Base(),
            QStringLiteral("SELECT l.Codigo AS Fila, l.Recibo AS Rec, l.Poliza AS LPoliza, l.Pol "
                           "AS LPol, l.RecCia AS LRecCia, l.Tomador AS LTomador, l.Total AS "
                           "LTotal, l.Entrega AS LEntrega%2, r.Codigo AS RCod, r.Poliza, "
                           "r.SubAgente, r.Cobrador, r.SitS, r.SitC, r.RecCia, r.Tomador, "
                           "r.Total, r.Entrega, r.PorS, r.ComS, r.IRS, r.PorC, r.ComC, r.IRC, "
                           "p.Codigo AS PolCod, p.Poliza AS Pol FROM %1 l LEFT JOIN Recibo r ON "
                           "r.Codigo = l.Recibo LEFT JOIN Poliza p ON p.Codigo = r.Poliza WHERE "
                           "+l.Liq = :l")
                .arg(t, cobrados ? QStringLiteral(", l.Com AS LCom, l.Por AS LPor, l.Ir AS LIr")
                                 : QString()),
            {{QStringLiteral(":l"), liq}}, QStringLiteral("l.Codigo"), 0, kPagina,
            [&](const db::ResultSet &rs) {
                Columnas cols(rs);
                for (int i = 0; i < rs.rows.size(); ++i) {
                    const Col f(cols, i);
                    // The texts are made only for a row in error.
                    const auto num = [&] {
                        return QStringLiteral("ERROR: Recibo Nº ") +
                               QString::number(f.entero("Rec"));
                    };
                    const bool esSub = f.entero("SubAgente") == parte;
                    const bool esCob = f.entero("Cobrador") == parte;
                    QString msg;
                    // The order of the tests matters. A missing receipt leaves its other columns
                    // NULL, which would read as a foreign party, so it is tested first. For a
                    // party on both sides only SitS is tested; SitC decides only when the party is
                    // the collector and not the sub-agent.
                    if (f.v("RCod").isNull())
                        msg = num() + QStringLiteral(" no encontrado.");
                    else if (!esSub && !esCob)
                        msg = num() + QStringLiteral(" no pertenecen al sub/agente o cobrador.");
                    else if ((esSub && f.texto("SitS") != sit) ||
                             (esCob && !esSub && f.texto("SitC") != sit))
                        msg = num() + (cobrados ? QStringLiteral(" no cobrado.")
                                                : QStringLiteral(" no anulado."));
                    else if (f.v("PolCod").isNull())
                        msg = num() + QStringLiteral(", póliza nº ") +
                              QString::number(f.entero("Poliza")) +
                              QStringLiteral(" no encontrada.");
                    if (!msg.isEmpty()) {
                        lineas << msg;
                        error = true;
                        continue;
                    }
                    // After the first error the remaining rows are still checked, so the report is
                    // complete, but no more of them are refreshed. If rows 1 and 3 differ and row
                    // 2 is faulty, row 1 is rewritten and row 3 is not.
                    if (error)
                        continue;
                    bool igual = f.entero("LPoliza") == f.entero("Poliza") &&
                                 f.texto("LPol") == f.texto("Pol") &&
                                 f.texto("LRecCia") == f.texto("RecCia") &&
                                 f.entero("LTomador") == f.entero("Tomador") &&
                                 f.dinero("LTotal") == f.dinero("Total") &&
                                 f.dinero("LEntrega") == f.dinero("Entrega");
                    Comision c;
                    if (cobrados) {
                        c = comisionDe(f, parte);
                        // The commission is worked out again from the receipt's present columns,
                        // so a percentage or amount changed after the inclusion shows up here.
                        // Adding 1 to both percentages is needed because qFuzzyCompare is relative
                        // and has no tolerance at zero: 0 against 1e-15 would differ, while 1
                        // against 1 + 1e-15 is equal.
                        igual = igual && f.dinero("LCom") == c.Com &&
                                qFuzzyCompare(1 + f.v("LPor").toDouble(), 1 + c.Por) &&
                                f.dinero("LIr") == c.Ir;
                    }
                    if (igual)
                        continue;
                    // These values go by position with the names in set, and Fila, the row's own
                    // key, tells GroupedUpdate which row to write.
                    QVariantList v{f.entero("Poliza"),
                                   nulo(f.texto("Pol")),
                                   nulo(f.texto("RecCia")),
                                   f.entero("Tomador"),
                                   QVariant::fromValue(f.dinero("Total")),
                                   QVariant::fromValue(f.dinero("Entrega"))};
                    if (cobrados)
                        v << QVariant::fromValue(c.Com) << c.Por << QVariant::fromValue(c.Ir);
                    reescribe.add(f.entero("Fila"), v);
                }
                // Sends what this page has gathered; after the last page no later call would do
                // it.
                reescribe.send();
                return true;
            });
        alguno = alguno || error;
    }

    lineas << QStringLiteral("- Siniestros ") + guiones;
    bool error = false;
    // Read in one go rather than in pages, again with LEFT JOINs so that broken links come back as
    // NULL keys.
    const db::ResultSet filas = Base().select(
        QStringLiteral("SELECT l.Codigo AS Fila, l.Pago AS LPago, l.Siniestro AS LSin, "
                       "sp.Codigo AS PagCod, sp.Siniestro, sp.SitS, s.Codigo AS SinCod, "
                       "s.SubAgente, s.Poliza, s.Tomador, s.SinCia, p.Codigo AS PolCod, p.Poliza "
                       "AS Pol FROM %1 l LEFT JOIN SinPag sp ON sp.Codigo = l.Pago LEFT JOIN "
                       "Siniestr s ON s.Codigo = sp.Siniestro LEFT JOIN Poliza p ON p.Codigo = "
                       "s.Poliza WHERE l.Liq = :l ORDER BY l.Pol, l.Codigo")
            .arg(Tipo().Siniestros),
        {{QStringLiteral(":l"), liq}});
    Columnas cols(filas);
    for (int i = 0; i < filas.rows.size(); ++i) {
        const Col f(cols, i);
        const QString pg = QStringLiteral(", Pago Nº ") + QString::number(f.entero("LPago"));
        QString msg;
        // Without the payment its claim is unknown, so the message falls back on the claim number
        // copied into the settlement row. When the payment exists, its present claim number is
        // used instead.
        if (f.v("PagCod").isNull()) {
            msg = QStringLiteral("ERROR: Siniestro Nº ") + QString::number(f.entero("LSin")) + pg +
                  QStringLiteral(" no encontrado.");
        } else {
            const QString sin =
                QStringLiteral("ERROR: Siniestro Nº ") + QString::number(f.entero("Siniestro"));
            if (f.v("SinCod").isNull())
                msg = sin + QStringLiteral(" no encontrado.");
            else if (f.entero("SubAgente") != parte)
                msg = sin + pg + QStringLiteral(" no pertenece al sub/agente.");
            else if (f.texto("SitS") != QLatin1String("P"))
                msg = sin + pg + QStringLiteral(" no está pendiente de liquidar.");
            else if (f.v("PolCod").isNull())
                msg = sin + QStringLiteral(", póliza nº ") + QString::number(f.entero("Poliza")) +
                      QStringLiteral(" no encontrada.");
        }
        if (!msg.isEmpty()) {
            lineas << msg;
            error = true;
        } else if (!error) {
            // Runs for each correct row until the section's first error, whether or not the row
            // has changed, unlike the receipts, which are compared first.
            Base().exec(QStringLiteral("UPDATE %1 SET Siniestro = :s, Tomador = :t, Poliza = :p, "
                                       "Pol = :pol, SinCia = :sc WHERE Codigo = :c")
                            .arg(Tipo().Siniestros),
                        {{QStringLiteral(":s"), f.entero("Siniestro")},
                         {QStringLiteral(":t"), f.entero("Tomador")},
                         {QStringLiteral(":p"), f.entero("Poliza")},
                         {QStringLiteral(":pol"), nulo(f.texto("Pol"))},
                         {QStringLiteral(":sc"), nulo(f.texto("SinCia"))},
                         {QStringLiteral(":c"), f.entero("Fila")}});
        }
    }
    alguno = alguno || error;
    // Reached with or without errors, so the rows refreshed before an error stay refreshed. The
    // caller learns of errors from the lines and, if it passed a pointer, from the flag.
    tx.commit();
    if (errores)
        *errores = alguno;
    return lineas;
}

// ---------------------------------------------------------------------------------------
// Settling and reversing

QString TLiqSubagente::ReciboPendiente(int parte, bool cobrados, db::Params &p) const
{
    // Each side is tested together with its own situation, so a receipt whose sub-agent is the
    // party is not pending merely because another collector's side is in C. The text is an OR
    // without outer brackets: put it in brackets before joining it to other conditions. The values
    // for :pends and :pendc are added to p here.
    const QString sit = cobrados ? QStringLiteral("'C'") : QStringLiteral("'A'");
    p.append({QStringLiteral(":pends"), parte});
    p.append({QStringLiteral(":pendc"), parte});
    return QStringLiteral("(r.SubAgente = :pends AND r.SitS = %1) OR (r.Cobrador = :pendc AND "
                          "r.SitC = %1)")
        .arg(sit);
}

int TLiqSubagente::MarcaRecibos(int liq, int parte, bool cobrados, bool liquidar,
                                const QDate &feLiq)
{
    // Settling takes C to L and A to B; reversing goes the other way. The letter a side leaves is
    // also the condition for writing it, so a second run finds nothing more to change.
    const QString pendiente = cobrados ? QStringLiteral("C") : QStringLiteral("A");
    const QString liquidado = cobrados ? QStringLiteral("L") : QStringLiteral("B");
    // Each side of the party: settling keeps its situation's date in Fec and dates the
    // settled situation; reversing puts the kept date back. A party that is both the
    // sub-agent and the collector has both sides settled, or the collector side would be
    // found and settled again. Only a side still in the situation it leaves is written; both
    // sides in one statement, so that each receipt is written once.
    db::Params p{{QStringLiteral(":l"), liq}};
    // Every value has a name of its own: a condition is repeated in each CASE of its side.
    const auto valor = [&](const QVariant &v) {
        // The number is the list's length before adding, so it grows with each value and no name
        // repeats. With :l already in the list, the first one is :v1.
        const QString n = QStringLiteral(":v%1").arg(p.size());
        p.append({n, v});
        return n;
    };
    QStringList set, donde;
    for (const QString &lado : {QStringLiteral("S"), QStringLiteral("C")}) {
        const auto cond = [&] {
            return QStringLiteral("%1 = %2 AND Sit%3 = %4")
                .arg(lado == QLatin1String("S") ? QStringLiteral("SubAgente")
                                                : QStringLiteral("Cobrador"),
                     valor(parte), lado, valor(liquidar ? pendiente : liquidado));
        };
        // A side that does not meet its condition keeps its present value through the ELSE. This
        // is needed because the WHERE lets a receipt in when either side qualifies, and the other
        // side may belong to someone else.
        const auto caso = [&](const QString &campo, const QString &nuevo) {
            return QStringLiteral("%1 = CASE WHEN %2 THEN %3 ELSE %1 END")
                .arg(campo, cond(), nuevo);
        };
        const QString sit = QStringLiteral("Sit") + lado, fsit = QStringLiteral("FSit") + lado,
                      fec = QStringLiteral("Fec") + lado;
        set << caso(sit, valor(liquidar ? liquidado : pendiente));
        // In standard SQL every right-hand side sees the row as it was before the UPDATE, so the
        // old date can be copied and replaced in one statement. Collected on 5 March and settled
        // on 31 March: Fec becomes 5 March and FSit 31 March. Reversing puts 5 March back into
        // FSit and clears Fec. An invalid feLiq writes NULL as the settled date.
        if (liquidar)
            set << caso(fec, fsit)
                << caso(fsit, valor(feLiq.isValid() ? QVariant(feLiq) : QVariant()));
        else
            set << caso(fsit, fec) << caso(fec, QStringLiteral("NULL"));
        donde << QLatin1Char('(') + cond() + QLatin1Char(')');
    }
    const QString pagina = cobrados ? Tipo().Cobrados : Tipo().Anulados;
    // Only reversing adds this further condition. It is given p, the same list the statement is
    // run with, so it has to be built before the call to exec.
    const QString otra =
        liquidar ? QString()
                 : QStringLiteral(" AND ") + NoLiquidadoPorOtra(pagina, "Recibo",
                                                                QStringLiteral("Recibo.Codigo"),
                                                                liq, parte, p);
    // The brackets around the two sides keep the OR from escaping the limit to receipts on this
    // settlement's page.
    return Base().exec(
        QStringLiteral("UPDATE Recibo SET %1 WHERE (%2) AND Codigo IN (SELECT "
                       "Recibo FROM %3 WHERE Liq = :l)%4")
            .arg(set.join(QStringLiteral(", ")), donde.join(QStringLiteral(" OR ")), pagina, otra),
        p);
}
