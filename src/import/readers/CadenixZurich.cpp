/*
 * Describes one fixed-width receipt file to the shared reader instead of parsing it. definicion()
 * fills a TLectorRecibosDef with field positions, a line filter, a calculation for two fields and
 * the mapping to the policy, and the constructor hands it to TCadenixLectorRecibos. Field names
 * are the link between these parts, so a rename in the field list has to be repeated in the
 * calculation, the mapping and the receipt, collection and retention settings. The static
 * registration at the end makes the reader available by its key.
 */
#include "import/readers/CadenixZurich.h"

#include "import/CadenixRutinas.h"

using namespace campo;

namespace {

// Builds a fresh definition by value for each reader constructed, so no state is shared between
// readers.
TLectorRecibosDef definicion()
{
    TLectorRecibosDef d;
    d.nombre = QStringLiteral("Zurich");
    // The numbers are start and width, and the money columns adjoin: Consorcio starts at 206
    // because Prima takes 17 from 189. Amounts carry three implied decimals (12345 is 12.345),
    // while PorRet has two. The Calculado fields have no position in the line; calcula fills them.
    d.campos = {Texto("RecCia", 42, 12),
                Texto("PolCia", 76, 14),
                Calculado("TipRec", db::FieldType::String, 1),
                FechaAAAAMMDD("FecEfe", 98),
                FechaAAAAMMDD("FecVto", 106),
                Texto("ForPag", 148, 1),
                Texto("CanCob", 164, 10),
                Importe("Prima", 189, 17, 3),
                Importe("Consorcio", 206, 15, 3),
                Importe("Impuesto", 221, 15, 3),
                Importe("Bonifica", 236, 15, 3),
                Importe("Total", 251, 15, 3),
                Importe("Comision", 271, 15, 3),
                Real("PorRet", 286, 5, 2),
                Importe("Retencion", 291, 15, 3),
                Calculado("CobCia", db::FieldType::Boolean)};
    // The receipt records; the file's other kinds of line are passed over.
    RegistrosPorLongitud(d, {644},
                         [](const QString &l) { return l.startsWith(QLatin1String("04")); });
    // Fills the two fields that have no column of their own. CobCia reads CanCob from the record,
    // so that field must already hold its text.
    d.calcula = [](TRegistroCadenix &r) {
        // Indexed by the digit minus one: 1 gives P, 2 gives C, 3 gives S and 4 gives E.
        static const char *const tipos = "PCSE";
        const QString digito = PiezaFija(r.linea, 122, 1);
        // A missing character gives -1, and so does a "0"; a "5" gives 4. The range test below
        // turns each of these into an empty type instead of reading outside the four letters.
        const int n = digito.size() == 1 ? digito.at(0).unicode() - '1' : -1;
        r.pon(QStringLiteral("TipRec"),
              n >= 0 && n < 4 ? QString(QLatin1Char(tipos[n])) : QString());
        // The insurer collects what goes through its own channel.
        r.pon(QStringLiteral("CobCia"),
              r.texto(QStringLiteral("CanCob")).trimmed() == QLatin1String("BC"));
    };
    d.importa = ReciboProduccionOCartera;
    // Pairs of policy field and record field; the names differ in places, as with EfeRecibo from
    // FecEfe. RecExt has no column in the line, so it is set to a zero amount.
    d.asignaPoliza = {poliza::Copia("RecCia", "RecCia"),
                      poliza::Copia("EfeRecibo", "FecEfe"),
                      poliza::Copia("VtoRecibo", "FecVto"),
                      poliza::Copia("Bonifica", "Bonifica"),
                      poliza::Copia("Prima", "Prima"),
                      poliza::Copia("Total", "Total"),
                      poliza::Copia("Comision", "Comision"),
                      poliza::Copia("Impuesto", "Impuesto"),
                      poliza::Copia("Consorcio", "Consorcio"),
                      poliza::Fijo("RecExt", QVariant::fromValue(Money())),
                      poliza::Copia("ForPago", "ForPag")};
    d.tipoRecibo = recibo::Tipo("TipRec");
    d.cobro = recibo::Cobro("CobCia");
    d.retencion = recibo::Retencion("Retencion");
    return d;
}

// Constructed during static initialisation, before any reader is asked for; the lambda creates a
// new reader on each call.
RegistroLectorCadenix reg("2", [] { return std::make_unique<TCadenixZurich>(); });

} // namespace

TCadenixZurich::TCadenixZurich() : TCadenixLectorRecibos(definicion()) {}
