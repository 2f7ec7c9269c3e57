/*
 * Describes a fixed-width receipt line by character positions and registers its reader under the
 * key 6. The amounts, the numbers and the collection mark are read straight from their positions,
 * while calcula fills in the dates, the type and the surcharge. The policy and receipt assignments
 * then take both kinds of field by name.
 */
#include "import/readers/CadenixMutuaTiner.h"

#include "import/CadenixRutinas.h"

using namespace campo;

namespace {

// yymmdd; a day the month lacks (31 June, 00) is the month's last.
QDate fecha(const QString &linea, int posicion)
{
    // For 250631 the parts are year 25, month 06 and day 31. FechaCadenix throws on that day, so
    // the date is built again from day 01 and moved to the last day, 30 June. The second call is
    // outside the try: a bad month or year still throws to the caller.
    const QString p = PiezaFija(linea, posicion, 6);
    const QString a = p.mid(0, 2), m = p.mid(2, 2), d = p.mid(4, 2);
    try {
        return FechaCadenix(d, m, a);
    } catch (const std::exception &) {
        const QDate primero = FechaCadenix(QStringLiteral("01"), m, a);
        return QDate(primero.year(), primero.month(), primero.daysInMonth());
    }
}

TLectorRecibosDef definicion()
{
    TLectorRecibosDef d;
    d.nombre = QStringLiteral("Mutua Tinerfeña");
    d.campos = {Texto("RecCia", 11, 20, 10),
                Texto("PolCia", 1, 10, 12),
                Calculado("FecEfe", db::FieldType::Date),
                Calculado("TipRec", db::FieldType::String, 1),
                Calculado("FecVto", db::FieldType::Date),
                Importe("PriNet", 53, 9),
                Importe("Total", 44, 9),
                Importe("Comision", 89, 9),
                Importe("Impuesto", 62, 9),
                Calculado("Recargo", db::FieldType::Currency),
                Importe("Bonifica", 116, 9),
                Importe("Consorcio", 71, 9),
                Importe("Retencion", 98, 9),
                Calculado("Tomador", db::FieldType::String, 60),
                Marca("CobCia", 125, "1")};
    // The fields read from the line, in ascending position, which is not their order in campos.
    // The calculated fields stay out, as they have no position to read.
    d.ordenLectura = {"PolCia",    "RecCia",   "Total",     "PriNet",   "Impuesto",
                      "Consorcio", "Comision", "Retencion", "Bonifica", "CobCia"};
    RegistrosPorLongitud(d, {125});
    d.calcula = [](TRegistroCadenix &r) {
        r.pon(QStringLiteral("FecEfe"), fecha(r.linea, 32));
        r.pon(QStringLiteral("FecVto"), fecha(r.linea, 38));
        r.pon(QStringLiteral("TipRec"), QStringLiteral("C"));
        // The line layout has no surcharge, but asignaPoliza copies Recargo, so it gets an
        // explicit zero.
        r.pon(QStringLiteral("Recargo"), QVariant::fromValue(Money()));
    };
    d.importa = ReciboProduccionOCartera;
    d.asignaPoliza = {
        poliza::Copia("RecCia", "RecCia"),     poliza::Copia("EfeRecibo", "FecEfe"),
        poliza::Copia("VtoRecibo", "FecVto"),  poliza::Suma("Prima", {"PriNet", "Bonifica"}),
        poliza::Copia("Total", "Total"),       poliza::Copia("Comision", "Comision"),
        poliza::Copia("Impuesto", "Impuesto"), poliza::Copia("RecExt", "Recargo"),
        poliza::Menos("Bonifica", "Bonifica"), poliza::Copia("Consorcio", "Consorcio")};
    d.tipoRecibo = recibo::Tipo("TipRec");
    d.cobro = recibo::Cobro("CobCia");
    d.retencion = recibo::Retencion("Retencion");
    return d;
}

RegistroLectorCadenix reg("6", [] { return std::make_unique<TCadenixMutuaTiner>(); });

} // namespace

TCadenixMutuaTiner::TCadenixMutuaTiner() : TCadenixLectorRecibos(definicion()) {}
