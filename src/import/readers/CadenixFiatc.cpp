/*
 * Defines two layouts of one insurer's receipts that share their amount conversion and most of the
 * policy assignments. The older layout adds its premium up from several pieces, decodes a period
 * code and takes the collection side from the policy. The 2016 layout has its own collection and
 * type columns, derives the period from the dates and separates the bonus from the premium. In
 * both, the calculation must run before the assignments, which read its results by field name.
 */
#include "import/readers/CadenixFiatc.h"

#include "import/CadenixRutinas.h"

using namespace campo;

namespace {

TCampoCadenix centimos(const char *nombre, int posicion, int longitud)
{
    return Cero(Importe(nombre, posicion, longitud));
}

// What both write into the policy; the premium field is each layout's.
std::vector<TAsignaPoliza> asignaciones(const char *prima)
{
    return {poliza::Copia("RecCia", "RecCia"),       poliza::Copia("EfeRecibo", "FecEfe"),
            poliza::Copia("VtoRecibo", "FecVto"),    poliza::Copia("Prima", prima),
            poliza::Copia("Comision", "Comision"),   poliza::Copia("Impuesto", "Impuesto"),
            poliza::Copia("RecExt", "RecargoEx"),    poliza::Suma("Bonifica", {"Bonifica"}),
            poliza::Copia("Consorcio", "Consorcio"), poliza::Copia("Total", "Total")};
}

TLectorRecibosDef definicion()
{
    TLectorRecibosDef d;
    d.nombre = QStringLiteral("Fiatc");
    d.campos = {Texto("RecCia", 1, 7, 8),
                Texto("PolCia", 10, 7, 9),
                Calculado("CobCia", db::FieldType::Boolean),
                Calculado("ForPago", db::FieldType::String, 1),
                FechaDDMMAA("FecEfe", 47),
                FechaDDMMAA("FecVto", 120),
                Calculado("TipRec", db::FieldType::String, 1),
                centimos("Total", 53, 8),
                centimos("Comision", 61, 7),
                Calculado("PriNet", db::FieldType::Currency),
                centimos("Impuesto", 134, 8),
                Calculado("RecargoEx", db::FieldType::Currency),
                Calculado("Bonifica", db::FieldType::Currency),
                centimos("Consorcio", 126, 8),
                Calculado("Retencion", db::FieldType::Currency)};
    d.calcula = [](TRegistroCadenix &r) {
        // Adds up amounts cut straight from the line. The field named x serves the conversion
        // alone and is not stored in the record.
        auto suma = [&](std::initializer_list<std::pair<int, int>> piezas) {
            Money s;
            for (const auto &[pos, largo] : piezas)
                s += ConvierteCampoCadenix(centimos("x", pos, largo), r.linea).value<Money>();
            return QVariant::fromValue(s);
        };
        // Five adjacent amounts of 7 digits, positions 73 to 107, make up the premium: 0010000 and
        // 0002550 with three zero pieces give 125.50.
        r.pon(QStringLiteral("PriNet"), suma({{73, 7}, {80, 7}, {87, 7}, {94, 7}, {101, 7}}));
        r.pon(QStringLiteral("RecargoEx"), suma({{142, 8}, {157, 7}}));
        bool ok = false;
        const int codigo = PiezaFija(r.linea, 118, 2).trimmed().toInt(&ok);
        QString forPago;
        // ok has to be tested with the 0, because toInt also returns 0 for blank or non-numeric
        // text, which would then pass as yearly. A code not listed, such as 13, leaves the period
        // empty.
        if (ok && (codigo == 0 || codigo == 1 || codigo == 10))
            forPago = QStringLiteral("A");
        else if (ok && codigo == 11)
            forPago = QStringLiteral("M");
        else if (ok && codigo == 12)
            forPago = QStringLiteral("S");
        else if (ok && codigo == 14)
            forPago = QStringLiteral("T");
        r.pon(QStringLiteral("ForPago"), forPago);
        r.pon(QStringLiteral("Retencion"), QVariant::fromValue(Money()));
    };
    d.despuesDeBuscar = CobroDePoliza;
    d.asignaPoliza = asignaciones("PriNet");
    // The period is not in the shared list: it can be empty in this layout and goes through
    // ForPagoSiLoHay, while the 2016 layout appends a plain copy.
    d.asignaSegunPoliza = ForPagoSiLoHay;
    d.tipoRecibo = recibo::TipoFijo("C");
    d.cobro = recibo::Cobro("CobCia");
    return d;
}

TLectorRecibosDef definicion2016()
{
    TLectorRecibosDef d;
    d.nombre = QStringLiteral("Fiatc 2016");
    d.campos = {TextoSinBlancosDelante("RecCia", 37, 7),
                TextoSinBlancosDelante("PolCia", 3, 15),
                Calculado("CobCia", db::FieldType::Boolean),
                Calculado("ForPago", db::FieldType::String, 1),
                FechaAAAAMMDD("FecEfe", 187),
                FechaAAAAMMDD("FecVto", 195),
                Calculado("TipRec", db::FieldType::String, 1),
                centimos("Total", 134, 15),
                centimos("Comision", 149, 15),
                Calculado("Prima", db::FieldType::Currency),
                Calculado("Impuesto", db::FieldType::Currency),
                centimos("RecargoEx", 74, 15),
                Calculado("Bonifica", db::FieldType::Currency),
                centimos("Consorcio", 104, 15),
                Calculado("Retencion", db::FieldType::Currency)};
    d.cabecera = 1;
    d.calcula = [](TRegistroCadenix &r) {
        auto importe = [&](int pos) {
            return ConvierteCampoCadenix(centimos("x", pos, 15), r.linea).value<Money>();
        };
        const Money bonus = importe(59);
        // The bonus is added back to the premium and stored with its sign turned. An amount of
        // 90.00 with a bonus of 10.00 becomes a premium of 100.00 and a bonus of -10.00, which
        // still add up to 90.00.
        const Money prima = importe(44) + bonus;
        r.pon(QStringLiteral("Prima"), QVariant::fromValue(prima));
        r.pon(QStringLiteral("Bonifica"), QVariant::fromValue(-bonus));
        // The tax is in two places, at 89 and 119; the amount between them, at 104, is the
        // Consorcio field.
        r.pon(QStringLiteral("Impuesto"), QVariant::fromValue(importe(89) + importe(119)));
        const QString cobro = PiezaFija(r.linea, 203, 1);
        // A digit other than 1 means the insurer collects. A blank or a letter gives false, so a
        // missing indicator does not count as collection by the insurer.
        r.pon(QStringLiteral("CobCia"),
              cobro.size() == 1 && cobro.at(0).isDigit() && cobro != QLatin1String("1"));
        QString tipo = PiezaFija(r.linea, 204, 1);
        // A supplement that gives money back is a refund.
        if (tipo == QLatin1String("S") && prima < Money())
            tipo = QStringLiteral("E");
        r.pon(QStringLiteral("TipRec"), tipo);
        r.pon(QStringLiteral("ForPago"), ForPagoEntreFechas(r.fecha(QStringLiteral("FecEfe")),
                                                            r.fecha(QStringLiteral("FecVto"))));
        r.pon(QStringLiteral("Retencion"), QVariant::fromValue(Money()));
    };
    d.asignaPoliza = asignaciones("Prima");
    d.asignaPoliza.push_back(poliza::Copia("ForPago", "ForPago"));
    // The type comes from the record here, so the change from S to E above reaches the import; the
    // older layout uses a fixed C.
    d.tipoRecibo = recibo::Tipo("TipRec");
    d.cobro = recibo::Cobro("CobCia");
    return d;
}

RegistroLectorCadenix reg("16", [] { return std::make_unique<TCadenixFiatc>(); });
RegistroLectorCadenix reg2016("35", [] { return std::make_unique<TCadenixFiatc2016>(); });

} // namespace

TCadenixFiatc::TCadenixFiatc() : TCadenixLectorRecibos(definicion()) {}

TCadenixFiatc2016::TCadenixFiatc2016() : TCadenixLectorRecibos(definicion2016()) {}
