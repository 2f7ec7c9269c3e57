/*
 * Builds two readers from one definition, with a flag for the points where their files differ.
 * Each line is split into columns, and the calculation then sorts out policy and certificate
 * numbers, rebuilds the effect date and adds up the surcharges. What the file does not tell, the
 * collection side and the period, is taken from the policy once it has been found. The due date
 * comes last, since it needs both the effect date from the calculation and the policy's period.
 */
#include "import/readers/CadenixCaser.h"

#include "import/CadenixRutinas.h"

using namespace campo;

namespace {

// The two files differ in the certificate field's name, the certificate case and where the
// day of the effect date starts inside column 7.
TLectorRecibosDef definicion(const QString &nombre, const char *certificado, bool de2011)
{
    TLectorRecibosDef d;
    d.nombre = nombre;
    d.campos = {Columna(2, Entero("Ramo", 0, 0)),
                Columna(4, Texto("RecCia", 0, 0, 7)),
                Calculado("PolCia", db::FieldType::String, 8),
                Calculado(certificado, db::FieldType::String, 8),
                Calculado("FecEfe", db::FieldType::Date),
                Calculado("FecVto", db::FieldType::Date),
                Calculado("TipRec", db::FieldType::String, 1),
                Columna(13, ImporteComa("PriNet", 0)),
                Columna(11, ImporteComa("Total", 0)),
                Columna(12, ImporteComa("Comision", 0)),
                Calculado("CobCia", db::FieldType::Boolean),
                Calculado("ForPago", db::FieldType::String, 1),
                Columna(21, ImporteComa("Impuesto", 0)),
                Calculado("RecargoEx", db::FieldType::Currency),
                Calculado("Bonifica", db::FieldType::Currency),
                Columna(17, ImporteComa("Consorcio", 0)),
                Calculado("Retencion", db::FieldType::Currency)};
    d.campoCertificado = QString::fromLatin1(certificado);
    d.cabecera = 1;
    d.divide = [](const QString &l) {
        QStringList items;
        // Columns count from 1, and 21 is the highest one that the fields and the calculation use.
        // A new field beyond it needs this limit raised too.
        for (int n = 1; n <= 21; ++n)
            items << CampoCsvComillas(l, n);
        return items;
    };
    // The lambda below keeps its own copy of the name, because it outlives this function and its
    // local d.
    const QString campoCertificado = d.campoCertificado;
    d.calcula = [campoCertificado, de2011](TRegistroCadenix &r) {
        const QString poliza = r.item(5);
        // In the 2011 file, 123 in column 5 and 1234 in column 6 are no certificate case, since
        // one begins with the other. The older file goes by the branch number alone.
        const bool esCertificado =
            de2011 ? !r.item(6).startsWith(poliza) && r.item(16) != QLatin1String("0")
                   : r.entero(QStringLiteral("Ramo")) == 35;
        // In the certificate case the two numbers change places: column 16 holds the policy and
        // column 5 the certificate. Otherwise column 5 is the policy and the certificate is left
        // empty.
        r.pon(QStringLiteral("PolCia"), esCertificado ? r.item(16) : poliza);
        r.pon(campoCertificado, esCertificado ? poliza : QString());
        const QString fecha = r.item(7);
        const int dia = de2011 ? 0 : 1;
        // With dia 0, 05/03/2011 gives 05, 03 and 2011 from offsets 0, 3 and 6. With dia 1 the
        // offsets are 1, 4 and 7, which skips one leading character.
        r.pon(QStringLiteral("FecEfe"),
              FechaCadenix(fecha.mid(dia, 2), fecha.mid(dia + 3, 2), fecha.mid(dia + 6, 4)));
        r.pon(QStringLiteral("TipRec"), QStringLiteral("C"));
        // The surcharge is the sum of columns 18 and 20. The field named x lends its conversion
        // rules and is not part of the record.
        r.pon(QStringLiteral("RecargoEx"),
              QVariant::fromValue(
                  ConviertePiezaCadenix(ImporteComa("x", 0), r.item(18)).value<Money>() +
                  ConviertePiezaCadenix(ImporteComa("x", 0), r.item(20)).value<Money>()));
        r.pon(QStringLiteral("Bonifica"), QVariant::fromValue(Money()));
        r.pon(QStringLiteral("Retencion"), QVariant::fromValue(Money()));
        // A starting value; CobroDePoliza runs later, when the policy is known.
        r.pon(QStringLiteral("CobCia"), true);
    };
    d.despuesDeBuscar = CobroDePoliza;
    // The collection side and the period are the policy's; the due date follows its period.
    d.antesDeImportar = [](db::Database &base, int poliza, TRegistroCadenix &r) {
        CobroDePoliza(r, base, poliza);
        const QString forPago = ForPagoDePoliza(base, poliza);
        r.pon(QStringLiteral("ForPago"), forPago);
        const int meses = MesesForPago(forPago, 0);
        // Six months from 5 March is 5 September; addMonths falls back to the month's last day
        // when the day does not exist there. A period of 0 months leaves the due date null.
        r.pon(QStringLiteral("FecVto"),
              meses ? QVariant(r.fecha(QStringLiteral("FecEfe")).addMonths(meses)) : QVariant());
    };
    d.asignaPoliza = {
        poliza::Copia("RecCia", "RecCia"),       poliza::Copia("EfeRecibo", "FecEfe"),
        poliza::Copia("VtoRecibo", "FecVto"),    poliza::Copia("Prima", "PriNet"),
        poliza::Copia("Comision", "Comision"),   poliza::Copia("Impuesto", "Impuesto"),
        poliza::Copia("RecExt", "RecargoEx"),    poliza::Copia("Bonifica", "Bonifica"),
        poliza::Copia("Consorcio", "Consorcio"), poliza::Copia("Total", "Total")};
    d.tipoRecibo = recibo::TipoFijo("C");
    d.cobro = recibo::Cobro("CobCia");
    return d;
}

RegistroLectorCadenix reg("19", [] { return std::make_unique<TCadenixCaser>(); });
RegistroLectorCadenix reg2011("24", [] { return std::make_unique<TCadenixCaser2011>(); });

} // namespace

TCadenixCaser::TCadenixCaser()
    : TCadenixLectorRecibos(definicion(QStringLiteral("Caser"), "Colectiva", false))
{
}

TCadenixCaser2011::TCadenixCaser2011()
    : TCadenixLectorRecibos(definicion(QStringLiteral("Caser 2011"), "Certificado", true))
{
}
