/*
 * Describes a fixed-width receipt line as a table of fields, each with its start and width, and
 * passes it to the generic receipt reader through the one constructor here. Lines of 199
 * characters are taken as receipts. A second table pairs policy-side names with the fields read,
 * and the registration object ties the reader to code "8".
 */
#include "import/readers/CadenixAegon.h"

using namespace campo;

namespace {

TLectorRecibosDef definicion()
{
    // Positions count from 1: Comision starts at 189 and takes 11 characters, so it ends at 199,
    // the line's length. The list needn't follow the line: Total, at 123, comes just before
    // PriNet.
    TLectorRecibosDef d;
    d.nombre = QStringLiteral("Aegón");
    // Amounts of 11 characters with a decimal point, read without implied decimals.
    d.campos = {Texto("RecCia", 11, 12),
                Texto("PolCia", 23, 12),
                FechaAAAAMMDD("FecEfe", 107),
                FechaAAAAMMDD("FecVto", 115),
                Importe("PriNet", 134, 11, 0),
                Importe("Impuesto", 145, 11, 0),
                Importe("Consorcio", 156, 11, 0),
                Importe("Recargo", 167, 11, 0),
                Importe("Bonificacion", 178, 11, 0),
                Importe("Total", 123, 11, 0),
                Importe("Comision", 189, 11, 0),
                Calculado("Retencion", db::FieldType::Currency),
                Calculado("CobCia", db::FieldType::Boolean)};
    // Lines of 201 or 202 characters are the format's too, and no receipts.
    RegistrosPorLongitud(d, {199});
    // No column holds Retencion, so it is set to zero on the record.
    d.calcula = [](TRegistroCadenix &r) {
        r.pon(QStringLiteral("Retencion"), QVariant::fromValue(Money()));
    };
    d.asignaPoliza = {
        poliza::Copia("RecCia", "RecCia"),         poliza::Copia("EfeRecibo", "FecEfe"),
        poliza::Copia("VtoRecibo", "FecVto"),      poliza::Copia("Prima", "PriNet"),
        poliza::Copia("Total", "Total"),           poliza::Copia("Impuesto", "Impuesto"),
        poliza::Copia("Comision", "Comision"),     poliza::Copia("RecExt", "Recargo"),
        poliza::Menos("Bonifica", "Bonificacion"), poliza::Copia("Consorcio", "Consorcio")};
    d.tipoRecibo = recibo::TipoFijo("C");
    return d;
}

RegistroLectorCadenix reg("8", [] { return std::make_unique<TCadenixAegon>(); });

} // namespace

TCadenixAegon::TCadenixAegon() : TCadenixLectorRecibos(definicion()) {}
