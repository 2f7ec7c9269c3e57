/*
 * Checks the filter language at three levels: parsing alone, matching in memory against a list of
 * values, and filtering an open Table. An expression is parsed, then bound to column positions and
 * types, and only then matched. The table tests share four rows inserted by the fixture and
 * compare the Codigo values that a walk over the filtered table returns. One test runs the same
 * condition through the table and through memory and expects equal results.
 */
#include "platform/db/Errors.h"
#include "platform/db/FilterExpr.h"
#include "platform/db/Table.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

using namespace db;

namespace {

// Gives the filters a column of each kind they compare: integer, text, boolean, currency and date.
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

// Each text breaks one thing: a missing operand, an open parenthesis or quote, an unknown
// operator, a bare number. Only a fragment of the message is compared, so the rest of its wording
// may change.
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
    // These are parsed but never bound, so they prove the syntax only; whether a field exists is
    // not looked at here.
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

TEST(FilterExpr, DeepNestingIsRefusedWithAMessageLongChainsAreNot)
{
    // The limit counts parentheses and NOTs together: 201 parentheses are refused, while the
    // accepted text further down has 198 plus two NOTs, exactly 200.
    struct Caso
    {
        const char *nombre;
        QString texto;
    } profundos[] = {
        {"200,000 parentheses",
         QString(200000, QLatin1Char('(')) + "Codigo = 1" + QString(200000, QLatin1Char(')'))},
        {"300,000 not", QStringLiteral("not ").repeated(300000) + "Aux"},
        {"one level beyond the limit",
         QString(201, QLatin1Char('(')) + "Aux" + QString(201, QLatin1Char(')'))},
    };
    for (const Caso &c : profundos) {
        SCOPED_TRACE(c.nombre);
        try {
            FilterExpr::parse(c.texto);
            ADD_FAILURE() << "accepted";
        } catch (const Error &e) {
            EXPECT_TRUE(e.message().contains("anida más de 200 niveles de paréntesis o NOT"))
                << e.message().left(300).toStdString();
            EXPECT_LT(e.message().size(), 400); // the text is named by its beginning
        }
    }
    // Within the limit, and a chain of 100,000 conditions, which is one level deep.
    auto dentro = FilterExpr::parse(QString(198, QLatin1Char('(')) + "not not Codigo = 3" +
                                    QString(198, QLatin1Char(')')));
    QStringList codigos;
    for (int i = 0; i < 100000; ++i)
        codigos << QStringLiteral("Codigo = %1").arg(i);
    auto cadena = FilterExpr::parse(codigos.join(" OR "));
    // The binding sends every name to position 0 as an integer, so a list with one value is a
    // whole row for matches().
    for (auto *e : {dentro.get(), cadena.get()})
        e->bind([](const QString &) { return 0; }, [](int) { return FieldType::Integer; });
    EXPECT_TRUE(dentro->matches({3}, FilterNone));
    EXPECT_FALSE(dentro->matches({4}, FilterNone));
    // 99999 is the last condition of the chain and 100000 the first value past it, so the match
    // has to reach the end.
    EXPECT_TRUE(cadena->matches({99999}, FilterNone));
    EXPECT_FALSE(cadena->matches({100000}, FilterNone));
}

class FilterTest : public test::DbTest
{
protected:
    void SetUp() override
    {
        test::DbTest::SetUp();
        // A skip in the base SetUp returns only from that function; without this check the code
        // would go on to use the database of a skipped test.
        if (IsSkipped())
            return;
        db().createTable(*Catalog::instance().find("FltRegistro"));
        // The rows are chosen in contrasts: 12 and 20 differ in the case of Estado, 12 and 15 in
        // the case of the Nif prefix, 20 has a zero Importe and 21 a null one. The expected lists
        // below depend on these values, so a change here alters them.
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
    // Null rows follow rules of their own: row 21 passes Estado <> 'A' but not Estado <> NULL, and
    // an ordering such as Importe < 10.5 leaves it out. A trailing star compares the prefix, so
    // 'B12*' finds B1234, and b1299 too when case is ignored; with FilterNoPartialCompare the star
    // is an ordinary character and nothing matches. '1/2/2024' is read day first, as 1 February,
    // which lets row 15 in.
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
        // Comparing lists checks the order as well: the rows must come in ascending Codigo.
        EXPECT_EQ(got, c.codes) << c.filter << " options " << c.options;
        t.SetFiltered(false);
    }
    // With the filter off again, all four rows are back.
    EXPECT_EQ(t.RecordCount(), 4);
}

TEST_P(FilterTest, OnFilterRecordAndErrors)
{
    Table t(&db(), "FltRegistro");
    t.Open();
    // Keeps the even codes, 12 and 20. The handler and the filter text must both accept a row, so
    // Estado = 'B' leaves none: its only row is 15.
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
    // An unknown field passes here because the text is well formed and filtering is off. The error
    // comes when the filter is switched on, and the table then stays unfiltered.
    t.SetFilter("NoExiste = 1");
    EXPECT_THROW(t.SetFiltered(true), Error);
    EXPECT_FALSE(t.Filtered());
}

TEST_P(FilterTest, TrailingStarEscapedMatchesItself)
{
    // Row 30 holds a real star, next to B1234 which only shares the prefix.
    db().exec("INSERT INTO FltRegistro (Codigo, Nif) VALUES (30, 'B12*')");
    Table t(&db(), "FltRegistro");
    t.Open();
    // The doubled backslash is C++ spelling; the filter receives a single one. An escaped star no
    // longer asks for a prefix, so 'B1\\*' finds nothing although two Nifs begin with B1, and the
    // <> form leaves out row 30 alone.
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

TEST_P(FilterTest, AFieldAsAConditionKeepsTheSameRowsInMemoryAndInSql)
{
    // One cent tells a test against zero from a conversion to integer, which would turn 0.01 into
    // 0.
    db().exec("INSERT INTO FltRegistro (Codigo, Importe) VALUES (30, 0.01)");
    Table t(&db(), "FltRegistro");
    t.Open();
    for (const char *texto : {"NOT Importe", "Importe"}) {
        SCOPED_TRACE(texto);
        // The SQL path.
        t.SetFilter(QString::fromUtf8(texto));
        t.SetFiltered(true);
        QList<int> sql;
        for (t.First(); !t.Eof(); t.Next())
            sql << t.FieldByName("Codigo").AsInteger();
        // Switched off so that the second walk visits every row and the memory path alone decides.
        t.SetFiltered(false);
        // The memory path, on the values as the driver hands them over.
        auto e = FilterExpr::parse(QString::fromUtf8(texto));
        e->bind([](const QString &) { return 0; }, [](int) { return FieldType::Currency; });
        QList<int> memoria;
        for (t.First(); !t.Eof(); t.Next())
            if (e->matches({t.FieldByName("Importe").Value()}, FilterNone))
                memoria << t.FieldByName("Codigo").AsInteger();
        EXPECT_EQ(memoria, sql);
        // Zero and null both count as false, so NOT Importe keeps 20 and 21. Any other amount is
        // true, negative ones included: 15 has -3.
        EXPECT_EQ(sql, texto[0] == 'N' ? QList<int>({20, 21}) : QList<int>({12, 15, 30}));
    }
    // Whatever form the value takes in a row.
    auto e = FilterExpr::parse("NOT Importe");
    e->bind([](const QString &) { return 0; }, [](int) { return FieldType::Currency; });
    // The same column may arrive as a double, a text or an integer, and the answer must not depend
    // on which.
    EXPECT_FALSE(e->matches({0.01}, FilterNone));
    EXPECT_FALSE(e->matches({QStringLiteral("0.01")}, FilterNone));
    EXPECT_FALSE(e->matches({qint64(1)}, FilterNone));
    EXPECT_TRUE(e->matches({0.0}, FilterNone));
    EXPECT_TRUE(e->matches({QVariant()}, FilterNone));
}

TRAMONTA_DB_TEST_SUITE(FilterTest);

} // namespace
