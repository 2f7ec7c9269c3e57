// Claim tables: claims, their opposing parties, payments and follow-up notes, claim keys and
// saved filters.

#include "core/TablasFiltro.h"
#include "platform/db/Catalog.h"

namespace {

using db::FieldType;
using db::TableDef;

// The driver's columns, the same in a claim and in its opposing party.
void conductor(TableDef &t, const QString &telefono)
{
    // Appends the driver's columns at the point where the caller has got to, so the place of the
    // call decides their position in the table. The telephone column's name is a parameter because
    // the two tables spell it differently. The full name's 77 characters hold the 25 and 50 of its
    // parts plus two for a separator.
    t.col("NomCond", FieldType::String, 25)
        .col("ApeCond", FieldType::String, 50)
        .col("Conductor", FieldType::String, 77)
        .col("NifCond", FieldType::String, 9)
        .col("ViaCond", FieldType::String, 2)
        .col("DirCond", FieldType::String, 60)
        .col("PosCond", FieldType::String, 20)
        .col("PobCond", FieldType::Integer)
        .col("PrvCond", FieldType::Integer)
        .col(telefono, FieldType::String, 15)
        .col("NacCond", FieldType::Date)
        .col("CarCond", FieldType::Date)
        .col("TipCarCond", FieldType::String, 2);
}

// The registration is a global object: it hands its function to the catalogue when the program
// initialises its globals, and no code here refers to it by name afterwards. The other tables
// below are declared the same way.
db::CatalogRegistration regSiniestr([] {
    TableDef t;
    t.name = "Siniestr";
    // The code is a plain integer, not AutoInc, so whoever inserts a claim has to supply its
    // number. The tables of opposing parties, payments and notes number their own rows.
    t.col("Codigo", FieldType::Integer)
        .col("Tipo", FieldType::String, 1)
        .col("Compania", FieldType::Integer)
        .col("SubAgente", FieldType::Integer)
        .col("Proveedor", FieldType::Integer)
        .col("Poliza", FieldType::Integer)
        .col("Ramo", FieldType::Integer)
        .col("Tomador", FieldType::Integer)
        .col("Propietario", FieldType::Integer)
        .col("MatRef", FieldType::String, 20)
        .col("Riesgo", FieldType::String, 150)
        .col("FecSin", FieldType::Date)
        .col("HorSin", FieldType::Time)
        .col("Via", FieldType::String, 2)
        .col("Direccion", FieldType::String, 60)
        .col("Postal", FieldType::String, 20)
        .col("Poblacion", FieldType::Integer)
        .col("Provincia", FieldType::Integer)
        .col("Victima", FieldType::Integer)
        .col("FecAlta", FieldType::Date)
        .col("HorAlta", FieldType::Time)
        .col("FecBaja", FieldType::Date)
        .col("SinCia", FieldType::String, 18)
        .col("Clave", FieldType::Integer)
        .col("Lesion", FieldType::Boolean)
        .col("Des", FieldType::Memo)
        .col("Dano", FieldType::Memo)
        .col("Taller", FieldType::Integer)
        .col("FecTal", FieldType::Date)
        .col("InfTal", FieldType::Memo)
        .col("Perito", FieldType::Integer)
        .col("FecPer", FieldType::Date)
        .col("InfPer", FieldType::Memo);
    // The chain is broken here so that the driver's columns fall between InfPer and DesLes.
    conductor(t, "TlfCOnd"); // the claim table spells it with a capital O
    t.col("DesLes", FieldType::Memo)
        .col("Sit", FieldType::String, 1)
        .col("Obs", FieldType::Memo)
        .col("Inspector", FieldType::Integer)
        .col("IDPais", FieldType::Integer)
        .col("IDPaisCond", FieldType::Integer)
        .col("FechaHoraAgenda", FieldType::DateTime);
    t.key({"Codigo"});
    // One index of a single column for each name, called like its column. The names are plain
    // strings, so one that does not match a column above is not caught by the compiler. The client
    // figures select claims by Tomador and group them by Sit, both listed here.
    for (const char *f : {"SinCia", "FecAlta", "FecBaja", "FecSin", "Riesgo", "MatRef", "Compania",
                          "Ramo", "Tomador", "Poliza", "Conductor", "NifCond", "Sit"})
        t.index(f, {f});
    return t;
});

// Opposing parties of a claim.
db::CatalogRegistration regSinCon([] {
    TableDef t;
    t.name = "SinCon";
    // A row has its own number and refers to the claim through Siniestro, so a claim can have
    // several opposing parties. Some columns share a name with the claim table but not its type:
    // Poliza and Tomador are text here and integers there, so code cannot be carried over from one
    // to the other unchanged.
    t.col("Codigo", FieldType::AutoInc)
        .col("Siniestro", FieldType::Integer)
        .col("Compania", FieldType::Integer)
        .col("Agencia", FieldType::String, 50)
        .col("TlfAge", FieldType::String, 15)
        .col("MatRef", FieldType::String, 20)
        .col("Riesgo", FieldType::String, 150)
        .col("Poliza", FieldType::String, 18)
        .col("SinCia", FieldType::String, 18)
        .col("Taller", FieldType::Integer)
        .col("Perito", FieldType::Integer)
        .col("NomTom", FieldType::String, 25)
        .col("ApeTom", FieldType::String, 50)
        .col("Tomador", FieldType::String, 77)
        .col("NifTom", FieldType::String, 9)
        .col("ViaTom", FieldType::String, 2)
        .col("DirTom", FieldType::String, 60)
        .col("PosTom", FieldType::String, 20)
        .col("PobTom", FieldType::Integer)
        .col("PrvTom", FieldType::Integer)
        .col("TlfTom", FieldType::String, 15);
    // Same columns as in the claim except for the case of one letter in the telephone's name. Code
    // that handles both tables by exact column name has to allow for it.
    conductor(t, "TlfCond");
    t.col("DesLes", FieldType::Memo)
        .col("Des", FieldType::Memo)
        .col("Dano", FieldType::Memo)
        .col("Obs", FieldType::Memo)
        .col("Lesion", FieldType::Boolean)
        .col("InfTal", FieldType::Memo)
        .col("FecTal", FieldType::Date)
        .col("FecPer", FieldType::Date)
        .col("InfPer", FieldType::Memo)
        .col("IDPaisTom", FieldType::Integer)
        .col("IDPaisCond", FieldType::Integer);
    t.key({"Codigo"});
    // Siniestro leads to the parties of a claim; the rest serve searches by the other side's
    // policy, vehicle reference, claim number, names and tax numbers.
    for (const char *f : {"Siniestro", "Poliza", "MatRef", "SinCia", "Riesgo", "Tomador", "NifTom",
                          "Conductor", "NifCond"})
        t.index(f, {f});
    return t;
});

// Claim payments.
db::CatalogRegistration regSinPag([] {
    TableDef t;
    t.name = "SinPag";
    // The payment report names its fields as strings, among them Siniestro, Concepto, Importe,
    // FecPago, Pagado, SitA and SitS, so renaming a column here means changing it there too. That
    // report converts Importe from euros, which makes euros the unit of the stored amount.
    t.col("Codigo", FieldType::AutoInc)
        .col("Siniestro", FieldType::Integer)
        .col("Concepto", FieldType::String, 40)
        .col("Importe", FieldType::Currency)
        .col("FecPago", FieldType::Date)
        .col("Pagado", FieldType::Boolean)
        .col("Recobrar", FieldType::Boolean)
        .col("FecA", FieldType::Date)
        .col("SitA", FieldType::String, 1)
        .col("Abonar", FieldType::Boolean)
        .col("FecS", FieldType::Date)
        .col("SitS", FieldType::String, 1)
        .col("Cuenta", FieldType::String, 12);
    t.key({"Codigo"});
    t.index("Siniestro", {"Siniestro"});
    // Payments can be searched by date across claims, without going through the claim number.
    t.index("FecPago", {"FecPago"});
    return t;
});

// Follow-up notes of claims; the claim lists print them, nothing writes them.
db::CatalogRegistration regSinSeg([] {
    TableDef t;
    t.name = "SinSeg";
    // Date and time are separate columns, so finding the last note of a claim means ordering by
    // both. Des is limited to 200 characters here, while the claim's column of that name is a
    // memo.
    t.col("Codigo", FieldType::AutoInc)
        .col("Siniestro", FieldType::Integer)
        .col("Fecha", FieldType::Date)
        .col("Hora", FieldType::Time)
        .col("Des", FieldType::String, 200)
        .col("Sit", FieldType::String, 1);
    t.key({"Codigo"});
    t.index("Siniestro", {"Siniestro"});
    return t;
});

// Claim keys.
db::CatalogRegistration regSinCla([] {
    TableDef t;
    t.name = "SinCla";
    // Clave is a text of 30 characters in this table and an integer in the claim table, so the two
    // cannot be joined on the name they share. As with claims, the code is not numbered by the
    // database.
    t.col("Codigo", FieldType::Integer)
        .col("Tipo", FieldType::String, 1)
        .col("Clave", FieldType::String, 30);
    t.key({"Codigo"});
    t.index("Clave", {"Clave"});
    t.index("Tipo", {"Tipo"});
    return t;
});

// Saved claim filters and their conditions.
db::CatalogRegistration regSinFil([] { return tablas::filtroGuardado("SinFil"); });
// Both filter tables take their columns from shared helpers and differ here in name only, so a
// change of columns belongs in the helpers.
db::CatalogRegistration regSinFilDe([] { return tablas::filtroGuardadoDetalle("SinFilDe"); });

} // namespace
