/*
 * Builds one reading definition for fixed lines of 1475 characters and puts it behind three
 * readers. The definition joins a table of positions, a computed collection flag and the rules
 * that turn a record into policy values, receipt type, collection side and retention. The
 * constructors hand the shared function a name and a receipt number width, so a change to the
 * layout reaches all three insurers at once.
 */
#include "import/readers/CadenixGenerali.h"

using namespace campo;

TLectorRecibosDef DefinicionRecibos1475(const QString &nombre, int anchoRecibo)
{
    TLectorRecibosDef d;
    d.nombre = nombre;
    // With a width of 10 the receipt number fills positions 19 to 28 and ends just before FecEfe
    // at 29; with 9, position 28 stays unread. A larger width would run into the date.
    d.campos = {Texto("RecCia", 19, anchoRecibo),
                Texto("Cia", 1, 1),
                Texto("Ramo", 2, 2),
                Texto("PolCia", 1, 12),
                Texto("AplCia", 13, 6),
                FechaAAAAMMDD("FecEfe", 29),
                FechaAAAAMMDD("FecVto", 45),
                FechaAAAAMMDD("FecCar", 37),
                Entero("NumAge", 56, 5),
                Entero("NumCob", 64, 5),
                Importe("ComFac", 69, 15),
                Importe("RetFac", 99, 15),
                Importe("ComAb1", 134, 15),
                Importe("RetAb1", 164, 15),
                Importe("ComAb2", 199, 15),
                Importe("RetAb2", 229, 15),
                Importe("ComAb3", 264, 15),
                Importe("RetAb3", 294, 15),
                Importe("ComAb4", 329, 15),
                Importe("RetAb4", 359, 15),
                Marca("Extorno", 391, "S"),
                Importe("PriNet", 1187, 15),
                Importe("Impuesto", 1202, 15),
                Importe("Consorcio", 1232, 15),
                Importe("Recargo", 1217, 15),
                Importe("Total", 1247, 15),
                Calculado("CobCia", db::FieldType::Boolean)};
    // Holds the fields taken from the line, so the calculated CobCia stays out.
    d.ordenLectura = {"Cia",    "Ramo",     "PolCia",  "AplCia",    "RecCia", "FecEfe", "FecCar",
                      "FecVto", "NumAge",   "NumCob",  "ComFac",    "RetFac", "ComAb1", "RetAb1",
                      "ComAb2", "RetAb2",   "ComAb3",  "RetAb3",    "ComAb4", "RetAb4", "Extorno",
                      "PriNet", "Impuesto", "Recargo", "Consorcio", "Total"};
    // No header or trailer: each line of a receipt's length is one.
    RegistrosPorLongitud(d, {1475});
    // The insurer collects the receipts its agent does not.
    d.calcula = [](TRegistroCadenix &r) {
        // Equal numbers mean the agent collects: NumAge 120 with NumCob 120 gives false, NumAge
        // 120 with NumCob 345 gives true.
        r.pon(QStringLiteral("CobCia"),
              r.entero(QStringLiteral("NumAge")) != r.entero(QStringLiteral("NumCob")));
    };
    // Commission and retention come in five matching parts. A part left out of either list would
    // silently lower the policy's commission or the receipt's retention.
    const QStringList comisiones{"ComFac", "ComAb1", "ComAb2", "ComAb3", "ComAb4"};
    const QStringList retenciones{"RetFac", "RetAb1", "RetAb2", "RetAb3", "RetAb4"};
    d.asignaPoliza = {poliza::Copia("RecCia", "RecCia"),      poliza::Copia("EfeRecibo", "FecEfe"),
                      poliza::Copia("VtoRecibo", "FecVto"),   poliza::Copia("Prima", "PriNet"),
                      poliza::Copia("Total", "Total"),        poliza::Suma("Comision", comisiones),
                      poliza::Copia("Impuesto", "Impuesto"),  poliza::Copia("RecExt", "Recargo"),
                      poliza::Copia("Consorcio", "Consorcio")};
    d.tipoRecibo = [](const TRegistroCadenix &r) {
        return r.logico(QStringLiteral("Extorno")) ? QStringLiteral("E") : QStringLiteral("C");
    };
    d.cobro = recibo::Cobro("CobCia");
    // The list is captured by value because the lambda is called after this function has returned
    // and its locals are gone.
    d.retencion = [retenciones](const TRegistroCadenix &r) { return r.suma(retenciones); };
    return d;
}

TCadenixGenerali::TCadenixGenerali()
    : TCadenixLectorRecibos(DefinicionRecibos1475(QStringLiteral("Generali"), 10))
{
}

TCadenixEstrella::TCadenixEstrella()
    : TCadenixLectorRecibos(DefinicionRecibos1475(QStringLiteral("La Estrella Seguros"), 9))
{
}

TCadenixVitalicio::TCadenixVitalicio()
    : TCadenixLectorRecibos(DefinicionRecibos1475(QStringLiteral("Vitalicio"), 9))
{
}

namespace {
// These objects are built during static initialisation and hold a factory, so a reader is created
// when its code is asked for, not at start-up.
RegistroLectorCadenix regGenerali("23", [] { return std::make_unique<TCadenixGenerali>(); });
RegistroLectorCadenix regEstrella("7", [] { return std::make_unique<TCadenixEstrella>(); });
RegistroLectorCadenix regVitalicio("17", [] { return std::make_unique<TCadenixVitalicio>(); });
} // namespace
