/*
 * Reads receipts that sit one after another on a single physical line, so the line is first cut
 * into records and each record is then treated as a line of its own. Amounts are cleaned of their
 * comma before conversion, using one table of positions for both the field list and the
 * calculation. A period digit drives two later steps: the due date, set after the policy search,
 * and the period letter written to the policy. Both go through the same lookup, so they cannot
 * disagree about a digit.
 */
#include "import/readers/CadenixCatalana.h"

#include "import/CadenixRutinas.h"

using namespace campo;

namespace {

// The amounts of the record: its first "," dropped, then two implied decimals.
const std::pair<const char *, std::pair<int, int>> kImportes[] = {{"PriNet", {83, 8}},
                                                                  {"Total", {91, 9}},
                                                                  {"Comision", {100, 8}},
                                                                  {"ComLiq", {108, 8}},
                                                                  {"Bonifica", {116, 8}}};

TLectorRecibosDef definicion()
{
    TLectorRecibosDef d;
    d.nombre = QStringLiteral("Catalana Occidente");
    d.campos = {Texto("RecCia", 1, 8),
                Calculado("CodCia", db::FieldType::Integer),
                Texto("PolCia", 10, 8),
                Texto("Ramo", 18, 3),
                Texto("NumCli", 21, 8),
                Texto("NumTom", 29, 3),
                Texto("NomApeTom", 32, 25),
                FechaAAMMDD("FecEfe", 63),
                Calculado("FecVto", db::FieldType::Date),
                Entero("ForPag", 69, 1),
                Texto("CodGes", 70, 5),
                Texto("CodAdm", 75, 5)};
    // The amounts are declared as calculated, not as fixed fields, because their comma has to go
    // before conversion. The table's order is also their order in the record.
    for (const auto &[nombre, pos] : kImportes)
        d.campos.push_back(Calculado(nombre, db::FieldType::Currency));
    d.campos.insert(d.campos.end(),
                    {Texto("CodAge", 124, 5), Calculado("CobCia", db::FieldType::Boolean),
                     Calculado("Retencion", db::FieldType::Currency)});
    // The records of the first line; what is left after the last whole one is not read.
    d.lineas = [](QStringList lineas) {
        QStringList registros;
        // value(0) gives an empty string for a file with no lines, and the loop then yields no
        // records.
        const QString primera = lineas.value(0);
        // A line of 300 characters gives records at 0 and 128; the last 44 characters do not fill
        // a third.
        for (qsizetype p = 0; p + 128 <= primera.size(); p += 128)
            registros << primera.mid(p, 128);
        return registros;
    };
    d.calcula = [](TRegistroCadenix &r) {
        for (const auto &[nombre, pos] : kImportes) {
            QString pieza = PiezaFija(r.linea, pos.first, pos.second);
            const qsizetype coma = pieza.indexOf(QLatin1Char(','));
            // 00123,45 becomes 0012345, which is 123.45 with two implied decimals. A piece without
            // a comma is converted as it is.
            if (coma >= 0)
                pieza.remove(coma, 1);
            r.pon(QString::fromLatin1(nombre), ConviertePiezaCadenix(Importe(nombre, 0, 0), pieza));
        }
        // Both codes are trimmed so that padding does not make equal offices look different. A
        // blank managing office counts as collection by the insurer, even when the other is blank
        // too.
        const QString ges = r.texto(QStringLiteral("CodGes")).trimmed();
        // The insurer collects unless one office both manages and administers.
        r.pon(QStringLiteral("CobCia"),
              ges.isEmpty() || ges != r.texto(QStringLiteral("CodAdm")).trimmed());
        r.pon(QStringLiteral("Retencion"), QVariant::fromValue(Money()));
    };
    d.despuesDeBuscar = [](TRegistroCadenix &r, db::Database &, int) {
        // Digit 4 and an effect date of 15 January give 15 April. An unknown digit gives a year,
        // so a valid effect date gets a due date.
        const int meses = PeriodoCatalanaDigito(r.entero(QStringLiteral("ForPag"))).meses;
        r.pon(QStringLiteral("FecVto"), r.fecha(QStringLiteral("FecEfe")).addMonths(meses));
    };
    d.asignaPoliza =
        poliza::Recibo({poliza::Copia("Prima", "PriNet"), poliza::Copia("Comision", "Comision"),
                        poliza::Copia("Total", "Total")});
    // The file carries no taxes, surcharges, bonus or levy: the policy's are cleared.
    for (auto &a : poliza::Ceros({"Impuesto", "RecExt", "Bonifica", "Consorcio"}))
        d.asignaPoliza.push_back(std::move(a));
    // The policy's period from the digit, when the digit has one.
    d.asignaSegunPoliza = [](db::Database &, int, const TRegistroCadenix &r) {
        std::vector<std::pair<QString, QVariant>> a;
        const QString letra = PeriodoCatalanaDigito(r.entero(QStringLiteral("ForPag"))).forPago;
        // An unknown digit has no letter, so no period is assigned and the policy keeps its own.
        if (!letra.isEmpty())
            a.emplace_back(QStringLiteral("ForPago"), letra);
        return a;
    };
    d.tipoRecibo = recibo::TipoFijo("C");
    d.cobro = recibo::Cobro("CobCia");
    return d;
}

RegistroLectorCadenix reg("10", [] { return std::make_unique<TCadenixCatalana>(); });

} // namespace

TCadenixCatalana::TCadenixCatalana() : TCadenixLectorRecibos(definicion()) {}

PeriodoCatalana PeriodoCatalanaDigito(int digito)
{
    // Digits 5 and 7 both mean one month but have different letters, so the letter cannot be
    // worked out from the months.
    switch (digito) {
    case 1:
        return {12, QStringLiteral("A")};
    case 2:
        return {6, QStringLiteral("S")};
    case 4:
        return {3, QStringLiteral("T")};
    case 5:
        return {1, QStringLiteral("M")};
    case 6:
        return {2, QStringLiteral("B")};
    case 7:
        return {1, QStringLiteral("U")};
    default:
        return {12, QString()};
    }
}
