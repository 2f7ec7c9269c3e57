/*
 * Describes receipts by their character positions and adds two calculated amounts, the bonus and
 * the gross premium, which the line does not hold. The definition then maps the fields to the
 * policy's columns and names the ones that give the receipt's type and retention. The reader
 * itself adds no behaviour: its constructor passes the definition to the base class.
 */
#include "import/readers/CadenixHelvetia.h"

using namespace campo;

namespace {

TLectorRecibosDef definicion()
{
    TLectorRecibosDef d;
    d.nombre = QStringLiteral("Helvetia Seguros");
    // Seven amounts of nine characters stand in a row from Total at 63 to ComBruta at 108, though
    // they are listed in another order. With two implied decimals, "000012345" is 123.45.
    d.campos = {TextoRecortado("RecCia", 324, 10),
                TextoRecortado("PolCia", 18, 12),
                TextoRecortado("TipoRec", 50, 1),
                Cero(FechaAAMMDD("FecEfe", 51)),
                Cero(FechaAAMMDD("FecVto", 57)),
                Cero(Importe("PriNet", 72, 9)),
                Calculado("PriBrut", db::FieldType::Currency),
                Cero(Importe("Total", 63, 9)),
                Cero(Importe("Impuesto", 81, 9)),
                Cero(Importe("Consorcio", 90, 9)),
                Cero(Importe("RecExt", 99, 9)),
                Calculado("Bonifica", db::FieldType::Currency),
                Cero(Importe("ComBruta", 108, 9)),
                Cero(Importe("Irpf", 363, 9)),
                Cero(Importe("ComNeta", 345, 9))};
    d.calcula = [](TRegistroCadenix &r) {
        // The file carries no bonus: the gross premium is the net one.
        r.pon(QStringLiteral("Bonifica"), QVariant::fromValue(Money()));
        // The policy's Prima is copied from PriBrut, so this value has to be set: a PriNet of
        // 120.00 is stored as a Prima of 120.00.
        r.pon(QStringLiteral("PriBrut"), QVariant::fromValue(r.dinero(QStringLiteral("PriNet"))));
    };
    d.registroVacio = true;
    d.asignaPoliza = {
        poliza::Copia("RecCia", "RecCia"),     poliza::Copia("EfeRecibo", "FecEfe"),
        poliza::Copia("VtoRecibo", "FecVto"),  poliza::Copia("Prima", "PriBrut"),
        poliza::Copia("Total", "Total"),       poliza::Copia("Comision", "ComBruta"),
        poliza::Copia("Impuesto", "Impuesto"), poliza::Copia("RecExt", "RecExt"),
        poliza::Copia("Bonifica", "Bonifica"), poliza::Copia("Consorcio", "Consorcio")};
    d.tipoRecibo = recibo::Tipo("TipoRec");
    // The policy takes the commission before tax from ComBruta, and the tax withheld goes
    // separately to the receipt.
    d.retencion = recibo::Retencion("Irpf");
    return d;
}

RegistroLectorCadenix reg("34", [] { return std::make_unique<TCadenixHelvetia>(); });

} // namespace

TCadenixHelvetia::TCadenixHelvetia() : TCadenixLectorRecibos(definicion()) {}
