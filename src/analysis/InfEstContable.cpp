/*
 * Turns the yearly premium rows of tblPolizaAnual into summary rows in scratch tables: overall
 * totals, premium by insurer, and premium and commission by line of business. GenerarModelos does
 * the whole job: it fixes one premium expression and two period filters, then reads sums from
 * m_base and inserts the results into m_temp. Each filter travels with its own parameters, v with
 * pv and n with pn. The totals queries must run before the lines of business, because the non-life
 * sums they leave in noVida are the base of the shares in modelo22.
 */
#include "InfEstContable.h"

#include "platform/db/Catalog.h"
#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/sys/Money.h"

#include <QStringList>
#include <map>

namespace {

// A premium expression of tblPolizaAnual columns; an empty bonus counts as 0.
QString Expresion(const QString &grupo, bool neta, const QString &alias = QStringLiteral("mas."))
{
    if (!neta)
        return QStringLiteral("COALESCE(%1%2Total, 0)").arg(alias, grupo);
    // With grupo "Cobro" this gives (COALESCE(mas.CobroPrima, 0) + COALESCE(mas.CobroBonifica,
    // 0)). Both terms need their own COALESCE: one null operand would make the sum null, and SUM
    // would then skip the whole row.
    return QStringLiteral("(COALESCE(%1%2Prima, 0) + COALESCE(%1%2Bonifica, 0))").arg(alias, grupo);
}

// The result is already multiplied by 100: 250 of 1,000 gives 25.0. A zero total gives 0, so a
// period without business stores zero shares instead of dividing by zero.
double Porcentaje(Money parte, Money total)
{
    return total.isZero() ? 0.0 : parte.toDouble() * 100.0 / total.toDouble();
}

// Dropping and creating the table, instead of deleting its rows, leaves nothing of an earlier run
// and takes the columns from the current catalog. The table must be in the catalog, because the
// result of find is dereferenced at once.
void Recrea(db::Database &temp, const QString &tabla)
{
    if (temp.tableExists(tabla))
        temp.dropTable(tabla);
    temp.createTable(*db::Catalog::instance().find(tabla));
}

// Works only in a query that joins the group table as gru. Where that join finds nothing,
// IDRamoDGS is null, so this test and its negation are both unknown and the premium counts on
// neither side.
const QString kLineaVida = QStringLiteral("gru.IDRamoDGS IN (23, 24)");

} // namespace

TInfEstContable::TInfEstContable(db::Database &base, db::Database &temp)
    : m_base(base), m_temp(temp)
{
}

// For example, 30 September 2024 opens week 40 and gives 2024, while the day before still gives
// 2023.
int TInfEstContable::EjercicioPropuesto(const QDate &hoy)
{
    return hoy.weekNumber() >= 40 ? hoy.year() : hoy.year() - 1;
}

void TInfEstContable::paso()
{
    ++m_paso;
    if (Avance)
        Avance(m_paso);
}

void TInfEstContable::GenerarModelos(int y, Informacion informacion, bool neta)
{
    m_paso = 0;
    const db::Dialect dia = m_base.dialect();
    const QString e = Expresion(QString(), neta);
    const QString desde = QStringLiteral(
        " FROM tblPolizaAnual mas INNER JOIN Poliza pol ON pol.Codigo = mas.IDPoliza ");
    // Only policies whose Proveedor is null or 0 count. The queries on the premium rows all
    // include this condition, so that their totals can be compared with one another.
    const QString propio = QStringLiteral(" WHERE (pol.Proveedor IS NULL OR pol.Proveedor = 0)");
    // The two periods: the total volume (V) and the new production (N), dates bound.
    QString v, n;
    db::Params pv, pn;
    if (informacion == Semestre1) {
        v = QStringLiteral(" AND mas.Fecha >= :fd AND mas.Fecha <= :fh");
        // For y = 2024 the volume covers twelve months, 1 July 2023 to 30 June 2024, while the new
        // production below covers only 1 January to 30 June 2024.
        pv = {{QStringLiteral(":fd"), QDate(y - 1, 7, 1)},
              {QStringLiteral(":fh"), QDate(y, 6, 30)}};
        n = QStringLiteral(" AND mas.Fecha >= :fd AND mas.Fecha <= :fh");
        pn = {{QStringLiteral(":fd"), QDate(y, 1, 1)}, {QStringLiteral(":fh"), QDate(y, 6, 30)}};
    } else {
        // Outside Semestre1 both figures start from the same rows, those of the year in Ejercicio;
        // only the registration condition added below tells them apart.
        v = n = QStringLiteral(" AND mas.Ejercicio = :y");
        pv = pn = {{QStringLiteral(":y"), y}};
    }
    // New production also requires the policy to have been registered in year y. The condition
    // goes to n and pn alone: adding :alta to pv would bind a parameter that the volume queries do
    // not contain.
    n += QStringLiteral(" AND %1 = :alta").arg(db::sql::year(dia, QStringLiteral("pol.FecAlta")));
    pn.push_back({QStringLiteral(":alta"), y});

    // Model 2.1.1: both rows in one pass each over the period's rows.
    Recrea(m_temp, QStringLiteral("modelo211"));
    paso();
    // Outer joins keep a premium whose line or group is missing. It still counts in the overall
    // sum but in neither the life nor the non-life sum, so the two percentages can add up to less
    // than 100.
    const QString lineas = QStringLiteral(" LEFT OUTER JOIN Ramo ram ON ram.Codigo = pol.Ramo "
                                          "LEFT OUTER JOIN Grupo gru ON gru.Codigo = ram.Grupo");
    Money noVida[2];
    for (int fila = 0; fila < 2; ++fila) {
        const QString &periodo = fila == 0 ? v : n;
        const db::Params &params = fila == 0 ? pv : pn;
        // The inner DISTINCT yields one row per insurer code, and COUNT(*) over it also counts a
        // null code as one entity, which COUNT(DISTINCT ...) would leave out.
        const int entidades =
            m_base
                .scalar(
                    QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT pol.Compania%1%2%3) x")
                        .arg(desde, propio, periodo),
                    params)
                .toInt();
        paso();
        // The column order matters to the reads below: 0 is the total, 1 life, 2 non-life, then
        // Propia, Aux, Otro and Cobro in 3 to 6. The kLineaVida text goes in twice, plain and
        // negated.
        const db::ResultSet s = m_base.select(
            QStringLiteral("SELECT SUM(%1), SUM(CASE WHEN %2 THEN %1 END), "
                           "SUM(CASE WHEN NOT (%2) THEN %1 END), SUM(%3), SUM(%4), SUM(%5), "
                           "SUM(%6)%7%8%9%10")
                .arg(e, kLineaVida, Expresion(QStringLiteral("Propia"), neta),
                     Expresion(QStringLiteral("Aux"), neta),
                     Expresion(QStringLiteral("Otro"), neta),
                     Expresion(QStringLiteral("Cobro"), neta), desde, lineas, propio, periodo),
            params);
        for (int i = 0; i < 7; ++i)
            paso();
        const Money prima = s.money(0, 0);
        // Kept beyond this loop as the base of the modelo22 shares: index 0 for the volume, index
        // 1 for the new production.
        noVida[fila] = s.money(0, 2);
        m_temp.exec(QStringLiteral("INSERT INTO modelo211 (Tipo, NumEnt, Prima, PorVid, PorNVid, "
                                   "Propia, Auxiliar, Corredor, CobradoCon, CobradoSin) VALUES "
                                   "(:t, :n, :p, :v, :nv, :pr, :a, :c, :co, 0)"),
                    {{QStringLiteral(":t"), fila == 0 ? QStringLiteral("Volumen total")
                                                      : QStringLiteral("Nueva producción")},
                     {QStringLiteral(":n"), entidades},
                     {QStringLiteral(":p"), prima.toDouble()},
                     {QStringLiteral(":v"), Porcentaje(s.money(0, 1), prima)},
                     {QStringLiteral(":nv"), Porcentaje(noVida[fila], prima)},
                     {QStringLiteral(":pr"), s.money(0, 3).toDouble()},
                     {QStringLiteral(":a"), s.money(0, 4).toDouble()},
                     {QStringLiteral(":c"), s.money(0, 5).toDouble()},
                     {QStringLiteral(":co"), s.money(0, 6).toDouble()}});
    }

    // The volume by insurer; an insurer without a record gives an empty key and name.
    Recrea(m_temp, QStringLiteral("modeloAse"));
    paso();
    // Only pol.Compania is grouped, so the insurer's code and name need an aggregate; MAX picks
    // the value, as the join is on the insurer's Codigo.
    const db::ResultSet ase = m_base.select(
        QStringLiteral("SELECT pol.Compania, MAX(cia.CodDgs), MAX(cia.Compania), SUM(%1)%2"
                       "LEFT OUTER JOIN Compania cia ON cia.Codigo = pol.Compania%3%4 "
                       "GROUP BY pol.Compania ORDER BY pol.Compania")
            .arg(e, desde, propio, v),
        pv);
    for (int i = 0; i < ase.rows.size(); ++i)
        m_temp.exec(QStringLiteral("INSERT INTO modeloAse (Clave, Aseguradora, Prima) VALUES "
                                   "(:c, :a, :p)"),
                    {{QStringLiteral(":c"), ase.rows[i][1]},
                     {QStringLiteral(":a"), ase.rows[i][2]},
                     {QStringLiteral(":p"), ase.money(i, 3).toDouble()}});
    paso();

    // Models 2.2 (non-life lines) and 2.3 (life lines): one zeroed row per line of business,
    // then the sums of the lines with business.
    const db::ResultSet ramos =
        m_base.select(QStringLiteral("SELECT IDRamoDGS, Orden, RamoDGS FROM tblRamoDGS ORDER BY "
                                     "IDRamoDGS"));
    paso();
    // Returns premium and commission by IDRamoDGS, only for lines that have rows in the period.
    // The inner joins leave out policies without a line, group or tblRamoDGS entry. The caller
    // must pass a period together with its matching parameters.
    auto porRamo = [&](bool vida, const QString &periodo, const db::Params &params) {
        const db::ResultSet rs = m_base.select(
            QStringLiteral("SELECT rd.IDRamoDGS, SUM(%1), SUM(COALESCE(mas.Comision, 0))%2"
                           "INNER JOIN Ramo ram ON ram.Codigo = pol.Ramo "
                           "INNER JOIN Grupo gru ON gru.Codigo = ram.Grupo "
                           "INNER JOIN tblRamoDGS rd ON rd.IDRamoDGS = gru.IDRamoDGS AND "
                           "rd.IDRamoDGS %3 (23, 24)%4%5 GROUP BY rd.IDRamoDGS")
                .arg(e, desde, vida ? QStringLiteral("IN") : QStringLiteral("NOT IN"), propio,
                     periodo),
            params);
        std::map<int, std::pair<Money, Money>> m;
        for (int i = 0; i < rs.rows.size(); ++i)
            m[rs.rows[i][0].toInt()] = {rs.money(i, 1), rs.money(i, 2)};
        return m;
    };
    for (const bool vida : {false, true}) {
        const QString tabla = vida ? QStringLiteral("modelo23") : QStringLiteral("modelo22");
        Recrea(m_temp, tabla);
        paso();
        const auto total = porRamo(vida, v, pv);
        paso();
        const auto nueva = porRamo(vida, n, pn);
        paso();
        // Shares: of the non-life totals in 2.2, of the two life lines together in 2.3.
        Money baseT = noVida[0], baseP = noVida[1];
        if (vida) {
            baseT = baseP = Money();
            for (const auto &[id, s] : total)
                baseT += s.first;
            for (const auto &[id, s] : nueva)
                baseP += s.first;
        }
        for (const auto &r : ramos.rows) {
            const int id = r[0].toInt();
            // Skips the lines of the other table: 23 and 24 pass only on the life round, any other
            // id only on the non-life round.
            if ((id == 23 || id == 24) != vida)
                continue;
            // A line without business is absent from the map, and at would throw for it. The count
            // test gives it a zero pair instead, so its row is still inserted with zeros.
            const auto t = total.count(id) ? total.at(id) : std::pair<Money, Money>{};
            const auto p = nueva.count(id) ? nueva.at(id) : std::pair<Money, Money>{};
            db::Params params{{QStringLiteral(":id"), id},
                              {QStringLiteral(":r"), r[2]},
                              {QStringLiteral(":tp"), t.first.toDouble()},
                              {QStringLiteral(":tpp"), Porcentaje(t.first, baseT)},
                              {QStringLiteral(":tc"), t.second.toDouble()},
                              {QStringLiteral(":pp"), p.first.toDouble()},
                              {QStringLiteral(":ppp"), Porcentaje(p.first, baseP)},
                              {QStringLiteral(":pc"), p.second.toDouble()}};
            QString cols = QStringLiteral("IDRamoDGS, Ramo, TPrima, TPorPri, TComision, PPrima, "
                                          "PPorPri, PComision");
            QString vals = QStringLiteral(":id, :r, :tp, :tpp, :tc, :pp, :ppp, :pc");
            // Only modelo22 receives Orden, so column, marker and parameter are added together to
            // keep the three lists in step.
            if (!vida) {
                cols += QStringLiteral(", Orden");
                vals += QStringLiteral(", :o");
                params.push_back({QStringLiteral(":o"), r[1]});
            }
            m_temp.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tabla, cols, vals),
                        params);
        }
        for (int i = 0; i < 4; ++i)
            paso();
    }
    while (m_paso < 31)
        paso();
}
