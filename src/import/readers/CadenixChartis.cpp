/*
 * Reads semicolon-separated receipts whose last column may itself contain semicolons, which is why
 * the line is split by hand. The calculation turns two text columns into a one-letter type and the
 * span between the dates into a period letter, and it stops with an error when either date is
 * invalid. The policy then receives sums of the file's amounts, some of them under other names,
 * together with the period just worked out.
 */
#include "import/readers/CadenixChartis.h"

#include "core/Fechas.h"
#include "import/CadenixRutinas.h"
#include "import/CadenixTablas.h"
#include "platform/db/Errors.h"

using namespace campo;

QStringList ColumnasChartis(const QString &linea)
{
    const QStringList partes = linea.split(QLatin1Char(';'));
    QStringList columnas;
    // A column counts only if a semicolon follows it: a;b;c gives a and b, and the third stays
    // empty. The result has 14 entries whatever the line holds.
    for (qsizetype i = 0; i < 13; ++i)
        columnas << (i < partes.size() - 1 ? partes.at(i) : QString());
    // Semicolons past the thirteenth are put back, so the last column keeps the rest of the line
    // as it was.
    columnas << (partes.size() > 13 ? partes.mid(13).join(QLatin1Char(';')) : QString());
    return columnas;
}

namespace {

TCampoCadenix texto(int columna, const char *nombre, int ancho)
{
    return Columna(columna, Texto(nombre, 0, 0, ancho));
}

TCampoCadenix importe(int columna, const char *nombre)
{
    return VacioNulo(ImporteComa(nombre, columna));
}

QString tipoChartis(const QString &clase, const QString &clave)
{
    // Matching is exact, capitals included. The key column matters for these two classes alone:
    // PRODUCCION gives P and everything else C. A class not listed here gives an empty type.
    if (clase == QLatin1String("ORDINARIO") || clase == QLatin1String("PRORRATA"))
        return clave == QLatin1String("PRODUCCION") ? QStringLiteral("P") : QStringLiteral("C");
    if (clase == QLatin1String("SUPLEMENTO"))
        return QStringLiteral("S");
    if (clase == QLatin1String("EXTORNO"))
        return QStringLiteral("E");
    return {};
}

TLectorRecibosDef definicion()
{
    TLectorRecibosDef d;
    d.nombre = QStringLiteral("Chartis");
    d.campos = {texto(1, "PolCia", 20),
                texto(2, "RecCia", 10),
                FechaTexto("FecEfe", 3),
                FechaTexto("FecVto", 4),
                Calculado("Periodo", db::FieldType::String, 1),
                texto(5, "Tomador", 30),
                Calculado("TipRec", db::FieldType::String, 1),
                texto(7, "Clase", 30),
                importe(8, "PrimaNeta"),
                importe(9, "PrimaTotal"),
                importe(10, "Bomberos"),
                importe(11, "LEA"),
                importe(12, "IPS"),
                importe(13, "Consorcio"),
                importe(14, "Comision"),
                Calculado("CobCia", db::FieldType::Boolean)};
    d.cabecera = 1;
    d.divide = ColumnasChartis;
    d.calcula = [](TRegistroCadenix &r) {
        r.pon(QStringLiteral("TipRec"),
              tipoChartis(TextoAncho(r.item(7), 30).toString(), r.item(6)));
        const QDate efecto = r.fecha(QStringLiteral("FecEfe"));
        const QDate vencimiento = r.fecha(QStringLiteral("FecVto"));
        // The period below is worked out from both dates, so they must be valid before it is
        // reached.
        if (!efecto.isValid() || !vencimiento.isValid())
            throw db::Error(QStringLiteral("'' no es una fecha válida"));
        static const std::pair<int, char> letras[] = {{1, 'M'}, {2, 'B'}, {3, 'T'},
                                                      {4, 'C'}, {6, 'S'}, {12, 'A'}};
        // A is also the answer for spans outside the table: 3 months give T, while 5 months stay
        // at A.
        QChar periodo = QLatin1Char('A');
        const int meses = MesesAPeriodicidad(efecto, vencimiento);
        for (const auto &[m, letra] : letras)
            if (m == meses)
                periodo = QLatin1Char(letra);
        r.pon(QStringLiteral("Periodo"), QString(periodo));
    };
    // LEA and Bomberos are added together as the tax, so 3.00 and 1.50 give 4.50. IPS goes to the
    // surcharge instead.
    d.asignaPoliza = poliza::Recibo(
        {poliza::Suma("Prima", {"PrimaNeta"}),
         poliza::Fijo("Bonifica", QVariant::fromValue(Money())), poliza::Suma("RecExt", {"IPS"}),
         poliza::Suma("Consorcio", {"Consorcio"}), poliza::Suma("Comision", {"Comision"}),
         poliza::Suma("Impuesto", {"LEA", "Bomberos"}), poliza::Suma("Total", {"PrimaTotal"}),
         poliza::Copia("ForPago", "Periodo")});
    // The type may be empty (the policy year decides); the policy's own collection side.
    d.tipoRecibo = recibo::Tipo("TipRec");
    return d;
}

RegistroLectorCadenix reg("25", [] { return std::make_unique<TCadenixChartis>(); });

} // namespace

TCadenixChartis::TCadenixChartis() : TCadenixLectorRecibos(definicion()) {}
