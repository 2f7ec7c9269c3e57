/*
 * Builds the chain of rows behind a receipt on one database: insurer, product and commission rows,
 * parties, policy, and the receipt itself. Each typed method picks a code with siguiente where its
 * table has one, turns its struct into a map of columns and passes it to inserta, the single place
 * that writes. Order matters: a product needs its insurer's code, a policy those of its product
 * and parties, and recibo reads the policy row to copy from it. The object holds only a reference
 * to the database, which must outlive it.
 */
#include "DatosRecibos.h"

#include "core/DApp.h"
#include "platform/db/Database.h"

#include <QStringList>

namespace test {

namespace {

// A1 ... A8 from a short list: the years not given repeat the last one.
QVariantMap anualidades(const QVector<double> &anos)
{
    // The index is clamped to the last element, so {5, 4} gives A1 = 5 and A2 to A8 = 4. Without
    // the clamp, value() would answer 0 for the missing years. Elements after the eighth are
    // ignored.
    QVariantMap m;
    for (int i = 0; i < 8; ++i)
        m.insert(QStringLiteral("A%1").arg(i + 1),
                 anos.isEmpty() ? 0.0 : anos.value(std::min<int>(i, anos.size() - 1)));
    return m;
}

// Amounts are bound as plain doubles in euros, the form in which the inserts of this class write
// money.
double euros(Money m)
{
    return m.toDouble();
}

} // namespace

// DApp must exist and have its database open by now, because the reference is bound here and
// cannot be changed later.
DatosRecibos::DatosRecibos() : m_base(DApp->Base()) {}

DatosRecibos::DatosRecibos(db::Database &base) : m_base(base) {}

int DatosRecibos::siguiente(const QString &tabla, int dado)
{
    // A given code is used without a look at the table; 0 or less asks for the highest Codigo plus
    // one, which is 1 when the table is empty. The table must have a Codigo column.
    if (dado > 0)
        return dado;
    return m_base.scalar(QStringLiteral("SELECT MAX(Codigo) FROM %1").arg(tabla)).toInt() + 1;
}

// Names and markers are built in the same pass over the map, so the nth column always meets the
// nth marker even though the map is sorted by key and not in the order written. Two fields become
// "INSERT INTO T (A, B) VALUES (:v0, :v1)". Values are bound, but table and column names go into
// the text as they are and must come from the test's own code.
qint64 DatosRecibos::inserta(const QString &tabla, const QVariantMap &campos)
{
    QStringList nombres, marcas;
    db::Params params;
    int i = 0;
    for (auto it = campos.begin(); it != campos.end(); ++it, ++i) {
        nombres << it.key();
        const QString marca = QStringLiteral("v%1").arg(i);
        marcas << QLatin1Char(':') + marca;
        params.append({marca, it.value()});
    }
    m_base.exec(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(tabla, nombres.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))),
        params);
    // Meaningful only for tables that number their own rows; the methods that choose a Codigo
    // ignore it and return their own.
    return m_base.lastInsertId();
}

QVariant DatosRecibos::lee(const QString &tabla, int codigo, const QString &campo)
{
    // Only the value is bound; field and table become part of the SQL text. An absent row and a
    // NULL field both read as a null value, so a test that must tell them apart needs another
    // query.
    const db::ResultSet rs =
        m_base.select(QStringLiteral("SELECT %1 FROM %2 WHERE Codigo = :c").arg(campo, tabla),
                      {{QStringLiteral("c"), codigo}});
    return rs.rows.isEmpty() ? QVariant() : rs.rows.first().value(0);
}

int DatosRecibos::compania(const CompaniaPrueba &c)
{
    const int codigo = siguiente(QStringLiteral("Compania"), c.codigo);
    inserta(QStringLiteral("Compania"), {{"Codigo", codigo},
                                         {"Compania", c.nombre},
                                         {"Estado", QStringLiteral("A")},
                                         {"Retencion", c.retencion},
                                         {"LiqDia", c.liqDia}});
    return codigo;
}

int DatosRecibos::proveedor(const ProveedorPrueba &p)
{
    const int codigo = siguiente(QStringLiteral("Proveedo"), p.codigo);
    inserta(QStringLiteral("Proveedo"), {{"Codigo", codigo},
                                         {"Proveedor", p.nombre},
                                         {"Estado", QStringLiteral("A")},
                                         {"Retencion", p.retencion}});
    return codigo;
}

int DatosRecibos::producto(const ProductoPrueba &p)
{
    const int codigo = siguiente(QStringLiteral("Ramo"), p.codigo);
    // compania is stored as given, and a policy does not take its insurer from here: poliza needs
    // the same code in its own compania field.
    inserta(QStringLiteral("Ramo"), {{"Codigo", codigo},
                                     {"Ramo", p.nombre},
                                     {"Compania", p.compania},
                                     {"Tipo", p.tipo},
                                     {"Estado", QStringLiteral("A")},
                                     {"PNT", p.pnt},
                                     {"FijPol", euros(p.fijPol)}});
    return codigo;
}

int DatosRecibos::tipoPrima(const QString &nombre)
{
    const int codigo = siguiente(QStringLiteral("Prima"), 0);
    inserta(QStringLiteral("Prima"), {{"Codigo", codigo}, {"Prima", nombre}});
    return codigo;
}

void DatosRecibos::comisionPrima(int ramo, int prima, const QVector<double> &anos)
{
    // The map starts with the eight yearly percentages and the key columns are added to it. The
    // row is identified by product and premium type, so there is no code to return.
    QVariantMap m = anualidades(anos);
    m.insert(QStringLiteral("Ramo"), ramo);
    m.insert(QStringLiteral("Prima"), prima);
    inserta(QStringLiteral("RamPri"), m);
}

void DatosRecibos::comisionGrupo(const ComisionGrupoPrueba &c)
{
    // Same yearly columns as in comisionPrima, but keyed by product and sub-agent group; the row
    // applies to a sub-agent whose gruCom matches.
    QVariantMap m = anualidades(c.anos);
    m.insert(QStringLiteral("Ramo"), c.ramo);
    m.insert(QStringLiteral("GruCom"), c.gruCom);
    m.insert(QStringLiteral("PNCT"), c.pnct);
    m.insert(QStringLiteral("ApliComCob"), c.apliComCob);
    m.insert(QStringLiteral("ComCob"), c.comCob);
    m.insert(QStringLiteral("MinCob"), euros(c.minCob));
    m.insert(QStringLiteral("MaxCob"), euros(c.maxCob));
    inserta(QStringLiteral("RamCom"), m);
}

int DatosRecibos::subagente(const ColaboradorPrueba &c)
{
    const int codigo = siguiente(QStringLiteral("Subagent"), c.codigo);
    inserta(QStringLiteral("Subagent"), {{"Codigo", codigo},
                                         {"Subagente", c.nombre},
                                         {"Estado", QStringLiteral("A")},
                                         {"Comision", c.comision},
                                         {"GruCom", c.gruCom},
                                         {"Ret", c.ret},
                                         {"ComisionPro", c.comisionPro},
                                         {"ComisionCar", c.comisionCar}});
    return codigo;
}

int DatosRecibos::cliente(const QString &nombre)
{
    // Writes just the code and the display name, enough for a policy holder; test::cliente fills
    // the rest of the client's columns.
    const int codigo = siguiente(QStringLiteral("Cliente"), 0);
    inserta(QStringLiteral("Cliente"), {{"Codigo", codigo}, {"Cliente", nombre}});
    return codigo;
}

int DatosRecibos::poliza(const PolizaPrueba &p)
{
    const int codigo = siguiente(QStringLiteral("Poliza"), p.codigo);
    // The dates fall back in sequence: with only fecAlta = 1 January 2024, the effect is that day
    // and the expiry 1 January 2025. The expiry is counted from the resolved effect date, so
    // giving efeRecibo alone moves both.
    const QDate efecto = p.efeRecibo.isValid() ? p.efeRecibo : p.fecAlta;
    const QDate vto = p.vtoRecibo.isValid() ? p.vtoRecibo : efecto.addYears(1);
    // An explicit total wins even when it is zero, which is why it is optional and not compared
    // with 0. Otherwise the five amounts are added with their signs: a premium of 300 with
    // bonifica -20 and impuesto 10 gives 290, so a discount has to be passed as negative.
    const Money total =
        p.total ? *p.total : p.prima + p.bonifica + p.consorcio + p.impuesto + p.recExt;
    inserta(QStringLiteral("Poliza"), {{"Codigo", codigo},
                                       {"Poliza", p.poliza},
                                       {"Clase", QStringLiteral("I")},
                                       {"Compania", p.compania},
                                       {"Ramo", p.ramo},
                                       {"Tomador", p.tomador},
                                       {"SubAgente", p.subAgente},
                                       {"Cobrador", p.cobrador},
                                       {"Proveedor", p.proveedor},
                                       {"Inspector", p.inspector},
                                       {"Sit", p.sit},
                                       {"Recibo", p.recibo},
                                       {"ForPago", p.forPago},
                                       {"FecAlta", p.fecAlta},
                                       {"EfeRecibo", efecto},
                                       {"VtoRecibo", vto},
                                       {"RecCia", p.recCia.isEmpty() ? QVariant() : p.recCia},
                                       {"Prima", euros(p.prima)},
                                       {"Bonifica", euros(p.bonifica)},
                                       {"Consorcio", euros(p.consorcio)},
                                       {"Impuesto", euros(p.impuesto)},
                                       {"RecExt", euros(p.recExt)},
                                       {"Total", euros(total)},
                                       {"Comision", euros(p.comision)},
                                       {"CobCia", p.cobCia},
                                       {"CobBan", p.cobBan}});
    return codigo;
}

void DatosRecibos::primaPoliza(int poliza, int prima, Money importe, Money bonifica)
{
    // Adds the premium item only; the policy's own Prima and Total stay as poliza wrote them, so a
    // test that wants them to agree must pass matching amounts.
    inserta(QStringLiteral("PolPri"), {{"Poliza", poliza},
                                       {"Prima", prima},
                                       {"Importe", euros(importe)},
                                       {"Bonifica", euros(bonifica)}});
}

int DatosRecibos::recibo(const ReciboPrueba &r)
{
    const int codigo = siguiente(QStringLiteral("Recibo"), r.codigo);
    // Same rule as for the policy, but on the receipt's own amounts: nothing is taken from the
    // policy's premium or total.
    const Money total =
        r.total ? *r.total : r.prima + r.bonifica + r.consorcio + r.impuesto + r.recExt;
    // Invalid dates and an empty sitA become NULL. FecCargo repeats the effect date, so leaving
    // efecto invalid clears both columns.
    QVariantMap m{{"Codigo", codigo},
                  {"Poliza", r.poliza},
                  {"TipRec", r.tipRec},
                  {"ForPago", r.forPago},
                  {"SitA", r.sitA.isEmpty() ? QVariant() : r.sitA},
                  {"Efecto", r.efecto.isValid() ? QVariant(r.efecto) : QVariant()},
                  {"Vto", r.vto.isValid() ? QVariant(r.vto) : QVariant()},
                  {"Prima", euros(r.prima)},
                  {"Bonifica", euros(r.bonifica)},
                  {"Consorcio", euros(r.consorcio)},
                  {"Impuesto", euros(r.impuesto)},
                  {"RecExt", euros(r.recExt)},
                  {"Total", euros(total)},
                  {"ExcluirCobertura", r.excluirCobertura},
                  {"FecCargo", r.efecto.isValid() ? QVariant(r.efecto) : QVariant()},
                  {"Emision", 1}};
    // The parties and product of its policy, as the engine copies them.
    const db::ResultSet pol = m_base.select(
        QStringLiteral("SELECT Compania, Ramo, Tomador, SubAgente, Cobrador, Proveedor, CobCia, "
                       "CobBan FROM Poliza WHERE Codigo = :p"),
        {{QStringLiteral("p"), r.poliza}});
    // The copy is a snapshot: changing the policy later does not alter this receipt. If the policy
    // is not there, the eight columns are left out of the insert and take the table's defaults.
    if (!pol.rows.isEmpty())
        for (const char *c : {"Compania", "Ramo", "Tomador", "SubAgente", "Cobrador", "Proveedor",
                              "CobCia", "CobBan"})
            m.insert(QString::fromLatin1(c),
                     pol.rows.first().value(pol.columnIndex(QString::fromLatin1(c))));
    inserta(QStringLiteral("Recibo"), m);
    return codigo;
}

} // namespace test
