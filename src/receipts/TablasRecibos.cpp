// Receipt tables: receipts and their premium rows, bank remittances, payments on account,
// advances, invoices to sub-agents, payment notices and saved receipt filters.

#include "core/TablasFiltro.h"
#include "platform/db/Catalog.h"

namespace {

using db::FieldType;
using db::TableDef;

// Hands the catalogue a function that builds the table's definition. Codigo is a plain Integer
// key, where the row tables further down use AutoInc, so this definition does not say where a
// receipt's number comes from.
db::CatalogRegistration regRecibo([] {
    TableDef t;
    t.name = "Recibo";
    // RecCia is text, so a number such as 000123 keeps its leading zeros; the other links here are
    // integers.
    t.col("Codigo", FieldType::Integer)
        .col("Poliza", FieldType::Integer)
        .col("Compania", FieldType::Integer)
        .col("Proveedor", FieldType::Integer)
        .col("RecCia", FieldType::String, 18)
        .col("Tomador", FieldType::Integer)
        .col("SubAgente", FieldType::Integer)
        .col("Cobrador", FieldType::Integer)
        .col("Emision", FieldType::SmallInt)
        .col("Ramo", FieldType::Integer)
        .col("Efecto", FieldType::Date)
        .col("Vto", FieldType::Date);
    // One currency column per name, declared in the order of the list, from Prima to Total.
    for (const char *f : {"Prima", "Bonifica", "Impuesto", "Consorcio", "RecExt", "Total"})
        t.col(f, FieldType::Currency);
    t.col("Motivo", FieldType::Integer).col("ForPago", FieldType::String, 1);
    // The same group of fields for the insurer (A), sub-agent (S) and collector (C) sides.
    for (const char *s : {"A", "S", "C"}) {
        // The suffix goes after each name: the pass for A gives PorA, ComA, RetA, IRA, SitA and
        // FSitA, and the three passes give eighteen columns. The PolizaSitA index further down
        // names one of them, so a change of suffix here has to be carried there. Por and Ret are
        // Float while Com and IR are Currency.
        t.col(QStringLiteral("Por") + s, FieldType::Float)
            .col(QStringLiteral("Com") + s, FieldType::Currency)
            .col(QStringLiteral("Ret") + s, FieldType::Float)
            .col(QStringLiteral("IR") + s, FieldType::Currency)
            .col(QStringLiteral("Sit") + s, FieldType::String, 1)
            .col(QStringLiteral("FSit") + s, FieldType::Date);
    }
    // FecA, FecS, FecC, CA and CS end in the same letters as the group above but are declared one
    // by one; a change to the loop does not reach them.
    t.col("FecCargo", FieldType::Date)
        .col("NBM", FieldType::Integer)
        .col("Bon", FieldType::Float)
        .col("TipRec", FieldType::String, 1)
        .col("CA", FieldType::String, 1)
        .col("CS", FieldType::String, 1)
        .col("CobBan", FieldType::Boolean)
        .col("CobCia", FieldType::Boolean)
        .col("Entrega", FieldType::Currency)
        .col("Anticipo", FieldType::Currency)
        .col("Cobrado", FieldType::Currency)
        .col("FecA", FieldType::Date)
        .col("FecS", FieldType::Date)
        .col("FecC", FieldType::Date)
        .col("Inspector", FieldType::Integer)
        .col("Nota", FieldType::Memo)
        .col("ExcluirCobertura", FieldType::Boolean)
        .col("MotivoAnula", FieldType::Integer)
        .col("DetalleAnula", FieldType::String, 80);
    // The receipt is identified by Codigo alone; RecCia is indexed below but is no part of the
    // key.
    t.key({"Codigo"});
    // Each of these indexes has one column and takes its name, so Poliza is both a column and an
    // index. The indexes over two columns need names of their own.
    for (const char *f : {"Tomador", "Compania", "RecCia", "Poliza", "Efecto", "FecCargo"})
        t.index(f, {f});
    // Lets a search for one policy find its receipts already ordered by Efecto, which the index on
    // Poliza alone cannot do.
    t.index("PolizaEfecto", {"Poliza", "Efecto"});
    t.index("Ramo", {"Ramo"});
    // Narrows a policy's receipts to those in one insurer-side state without reading the others.
    t.index("PolizaSitA", {"Poliza", "SitA"});
    // The two columns are named a second time under 833, so renaming either means changing both
    // places.
    t.since(833, {"MotivoAnula", "DetalleAnula"});
    return t;
});

// Premium breakdown of a receipt.
db::CatalogRegistration regRecPri([] {
    TableDef t;
    t.name = "RecPri";
    // Prima is an Integer here although the column of that name in Recibo is Currency: the money
    // of a row is in Importe and Bonifica, and the link to its receipt in Recibo.
    t.col("Codigo", FieldType::AutoInc)
        .col("Recibo", FieldType::Integer)
        .col("Prima", FieldType::Integer)
        .col("Importe", FieldType::Currency)
        .col("Bonifica", FieldType::Currency);
    t.key({"Codigo"});
    // The rows are reached from their receipt, so without this index opening one would mean
    // reading the whole table.
    t.index("Recibo", {"Recibo"});
    return t;
});

// Bank remittances.
db::CatalogRegistration regRecBan([] {
    TableDef t;
    t.name = "RecBan";
    // Entidad, Sucursal and Control are numbers, so a code 0012 is held as 12 and needs its zeros
    // put back when written out. Cuenta is a Float here but text of ten characters in RecBanD:
    // comparing the two takes a conversion that restores leading zeros.
    t.col("Codigo", FieldType::Integer)
        .col("Titulo", FieldType::String, 40)
        .col("Fecha", FieldType::Date)
        .col("IDTipoMandato", FieldType::Integer)
        .col("Pdc", FieldType::String, 4)
        .col("Entidad", FieldType::SmallInt)
        .col("Sucursal", FieldType::SmallInt)
        .col("Control", FieldType::SmallInt)
        .col("Cuenta", FieldType::Float)
        .col("Sufijo", FieldType::SmallInt)
        .col("Imputa", FieldType::Date)
        .col("Sit", FieldType::String, 1)
        .col("FSit", FieldType::Date)
        .col("Nota", FieldType::Memo)
        .col("Gasto", FieldType::Currency)
        .col("Cta", FieldType::String, 12);
    t.key({"Codigo"});
    for (const char *f : {"Fecha", "Imputa", "Sit", "Titulo"})
        t.index(f, {f});
    return t;
});

// The charges (receipts) of a bank remittance.
db::CatalogRegistration regRecBanD([] {
    TableDef t;
    t.name = "RecBanD";
    // A row joins one remittance, RecBan, with one receipt, Recibo, and has its own Importe and
    // Sit. ImpDev and FecDev also sit on the row, so they are held charge by charge, not for the
    // remittance as a whole.
    t.col("Codigo", FieldType::AutoInc)
        .col("RecBan", FieldType::Integer)
        .col("Recibo", FieldType::Integer)
        .col("IDClienteMandato", FieldType::Integer)
        .col("Importe", FieldType::Currency)
        .col("Sit", FieldType::String, 1)
        .col("ImpDev", FieldType::Currency)
        .col("FecDev", FieldType::Date)
        .col("PagoMandato", FieldType::Integer)
        // The charged account split as the older remittances kept it (the bank's delete
        // guard reads Entidad; the merged documents print the rest), sized as the policy's.
        .col("Entidad", FieldType::SmallInt)
        .col("Sucursal", FieldType::SmallInt)
        .col("Control", FieldType::SmallInt)
        .col("Cuenta", FieldType::String, 10)
        .col("NomTitular", FieldType::String, 25)
        .col("ApeTitular", FieldType::String, 50)
        .col("NifTitular", FieldType::String, 9);
    t.key({"Codigo"});
    // One index per column, for reaching a charge from its remittance, its receipt or its mandate,
    // or by FecDev.
    for (const char *f : {"RecBan", "Recibo", "IDClienteMandato", "PagoMandato", "FecDev"})
        t.index(f, {f});
    // The passes over a remittance read its charges a page at a time in this order.
    t.index("RecBanCodigo", {"RecBan", "Codigo"});
    return t;
});

// Payments on account by sub-agents and collectors.
db::CatalogRegistration regEntrega([] {
    TableDef t;
    t.name = "Entrega";
    // The column is spelled Subagente, where Recibo has SubAgente; the index list below uses this
    // table's spelling.
    t.col("Codigo", FieldType::Integer)
        .col("Fecha", FieldType::Date)
        .col("Concepto", FieldType::String, 60)
        .col("Importe", FieldType::Currency)
        .col("Recibo", FieldType::Integer)
        .col("Liq", FieldType::Integer)
        .col("Cuenta", FieldType::String, 12)
        .col("Veri", FieldType::Boolean)
        .col("Cliente", FieldType::Integer)
        .col("Subagente", FieldType::Integer);
    t.key({"Codigo"});
    for (const char *f : {"Recibo", "Liq", "Cliente", "Subagente", "Fecha"})
        t.index(f, {f});
    return t;
});

// Advances to insurers and providers.
db::CatalogRegistration regAnticipo([] {
    TableDef t;
    t.name = "Anticipo";
    // Has the shape of Entrega, with Compania and Proveedor in the place of Cliente and Subagente.
    // The columns they share agree in type and width, so code that handles both alike needs them
    // changed together.
    t.col("Codigo", FieldType::Integer)
        .col("Fecha", FieldType::Date)
        .col("Concepto", FieldType::String, 60)
        .col("Importe", FieldType::Currency)
        .col("Compania", FieldType::Integer)
        .col("Proveedor", FieldType::Integer)
        .col("Recibo", FieldType::Integer)
        .col("Liq", FieldType::Integer)
        .col("Cuenta", FieldType::String, 12)
        .col("Veri", FieldType::Boolean);
    t.key({"Codigo"});
    for (const char *f : {"Recibo", "Liq", "Compania", "Proveedor", "Fecha"})
        t.index(f, {f});
    return t;
});

// Invoices of receipts to sub-agents and collectors, and their receipt rows.
db::CatalogRegistration regRecFac([] {
    TableDef t;
    t.name = "RecFac";
    // Total, Com and Ret appear here and again on each row of RecFacD, while Liquido exists on the
    // invoice alone. Ret is an amount of money, unlike the Float columns RetA, RetS and RetC of
    // Recibo.
    t.col("Codigo", FieldType::Integer)
        .col("Fecha", FieldType::Date)
        .col("Sub", FieldType::Integer)
        .col("Nota", FieldType::Memo)
        .col("NR", FieldType::Integer)
        .col("Total", FieldType::Currency)
        .col("Com", FieldType::Currency)
        .col("Ret", FieldType::Currency)
        .col("Liquido", FieldType::Currency);
    t.key({"Codigo"});
    t.index("Fecha", {"Fecha"});
    t.index("Sub", {"Sub"});
    return t;
});

// The rows of an invoice, tied to it by RecFac. Poliza, Tomador and the amounts are stored beside
// the receipt's code, so a later change to the receipt does not alter a row already written.
db::CatalogRegistration regRecFacD([] {
    TableDef t;
    t.name = "RecFacD";
    t.col("Codigo", FieldType::AutoInc)
        .col("RecFac", FieldType::Integer)
        .col("Recibo", FieldType::Integer)
        .col("Poliza", FieldType::Integer)
        .col("Tomador", FieldType::Integer)
        .col("Total", FieldType::Currency)
        .col("Com", FieldType::Currency)
        .col("Ret", FieldType::Currency);
    t.key({"Codigo"});
    // The invoice is the one indexed way into these rows; a search by Recibo or Poliza has no
    // index to use.
    t.index("RecFac", {"RecFac"});
    return t;
});

// Payment notices and their receipts (the holder's address copied at the time).
db::CatalogRegistration regAviCob([] {
    TableDef t;
    t.name = "AviCob";
    t.col("Codigo", FieldType::Integer)
        .col("Fecha", FieldType::Date)
        .col("Titulo", FieldType::String, 40)
        .col("Sit", FieldType::String, 1)
        .col("Nota", FieldType::Memo);
    t.key({"Codigo"});
    t.index("Fecha", {"Fecha"});
    t.index("Titulo", {"Titulo"});
    return t;
});

// The holder's name and address belong to the row, so correcting them elsewhere leaves earlier
// notices as they were. Apellidos, Nombre and Nif have the widths of ApeTitular, NomTitular and
// NifTitular in RecBanD: 50, 25 and 9.
db::CatalogRegistration regAviCobDe([] {
    TableDef t;
    t.name = "AviCobDe";
    t.col("Codigo", FieldType::AutoInc)
        .col("Aviso", FieldType::Integer)
        .col("Recibo", FieldType::Integer)
        .col("Apellidos", FieldType::String, 50)
        .col("Nombre", FieldType::String, 25)
        .col("Nif", FieldType::String, 9)
        .col("Via", FieldType::String, 2)
        .col("Direccion", FieldType::String, 60)
        .col("Postal", FieldType::String, 20)
        .col("Poblacion", FieldType::String, 40)
        .col("Provincia", FieldType::String, 20);
    t.key({"Codigo"});
    t.index("Aviso", {"Aviso"});
    t.index("Recibo", {"Recibo"});
    // A selection adds a receipt only when its notice does not hold it yet.
    t.index("AvisoRecibo", {"Aviso", "Recibo"});
    // Refers to the index by its name, not by its columns, so the text has to match the one given
    // to the call above.
    t.indexSince(835, {"AvisoRecibo"});
    return t;
});

// Saved receipt filters and their conditions.
db::CatalogRegistration regRecFil([] { return tablas::filtroGuardado("RecFil"); });
// Both filter tables take their whole definition from shared helpers and give just the table's
// name; a column added in a helper reaches every table built with it.
db::CatalogRegistration regRecFilDe([] { return tablas::filtroGuardadoDetalle("RecFilDe"); });

} // namespace
