// Accounting tables. The nine tables of a set of books live in each fiscal year's own
// database (Scope::Year); the data directory keeps the three published charts of accounts
// from which a new set's chart is copied.

#include "platform/db/Catalog.h"

namespace {

using db::FieldType;
using db::Scope;
using db::TableDef;

// Accounts and sub-accounts with their monthly debits and credits; the chart templates
// have the same columns.
TableDef cuenta(const QString &name, Scope scope)
{
    // The four registrations below call this function, so a column or index changed here changes
    // the year's accounts and the three templates together, and their rows keep fitting one
    // another column for column.
    TableDef t;
    t.name = name;
    t.scope = scope;
    // Twelve characters hold the longest sub-account code, since NivelSubcuentas goes up to 12
    // digits. The Cuenta columns of Asiento, Factura and ConVto have this width too; widening one
    // alone would allow codes that the others cannot hold.
    t.col("Cuenta", FieldType::String, 12)
        .col("Titulo", FieldType::String, 150)
        .col("Aux", FieldType::Boolean)
        .col("D", FieldType::Currency);
    // The names are built from the month number: i = 3 gives D3 here and H3 in the second loop.
    // Code that forms a month's column name has to count from 1, without a leading zero.
    for (int i = 1; i <= 12; ++i)
        t.col(QStringLiteral("D%1").arg(i), FieldType::Currency);
    t.col("H", FieldType::Currency);
    for (int i = 1; i <= 12; ++i)
        t.col(QStringLiteral("H%1").arg(i), FieldType::Currency);
    t.col("Nif", FieldType::String, 9)
        .col("Via", FieldType::String, 2)
        .col("Direccion", FieldType::String, 60)
        .col("Postal", FieldType::String, 20)
        .col("Poblacion", FieldType::Integer)
        .col("Provincia", FieldType::Integer)
        .col("Telefono1", FieldType::String, 15)
        .col("Telefono2", FieldType::String, 15)
        .col("Fax", FieldType::String, 15)
        .col("Persona", FieldType::String, 50)
        .col("Riesgo", FieldType::Currency)
        .col("CuentaApo", FieldType::String, 12);
    // The code is the key itself, without a separate number, so a table holds one row per code,
    // and giving an account another code also means changing the rows elsewhere that carry the old
    // one.
    t.key({"Cuenta"});
    t.index("Titulo", {"Titulo"});
    t.index("Nif", {"Nif"});
    return t;
}

// Each registration is a namespace-scope object whose constructor receives the builder during
// static initialization, so no function here needs an explicit call. The definition is passed as a
// lambda returning a TableDef, not as a finished object.
db::CatalogRegistration regCuenta([] { return cuenta("Cuenta", Scope::Year); });
db::CatalogRegistration regCuenta1990([] { return cuenta("tblCuenta1990", Scope::Data); });
db::CatalogRegistration regCuenta2008([] { return cuenta("tblCuenta2008", Scope::Data); });
db::CatalogRegistration regCuenta2008P([] { return cuenta("tblCuenta2008P", Scope::Data); });

// The map from the 1990 chart to the 2008 charts used by the conversion of a year: the
// accounts matching a 1990 pattern (LIKE) take the 2008 leading digits.
db::CatalogRegistration regCuenta19902008([] {
    // No scope is set here, so the default of TableDef applies; the other builders set theirs
    // explicitly.
    TableDef t;
    t.name = "tblCuenta19902008";
    t.col("Cuenta1990", FieldType::String, 12) // width of an account number
        .col("Cuenta2008", FieldType::String, 12);
    t.key({"Cuenta1990"});
    return t;
});

// Journal entry headers.
db::CatalogRegistration regAsi([] {
    TableDef t;
    t.name = "Asi";
    t.scope = Scope::Year;
    // Codigo is numbered by the database and identifies the header, while Asiento is an ordinary
    // Integer with an index. Since the lines store Codigo, an entry can take another Asiento
    // number without its lines being touched.
    t.col("Codigo", FieldType::AutoInc)
        .col("Asiento", FieldType::Integer)
        .col("Tipo", FieldType::String, 1)
        .col("Fecha", FieldType::Date)
        .col("Titulo", FieldType::String, 50)
        .col("TD", FieldType::String, 3)
        .col("ND", FieldType::Integer)
        .col("Veri", FieldType::Boolean);
    t.key({"Codigo"});
    t.index("Asiento", {"Asiento"});
    t.index("Titulo", {"Titulo"});
    t.index("Fecha", {"Fecha"});
    // With TD first, this index serves a search by TD alone or by TD and ND together, but not one
    // by ND alone.
    t.index("Doc", {"TD", "ND"});
    return t;
});

// Journal entry lines; Asiento is the header's Codigo, not the entry number.
db::CatalogRegistration regAsiento([] {
    TableDef t;
    t.name = "Asiento";
    t.scope = Scope::Year;
    // A line carries its own Fecha besides the header's. SaldosLineasAsiento picks the month from
    // the line's date, so a line of 15 March counts in month 3 whatever the header says; changing
    // that date means taking the line off the totals first and adding it again afterwards.
    t.col("Codigo", FieldType::AutoInc)
        .col("Asiento", FieldType::Integer)
        .col("Fecha", FieldType::Date)
        .col("Cuenta", FieldType::String, 12)
        .col("Concepto", FieldType::String, 50)
        .col("D", FieldType::Currency)
        .col("H", FieldType::Currency)
        .col("Doc", FieldType::String, 8)
        .col("Contra", FieldType::String, 12)
        .col("Dpto", FieldType::Integer)
        .col("Pyt", FieldType::Integer);
    t.key({"Codigo"});
    for (const char *f : {"Asiento", "Fecha", "Cuenta", "Doc"})
        t.index(f, {f});
    return t;
});

// Issued and received invoices.
db::CatalogRegistration regFactura([] {
    TableDef t;
    t.name = "Factura";
    t.scope = Scope::Year;
    // Codigo is Integer and not AutoInc, unlike in Asi and Asiento, so the number is expected from
    // the code that inserts the row.
    t.col("Codigo", FieldType::Integer)
        .col("Asiento", FieldType::Integer)
        .col("Tipo", FieldType::String, 1)
        .col("Factura", FieldType::String, 12)
        .col("Fecha", FieldType::Date)
        .col("FecFra", FieldType::Date)
        .col("TipR", FieldType::String, 1)
        .col("Bas1", FieldType::Currency)
        .col("Bas2", FieldType::Currency)
        .col("Bas3", FieldType::Currency)
        .col("BasR", FieldType::Currency);
    for (const char *f : {"Iva1", "Iva2", "Iva3", "Rec1", "Rec2", "Rec3", "Ret"})
        t.col(f, FieldType::Float);
    t.col("Total", FieldType::Currency)
        .col("Cuenta", FieldType::String, 12)
        .col("Concepto", FieldType::String, 50)
        .col("Pry", FieldType::Integer)
        .col("Dpt", FieldType::Integer)
        .col("CliPro", FieldType::String, 12)
        .col("CueRet", FieldType::String, 12)
        .col("TD", FieldType::String, 3)
        .col("ND", FieldType::Integer);
    t.key({"Codigo"});
    t.index("Asiento", {"Asiento"});
    t.index("Factura", {"Factura"});
    t.index("CliPro", {"CliPro"});
    // Tipo leads, so a Factura value can be looked up within one Tipo; the index on Factura alone
    // serves searches that do not fix the Tipo.
    t.index("TipFac", {"Tipo", "Factura"});
    t.index("FecFra", {"FecFra"});
    t.index("Doc", {"TD", "ND"});
    return t;
});

// Accounting due dates (collections and payments).
db::CatalogRegistration regConVto([] {
    TableDef t;
    t.name = "ConVto";
    t.scope = Scope::Year;
    t.col("Codigo", FieldType::Integer)
        .col("Fecha", FieldType::Date)
        .col("Concepto", FieldType::String, 50)
        .col("Teso", FieldType::String, 12)
        .col("Cuenta", FieldType::String, 12)
        .col("Importe", FieldType::Currency)
        .col("Conta", FieldType::Boolean)
        .col("CP", FieldType::String, 1)
        .col("Asiento", FieldType::Integer)
        .col("Factura", FieldType::Integer);
    t.key({"Codigo"});
    for (const char *f : {"Asiento", "Factura", "Concepto", "Fecha"})
        t.index(f, {f});
    return t;
});

// Departments and their projects (cost analysis).
db::CatalogRegistration regConDpt([] {
    TableDef t;
    t.name = "ConDpt";
    t.scope = Scope::Year;
    t.col("Codigo", FieldType::Integer).col("Nombre", FieldType::String, 50);
    t.key({"Codigo"});
    t.index("Nombre", {"Nombre"});
    return t;
});

db::CatalogRegistration regConPry([] {
    TableDef t;
    t.name = "ConPry";
    t.scope = Scope::Year;
    t.col("Dpt", FieldType::Integer)
        .col("Codigo", FieldType::Integer)
        .col("Nombre", FieldType::String, 50);
    // The project number is unique within its department, not by itself: (1, 5) and (2, 5) are two
    // projects, so a reference needs both values.
    t.key({"Dpt", "Codigo"});
    t.index("Nombre", {"Nombre"});
    return t;
});

// Predefined entries and their line templates.
db::CatalogRegistration regAsiPre([] {
    TableDef t;
    t.name = "AsiPre";
    t.scope = Scope::Year;
    t.col("Codigo", FieldType::AutoInc)
        .col("Titulo", FieldType::String, 50)
        .col("Enlace", FieldType::Integer)
        .col("Nota", FieldType::Memo);
    t.key({"Codigo"});
    t.index("Titulo", {"Titulo"});
    return t;
});

db::CatalogRegistration regAsiPreD([] {
    TableDef t;
    t.name = "AsiPreD";
    t.scope = Scope::Year;
    t.col("Codigo", FieldType::AutoInc)
        .col("AsiPre", FieldType::Integer)
        .col("Orden", FieldType::Integer)
        .col("DH", FieldType::String, 1)
        .col("TCta", FieldType::String, 1)
        .col("Cta", FieldType::String, 12)
        .col("TCon", FieldType::String, 1)
        .col("Concepto", FieldType::String, 50)
        .col("TImp", FieldType::String, 1)
        .col("Importe", FieldType::Currency)
        .col("FImp", FieldType::String, 50)
        .col("TPar", FieldType::String, 1)
        .col("Partida", FieldType::String, 12)
        .col("TDoc", FieldType::String, 1)
        .col("Doc", FieldType::String, 20)
        .col("TDpt", FieldType::String, 1)
        .col("Dpt", FieldType::Integer)
        .col("TPry", FieldType::String, 1)
        .col("Pry", FieldType::Integer);
    // The key is Codigo and not the pair AsiPre and Orden, so lines can be reordered by updating
    // Orden without changing any key.
    t.key({"Codigo"});
    t.index("AsiPre", {"AsiPre"});
    return t;
});

} // namespace
