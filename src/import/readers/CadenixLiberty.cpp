/*
 * Builds two definitions of receipt lines, one of fixed width and one split into columns, and
 * hands them to the shared reader base class through the two constructors. A definition names the
 * fields, adds a hook where values have to be computed, and lists what goes into the policy and
 * the receipt. Fields are found by name, so a name in campos and its uses in calcula, asignaPoliza
 * or retencion must change together. Two namespace-scope objects register the readers under the
 * keys 1 and 31.
 */
#include "import/readers/CadenixLiberty.h"

#include "import/CadenixRutinas.h"

using namespace campo;

// The listed frequencies divide 12 exactly, so 4 adds three months and 12 adds one; 0 returns the
// effect date itself and an unlisted value such as 3 a null date. addMonths keeps the day inside
// the month: 31 January 2013 plus one month is 28 February.
QDate VencimientoLiberty2013(const QDate &efecto, int frecuencia)
{
    switch (frecuencia) {
    case 0:
        return efecto;
    case 1:
    case 2:
    case 4:
    case 12:
        return efecto.addMonths(12 / frecuencia);
    default:
        return {};
    }
}

namespace {

// The fields of the 233-character line follow one another without gaps.
std::vector<TCampoCadenix> camposLiberty()
{
    std::vector<TCampoCadenix> c = {Texto("RecCia", 0, 10),    Texto("PolCia", 0, 12),
                                    Texto("PolCiaAnt", 0, 10), FechaAAAAMMDD("FecEfe", 0),
                                    Texto("TipRec", 0, 1),     FechaAAAAMMDD("FecVto", 0)};
    for (const char *n : {"PriNet", "Total", "Comision", "Impuesto", "Recargo", "LiqMed",
                          "Bonifica", "Consorcio", "Retencion"})
        c.push_back(Importe(n, 0, 11));
    c.push_back(Texto("Tomador", 0, 60));
    c.push_back(Texto("NifTom", 0, 9));
    c.push_back(Marca("CobCia", 0, "1"));
    c.push_back(Entero("OfiAge", 0, 2));
    c.push_back(Entero("NumAge", 0, 7));
    c.push_back(Entero("Colaborador", 0, 6));
    // The zero positions given above are replaced by a running sum of the lengths, counted from 1:
    // RecCia at 1, PolCia at 11, PolCiaAnt at 23, FecEfe at 33. The order of the list is therefore
    // the layout, and adding, moving or resizing a field shifts those after it. The lengths must
    // go on adding up to 233, the record length asked for in definicion.
    int posicion = 1;
    for (TCampoCadenix &f : c) {
        f.posicion = posicion;
        posicion += f.longitud;
    }
    return c;
}

TLectorRecibosDef definicion()
{
    TLectorRecibosDef d;
    d.nombre = QStringLiteral("Liberty Seguros");
    d.campos = camposLiberty();
    // No header or trailer: each line of a receipt's length is one.
    RegistrosPorLongitud(d, {233});
    d.importa = ReciboProduccionOCartera;
    // The bonus is added into the policy's premium: 100.00 in PriNet and 20.00 in Bonifica give a
    // Prima of 120.00.
    d.asignaPoliza = poliza::Recibo(
        {poliza::Suma("Prima", {"PriNet", "Bonifica"}), poliza::Copia("Total", "Total"),
         poliza::Copia("Comision", "Comision"), poliza::Copia("Impuesto", "Impuesto"),
         poliza::Copia("RecExt", "Recargo"), poliza::Menos("Bonifica", "Bonifica"),
         poliza::Copia("Consorcio", "Consorcio")});
    d.tipoRecibo = recibo::Tipo("TipRec");
    d.cobro = recibo::Cobro("CobCia");
    d.retencion = recibo::Retencion("Retencion");
    return d;
}

TCampoCadenix columna(int n, TCampoCadenix c)
{
    return Columna(n, std::move(c));
}

TLectorRecibosDef definicion2013()
{
    TLectorRecibosDef d;
    d.nombre = QStringLiteral("Liberty Seguros 2013");
    // Columns count from 1. Columns 7, 8 and 10 have no field here because calcula reads them as
    // raw items, and Cero turns an amount that does not read into 0.
    d.campos = {columna(3, Entero("CodCia", 0, 0)),
                columna(4, Texto("Producto", 0, 0, 3)),
                columna(5, TextoRecortado("PolCia", 0, 0, 9)),
                columna(6, TextoRecortado("RecCia", 0, 0, 12)),
                Calculado("TipRec", db::FieldType::String, 1),
                Calculado("Agente", db::FieldType::String, 10),
                columna(9, FechaAAAAMMDD("FecEfe", 0)),
                Calculado("NumPago", db::FieldType::Integer),
                Calculado("FecVto", db::FieldType::Date),
                Cero(ImporteComa("PriNet", 12)),
                Cero(ImporteComa("Total", 15)),
                Cero(ImporteComa("Comision", 16)),
                Cero(ImporteComa("Impuesto", 13)),
                Cero(ImporteComa("Recargo", 14)),
                Cero(ImporteComa("Retencion", 17)),
                Calculado("CobCia", db::FieldType::Boolean)};
    d.cabecera = 1;
    d.divide = [](const QString &l) { return ListaDelimitada(l, QLatin1Char(';')); };
    d.calcula = [](TRegistroCadenix &r) {
        // NB becomes P and EN becomes S; other texts, an empty one included, become C. The due
        // date further down is worked out from FecEfe, which must already be in the record when
        // this runs.
        const QString tipo = r.item(7);
        r.pon(QStringLiteral("TipRec"), tipo == QLatin1String("NB")   ? QStringLiteral("P")
                                        : tipo == QLatin1String("EN") ? QStringLiteral("S")
                                                                      : QStringLiteral("C"));
        r.pon(QStringLiteral("CobCia"), r.item(8) == QLatin1String("DOMICILIAD"));
        r.pon(QStringLiteral("FecVto"),
              VencimientoLiberty2013(r.fecha(QStringLiteral("FecEfe")), EnteroPieza(r.item(10))));
    };
    d.importa = ReciboProduccionOCartera;
    d.asignaPoliza =
        poliza::Recibo({poliza::Copia("Prima", "PriNet"), poliza::Copia("Total", "Total"),
                        poliza::Copia("Comision", "Comision"),
                        poliza::Copia("Impuesto", "Impuesto"), poliza::Copia("RecExt", "Recargo")});
    // The 2013 columns read here hold no bonus or levy, so both are set to zero on the policy
    // instead of keeping their previous values.
    for (auto &a : poliza::Ceros({"Bonifica", "Consorcio"}))
        d.asignaPoliza.push_back(std::move(a));
    d.tipoRecibo = recibo::Tipo("TipRec");
    d.cobro = recibo::Cobro("CobCia");
    d.retencion = recibo::Retencion("Retencion");
    return d;
}

RegistroLectorCadenix reg1("1", [] { return std::make_unique<TCadenixLiberty>(); });
RegistroLectorCadenix reg31("31", [] { return std::make_unique<TCadenixLiberty2013>(); });

} // namespace

TCadenixLiberty::TCadenixLiberty() : TCadenixLectorRecibos(definicion()) {}
TCadenixLiberty2013::TCadenixLiberty2013() : TCadenixLectorRecibos(definicion2013()) {}
