// Settlement tables: the settlements with insurers, providers and sub-agents or collectors,
// their receipt, claim-payment and payment lines.

#include "platform/db/Catalog.h"

namespace {

using db::FieldType;
using db::TableDef;

// A settlement header; parte is the party's field (Cia, Pro, Sub).
TableDef cabecera(const char *nombre, const char *parte, bool subagente)
{
    TableDef t;
    t.name = QString::fromLatin1(nombre);
    // Codigo is a plain Integer here, while the receipt, payment and line tables below number
    // their own rows with AutoInc. Their Liq column holds the settlement's code, so the two stay
    // the same type.
    t.col("Codigo", FieldType::Integer).col(QString::fromLatin1(parte), FieldType::Integer);
    t.col("Fecha", FieldType::Date).col("FeLiq", FieldType::Date).col("Nota", FieldType::Memo);
    // Pago belongs to all three headers, but its place differs: before Sit for a sub-agent, after
    // Importe for the others. Code shared by the headers should reach it by name, not by position.
    if (subagente)
        t.col("Pago", FieldType::Integer);
    t.col("Sit", FieldType::String, 1)
        .col("NC", FieldType::Integer)
        .col("CTot", FieldType::Currency)
        .col("CIr", FieldType::Currency)
        .col("CCom", FieldType::Currency)
        .col("NA", FieldType::Integer)
        .col("ATot", FieldType::Currency)
        .col("NS", FieldType::Integer)
        .col("STot", FieldType::Currency)
        .col("Importe", FieldType::Currency);
    // The closing amounts are where the headers part. Entrega and Cobrado exist only with
    // subagente, Anticipo only without it, and SalPdt in both cases.
    if (subagente)
        t.col("Entrega", FieldType::Currency)
            .col("SalPdt", FieldType::Currency)
            .col("Cobrado", FieldType::Currency);
    else
        t.col("Pago", FieldType::Integer)
            .col("Anticipo", FieldType::Currency)
            .col("SalPdt", FieldType::Currency);
    t.key({"Codigo"});
    t.index("Fecha", {"Fecha"});
    // The party's name serves as both column and index: "Cia" gives CiaLiq a column Cia and an
    // index Cia. Renaming one in a caller therefore renames the other.
    t.index(QString::fromLatin1(parte), {QString::fromLatin1(parte)});
    t.index("FeLiq", {"FeLiq"});
    return t;
}

// Collected (cobrados) or cancelled receipts of a settlement; descuento is the advance or
// payment-on-account field.
TableDef recibos(const char *nombre, bool cobrados, const char *descuento)
{
    TableDef t;
    t.name = QString::fromLatin1(nombre);
    t.col("Codigo", FieldType::AutoInc)
        .col("Liq", FieldType::Integer)
        .col("Recibo", FieldType::Integer)
        .col("Poliza", FieldType::Integer)
        .col("Tomador", FieldType::Integer)
        .col("Pol", FieldType::String, 18)
        .col("RecCia", FieldType::String, 18)
        .col("Total", FieldType::Currency);
    // Only collected receipts carry Por, Com and Ir. A cancelled receipt's row goes straight from
    // Total to the descuento column, so a query over both kinds can't ask for these three.
    if (cobrados)
        t.col("Por", FieldType::Float)
            .col("Com", FieldType::Currency)
            .col("Ir", FieldType::Currency);
    // The caller's word must match the amount column of its header: Entrega for SubLiq, Anticipo
    // for CiaLiq and ProLiq.
    t.col(QString::fromLatin1(descuento), FieldType::Currency);
    t.key({"Codigo"});
    // Leading with Liq keeps the receipts of one settlement together, in policy order within it.
    // Pol is text, so policy "100" comes before "99".
    t.index("LiqPol", {"Liq", "Pol"});
    t.index("Recibo", {"Recibo"});
    return t;
}

// Claim payments of a settlement.
TableDef pagos(const char *nombre, int anchoSinCia)
{
    TableDef t;
    t.name = QString::fromLatin1(nombre);
    // The row holds codes and policy and claim numbers but no amount, unlike the receipts and the
    // lines. SinCia's width comes from the caller: 12 for CiaLiqRB and 18 for the other two, so a
    // value that fits one table may not fit another.
    t.col("Codigo", FieldType::AutoInc)
        .col("Liq", FieldType::Integer)
        .col("Pago", FieldType::Integer)
        .col("Tomador", FieldType::Integer)
        .col("Poliza", FieldType::Integer)
        .col("Siniestro", FieldType::Integer)
        .col("Pol", FieldType::String, 18)
        .col("SinCia", FieldType::String, anchoSinCia);
    t.key({"Codigo"});
    t.index("LiqPol", {"Liq", "Pol"});
    t.index("Pago", {"Pago"});
    return t;
}

// Payment or collection lines of a settlement.
TableDef lineas(const char *nombre)
{
    TableDef t;
    t.name = QString::fromLatin1(nombre);
    t.col("Codigo", FieldType::AutoInc)
        .col("Liq", FieldType::Integer)
        .col("Fecha", FieldType::Date)
        .col("Concepto", FieldType::String, 50)
        .col("Importe", FieldType::Currency)
        .col("Cuenta", FieldType::String, 12)
        .col("Veri", FieldType::Boolean)
        .col("Sit", FieldType::String, 1);
    t.key({"Codigo"});
    // These lines have no policy, hence an index on Liq alone instead of the LiqPol of the other
    // detail tables.
    t.index("Liq", {"Liq"});
    t.index("Fecha", {"Fecha"});
    return t;
}

// Constructing these objects during static initialization is what registers the tables. Nothing
// else names them, so this unit must be linked in for its tables to be in the catalog.
db::CatalogRegistration regCiaLiq([] { return cabecera("CiaLiq", "Cia", false); });
db::CatalogRegistration regCiaLiqCo([] { return recibos("CiaLiqCo", true, "Anticipo"); });
db::CatalogRegistration regCiaLiqAn([] { return recibos("CiaLiqAn", false, "Anticipo"); });
db::CatalogRegistration regCiaLiqRb([] { return pagos("CiaLiqRB", 12); });
db::CatalogRegistration regCiaLiqTe([] { return lineas("CiaLiqTe"); });

db::CatalogRegistration regProLiq([] { return cabecera("ProLiq", "Pro", false); });
db::CatalogRegistration regProLiqCo([] { return recibos("ProLiqCo", true, "Anticipo"); });
db::CatalogRegistration regProLiqAn([] { return recibos("ProLiqAn", false, "Anticipo"); });
db::CatalogRegistration regProLiqRb([] { return pagos("ProLiqRB", 18); });
db::CatalogRegistration regProLiqTe([] { return lineas("ProLiqTe"); });

// The true flag here and "Entrega" in the two receipt tables below go together; changing one alone
// would leave header and receipts with different column names.
db::CatalogRegistration regSubLiq([] { return cabecera("SubLiq", "Sub", true); });
db::CatalogRegistration regSubLiqCo([] { return recibos("SubLiqCo", true, "Entrega"); });
db::CatalogRegistration regSubLiqAn([] { return recibos("SubLiqAn", false, "Entrega"); });
db::CatalogRegistration regSubLiqRb([] { return pagos("SubLiqRB", 18); });
db::CatalogRegistration regSubLiqTe([] { return lineas("SubLiqTe"); });

} // namespace
