/*
 * Reads receipts from fixed positions and joins each number with the check letter that follows it,
 * so the policy search must come after the calculation. The file does not say who collects, so
 * that flag starts as false and is settled from the policy once it is found. Amounts with no
 * source here are cleared on the policy.
 */
#include "import/readers/CadenixDepsa.h"

#include "import/CadenixRutinas.h"

using namespace campo;

namespace {

TLectorRecibosDef definicion()
{
    TLectorRecibosDef d;
    d.nombre = QStringLiteral("Depsa Seguros");
    d.campos = {Texto("CodMed", 1, 6),
                Texto("LetMed", 7, 1),
                Calculado("RecCia", db::FieldType::String, 12),
                Texto("LetRec", 19, 1),
                Calculado("PolCia", db::FieldType::String, 12),
                Texto("LetPol", 31, 1),
                Texto("Tomador", 32, 33),
                FechaAAMMDD("FecEmi", 65),
                FechaAAMMDD("FecEfe", 71),
                FechaAAMMDD("FecVto", 77),
                Importe("PriNet", 83, 9),
                Importe("Impuesto", 92, 9),
                Importe("Extorno", 101, 9),
                Importe("Total", 110, 9),
                Importe("Comision", 119, 9),
                Importe("ComNet", 128, 9),
                Importe("Liquido", 137, 9),
                Calculado("CobCia", db::FieldType::Boolean),
                Calculado("Retencion", db::FieldType::Currency)};
    // The fields follow each other without gaps, and the last one, 9 characters from position 137,
    // ends exactly at 145. Changing one width moves every later position.
    RegistrosPorLongitud(d, {145});
    d.calcula = [](TRegistroCadenix &r) {
        // The check letters are part of the numbers.
        QString recibo = PiezaFija(r.linea, 8, 11);
        // Only trailing blanks go, so that the letter sits right after the number: 123 padded to
        // 11 characters, with letter A, becomes 123A. Leading blanks stay.
        while (recibo.endsWith(QLatin1Char(' ')))
            recibo.chop(1);
        r.pon(QStringLiteral("RecCia"), recibo + r.texto(QStringLiteral("LetRec")));
        r.pon(QStringLiteral("PolCia"),
              CampoFijo(r.linea, 20, 11) + r.texto(QStringLiteral("LetPol")));
        // A starting value, held until CobroDePoliza runs after the policy search.
        r.pon(QStringLiteral("CobCia"), false);
        r.pon(QStringLiteral("Retencion"), QVariant::fromValue(Money()));
    };
    d.despuesDeBuscar = CobroDePoliza;
    d.asignaPoliza =
        poliza::Recibo({poliza::Copia("Prima", "PriNet"), poliza::Copia("Comision", "Comision"),
                        poliza::Copia("Impuesto", "Impuesto"), poliza::Copia("Total", "Total")});
    for (auto &a : poliza::Ceros({"RecExt", "Bonifica", "Consorcio"}))
        d.asignaPoliza.push_back(std::move(a));
    d.tipoRecibo = recibo::TipoFijo("C");
    d.cobro = recibo::Cobro("CobCia");
    return d;
}

RegistroLectorCadenix reg("11", [] { return std::make_unique<TCadenixDepsa>(); });

} // namespace

TCadenixDepsa::TCadenixDepsa() : TCadenixLectorRecibos(definicion()) {}
