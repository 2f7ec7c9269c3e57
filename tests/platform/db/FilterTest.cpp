#include "platform/db/Errors.h"
#include "platform/db/FilterExpr.h"
#include "platform/db/Table.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

using namespace db;

namespace {

const CatalogRegistration regFiltro([] {
    TableDef t;
    t.name = QStringLiteral("FltRegistro");
    t.col("Codigo", FieldType::Integer)
        .col("Estado", FieldType::String, 1)
        .col("Nif", FieldType::String, 9)
        .col("Aux", FieldType::Boolean)
        .col("Privado", FieldType::Boolean)
        .col("Importe", FieldType::Currency)
        .col("Fecha", FieldType::Date)
        .key({"Codigo"});
    return t;
});

TEST(FilterExpr, MalformedTextsThrowWithASpanishMessage)
{
    const char *bad[] = {"",
                         "Codigo =",
                         "Codigo = 12 AND",
                         "(Codigo = 1",
                         "Estado = 'A",
                         "Codigo == 1",
                         "= 3",
                         "Codigo = 1 Estado",
                         "Codigo ! 1",
                         "Codigo = 1.2.3",
                         "Codigo IS 3",
                         "12",
                         "NOT"};
    for (const char *text : bad) {
        try {
            FilterExpr::parse(QString::fromUtf8(text));
            ADD_FAILURE() << "accepted: " << text;
        } catch (const Error &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("no es válida"))) << e.what();
        }
    }
    const char *good[] = {"Codigo=12 OR Codigo=15",
                          "Estado = 'A'",
                          "Aux",
                          "not Aux",
                          "[Nif] = 'B12*'",
                          "(Codigo > 1) AND NOT (Estado <> 'B')",
                          "Nif = NULL",
                          "Nif IS NOT NULL",
                          "Importe >= -1.5",
                          "Estado = 'O''Brien'",
                          "Aux = false"};
    for (const char *text : good)
        EXPECT_NO_THROW(FilterExpr::parse(QString::fromUtf8(text))) << text;
}

class FilterTest : public test::DbTest
{
protected:
    void SetUp() override
    {
        test::DbTest::SetUp();
        if (IsSkipped())
            return;
        db().createTable(*Catalog::instance().find("FltRegistro"));
        struct Row
        {
            int code;
            QVariant estado, nif, aux, privado, importe, fecha;
        } rows[] = {
            {12, "A", "B1234", 1, 0, 10.5, QDate(2024, 1, 31)},
            {15, "B", "b1299", 0, 1, -3.0, QDate(2024, 2, 1)},
            {20, "a", "X0001", 1, 1, 0.0, QDate(2023, 12, 31)},
            {21, QVariant(), QVariant(), 0, 0, QVariant(), QVariant()},
        };
        for (const Row &r : rows)
            db().exec("INSERT INTO FltRegistro (Codigo, Estado, Nif, Aux, Privado, Importe, Fecha) "
                      "VALUES (:c, :e, :n, :a, :p, :i, :f)",
                      {{":c", r.code},
                       {":e", r.estado},
                       {":n", r.nif},
                       {":a", r.aux},
                       {":p", r.privado},
                       {":i", r.importe},
                       {":f", r.fecha}});
    }
};

TEST_P(FilterTest, EngineFiltersSelectRows)
{
    Table t(&db(), "FltRegistro");
    t.Open();
    struct Case
    {
        const char *filter;
        int options;
        QList<int> codes;
    } cases[] = {
        {"Codigo=12 OR Codigo=15", FilterNone, {12, 15}},
        {"Estado = 'A'", FilterNone, {12}},
        {"Estado = 'A'", FilterCaseInsensitive, {12, 20}},
        {"Aux", FilterNone, {12, 20}},
        {"not Aux", FilterNone, {15, 21}},
        {"Privado = 'false'", FilterNone, {12, 21}},
        {"Privado = 'true' AND Aux", FilterNone, {20}},
        {"Aux = false", FilterNone, {15, 21}},
        {"Nif = 'B12*'", FilterNone, {12}},
        {"Nif = 'B12*'", FilterCaseInsensitive, {12, 15}},
        {"Nif = 'B12*'", FilterNoPartialCompare, {}},
        {"Nif <> 'B12*'", FilterNone, {15, 20, 21}},
        {"Estado = NULL", FilterNone, {21}},
        {"Estado <> NULL", FilterNone, {12, 15, 20}},
        {"Estado <> 'A'", FilterNone, {15, 20, 21}},
        {"Importe > 0", FilterNone, {12}},
        {"Importe >= -3", FilterNone, {12, 15, 20}},
        {"Importe < 10.5", FilterNone, {15, 20}},
        {"Importe <= 10.5 AND NOT (Importe = 0)", FilterNone, {12, 15}},
        {"Fecha < '01/01/2024'", FilterNone, {20}},
        {"Fecha >= '2024-01-31' AND Fecha <= '1/2/2024'", FilterNone, {12, 15}},
        {"(Codigo = 12 OR Codigo = 20) AND (Estado = 'a' OR Aux)", FilterNone, {12, 20}},
        {"12 < Codigo AND Codigo < 21", FilterNone, {15, 20}},
    };
    for (const auto &c : cases) {
        t.SetFilterOptions(c.options);
        t.SetFilter(QString::fromUtf8(c.filter));
        t.SetFiltered(true);
        QList<int> got;
        for (t.First(); !t.Eof(); t.Next())
            got << t.FieldByName("Codigo").AsInteger();
        EXPECT_EQ(got, c.codes) << c.filter << " options " << c.options;
        t.SetFiltered(false);
    }
    EXPECT_EQ(t.RecordCount(), 4);
}

TEST_P(FilterTest, OnFilterRecordAndErrors)
{
    Table t(&db(), "FltRegistro");
    t.Open();
    t.OnFilterRecord = [](Dataset &ds) { return ds.FieldByName("Codigo").AsInteger() % 2 == 0; };
    t.SetFiltered(true);
    EXPECT_EQ(t.RecordCount(), 2);
    t.SetFilter("Aux");
    EXPECT_EQ(t.RecordCount(), 2); // 12 and 20: both apply
    t.SetFilter("Estado = 'B'");
    EXPECT_EQ(t.RecordCount(), 0);
    EXPECT_TRUE(t.Eof());
    EXPECT_THROW(t.SetFilter("Estado = "), Error);
    EXPECT_EQ(t.Filter(), QStringLiteral("Estado = 'B'")); // the old filter stays
    t.SetFiltered(false);
    t.SetFilter("NoExiste = 1");
    EXPECT_THROW(t.SetFiltered(true), Error);
    EXPECT_FALSE(t.Filtered());
}

TEST_P(FilterTest, TrailingStarEscapedMatchesItself)
{
    db().exec("INSERT INTO FltRegistro (Codigo, Nif) VALUES (30, 'B12*')");
    Table t(&db(), "FltRegistro");
    t.Open();
    struct Case
    {
        const char *filter;
        int options;
        QList<int> codes;
    } cases[] = {
        {"Nif = 'B12*'", FilterNone, {12, 30}},
        {"Nif = 'B12\\*'", FilterNone, {30}},
        {"Nif = 'b12\\*'", FilterCaseInsensitive, {30}},
        {"Nif = 'B12\\*'", FilterNoPartialCompare, {30}},
        {"Nif <> 'B12\\*'", FilterNone, {12, 15, 20, 21}},
        {"Nif = 'B1\\*'", FilterNone, {}},
    };
    for (const auto &c : cases) {
        t.SetFilterOptions(c.options);
        t.SetFilter(QString::fromUtf8(c.filter));
        t.SetFiltered(true);
        QList<int> got;
        for (t.First(); !t.Eof(); t.Next())
            got << t.FieldByName("Codigo").AsInteger();
        EXPECT_EQ(got, c.codes) << c.filter << " options " << c.options;
        t.SetFiltered(false);
    }
}

TRAMONTA_DB_TEST_SUITE(FilterTest);

} // namespace
