/*
 * Copies the figures of a policy's latest periodic receipt into the policy row, and tests whether
 * a receipt's period collides with another of the same policy. The single-policy update holds the
 * record and delegates to the many-policy one, which reads one winning receipt per policy in a
 * single query, multiplies its amounts by the payment frequency factor and sends the policy rows
 * as one grouped update. The overlap test stands apart from that path and only reads.
 */
#include "RecibosPoliza.h"

#include "platform/db/Database.h"
#include "platform/db/GroupedWrite.h"
#include "platform/ui/HourglassGuard.h"

int FactorAnual(const QString &forPago)
{
    // Rejecting an empty text here is what makes at(0) below valid. Matching is by exact capital
    // letter, so "a" gives 0 like any unknown code.
    if (forPago.size() != 1)
        return 0;
    switch (forPago.at(0).unicode()) {
    case 'A':
    case 'U':
        return 1;
    case 'S':
        return 2;
    case 'C':
        return 3;
    case 'T':
        return 4;
    case 'B':
        return 6;
    case 'M':
        return 12;
    default:
        return 0;
    }
}

void ActualizaPrimaAnual(db::Database &base, int poliza)
{
    ui::HourglassGuard reloj;
    // The policy is locked as its window would lock it: one open elsewhere keeps its edit.
    const db::HeldRecord editando(base, QStringLiteral("Poliza"), QString::number(poliza));
    ActualizaPrimasAnuales(base, {poliza});
}

void ActualizaPrimasAnuales(db::Database &base, const QVector<int> &polizas)
{
    if (polizas.isEmpty())
        return;
    // One named marker per policy, numbered by the parameters already stored: policies {7, 9} give
    // ":p0, :p1".
    QStringList marcas;
    db::Params p;
    for (int poliza : polizas) {
        marcas << QStringLiteral(":p%1").arg(p.size());
        p.push_back({marcas.last(), poliza});
    }
    // The latest periodic receipt in force of each policy; a receipt without an effect date
    // counts as the earliest, as it sorts first by date.
    static const char *const kImportes[] = {"Prima",    "Bonifica", "Consorcio",
                                            "Impuesto", "RecExt",   "Total"};
    // Two receipts with the same effect date are decided by the higher Codigo, so exactly one row
    // per policy has Orden = 1.
    const db::ResultSet rs = base.select(
        QStringLiteral(
            "SELECT Poliza, Efecto, Vto, ForPago, Prima, Bonifica, Consorcio, Impuesto, RecExt, "
            "Total FROM (SELECT Poliza, Efecto, Vto, ForPago, Prima, Bonifica, Consorcio, "
            "Impuesto, RecExt, Total, ROW_NUMBER() OVER (PARTITION BY Poliza ORDER BY CASE WHEN "
            "Efecto IS NULL THEN 1 ELSE 0 END, Efecto DESC, Codigo DESC) AS Orden FROM Recibo "
            "WHERE Poliza IN (%1) AND TipRec IN ('C', 'P') AND SitA IN ('P', 'C', 'L') "
            "AND Total > 0) x WHERE Orden = 1")
            .arg(marcas.join(QStringLiteral(", "))),
        p);
    if (rs.rows.isEmpty())
        return;
    // The column order built here (two dates, then each amount followed by its annual twin) must
    // match the order in which valores is filled below.
    QStringList campos{QStringLiteral("EfeRecibo"), QStringLiteral("VtoRecibo")};
    for (const char *c : kImportes)
        campos << QString::fromLatin1(c) << QString::fromLatin1(c) + QStringLiteral("Anual");
    // A policy that is gone has nothing to write.
    db::GroupedUpdate pol(base, QStringLiteral("Poliza"), QStringLiteral("Codigo"), campos);
    for (const auto &rec : rs.rows) {
        QVariantList valores{rec.value(1), rec.value(2)};
        // An unknown frequency gives factor 0, so the annual amounts are written as zero while the
        // period ones are kept. With "T", a Prima of 100.00 writes 100.00 and 400.00.
        const int factor = FactorAnual(rec.value(3).toString());
        for (int i = 0; i < 6; ++i) {
            const QVariant v = rec.value(4 + i);
            // A null amount fills both of its columns with null, which keeps the later values
            // aligned with campos.
            if (!v.isValid() || v.isNull()) {
                valores << QVariant() << QVariant();
                continue;
            }
            const Money m = Money::fromDouble(v.toDouble());
            valores << QVariant::fromValue(m)
                    << QVariant::fromValue(Money::fromRaw(m.raw() * factor));
        }
        pol.add(rec.value(0).toInt(), valores);
    }
    pol.send();
}

bool ExisteReciboSolapado(db::Database &base, int poliza, int recibo, const QString &tipRec,
                          const QString &sitA, Money total, bool excluirCobertura,
                          const QDate &efecto, const QDate &vto)
{
    if (!(tipRec == QLatin1String("P") || tipRec == QLatin1String("C")) ||
        sitA == QLatin1String("A") || sitA == QLatin1String("B") || total <= Money() ||
        excluirCobertura)
        return false;
    ui::HourglassGuard reloj;
    // Strict comparisons: a period that ends on the day another starts does not overlap.
    // A missing date satisfies none of them.
    auto fecha = [](const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(); };
    // Against a period from 1 January 2024 to 1 January 2025, a receipt from 1 June 2024 to 1 June
    // 2025 matches the second pair of comparisons. One that starts on 1 January 2025 and ends
    // later matches none. The receipt's own code is left out, so a saved receipt does not collide
    // with itself.
    const QVariant n = base.scalar(
        QStringLiteral("SELECT COUNT(*) FROM Recibo "
                       "WHERE Poliza = :p AND Codigo <> :c AND TipRec IN ('P', 'C') "
                       "AND (SitA IS NULL OR SitA NOT IN ('A', 'B')) AND Total > 0 "
                       "AND (ForPago IS NULL OR ForPago <> 'U') "
                       "AND ((Efecto < :e1 AND Vto > :e2) OR (Efecto < :v1 AND Vto > :v2) "
                       "OR (Efecto = :e3 AND Vto = :v3) OR (Efecto >= :e4 AND Vto <= :v4))"),
        {{QStringLiteral("p"), poliza},
         {QStringLiteral("c"), recibo},
         {QStringLiteral("e1"), fecha(efecto)},
         {QStringLiteral("e2"), fecha(efecto)},
         {QStringLiteral("v1"), fecha(vto)},
         {QStringLiteral("v2"), fecha(vto)},
         {QStringLiteral("e3"), fecha(efecto)},
         {QStringLiteral("v3"), fecha(vto)},
         {QStringLiteral("e4"), fecha(efecto)},
         {QStringLiteral("v4"), fecha(vto)}});
    return n.toInt() > 0;
}
