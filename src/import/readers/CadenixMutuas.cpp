/*
 * Builds the definitions of three receipt readers, two for lines split at semicolons and one for
 * fixed-width lines, and registers them under the keys 33, 36 and 37. Small helpers wrap the field
 * builders so that a date or amount that does not read becomes an empty value or zero instead of
 * stopping the line. The second and third readers share asignaMutua for the policy, while the
 * first works out the receipt type from the policy's start date in the database.
 */
#include "import/readers/CadenixMutuas.h"

#include "core/Fechas.h"
#include "import/CadenixRutinas.h"
#include "platform/db/Database.h"

using namespace campo;

namespace {

// The dates read as regional texts; one that does not read is the empty date.
TCampoCadenix fecha(const char *nombre, int columna)
{
    return campo::Cero(campo::FechaTexto(nombre, columna));
}

TCampoCadenix fechaFija(const char *nombre, int posicion)
{
    // The column 0 is a placeholder: EnPosicion places the field at ten characters from posicion,
    // enough for a date such as 01/02/2013.
    return campo::EnPosicion(posicion, 10, fecha(nombre, 0));
}

} // namespace

namespace {

const QString kEfecto = QStringLiteral("FecEfe");

TCampoCadenix importe(int columna, const char *nombre)
{
    // The position or column comes first here and the name second, the reverse of ImporteComa.
    return Cero(ImporteComa(nombre, columna));
}

TCampoCadenix importeFijo(int posicion, const char *nombre)
{
    return Cero(EnPosicion(posicion, 11, ImporteComa(nombre, 0)));
}

// Takes the list by value and returns it with the clearing assignments at the end. Callers keep
// the cleared names apart from those they copy, so that no policy field is given two values.
std::vector<TAsignaPoliza> ceros(std::vector<TAsignaPoliza> a, const QStringList &campos)
{
    for (auto &c : poliza::Ceros(campos))
        a.push_back(std::move(c));
    return a;
}

TLectorRecibosDef general()
{
    TLectorRecibosDef d;
    d.nombre = QStringLiteral("Mutua General de Seguros");
    // The regional date reading takes "-" as well as "/" between the parts.
    d.campos = {Columna(5, Texto("RecCia", 0, 0, 15)),
                Columna(1, Entero("Ramo", 0, 0)),
                Columna(2, Texto("PolCia", 0, 0, 15)),
                Columna(6, Texto("Tomador", 0, 0, 50)),
                fecha("FecEfe", 3),
                fecha("FecVto", 4),
                VacioNulo(ImporteComa("PriNet", 8)),
                VacioNulo(ImporteComa("Total", 7)),
                VacioNulo(ImporteComa("Comision", 9))};
    d.cabecera = 1;
    // Each field right-trimmed and without its full stops.
    d.divide = [](const QString &l) {
        QStringList items = ListaPuntoComa(l);
        for (QString &i : items) {
            // The emptiness test must come first, since back() may not be called on an empty
            // string. With the full stops gone, "1.234,56  " becomes "1234,56", ready for the
            // decimal comma. This touches text columns too: a policy number 12.345 is read as
            // 12345.
            while (!i.isEmpty() && i.back() == QLatin1Char(' '))
                i.chop(1);
            i.remove(QLatin1Char('.'));
        }
        return items;
    };
    d.asignaPoliza =
        ceros(poliza::Recibo({poliza::Copia("Prima", "PriNet"), poliza::Copia("Total", "Total"),
                              poliza::Copia("Comision", "Comision")}),
              {"Impuesto", "RecExt", "Bonifica", "Consorcio"});
    // Production in the policy's first year from its start to the receipt's effect.
    d.tipoSegunPoliza = [](db::Database &base, int poliza, const TRegistroCadenix &r) {
        // With no row or no start date, toDate() gives a null date. A policy started on 1 March
        // 2012 gives P for a receipt effective on 1 September 2012 and C for one a year later.
        const QDate alta =
            base.scalar(QStringLiteral("SELECT FecAlta FROM Poliza WHERE Codigo = :c"),
                        {{QStringLiteral(":c"), poliza}})
                .toDate();
        return AnualidadPoliza(alta, r.fecha(kEfecto)) == 1 ? QStringLiteral("P")
                                                            : QStringLiteral("C");
    };
    return d;
}

QString periodoLevante(const QString &palabra)
{
    // The comparison is exact and in capitals, so the caller converts the word first. A word
    // outside the table, or an empty one, counts as A.
    static const std::pair<const char *, const char *> periodos[] = {
        {"SEMESTRAL", "S"}, {"CUETRIMESTRAL", "C"}, {"TRIMESTRAL", "T"}, {"MENSUAL", "M"}};
    for (const auto &[p, letra] : periodos)
        if (palabra == QLatin1String(p))
            return QString::fromLatin1(letra);
    return QStringLiteral("A");
}

// What Levante and Propietarios write into the policy: the period, the premium, the total
// and the gross commission; the rest cleared.
std::vector<TAsignaPoliza> asignaMutua(const char *prima, TAsignaPoliza total,
                                       std::vector<TAsignaPoliza> mas, const QStringList &ceros)
{
    // The source of the premium is a parameter because the two definitions name it differently,
    // PriNeta and PriNet. ForPago and ComBruta are fixed here, so both definitions must declare
    // fields with those names.
    std::vector<TAsignaPoliza> a =
        poliza::Recibo({poliza::Copia("ForPago", "ForPago"), poliza::Copia("Prima", prima),
                        std::move(total), poliza::Copia("Comision", "ComBruta")});
    for (auto &m : mas)
        a.push_back(std::move(m));
    // The parameter called ceros hides the function of the same name; the leading :: reaches the
    // function.
    return ::ceros(std::move(a), ceros);
}

TLectorRecibosDef levante()
{
    TLectorRecibosDef d;
    d.nombre = QStringLiteral("Mutua Levante");
    d.campos = {Columna(2, Texto("PolCia", 0, 0, 12)),
                fecha("FecVto", 7),
                fecha("FecEfe", 8),
                Columna(9, Texto("RecCia", 0, 0, 10)),
                Calculado("ForPago", db::FieldType::String, 1),
                Columna(11, Texto("Domicilia", 0, 0, 1)),
                importe(3, "Total"),
                importe(4, "PriNeta"),
                importe(12, "ComBruta"),
                importe(13, "Irpf"),
                importe(6, "ComNeta")};
    d.divide = [](const QString &l) { return ListaPuntoComa(l); };
    d.calcula = [](TRegistroCadenix &r) {
        // The period word is taken straight from column 24, which has no entry in campos.
        r.pon(QStringLiteral("ForPago"), periodoLevante(r.item(24).toUpper()));
    };
    d.registroVacio = true;
    d.asignaPoliza = asignaMutua("PriNeta", poliza::Copia("Total", "Total"), {},
                                 {"Impuesto", "RecExt", "Bonifica", "Consorcio"});
    // The optional holds a value in both cases: S means true, and other texts, an empty one
    // included, mean false.
    d.cobro = [](const TRegistroCadenix &r) {
        return std::optional<bool>(r.texto(QStringLiteral("Domicilia")) == QLatin1String("S"));
    };
    d.retencion = recibo::Retencion("Irpf");
    return d;
}

// Here n is the number of payments in a year, mapped to the same letters as periodoLevante: 4
// gives T and 12 gives M. Other numbers, 0 and 1 included, give A.
QString periodoPropietarios(int n)
{
    switch (n) {
    case 2:
        return QStringLiteral("S");
    case 3:
        return QStringLiteral("C");
    case 4:
        return QStringLiteral("T");
    case 12:
        return QStringLiteral("M");
    default:
        return QStringLiteral("A");
    }
}

TLectorRecibosDef propietarios()
{
    TLectorRecibosDef d;
    d.nombre = QStringLiteral("Mutua Propietarios");
    // The four amounts start 13 characters apart but are read 11 wide, so the two characters after
    // each of the first three are skipped. Their positions have to be changed one by one, as none
    // is derived from another.
    d.campos = {TextoRecortado("RecCia", 50, 11),
                TextoRecortado("PolCia", 41, 9),
                Calculado("ForPago", db::FieldType::String, 1),
                TextoRecortado("TipoRec", 292, 1),
                fechaFija("FecEfe", 150),
                fechaFija("FecVto", 169),
                importeFijo(209, "PriNet"),
                importeFijo(222, "Impuesto"),
                importeFijo(235, "ComBruta"),
                importeFijo(248, "Irpf"),
                Marca("Domicilia", 789, "S")};
    d.cabecera = 1;
    d.calcula = [](TRegistroCadenix &r) {
        r.pon(QStringLiteral("ForPago"),
              periodoPropietarios(EnteroPieza(CampoFijo(r.linea, 63, 2))));
    };
    d.registroVacio = true;
    // The definition reads no total, so the policy's is added up: 100.00 net and 6.00 of tax give
    // 106.00. Impuesto is copied as well and for that reason is missing from the cleared names.
    d.asignaPoliza =
        asignaMutua("PriNet", poliza::Suma("Total", {"PriNet", "Impuesto"}),
                    {poliza::Copia("Impuesto", "Impuesto")}, {"RecExt", "Bonifica", "Consorcio"});
    d.tipoRecibo = recibo::Tipo("TipoRec");
    d.cobro = recibo::Cobro("Domicilia");
    d.retencion = recibo::Retencion("Irpf");
    return d;
}

RegistroLectorCadenix reg33("33", [] { return std::make_unique<TCadenixMutuaGeneral>(); });
RegistroLectorCadenix reg36("36", [] { return std::make_unique<TCadenixMutuaLevante>(); });
RegistroLectorCadenix reg37("37", [] { return std::make_unique<TCadenixMutuaPropietarios>(); });

} // namespace

TCadenixMutuaGeneral::TCadenixMutuaGeneral() : TCadenixLectorRecibos(general()) {}
TCadenixMutuaLevante::TCadenixMutuaLevante() : TCadenixLectorRecibos(levante()) {}
TCadenixMutuaPropietarios::TCadenixMutuaPropietarios() : TCadenixLectorRecibos(propietarios()) {}
