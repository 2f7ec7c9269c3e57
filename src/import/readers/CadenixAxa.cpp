/*
 * Defines the reader of a long fixed-width receipt line. Lines are accepted by their length,
 * identified by the receipt number and cut into fields by position. A second step reads single
 * characters and the tax number straight from the raw line and derives the payment period from the
 * two dates. The resulting record then supplies the policy's values, the collection side and the
 * withholding.
 */
#include "import/readers/CadenixAxa.h"

#include "import/CadenixRutinas.h"

using namespace campo;

namespace {

TLectorRecibosDef definicion()
{
    TLectorRecibosDef d;
    d.nombre = QStringLiteral("Axa");
    auto centimos = [](const char *n, int pos, int largo) { return Cero(Importe(n, pos, largo)); };
    d.campos = {Texto("RecCia", 17, 8),
                Texto("PolCia", 672, 9, 10),
                Calculado("NifTom", db::FieldType::String, 10),
                Calculado("CobCia", db::FieldType::Boolean),
                FechaAAAAMMDD("FecEfe", 658),
                FechaAAAAMMDD("FecVto", 681),
                Calculado("TipRec", db::FieldType::String, 1),
                Calculado("ForPago", db::FieldType::String, 10),
                centimos("PriNet", 34, 10),
                centimos("Total", 63, 10),
                centimos("Comision", 648, 10),
                centimos("Impuesto", 260, 10),
                centimos("ArbBomber", 250, 10),
                centimos("RecargoEx", 230, 10),
                centimos("Recargo", 280, 10),
                centimos("DGSeguro", 240, 10),
                centimos("Bonifica", 270, 10),
                centimos("DtoTarg", 172, 15),
                centimos("Consorcio", 73, 10),
                centimos("Retencion", 613, 10),
                centimos("TotalLiq", 112, 10)};
    // Headers and totals come between the receipts.
    RegistrosPorLongitud(d, {725, 726});
    // The same piece as the RecCia field, so receipts are told apart by their number alone.
    d.claveUnica = [](const QString &l) { return PiezaFija(l, 17, 8); };
    d.calcula = [](TRegistroCadenix &r) {
        r.pon(QStringLiteral("NifTom"), QuitaSeparadores(PiezaFija(r.linea, 697, 10)));
        // An empty piece gives a null character, which is not a digit and so takes the non-digit
        // branch in both tests below.
        auto caracter = [&](int posicion) {
            const QString c = PiezaFija(r.linea, posicion, 1);
            return c.isEmpty() ? QChar() : c.at(0);
        };
        const QChar tipo = caracter(44);
        // A non-digit, 0 or 3 gives "C", 1 gives "P" and 4 gives "S"; any other digit, such as 7,
        // gives an empty type.
        r.pon(QStringLiteral("TipRec"),
              !tipo.isDigit() || tipo == QLatin1Char('0') || tipo == QLatin1Char('3')
                  ? QStringLiteral("C")
              : tipo == QLatin1Char('1') ? QStringLiteral("P")
              : tipo == QLatin1Char('4') ? QStringLiteral("S")
                                         : QString());
        // A digit such as 5 matches neither test, so CobCia is left unset rather than false.
        const QChar cobro = caracter(111);
        // 1 or 2: the insurer collects; another digit but 0 and 3 says nothing.
        if (cobro == QLatin1Char('1') || cobro == QLatin1Char('2'))
            r.pon(QStringLiteral("CobCia"), true);
        else if (!cobro.isDigit() || cobro == QLatin1Char('0') || cobro == QLatin1Char('3'))
            r.pon(QStringLiteral("CobCia"), false);
        // The line has no period field in use here, so it is worked out from the effect and expiry
        // dates, which must have been read already.
        r.pon(QStringLiteral("ForPago"), ForPagoEntreFechas(r.fecha(QStringLiteral("FecEfe")),
                                                            r.fecha(QStringLiteral("FecVto"))));
    };
    // Several charges are merged on the policy: an Impuesto of 10.00 and an ArbBomber of 1.50
    // become a tax of 11.50, and RecExt gathers three amounts in the same way.
    d.asignaPoliza = {poliza::Copia("RecCia", "RecCia"),
                      poliza::Copia("EfeRecibo", "FecEfe"),
                      poliza::Copia("VtoRecibo", "FecVto"),
                      poliza::Copia("Prima", "PriNet"),
                      poliza::Copia("Comision", "Comision"),
                      poliza::Suma("Impuesto", {"Impuesto", "ArbBomber"}),
                      poliza::Suma("RecExt", {"Recargo", "RecargoEx", "DGSeguro"}),
                      poliza::Copia("Consorcio", "Consorcio"),
                      poliza::Copia("Total", "Total")};
    d.asignaSegunPoliza = ForPagoSiLoHay;
    d.tipoRecibo = recibo::TipoFijo("C");
    d.cobro = recibo::Cobro("CobCia");
    // The withholding is taken from the file's own amount.
    d.retencion = recibo::Retencion("Retencion");
    return d;
}

RegistroLectorCadenix reg("15", [] { return std::make_unique<TCadenixAxa>(); });

} // namespace

TCadenixAxa::TCadenixAxa() : TCadenixLectorRecibos(definicion()) {}
