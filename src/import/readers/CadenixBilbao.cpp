/*
 * Describes one insurer's fixed-position receipt lines as a definition that the base reader
 * carries out. Fields are cut by position first, then the calculation fills in what the line
 * lacks, and policy values are written last. The commission can be grossed up only once the policy
 * is known, because the rate comes from the policy's provider or insurer. The warning and the
 * policy assignment each look that rate up and apply the same limit to it, so they agree on which
 * receipts keep the net commission.
 */
#include "import/readers/CadenixBilbao.h"

#include "import/CadenixRutinas.h"
#include "platform/db/Database.h"

using namespace campo;

double RetencionBilbao(db::Database &base, int poliza)
{
    const db::ResultSet rs =
        base.select(QStringLiteral("SELECT Proveedor, Compania FROM Poliza WHERE Codigo = :c"),
                    {{QStringLiteral(":c"), poliza}});
    if (rs.rows.isEmpty())
        return 0;
    // A null or non-numeric provider becomes 0 through toInt, so it counts as no provider and the
    // insurer's code is used instead.
    const int proveedor = rs.rows[0].value(0).toInt();
    // A table name cannot be a bound parameter, so one of these two fixed names is put into the
    // text of the query; the code itself stays bound.
    const QString tabla = proveedor != 0 ? QStringLiteral("Proveedo") : QStringLiteral("Compania");
    const int codigo = proveedor != 0 ? proveedor : rs.rows[0].value(1).toInt();
    return base
        .scalar(QStringLiteral("SELECT Retencion FROM %1 WHERE Codigo = :c").arg(tabla),
                {{QStringLiteral(":c"), codigo}})
        .toDouble();
}

namespace {

// A rate of 100 or more leaves nothing to gross up from.
bool SinBruto(double retencion)
{
    return retencion >= 100;
}

TLectorRecibosDef definicion()
{
    TLectorRecibosDef d;
    d.nombre = QStringLiteral("Seguros Bilbao");
    d.campos = {TextoRecortado("PolCia", 3, 15),
                TextoRecortado("RecCia", 24, 20),
                Cero(Importe("PriNet", 44, 14)),
                Cero(Importe("Total", 134, 14)),
                Calculado("ComisionNeta", db::FieldType::Currency),
                Cero(Importe("Comision", 164, 14)),
                FechaAAAAMMDD("FecEfe", 187),
                FechaAAAAMMDD("FecVto", 195),
                Calculado("CobCia", db::FieldType::Boolean),
                Texto("TipRec", 204, 1),
                Calculado("ForPago", db::FieldType::String, 10),
                Cero(Importe("Impuesto", 89, 14)),
                Calculado("RecargoEx", db::FieldType::Currency),
                Calculado("Recargo", db::FieldType::Currency),
                Calculado("Bonifica", db::FieldType::Currency),
                Cero(Importe("Consorcio", 105, 14)),
                Calculado("Retencion", db::FieldType::Currency)};
    RegistrosPorLongitud(d, {221, 331});
    d.claveUnica = [](const QString &l) { return CampoFijo(l, 24, 20); };
    d.calcula = [](TRegistroCadenix &r) {
        // Everything except "1" counts as collected by the insurer, a blank included.
        r.pon(QStringLiteral("CobCia"), PiezaFija(r.linea, 203, 1) != QLatin1String("1"));
        r.pon(QStringLiteral("ForPago"), ForPagoEntreFechas(r.fecha(QStringLiteral("FecEfe")),
                                                            r.fecha(QStringLiteral("FecVto"))));
        for (const char *cero : {"RecargoEx", "Bonifica", "Retencion"})
            r.pon(QString::fromLatin1(cero), QVariant::fromValue(Money()));
    };
    d.aviso = [](const TRegistroCadenix &r, db::Database &base, int poliza) {
        const double ret = RetencionBilbao(base, poliza);
        // An empty pair means there is nothing to warn about.
        if (!SinBruto(ret))
            return std::pair<QString, QString>();
        // Both values go into one arg call, so a percent sign inside the receipt number is not
        // taken for a placeholder. A rate of 100.5 is shown as 100,5.
        return std::pair<QString, QString>(
            QStringLiteral("Recibo nº %1 con una retención del %2%: su comisión no puede "
                           "pasarse a bruta.")
                .arg(r.texto(QStringLiteral("RecCia")),
                     QString::number(ret).replace(QLatin1Char('.'), QLatin1Char(','))),
            QStringLiteral("El recibo será importado con la comisión neta del fichero. Esto es "
                           "sólo un aviso."));
    };
    // The commission is not in this list because it depends on the policy's rate;
    // asignaSegunPoliza adds it.
    d.asignaPoliza =
        poliza::Recibo({poliza::Copia("Prima", "PriNet"), poliza::Copia("Impuesto", "Impuesto"),
                        poliza::Copia("Consorcio", "Consorcio"), poliza::Copia("Total", "Total")});
    for (auto &a : poliza::Ceros({"RecExt", "Bonifica"}))
        d.asignaPoliza.push_back(std::move(a));
    d.asignaSegunPoliza = [](db::Database &base, int poliza, const TRegistroCadenix &r) {
        // The file's commission is net of the withholding: back to the gross one.
        const double ret = RetencionBilbao(base, poliza);
        Money comision = r.dinero(QStringLiteral("Comision"));
        // With a rate of 15, a net 85.00 becomes 85 * 100 / 85 = 100.00. A rate of 100 would
        // divide by zero and a higher one would turn the sign, so in those cases, as with a rate
        // of 0, the file's amount is kept.
        if (ret > 0 && !SinBruto(ret))
            comision = Money::fromDouble(comision.toDouble() * 100 / (100 - ret));
        auto a = ForPagoSiLoHay(base, poliza, r);
        a.emplace_back(QStringLiteral("Comision"), QVariant::fromValue(comision));
        return a;
    };
    d.tipoRecibo = recibo::TipoFijo("C");
    d.cobro = recibo::Cobro("CobCia");
    return d;
}

RegistroLectorCadenix reg("18", [] { return std::make_unique<TCadenixBilbao>(); });

} // namespace

TCadenixBilbao::TCadenixBilbao() : TCadenixLectorRecibos(definicion()) {}
