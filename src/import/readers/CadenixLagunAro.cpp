/*
 * Reads receipts from lines of 491 characters and turns their words and codes into the values the
 * policy and the receipt store. The receipt type is worked out when the line is read, while the
 * collection flag is set in the step before the import. The payment period is assigned apart from
 * the other policy values, because it is written just for the words the reader knows.
 */
#include "import/readers/CadenixLagunAro.h"

#include "import/CadenixRutinas.h"

using namespace campo;

namespace {

TLectorRecibosDef definicion()
{
    TLectorRecibosDef d;
    d.nombre = QStringLiteral("Lagun Aro");
    // The eight amounts of 16 characters follow each other without gaps from 288 to 415, so a
    // change to one width moves all those after it.
    d.campos = {Texto("PolCia", 84, 12),
                Texto("Certificado", 96, 6),
                Texto("RecCia", 104, 12),
                Calculado("TipoRecibo", db::FieldType::String, 11),
                Texto("Domiciliado", 138, 20),
                Texto("ForPag", 158, 20),
                EnPosicion(188, 10, FechaTexto("FecEfe", 0)),
                EnPosicion(198, 10, FechaTexto("FecVto", 0)),
                Importe("Total", 288, 16),
                Importe("Aporta", 304, 16),
                Importe("Consorcio", 320, 16),
                Importe("Ips", 336, 16),
                Importe("Impuesto", 352, 16),
                Importe("PrimaNeta", 368, 16),
                Importe("Comision", 384, 16),
                Importe("Retencion", 400, 16),
                Calculado("CobCia", db::FieldType::Boolean)};
    RegistrosPorLongitud(d, {491});
    d.calcula = [](TRegistroCadenix &r) {
        // Reads the two characters between Certificado, which ends at 101, and RecCia, which
        // starts at 104. Anything but "CA", blanks included, gives "P".
        r.pon(QStringLiteral("TipoRecibo"), PiezaFija(r.linea, 102, 2) == QLatin1String("CA")
                                                ? QStringLiteral("C")
                                                : QStringLiteral("P"));
    };
    // The line has no bonus field, so a fixed zero is assigned; Ips goes to the surcharge column.
    d.asignaPoliza = poliza::Recibo(
        {poliza::Copia("Prima", "PrimaNeta"), poliza::Copia("Impuesto", "Impuesto"),
         poliza::Copia("RecExt", "Ips"), poliza::Fijo("Bonifica", QVariant::fromValue(Money())),
         poliza::Copia("Consorcio", "Consorcio"), poliza::Copia("Total", "Total"),
         poliza::Copia("Comision", "Comision")});
    // Only these three words name a period; any other keeps the policy's.
    d.asignaSegunPoliza = [](db::Database &, int, const TRegistroCadenix &r) {
        static const std::pair<const char *, const char *> periodos[] = {
            {"Anual", "A"}, {"Semestral", "S"}, {"Trimestral", "T"}};
        std::vector<std::pair<QString, QVariant>> a;
        // The match is exact and case-sensitive: "Anual" gives "A", while "ANUAL" gives an empty
        // list and ForPago is left alone.
        const QString forPag = r.texto(QStringLiteral("ForPag"));
        for (const auto &[palabra, letra] : periodos)
            if (forPag == QLatin1String(palabra))
                a.emplace_back(QStringLiteral("ForPago"), QString::fromLatin1(letra));
        return a;
    };
    d.antesDeImportar = [](db::Database &, int, TRegistroCadenix &r) {
        // Any text other than the exact word "Domiciliado" gives false. The collection rule below
        // reads this flag, so it must be set before the receipt is stored.
        r.pon(QStringLiteral("CobCia"),
              r.texto(QStringLiteral("Domiciliado")) == QLatin1String("Domiciliado"));
    };
    d.tipoRecibo = recibo::Tipo("TipoRecibo");
    d.cobro = recibo::Cobro("CobCia");
    d.retencion = recibo::Retencion("Retencion");
    return d;
}

RegistroLectorCadenix reg("22", [] { return std::make_unique<TCadenixLagunAro>(); });

} // namespace

TCadenixLagunAro::TCadenixLagunAro() : TCadenixLectorRecibos(definicion()) {}
