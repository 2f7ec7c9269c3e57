/*
 * Reads receipts from lines split at semicolons, taking the reference and the amounts straight
 * from their columns and working out the policy number, collection flag, dates and payment period
 * from the raw text. The calculation step uses the same column numbers as the field table, so a
 * column that moves must be changed in both. The rules after it pick fields by name for the
 * policy, the collection side and the retention.
 */
#include "import/readers/CadenixGeneraliCsv.h"

#include "import/CadenixRutinas.h"

using namespace campo;

namespace {

TLectorRecibosDef definicion()
{
    TLectorRecibosDef d;
    d.nombre = QStringLiteral("Generali - CSV");
    d.campos = {Calculado("PolCia", db::FieldType::String, 16),
                Calculado("CobroBanco", db::FieldType::Boolean),
                Columna(7, TextoRecortado("RecCia", 0, 0, 16)),
                Calculado("ForPago", db::FieldType::String, 1),
                Calculado("FecVto", db::FieldType::Date),
                Calculado("FecEfe", db::FieldType::Date),
                Columna(12, Cero(ImporteComa("Total", 0))),
                Columna(11, Cero(ImporteComa("PriNeta", 0))),
                Columna(15, Cero(ImporteComa("ComNeta", 0))),
                Calculado("Liquido", db::FieldType::Currency),
                Calculado("Domicilia", db::FieldType::String, 1),
                Columna(13, Cero(ImporteComa("ComBruta", 0))),
                Columna(14, Cero(ImporteComa("Irpf", 0))),
                Calculado("Consorcio", db::FieldType::Currency),
                Calculado("Ips", db::FieldType::Currency),
                Calculado("Impuesto", db::FieldType::Currency)};
    d.cabecera = 1;
    d.divide = [](const QString &l) { return ListaPuntoComa(l); };
    d.calcula = [](TRegistroCadenix &r) {
        // Pads the last part of the policy number with zeros to nine characters: "12345" becomes
        // "000012345". Longer text is kept whole, and an empty column gives nine zeros.
        QString cuarta = r.item(4).trimmed();
        if (cuarta.size() < 9)
            cuarta = cuarta.rightJustified(9, QLatin1Char('0'));
        r.pon(QStringLiteral("PolCia"), r.item(2).trimmed() + r.item(3).trimmed() + cuarta);
        r.pon(QStringLiteral("CobroBanco"), r.item(1).trimmed() == QLatin1String("BANCARIO"));
        // The first eight characters are year, month and day: "20240315" is passed on as "15",
        // "03" and "2024".
        const QString septima = r.item(7);
        QDate efecto;
        try {
            // A date that cannot be converted leaves efecto null, and the receipt goes on without
            // an effect date instead of stopping the reading.
            efecto = FechaCadenix(septima.mid(6, 2), septima.mid(4, 2), septima.mid(0, 4));
        } catch (const std::exception &) {
        }
        r.pon(QStringLiteral("FecEfe"), efecto);
        static const struct
        {
            const char *texto, *letra;
            int meses;
        } periodos[] = {
            {"ANUAL", "A", 12}, {"SEMESTR", "S", 6}, {"TRIMEST", "T", 3}, {"MENSUAL", "M", 1}};
        // The whole trimmed word must match, so "SEMESTR" is recognised and "SEMESTRAL" is not. An
        // unknown word sets neither ForPago nor FecVto.
        const QString periodo = r.item(8).trimmed();
        for (const auto &p : periodos)
            if (periodo == QLatin1String(p.texto)) {
                r.pon(QStringLiteral("ForPago"), QString::fromLatin1(p.letra));
                // The expiry is the effect date plus the period; addMonths stops at the month's
                // last day, so 31 January 2024 with "MENSUAL" gives 29 February 2024. A null
                // effect date stays null.
                r.pon(QStringLiteral("FecVto"), efecto.addMonths(p.meses));
            }
    };
    d.ordenLectura = {"RecCia", "PriNeta", "Total", "ComBruta", "Irpf", "ComNeta"};
    d.registroVacio = true;
    d.asignaPoliza = {poliza::Copia("RecCia", "RecCia"),    poliza::Copia("EfeRecibo", "FecEfe"),
                      poliza::Copia("VtoRecibo", "FecVto"), poliza::Copia("ForPago", "ForPago"),
                      poliza::Copia("Prima", "PriNeta"),    poliza::Copia("Total", "Total"),
                      poliza::Copia("Comision", "ComBruta")};
    d.cobro = recibo::Cobro("CobroBanco");
    d.retencion = recibo::Retencion("Irpf");
    return d;
}

RegistroLectorCadenix reg("38", [] { return std::make_unique<TCadenixGeneraliCsv>(); });

} // namespace

TCadenixGeneraliCsv::TCadenixGeneraliCsv() : TCadenixLectorRecibos(definicion()) {}
