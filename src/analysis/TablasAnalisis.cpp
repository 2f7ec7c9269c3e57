// Tables of the analyses and official reports: the annual premiums table (derived from the
// policies, their receipts and guarantees) and the workstation's statistical models.

#include "platform/db/Catalog.h"

namespace {

using db::FieldType;
using db::TableDef;

// Each table here is a namespace-scope object holding a lambda that builds its definition, so a
// new table needs one more such object and no call from elsewhere in this file.
db::CatalogRegistration regPolizaAnual([] {
    TableDef t;
    t.name = "tblPolizaAnual";
    t.col("IDPolizaAnual", FieldType::AutoInc)
        .col("IDPoliza", FieldType::Integer)
        .col("PolizaAnual", FieldType::String, 30)
        .col("Ejercicio", FieldType::Integer)
        .col("Mes", FieldType::Integer)
        .col("CapitalTotal", FieldType::Currency)
        .col("Fecha", FieldType::Date);
    // Every prefix is joined to each of the seven names, "Propia" and "Prima" giving PropiaPrima:
    // four prefixes by seven names make 28 currency columns. Changing one word in either list
    // renames or adds a whole series of them.
    for (const char *g : {"", "Propia", "Aux", "Otro"})
        for (const char *f :
             {"Prima", "Bonifica", "Consorcio", "Impuesto", "RecExt", "Total", "Comision"})
            t.col(QString::fromLatin1(g) + QString::fromLatin1(f), FieldType::Currency);
    for (const char *f : {"CobroPrima", "CobroBonifica", "CobroTotal"})
        t.col(f, FieldType::Currency);
    t.key({"IDPolizaAnual"});
    // Each index takes the name of the single column it covers.
    for (const char *f : {"Ejercicio", "PolizaAnual", "IDPoliza"})
        t.index(f, {f});
    return t;
});

// Start shared by modelo22 and modelo23: a private table whose first column is IDRamoDGS. It comes
// back by value, and the caller goes on adding columns and sets the key itself.
TableDef Modelo(const char *nombre)
{
    TableDef t;
    t.name = nombre;
    t.scope = db::Scope::Private;
    t.col("IDRamoDGS", FieldType::Integer);
    return t;
}

// Appends to the caller's table, hence the reference. The T and P series hold the same three
// figures and must stay parallel; a column added here reaches both models.
void ColumnasRamo(TableDef &t)
{
    t.col("Ramo", FieldType::String, 50)
        .col("TPrima", FieldType::Currency)
        .col("TPorPri", FieldType::Float)
        .col("TComision", FieldType::Currency)
        .col("PPrima", FieldType::Currency)
        .col("PPorPri", FieldType::Float)
        .col("PComision", FieldType::Currency);
}

// Built from scratch and not through Modelo because its rows are told apart by Tipo and have no
// IDRamoDGS.
db::CatalogRegistration regModelo211([] {
    TableDef t;
    t.name = "modelo211";
    t.scope = db::Scope::Private;
    t.col("Tipo", FieldType::String, 20)
        .col("NumEnt", FieldType::Integer)
        .col("Prima", FieldType::Currency)
        .col("PorVid", FieldType::Float)
        .col("PorNVid", FieldType::Float)
        .col("Propia", FieldType::Currency)
        .col("Auxiliar", FieldType::Currency)
        .col("Corredor", FieldType::Currency)
        .col("CobradoCon", FieldType::Currency)
        .col("CobradoSin", FieldType::Currency);
    return t;
});

db::CatalogRegistration regModeloAse([] {
    TableDef t;
    t.name = "modeloAse";
    t.scope = db::Scope::Private;
    t.col("Clave", FieldType::String, 20)
        .col("Aseguradora", FieldType::String, 120)
        .col("Prima", FieldType::Currency);
    return t;
});

db::CatalogRegistration regModelo22([] {
    TableDef t = Modelo("modelo22");
    t.col("Orden", FieldType::Integer);
    ColumnasRamo(t);
    t.key({"IDRamoDGS"});
    // Orden exists only in this model, so its index is declared here and not in the shared
    // helpers.
    t.index("Orden", {"Orden"});
    return t;
});

db::CatalogRegistration regModelo23([] {
    TableDef t = Modelo("modelo23");
    ColumnasRamo(t);
    t.key({"IDRamoDGS"});
    return t;
});

} // namespace
