/*
 * Reads and writes the policy figures that do not depend on a window. Each function that touches
 * the database gets the connection and the codes it needs from its caller, and no state is kept
 * between calls. Receipts give the current period, product rows give guarantees and premium types,
 * and the two remaining functions are plain arithmetic.
 */
#include "policies/ImportesPoliza.h"

#include "platform/db/Database.h"

// The total field is not read: prima 100, bonifica -10, consorcio 2, impuesto 6 and recExt 1 give
// 99, whatever total holds.
Money TotalPeriodo(const ImportesPeriodo &i)
{
    return i.prima + i.bonifica + i.consorcio + i.impuesto + i.recExt;
}

std::optional<PeriodoRecibo> PeriodoActualDeRecibos(db::Database &base, int poliza)
{
    // Latest first; refunds, cancelled and returned receipts and those of no amount give
    // no period.
    const db::ResultSet r = base.select(
        QStringLiteral("SELECT Efecto, Vto, ForPago, Prima, Bonifica, Consorcio, Impuesto, "
                       "RecExt, Total FROM Recibo WHERE Poliza = :p "
                       "AND TipRec IN ('C', 'P') AND SitA IN ('P', 'C', 'L') AND Total > 0 "
                       "ORDER BY Efecto DESC, Codigo DESC"),
        {{QStringLiteral("p"), poliza}});
    if (r.rows.isEmpty())
        return std::nullopt;
    const auto &f = r.rows.first();
    // Positions follow the SELECT list: 0 to 2 are the dates and payment form, 3 to 8 the amounts
    // in the field order of ImportesPeriodo. Moving a column means moving its index too.
    auto dinero = [&](int i) { return Money::fromDouble(f.value(i).toDouble()); };
    PeriodoRecibo p;
    p.efecto = f.value(0).toDate();
    p.vto = f.value(1).toDate();
    p.forPago = f.value(2).toString();
    p.importes = {dinero(3), dinero(4), dinero(5), dinero(6), dinero(7), dinero(8)};
    return p;
}

int CopiaGarantiasDeProducto(db::Database &base, int poliza, int ramo)
{
    const db::ResultSet g =
        base.select(QStringLiteral("SELECT Garantia, Valor FROM RamGar WHERE Ramo = :r "
                                   "ORDER BY Codigo"),
                    {{QStringLiteral("r"), ramo}});
    int n = 0;
    for (const auto &f : g.rows) {
        const QVariant garantia = f.value(0);
        // Asked again for each row, so it also sees what this loop has just inserted: a guarantee
        // listed twice in the product is added once, with the value of the lower Codigo.
        const bool tiene =
            !base.select(QStringLiteral("SELECT Codigo FROM PolGar WHERE Poliza = :p AND "
                                        "Garantia = :g"),
                         {{QStringLiteral("p"), poliza}, {QStringLiteral("g"), garantia}})
                 .rows.isEmpty();
        if (tiene)
            continue;
        base.exec(QStringLiteral("INSERT INTO PolGar (Poliza, Garantia, Valor) VALUES "
                                 "(:p, :g, :v)"),
                  {{QStringLiteral("p"), poliza},
                   {QStringLiteral("g"), garantia},
                   {QStringLiteral("v"), f.value(1)}});
        ++n;
    }
    return n;
}

QList<int> PrimasDesglosadasDeProducto(db::Database &base, int ramo)
{
    const db::ResultSet r =
        base.select(QStringLiteral("SELECT Prima FROM RamPri WHERE Ramo = :r ORDER BY Codigo"),
                    {{QStringLiteral("r"), ramo}});
    QList<int> primas;
    if (r.rows.size() < 2)
        return primas;
    for (const auto &f : r.rows)
        primas << f.value(0).toInt();
    return primas;
}

int EdadConductor(const QDate &nacimiento, const QDate &hoy)
{
    if (!nacimiento.isValid())
        return 0;
    // The extra day makes a birthday count: born 1 March 2001, on 1 March 2002 there are 366 days,
    // 366 / 365.25 gives 1; with 365 it would give 0.
    return int(double(nacimiento.daysTo(hoy.addDays(1))) / 365.25);
}
