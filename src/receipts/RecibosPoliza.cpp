#include "RecibosPoliza.h"

#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/ui/HourglassGuard.h"

int FactorAnual(const QString &forPago)
{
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
    // The latest periodic receipt in force; a receipt without an effect date counts as the
    // earliest, as it sorts first by date.
    const db::ResultSet rs = base.select(
        QStringLiteral("SELECT Efecto, Vto, Prima, Bonifica, Consorcio, Impuesto, RecExt, Total, "
                       "ForPago FROM Recibo "
                       "WHERE Poliza = :p AND TipRec IN ('C', 'P') AND SitA IN ('P', 'C', 'L') "
                       "AND Total > 0 "
                       "ORDER BY CASE WHEN Efecto IS NULL THEN 1 ELSE 0 END, Efecto DESC, "
                       "Codigo DESC LIMIT 1"),
        {{QStringLiteral("p"), poliza}});
    if (rs.rows.isEmpty())
        return;
    const QVector<QVariant> &rec = rs.rows.first();
    auto valor = [&](const char *c) { return rec.value(rs.columnIndex(QString::fromLatin1(c))); };

    db::Table pol(&base, QStringLiteral("Poliza"));
    pol.SetRange({poliza}, {poliza});
    pol.Open();
    if (pol.IsEmpty())
        return;
    pol.Edit();
    try {
        pol.FieldByName(QStringLiteral("EfeRecibo")).SetValue(valor("Efecto"));
        pol.FieldByName(QStringLiteral("VtoRecibo")).SetValue(valor("Vto"));
        const int factor = FactorAnual(valor("ForPago").toString());
        for (const char *c : {"Prima", "Bonifica", "Consorcio", "Impuesto", "RecExt", "Total"}) {
            const QVariant v = valor(c);
            const QString campo = QString::fromLatin1(c);
            db::Field &actual = pol.FieldByName(campo);
            db::Field &anual = pol.FieldByName(campo + QStringLiteral("Anual"));
            if (!v.isValid() || v.isNull()) {
                actual.Clear();
                anual.Clear();
                continue;
            }
            const Money m = Money::fromDouble(v.toDouble());
            actual.SetAsMoney(m);
            anual.SetAsMoney(Money::fromRaw(m.raw() * factor));
        }
        pol.Post();
    } catch (...) {
        pol.Cancel();
        throw;
    }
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
