/*
 * Describes a receipt layout in which three consecutive lines make one receipt, and hands that
 * description to the base reader through the constructor. The lines are first folded into one long
 * record per group, from which the fields are cut by position. The computed fields are then filled
 * in, and records with the same policy, receipt and effect date have their amounts added. The
 * remaining rules say which values pass to the policy and how the receipt's type and collection
 * side are found.
 */
#include "import/readers/CadenixArag.h"

using namespace campo;

namespace {

// A group as one record: its first line in this many characters, then its third.
constexpr int kTercera = 200;

TLectorRecibosDef definicion()
{
    TLectorRecibosDef d;
    d.nombre = QStringLiteral("Arag");
    // Positions above kTercera lie in the group's third line: FecEfe at 245 is that line's
    // position 45.
    d.campos = {Texto("RecCia", 11, 9),
                Texto("Modalidad", 20, 1),
                Texto("PolCia", 21, 9),
                Importe("Total", 38, 7),
                Importe("PriNet", 45, 7),
                Importe("RecExt", 52, 6),
                Importe("ImpTra", 58, 6),
                Importe("ImpDGS", 64, 6),
                Importe("Comision", 70, 6),
                Texto("TipRec", 81, 1),
                FechaAAMMDD("FecEfe", kTercera + 45),
                FechaAAMMDD("FecVto", 82),
                Texto("CodAdm", 88, 3),
                Texto("ForPag", 110, 1),
                Texto("Signo", 111, 1),
                Calculado("CobCia", db::FieldType::Boolean),
                Calculado("Retencion", db::FieldType::Currency)};
    // Whole groups only; the second line of each is not read.
    d.lineas = [](QStringList lineas) {
        QStringList grupos;
        // The first line is padded or cut to exactly 200 characters, otherwise the third line's
        // positions would move with its length. An incomplete last group is dropped: seven lines
        // give two records.
        for (qsizetype i = 0; i + 3 <= lineas.size(); i += 3)
            grupos << lineas.at(i).leftJustified(kTercera, QLatin1Char(' '), true) +
                          lineas.at(i + 2);
        return grupos;
    };
    d.calcula = [](TRegistroCadenix &r) {
        // Any code other than "100", an empty one included, means that the insurer collects.
        r.pon(QStringLiteral("CobCia"), r.texto(QStringLiteral("CodAdm")) != QLatin1String("100"));
        r.pon(QStringLiteral("Retencion"), QVariant::fromValue(Money()));
    };
    d.claveSuma = [](const TRegistroCadenix &r) {
        // The line breaks keep the parts apart, so "12" with "3" does not equal "1" with "23".
        return r.texto(QStringLiteral("PolCia")) + QLatin1Char('\n') +
               r.texto(QStringLiteral("RecCia")) + QLatin1Char('\n') +
               r.fecha(QStringLiteral("FecEfe")).toString(Qt::ISODate);
    };
    d.sumados = {"Total", "PriNet", "RecExt", "ImpTra", "ImpDGS", "Comision"};
    const QVariant cero = QVariant::fromValue(Money());
    d.asignaPoliza = {poliza::Copia("RecCia", "RecCia"),
                      poliza::Copia("EfeRecibo", "FecEfe"),
                      poliza::Copia("VtoRecibo", "FecVto"),
                      {QStringLiteral("ForPago"),
                       [](const TRegistroCadenix &r) -> QVariant {
                           // Just "P" is translated, to "U"; other values pass unchanged.
                           const QString p = r.texto(QStringLiteral("ForPag"));
                           return p == QLatin1String("P") ? QStringLiteral("U")
                                                          : r.valor(QStringLiteral("ForPag"));
                       }},
                      poliza::Copia("Prima", "PriNet"),
                      poliza::Copia("Comision", "Comision"),
                      poliza::Suma("Impuesto", {"ImpTra", "ImpDGS"}),
                      poliza::Copia("RecExt", "RecExt"),
                      poliza::Fijo("Bonifica", cero),
                      poliza::Fijo("Consorcio", cero),
                      poliza::Copia("Total", "Total")};
    d.tipoRecibo = recibo::Tipo("TipRec");
    d.cobro = recibo::Cobro("CobCia");
    return d;
}

// Registration happens during static initialisation, so this object file has to be linked into the
// program for code "13" to be known.
RegistroLectorCadenix reg("13", [] { return std::make_unique<TCadenixArag>(); });

} // namespace

TCadenixArag::TCadenixArag() : TCadenixLectorRecibos(definicion()) {}
