/*
 * Reads receipts from a dBase table by column name, so the order of the columns in the file does
 * not matter. Each row is flattened into one text joined by a separator, which lets the base
 * reader treat it like a line and split it again into items. The column list fixes the item order
 * for both halves: loading writes the values in that order, and the field definitions find them
 * through col. The row's defects travel as one more item at the end.
 */
#include "import/readers/CadenixAviva.h"

#include "import/CadenixDbf.h"
#include "platform/db/Errors.h"

using namespace campo;

namespace {

// The table's columns the reader takes, in the order of the record's items.
const char *const kColumnas[] = {"NCli", "NPol", "NRec", "Pri", "Fin",  "RA", "PV",  "Sit",
                                 "FSit", "OG",   "OA",   "GA",  "DCob", "PN", "BON", "OM",
                                 "CON",  "Imp",  "RE",   "PT",  "Comi", "PRE"};
// A control character as separator; loading replaces it inside values, so splitting gives back the
// same items.
const QChar kSeparador(0x1f);

// Gives the position in kColumnas counted from 1, so "NCli" is 1 and "PV" is 7. The comparison is
// case-sensitive, and 0 means the name is not in the list.
int col(const char *nombre)
{
    for (int i = 0; i < int(std::size(kColumnas)); ++i)
        if (qstrcmp(kColumnas[i], nombre) == 0)
            return i + 1;
    return 0;
}

// The position is 0 in these three helpers because the value comes from an item of the split row,
// not from a place in a line.
TCampoCadenix fecha(const char *campo, const char *columna)
{
    return Columna(col(columna), Cero(FechaAAAAMMDD(campo, 0)));
}

TCampoCadenix importe(const char *campo, const char *columna)
{
    return Columna(col(columna), Cero(Importe(campo, 0, 0, 0)));
}

TCampoCadenix texto(const char *campo, const char *columna, int ancho)
{
    return Columna(col(columna), Texto(campo, 0, 0, ancho));
}

TLectorRecibosDef definicion()
{
    TLectorRecibosDef d;
    d.nombre = QStringLiteral("Aviva");
    d.campos = {texto("CodCli", "NCli", 8),
                texto("PolCia", "NPol", 9),
                texto("RecCia", "NRec", 9),
                fecha("FecEfe", "Pri"),
                fecha("FecVto", "Fin"),
                texto("Ramo", "RA", 4),
                texto("OrgRec", "PV", 1),
                texto("SitRec", "Sit", 2),
                fecha("FecSit", "FSit"),
                Calculado("ClaGes", db::FieldType::String, 7),
                Calculado("ClaAdm", db::FieldType::String, 7),
                texto("DomCob", "DCob", 30),
                importe("PriNet", "PN"),
                importe("Bonifica", "BON"),
                importe("OrdMin", "OM"),
                importe("Consorcio", "CON"),
                importe("Impuesto", "Imp"),
                importe("Recargo", "RE"),
                importe("Total", "PT"),
                importe("Comision", "Comi"),
                importe("ComRec", "PRE"),
                Calculado("CobCia", db::FieldType::Boolean),
                Calculado("Retencion", db::FieldType::Currency)};
    // Each row of the table as one record of its columns' texts, found by name.
    d.carga = [](const QString &fichero) {
        const TTablaDbf t = LeeTablaDbf(fichero);
        std::vector<int> columnas;
        // The positions are resolved once, before the rows, so a missing column stops the import
        // even when the table is empty.
        for (const char *c : kColumnas) {
            const int i = t.columna(QString::fromLatin1(c));
            if (i < 0)
                throw db::Error(
                    QStringLiteral("El fichero no tiene el campo %1.").arg(QString::fromLatin1(c)));
            columnas.push_back(i);
        }
        QStringList registros;
        for (const QStringList &fila : t.filas) {
            QStringList valores;
            for (int i : columnas)
                valores << QString(fila.at(i)).replace(kSeparador, QLatin1Char(' '));
            // After the columns, what the row's numeric columns hold that is no number.
            valores << t.defectos.at(qsizetype(registros.size()));
            // Until this append, registros.size() is the index of the current row, which is how
            // the line above picks its defects. Skipping a row in this loop would break that
            // match.
            registros << valores.join(kSeparador);
        }
        return registros;
    };
    d.divide = [](const QString &l) { return l.split(kSeparador); };
    d.defecto = [](const TRegistroCadenix &r) {
        // With 22 columns at indexes 0 to 21, the defects are at index 22. value() gives an empty
        // text if the item is absent.
        return r.items.value(qsizetype(std::size(kColumnas)));
    };
    d.calcula = [](TRegistroCadenix &r) {
        // OA is part of both keys: with OG "10", OA "20" and GA "30", ClaGes is "1020" and ClaAdm
        // "2030".
        r.pon(QStringLiteral("ClaGes"), r.item(col("OG")) + r.item(col("OA")));
        r.pon(QStringLiteral("ClaAdm"), r.item(col("OA")) + r.item(col("GA")));
        // A starting value, since the collection side comes from the matched policy through
        // despuesDeBuscar.
        r.pon(QStringLiteral("CobCia"), false);
        r.pon(QStringLiteral("Retencion"), QVariant::fromValue(Money()));
    };
    d.despuesDeBuscar = CobroDePoliza;
    d.asignaPoliza = {poliza::Copia("RecCia", "RecCia"),
                      poliza::Copia("EfeRecibo", "FecEfe"),
                      poliza::Copia("VtoRecibo", "FecVto"),
                      poliza::Copia("Prima", "PriNet"),
                      poliza::Copia("Comision", "Comision"),
                      poliza::Copia("Impuesto", "Impuesto"),
                      poliza::Copia("RecExt", "Recargo"),
                      poliza::Fijo("Bonifica", QVariant::fromValue(Money())),
                      poliza::Copia("Consorcio", "Consorcio"),
                      poliza::Copia("Total", "Total")};
    d.tipoRecibo = recibo::TipoFijo("C");
    d.cobro = recibo::Cobro("CobCia");
    return d;
}

RegistroLectorCadenix reg("12", [] { return std::make_unique<TCadenixAviva>(); });

} // namespace

TCadenixAviva::TCadenixAviva() : TCadenixLectorRecibos(definicion()) {}
