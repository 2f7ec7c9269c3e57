// Policy tables: proposals and policies with their detail rows, links and saved filters.

#include "core/TablasFiltro.h"
#include "platform/db/Catalog.h"

namespace {

using db::FieldType;
using db::TableDef;

// A namespace-scope object built from a function that returns the table's definition, like the
// other registrations below. C++ does not fix the construction order across source files, so a
// definition must not count on another file's table being registered before it.
db::CatalogRegistration regPoliza([] {
    TableDef t;
    t.name = "Poliza";
    // Codigo is a plain integer, not a counter: whoever inserts a policy must supply it.
    // ReemplazaPoliza needs the code beforehand, because the detail rows and the old policy's ReeS
    // are written with it. ReeA and ReeS hold codes of this same table, the replaced policy and
    // its successor, with 0 for none.
    t.col("Codigo", FieldType::Integer)
        .col("Poliza", FieldType::String, 18)
        .col("Certificado", FieldType::String, 10)
        .col("Clase", FieldType::String, 1)
        .col("Colectiva", FieldType::Integer)
        .col("ReeA", FieldType::Integer)
        .col("ReeS", FieldType::Integer)
        .col("Compania", FieldType::Integer)
        .col("Ramo", FieldType::Integer)
        .col("SubAgente", FieldType::Integer)
        .col("Cobrador", FieldType::Integer)
        .col("CobCia", FieldType::Boolean)
        .col("CobBan", FieldType::Boolean)
        .col("Inspector", FieldType::Integer)
        .col("Proveedor", FieldType::Integer)
        .col("ForPago", FieldType::String, 1)
        .col("Sit", FieldType::String, 1)
        .col("FecPro", FieldType::Date)
        .col("HorAlta", FieldType::Time)
        .col("FecAlta", FieldType::Date)
        .col("FecBaja", FieldType::Date)
        .col("VtoPoliza", FieldType::Date)
        .col("FechaCiclo", FieldType::Date)
        .col("EfeRecibo", FieldType::Date)
        .col("VtoRecibo", FieldType::Date)
        .col("FecCargo", FieldType::Date)
        .col("FecFlo", FieldType::Date)
        .col("RecCia", FieldType::String, 18);
    // Amounts of the current period and of a whole year.
    for (const char *f : {"Prima", "Bonifica", "Impuesto", "Consorcio", "RecExt", "Total",
                          "Comision", "PrimaAnual", "BonificaAnual", "ImpuestoAnual",
                          "ConsorcioAnual", "RecExtAnual", "TotalAnual", "ComisionAnual"})
        t.col(f, FieldType::Currency);
    // ReemplazaPoliza names many of these columns in plain SQL text, so a rename here is not
    // caught by the compiler and fails only when a policy is replaced. It also cuts DetalleAnula
    // to 80 characters by itself; a change of that length has to be made in both places.
    t.col("NBM", FieldType::Integer)
        .col("Bon", FieldType::Float)
        .col("Emision", FieldType::SmallInt)
        .col("Recibo", FieldType::String, 1)
        .col("Cobro", FieldType::String, 1)
        .col("Correoa", FieldType::String, 1)
        .col("AviCobro", FieldType::Boolean)
        .col("GenRec", FieldType::Boolean)
        .col("IndRev", FieldType::Float)
        .col("ViaCobro", FieldType::String, 2)
        .col("DirCobro", FieldType::String, 60)
        .col("PosCobro", FieldType::String, 20)
        .col("IDPaisCobro", FieldType::Integer)
        .col("PrvCobro", FieldType::Integer)
        .col("PobCobro", FieldType::Integer)
        .col("IDClienteMandato", FieldType::Integer)
        .col("Pdc", FieldType::String, 4)
        .col("Entidad", FieldType::SmallInt)
        .col("Sucursal", FieldType::SmallInt)
        .col("Control", FieldType::SmallInt)
        .col("Cuenta", FieldType::String, 10)
        .col("NomTitular", FieldType::String, 25)
        .col("ApeTitular", FieldType::String, 50)
        .col("NifTitular", FieldType::String, 9)
        .col("Tomador", FieldType::Integer)
        .col("IDPatrimonio", FieldType::Integer)
        .col("ConHab", FieldType::Integer)
        .col("ConOca", FieldType::Integer)
        .col("Beneficiario", FieldType::Integer)
        .col("RefPrestamo", FieldType::String, 20)
        .col("VtoPrestamo", FieldType::Date)
        .col("MotivoAnula", FieldType::Integer)
        .col("DetalleAnula", FieldType::String, 80)
        .col("Motivo", FieldType::Integer)
        .col("Nota", FieldType::Memo)
        .col("NotaGar", FieldType::Memo)
        .col("NotaPri", FieldType::Memo)
        // The policy's own risk and address, read by the reports and copied on replacement.
        .col("MatRef", FieldType::String, 10)
        .col("Riesgo1", FieldType::String, 35)
        .col("Riesgo2", FieldType::String, 35)
        .col("Via", FieldType::String, 2)
        .col("Direccion", FieldType::String, 60)
        .col("Postal", FieldType::String, 20)
        .col("Poblacion", FieldType::Integer)
        .col("Provincia", FieldType::Integer)
        .col("IDPais", FieldType::Integer)
        .col("Telefono", FieldType::String, 15)
        .col("Fax", FieldType::String, 15)
        .col("Uso", FieldType::String, 2)
        .col("UsoRie", FieldType::Integer)
        .col("ClaRie", FieldType::Integer)
        .col("Propietario", FieldType::Integer)
        .col("Talla", FieldType::SmallInt)
        .col("Peso", FieldType::SmallInt)
        .col("Zurdo", FieldType::Boolean)
        .col("Fumador", FieldType::Boolean);
    // Codigo alone identifies a policy. The Poliza column of PolGar, PolPri, PolAse and PolRie
    // holds this code, not the insurer's number that the column called Poliza holds in this table.
    t.key({"Codigo"});
    // Each of these indexes covers one column and takes its name.
    for (const char *f : {"Tomador", "Propietario", "ConHab", "ConOca", "IDPatrimonio", "FecAlta",
                          "Compania", "Poliza"})
        t.index(f, {f});
    // Needs a name of its own, since "Poliza" is already taken by the index on the number alone.
    t.index("PolizaCertificado", {"Poliza", "Certificado"});
    for (const char *f : {"Ramo", "Colectiva", "Sit", "VtoRecibo"})
        t.index(f, {f});
    // These names repeat columns and an index declared above, so a rename has to be made in both
    // places.
    t.since(832, {"MotivoAnula", "DetalleAnula"});
    t.indexSince(833, {"VtoRecibo"});
    return t;
});

// Premium breakdown of a policy.
db::CatalogRegistration regPolPri([] {
    // Prima is an integer here, the type of premium, while in Poliza the column of that name is an
    // amount; the amounts of a row are in Importe and Bonifica. A replacement copies only the
    // type.
    TableDef t;
    t.name = "PolPri";
    // The database numbers these rows, so inserts leave Codigo out. ReemplazaPoliza copies them
    // sorted by Codigo, so that the new rows are numbered in the order of the old ones.
    t.col("Codigo", FieldType::AutoInc)
        .col("Poliza", FieldType::Integer)
        .col("Prima", FieldType::Integer)
        .col("Importe", FieldType::Currency)
        .col("Bonifica", FieldType::Currency);
    t.key({"Codigo"});
    t.index("Poliza", {"Poliza"});
    return t;
});

// Guarantees of a policy.
db::CatalogRegistration regPolGar([] {
    // Valor is text, not an amount, and a replacement copies it unchanged, either from the old
    // policy or from the product's list.
    TableDef t;
    t.name = "PolGar";
    t.col("Codigo", FieldType::AutoInc)
        .col("Poliza", FieldType::Integer)
        .col("Garantia", FieldType::Integer)
        .col("Valor", FieldType::String, 20)
        .col("FechaInicio", FieldType::Date)
        .col("FechaFin", FieldType::Date);
    // The key does not stop a policy from having the same guarantee twice; readers must decide
    // which row counts, as ReemplazaPoliza does by taking the one with the highest Codigo.
    t.key({"Codigo"});
    t.index("Poliza", {"Poliza"});
    // ReemplazaPoliza does not write these two dates, so the guarantees of a replacement start
    // without them.
    t.since(832, {"FechaInicio", "FechaFin"});
    return t;
});

// Appendices (supplements) of a policy.
db::CatalogRegistration regPolApe([] {
    // ReemplazaPoliza does not touch these rows: the appendices stay with the replaced policy and
    // the new one starts with none.
    TableDef t;
    t.name = "PolApe";
    t.col("Codigo", FieldType::AutoInc)
        .col("Poliza", FieldType::Integer)
        .col("Fecha", FieldType::Date)
        .col("Efecto", FieldType::Date)
        .col("Concepto", FieldType::String, 60)
        .col("Recibido", FieldType::Date)
        .col("Sit", FieldType::String, 1);
    t.key({"Codigo"});
    t.index("Poliza", {"Poliza"});
    return t;
});

// Insured persons of a policy.
db::CatalogRegistration regPolAse([] {
    // Asegurado has room for both parts of the name at full length and two characters more: 50 +
    // 25 + 2 = 77.
    TableDef t;
    t.name = "PolAse";
    t.col("Codigo", FieldType::AutoInc)
        .col("Poliza", FieldType::Integer)
        .col("FecAlta", FieldType::Date)
        .col("FecBaja", FieldType::Date)
        .col("Nif", FieldType::String, 9)
        .col("Asegurado", FieldType::String, 77)
        .col("Apellidos", FieldType::String, 50)
        .col("Nombre", FieldType::String, 25)
        .col("FecNac", FieldType::Date)
        .col("Capital", FieldType::Currency);
    t.key({"Codigo"});
    t.index("Poliza", {"Poliza"});
    return t;
});

// Additional risks of a policy.
db::CatalogRegistration regPolRie([] {
    // A column added here or in PolAse reaches a replacement only when it is also added to the
    // INSERT ... SELECT in ReemplazaPoliza, in the same position of both column lists.
    TableDef t;
    t.name = "PolRie";
    t.col("Codigo", FieldType::AutoInc)
        .col("Poliza", FieldType::Integer)
        .col("FecAlta", FieldType::Date)
        .col("FecBaja", FieldType::Date)
        .col("Riesgo", FieldType::String, 60)
        .col("Valor", FieldType::Currency)
        .col("Motivo", FieldType::SmallInt);
    t.key({"Codigo"});
    t.index("Poliza", {"Poliza"});
    return t;
});

// Policy links and their members.
db::CatalogRegistration regPolVin([] {
    // Codigo is not a counter, unlike in the detail tables, so the writer of a link supplies it;
    // the members refer to it through Vinculo.
    TableDef t;
    t.name = "PolVin";
    t.col("Codigo", FieldType::Integer)
        .col("Titulo", FieldType::String, 50)
        .col("Fecha", FieldType::Date)
        .col("Nota", FieldType::Memo);
    t.key({"Codigo"});
    t.index("Titulo", {"Titulo"});
    return t;
});

// One row for each policy in a link: link 4 with policies 10 and 12 is two rows, (4, 10) and (4,
// 12). ReemplazaPoliza writes nothing here, so a link goes on naming the replaced policy.
db::CatalogRegistration regPolVinD([] {
    TableDef t;
    t.name = "PolVinD";
    t.col("Codigo", FieldType::AutoInc)
        .col("Vinculo", FieldType::Integer)
        .col("Poliza", FieldType::Integer);
    t.key({"Codigo"});
    // Two indexes because the table is read from both sides: the links of a policy, and the
    // members of a link.
    t.index("Poliza", {"Poliza"});
    t.index("Vinculo", {"Vinculo"});
    return t;
});

// Saved policy filters and their conditions.
db::CatalogRegistration regPolFil([] { return tablas::filtroGuardado("PolFil"); });
// Only the table names are given here; the columns come from the shared helpers in tablas, so a
// change of layout is made there and affects the other tables built with them.
db::CatalogRegistration regPolFilDe([] { return tablas::filtroGuardadoDetalle("PolFilDe"); });

} // namespace
