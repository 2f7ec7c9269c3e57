/*
 * Cuts receipts from fixed positions after a two-line header and works out what the lines hold
 * only indirectly: the full policy number, the collection side, the receipt's sign and its period.
 * These steps rely on the total and the dates having been read already. Amounts the file lacks are
 * set to zero, and the policy assignments then copy those zeros along with the real amounts.
 */
#include "import/readers/CadenixDKV.h"

#include "import/CadenixRutinas.h"

using namespace campo;

namespace {

TLectorRecibosDef definicion()
{
    TLectorRecibosDef d;
    d.nombre = QStringLiteral("DKV");
    d.campos = {Calculado("PolCia", db::FieldType::String, 18),
                Texto("RecCia", 182, 7, 7),
                FechaDDMMAAAA("FecEfe", 21),
                FechaDDMMAAAA("FecVto", 29),
                Calculado("TipRec", db::FieldType::String, 1),
                Cero(Importe("PriNet", 92, 11)),
                Cero(Importe("Total", 136, 11)),
                Cero(Importe("Comision", 147, 11)),
                Cero(Importe("Impuesto", 103, 11)),
                Cero(Importe("Consorcio", 114, 11)),
                Calculado("CobCia", db::FieldType::Boolean),
                Calculado("ForPago", db::FieldType::String, 1),
                Calculado("RecargoEx", db::FieldType::Currency),
                Calculado("Bonifica", db::FieldType::Currency),
                Calculado("Retencion", db::FieldType::Currency)};
    d.cabecera = 2;
    d.calcula = [](TRegistroCadenix &r) {
        QString poliza = PiezaFija(r.linea, 1, 13);
        bool ok = false;
        const int certificado = PiezaFija(r.linea, 14, 5).trimmed().toInt(&ok);
        // A certificate of 00012 is added as /12, since the number loses its leading zeros. A
        // blank, non-numeric or zero certificate leaves the policy number without a suffix.
        if (ok && certificado != 0)
            poliza += QLatin1Char('/') + QString::number(certificado);
        r.pon(QStringLiteral("PolCia"), poliza);
        // Collected by the insurer when the indicator is a whole number other than 0.
        const int cobro = PiezaFija(r.linea, 172, 10).trimmed().toInt(&ok);
        r.pon(QStringLiteral("CobCia"), ok && cobro != 0);
        // The comparison is strict: -0.01 gives E, while a total of exactly 0 gives C.
        r.pon(QStringLiteral("TipRec"), r.dinero(QStringLiteral("Total")) < Money()
                                            ? QStringLiteral("E")
                                            : QStringLiteral("C"));
        r.pon(QStringLiteral("ForPago"), ForPagoEntreFechas(r.fecha(QStringLiteral("FecEfe")),
                                                            r.fecha(QStringLiteral("FecVto"))));
        // RecargoEx and Bonifica are also copied to the policy, so their zeros replace the amounts
        // it held before.
        for (const char *cero : {"RecargoEx", "Bonifica", "Retencion"})
            r.pon(QString::fromLatin1(cero), QVariant::fromValue(Money()));
    };
    d.asignaPoliza =
        poliza::Recibo({poliza::Copia("Prima", "PriNet"), poliza::Copia("Comision", "Comision"),
                        poliza::Copia("Impuesto", "Impuesto"), poliza::Copia("RecExt", "RecargoEx"),
                        poliza::Copia("Bonifica", "Bonifica"),
                        poliza::Copia("Consorcio", "Consorcio"), poliza::Copia("Total", "Total")});
    d.asignaSegunPoliza = ForPagoSiLoHay;
    d.tipoRecibo = recibo::TipoFijo("C");
    d.cobro = recibo::Cobro("CobCia");
    return d;
}

RegistroLectorCadenix reg("20", [] { return std::make_unique<TCadenixDKV>(); });

} // namespace

TCadenixDKV::TCadenixDKV() : TCadenixLectorRecibos(definicion()) {}
