/*
 * Builds the definition of a semicolon-separated receipt line, registers its reader under the key
 * 14 and supplies the date and amount conversions declared in its header. Lines are filtered,
 * split and padded before the fields are read; calcula then adds the dates and the collection
 * side. The receipt type has to wait until the policy is known, so it is written just before
 * importing and picked up afterwards by tipoRecibo. A date that cannot be read raises an error.
 */
#include "import/readers/CadenixReale.h"

#include "core/Fechas.h"
#include "import/CadenixRutinas.h"
#include "import/CadenixTablas.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"

using namespace campo;

namespace {

TLectorRecibosDef definicion()
{
    TLectorRecibosDef d;
    d.nombre = QStringLiteral("Reale");
    d.campos = {Columna(5, Texto("RecCia", 0, 0, 15)),
                Columna(3, Entero("Ramo", 0, 0)),
                Columna(2, Texto("CodGes", 0, 0, 2)),
                Columna(4, Texto("PolCia", 0, 0, 15)),
                Columna(6, Texto("Tomador", 0, 0, 50)),
                Columna(7, Texto("Pago", 0, 0, 12)),
                Calculado("FecEfe", db::FieldType::Date),
                Calculado("FecVto", db::FieldType::Date),
                Calculado("TipRec", db::FieldType::String, 1),
                Columna(10, ImporteComa("PriNet", 0)),
                Columna(13, ImporteComa("Total", 0)),
                Columna(14, ImporteComa("Comision", 0)),
                Columna(12, ImporteComa("Impuesto", 0)),
                Calculado("Liquido", db::FieldType::Currency),
                Columna(11, ImporteComa("Bonifica", 0)),
                Calculado("Retencion", db::FieldType::Currency),
                Calculado("CobCia", db::FieldType::Boolean)};
    d.ordenLectura = {"CodGes", "Ramo",     "PolCia",   "RecCia", "Tomador", "Pago",
                      "PriNet", "Bonifica", "Impuesto", "Total",  "Comision"};
    d.lineas = [](QStringList lineas) {
        // A null QString equals an empty one, so this drops lines of no characters; a line made of
        // blanks stays.
        lineas.removeAll(QString());
        return lineas;
    };
    // A column is the text before the next ";": the text after the last one is none.
    d.divide = [](const QString &l) {
        // "A;B;C" splits into three pieces, loses C and is filled up with twelve empty texts. The
        // 14 matches the highest column read, Comision, so a field added beyond it needs a larger
        // number here.
        QStringList items = ListaPuntoComa(l);
        items.removeLast();
        while (items.size() < 14)
            items << QString();
        return items;
    };
    d.calcula = [](TRegistroCadenix &r) {
        // Columns 8 and 9 are required in practice: on a short line they are padded as empty
        // texts, and FechaReale throws on those.
        r.pon(QStringLiteral("FecEfe"), FechaReale(r.item(8)));
        r.pon(QStringLiteral("FecVto"), FechaReale(r.item(9)));
        // Tests the same column as CodGes, at the same width of 2, for BA.
        r.pon(QStringLiteral("CobCia"), TextoAncho(r.item(2), 2).toString() == QLatin1String("BA"));
        r.pon(QStringLiteral("Retencion"), QVariant::fromValue(Money()));
    };
    // Production in the policy's first year, portfolio after.
    d.antesDeImportar = [](db::Database &base, int poliza, TRegistroCadenix &r) {
        // Here the policy's code is known, which it is not in calcula. FecEfe must already be set,
        // and TipRec has to be written before tipoRecibo reads it. A year number other than 1
        // gives C.
        const QDate alta = base.scalar(QStringLiteral("SELECT FecAlta FROM Poliza WHERE "
                                                      "Codigo = :c"),
                                       {{QStringLiteral(":c"), poliza}})
                               .toDate();
        r.pon(QStringLiteral("TipRec"),
              AnualidadPoliza(alta, r.fecha(QStringLiteral("FecEfe"))) == 1 ? QStringLiteral("P")
                                                                            : QStringLiteral("C"));
    };
    const QVariant cero = QVariant::fromValue(Money());
    d.asignaPoliza = {poliza::Copia("RecCia", "RecCia"),
                      poliza::Copia("EfeRecibo", "FecEfe"),
                      poliza::Copia("VtoRecibo", "FecVto"),
                      {QStringLiteral("ForPago"),
                       [](const TRegistroCadenix &r) -> QVariant {
                           // The comparison is exact and case-sensitive. Texts other than these
                           // two, an empty one included, give A.
                           const QString p = r.texto(QStringLiteral("Pago"));
                           return p == QLatin1String("TRIMESTRAL")  ? QStringLiteral("T")
                                  : p == QLatin1String("SEMESTRAL") ? QStringLiteral("S")
                                                                    : QStringLiteral("A");
                       }},
                      poliza::Copia("Prima", "PriNet"),
                      poliza::Copia("Total", "Total"),
                      poliza::Copia("Comision", "Comision"),
                      poliza::Copia("Impuesto", "Impuesto"),
                      poliza::Fijo("RecExt", cero),
                      poliza::Copia("Bonifica", "Bonifica"),
                      poliza::Fijo("Consorcio", cero)};
    d.tipoRecibo = recibo::Tipo("TipRec");
    d.cobro = recibo::Cobro("CobCia");
    return d;
}

RegistroLectorCadenix reg("14", [] { return std::make_unique<TCadenixReale>(); });

} // namespace

TCadenixReale::TCadenixReale() : TCadenixLectorRecibos(definicion()) {}

QDate FechaReale(const QString &texto)
{
    // Index 5 is written below, so at least six characters are needed.
    if (texto.size() < 6)
        throw db::Error(QStringLiteral("'%1' no es una fecha válida").arg(texto));
    QString t = texto;
    // Overwriting the two places accepts whatever separator stood there: 01.02.2013 and 01-02-2013
    // both become 01/02/2013. A slash elsewhere makes extra parts, as in 1/02/2013, which turns
    // into 1//2//013 and is refused. The work is done on a copy so that the message can quote the
    // text as it came.
    t[2] = QLatin1Char('/');
    t[5] = QLatin1Char('/');
    const QStringList partes = t.split(QLatin1Char('/'));
    if (partes.size() != 3)
        throw db::Error(QStringLiteral("'%1' no es una fecha válida").arg(texto));
    return FechaCadenix(partes.at(0), partes.at(1), partes.at(2));
}

Money ImporteReale(const QString &texto)
{
    // Goes through the same conversion as the amount columns, so both accept the same texts. The
    // field is built just for this call; its name and its column 0 select nothing, as the text is
    // passed in directly.
    return ConviertePiezaCadenix(ImporteComa("Importe", 0), texto).value<Money>();
}
