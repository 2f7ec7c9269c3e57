/*
 * Builds the definitions of three fixed-width receipt readers from one function, with a flag
 * choosing between two sets of positions. Lines without the "V" mark are discarded, and the rest
 * are cut into numbers, dates and eight consecutive amounts that pass to the receipt and its
 * policy. The B and A readers share one layout and differ in name and registration code.
 */
#include "import/readers/CadenixAviva2012.h"

#include "import/CadenixRutinas.h"

using namespace campo;

namespace {

// The C layout's policy and receipt numbers are 24 characters, B and A's 8.
TLectorRecibosDef definicion(const char *nombre, bool c)
{
    const int ancho = c ? 24 : 8;
    // Each number is followed by one unused character: 9 plus 8 plus 1 gives 18, and 26 plus 24
    // plus 1 gives 51. Two numbers wider by 16, with a start 17 further on, move the dates, mark
    // and amounts by 49.
    const int poliza = c ? 26 : 9, recibo = c ? 51 : 18, efecto = c ? 76 : 27;
    const int marca = c ? 96 : 47;
    const int importes = c ? 141 : 92; // nine characters each, one after another
    TLectorRecibosDef d;
    d.nombre = QString::fromUtf8(nombre);
    // Impuesto is declared before Consorcio although it lies after it in the line, at offset 36
    // against 27.
    d.campos = {Texto("PolCia", poliza, ancho),
                FechaAAAAMMDD("FecEfe", efecto),
                FechaAAAAMMDD("FecVto", efecto + 8),
                Texto("RecCia", recibo, ancho),
                Importe("PrimaNeta", importes, 9),
                Importe("Bonifica", importes + 9, 9),
                Importe("Descuento", importes + 18, 9),
                Importe("Impuesto", importes + 36, 9),
                Importe("Consorcio", importes + 27, 9),
                Importe("Recargo", importes + 45, 9),
                Importe("PrimaTotal", importes + 54, 9),
                Importe("Comision", importes + 63, 9),
                Calculado("CobCia", db::FieldType::Boolean),
                Calculado("TipRec", db::FieldType::String, 1)};
    // Follows the order of the positions in the line, unlike the field list above.
    d.ordenLectura = {"PolCia",    "RecCia",    "FecEfe",   "FecVto",  "PrimaNeta",  "Bonifica",
                      "Descuento", "Consorcio", "Impuesto", "Recargo", "PrimaTotal", "Comision"};
    // The mark's position is captured by value because the lambda outlives this function.
    d.esRegistro = [marca](const QString &l) {
        return PiezaFija(l, marca, 1) == QLatin1String("V");
    };
    d.asignaPoliza = poliza::Recibo(
        {poliza::Copia("Prima", "PrimaNeta"), poliza::Copia("Bonifica", "Bonifica"),
         poliza::Copia("RecExt", "Recargo"), poliza::Copia("Consorcio", "Consorcio"),
         poliza::Copia("Comision", "Comision"), poliza::Copia("Impuesto", "Impuesto"),
         poliza::Copia("Total", "PrimaTotal")});
    // No type, the policy's collection side and period.
    return d;
}

RegistroLectorCadenix reg27("27", [] { return std::make_unique<TCadenixAviva2012C>(); });
RegistroLectorCadenix reg28("28", [] { return std::make_unique<TCadenixAviva2012B>(); });
RegistroLectorCadenix reg29("29", [] { return std::make_unique<TCadenixAviva2012A>(); });

} // namespace

TCadenixAviva2012C::TCadenixAviva2012C() : TCadenixLectorRecibos(definicion("Aviva 2012 C", true))
{
}
TCadenixAviva2012B::TCadenixAviva2012B() : TCadenixLectorRecibos(definicion("Aviva 2012 B", false))
{
}
TCadenixAviva2012A::TCadenixAviva2012A() : TCadenixLectorRecibos(definicion("Aviva 2012 A", false))
{
}
