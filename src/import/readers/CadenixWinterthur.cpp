/*
 * Builds one definition for two layouts of a 160-character receipt line that differ in where the
 * branch code starts and how long the policy number is. The constructors supply those values, and
 * the readers are registered under the keys 9 and 21. Values are filled in two steps: calcula
 * works from the line alone, and despuesDeBuscar adds the due date once the policy has been looked
 * up.
 */
#include "import/readers/CadenixWinterthur.h"

#include "import/CadenixRutinas.h"

using namespace campo;

namespace {

// The layout with the branch code at posRamo and the policy number up to position 18.
TLectorRecibosDef definicion(const QString &nombre, int posRamo, int anchoPoliza)
{
    TLectorRecibosDef d;
    d.nombre = nombre;
    d.campos = {Calculado("PolCia", db::FieldType::String, anchoPoliza),
                Texto("Ramo", posRamo, 2),
                Texto("Factu", 122, 3),
                Texto("RecCia", 125, 9),
                FechaAAAAMMDD("FecEfe", 1),
                Calculado("FecVto", db::FieldType::Date),
                Calculado("Estado", db::FieldType::String, 1),
                Importe("Comision", 59, 8),
                Calculado("Retencion", db::FieldType::Currency),
                Importe("PriNet", 27, 8),
                Importe("PriBru", 142, 8),
                Importe("Total", 43, 8),
                Calculado("CobCia", db::FieldType::Boolean)};
    RegistrosPorLongitud(d, {160});
    // The number follows the two-character branch code and ends at position 18. With posRamo 10 it
    // starts at 12 and has 7 characters, 9 with the branch; with posRamo 9 it starts at 11 and has
    // 8, making 10. Those sums are the anchoPoliza values passed in, so the two arguments must
    // change together.
    const int posPoliza = posRamo + 2;
    // The start is captured by value because the lambda outlives this call.
    d.calcula = [posPoliza](TRegistroCadenix &r) {
        r.pon(QStringLiteral("PolCia"),
              r.texto(QStringLiteral("Ramo")) + PiezaFija(r.linea, posPoliza, 19 - posPoliza));
        r.pon(QStringLiteral("Retencion"), QVariant::fromValue(Money()));
        // A character other than a blank at position 73 counts as collected by the company.
        r.pon(QStringLiteral("CobCia"), PiezaFija(r.linea, 73, 1) != QLatin1String(" "));
    };
    // The due date by the period of the policy found (a year for any other, or none).
    d.despuesDeBuscar = [](TRegistroCadenix &r, db::Database &base, int poliza) {
        // FecVto stays unset until this point, so earlier steps cannot rely on it. With a period
        // of six months, an effect date of 15 January gives 15 July.
        const int meses = MesesForPago(ForPagoDePoliza(base, poliza), 12);
        r.pon(QStringLiteral("FecVto"), r.fecha(QStringLiteral("FecEfe")).addMonths(meses));
    };
    d.asignaPoliza =
        poliza::Recibo({poliza::Copia("Prima", "PriNet"), poliza::Copia("Comision", "Comision"),
                        poliza::Copia("Total", "Total")});
    // The file carries no taxes, surcharges, bonus or levy: the policy's are cleared.
    for (auto &a : poliza::Ceros({"Impuesto", "RecExt", "Bonifica", "Consorcio"}))
        d.asignaPoliza.push_back(std::move(a));
    d.tipoRecibo = recibo::TipoFijo("C");
    d.cobro = recibo::Cobro("CobCia");
    return d;
}

RegistroLectorCadenix reg("9", [] { return std::make_unique<TCadenixWinterthur>(); });
RegistroLectorCadenix reg2007("21", [] { return std::make_unique<TCadenixWinterthur2007>(); });

} // namespace

TCadenixWinterthur::TCadenixWinterthur()
    : TCadenixLectorRecibos(definicion(QStringLiteral("Winterthur"), 10, 9))
{
}

TCadenixWinterthur2007::TCadenixWinterthur2007()
    : TCadenixLectorRecibos(definicion(QStringLiteral("Winterthur 2007"), 9, 10))
{
}
