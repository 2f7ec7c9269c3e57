/*
 * Exercises the expressions, code filters and in-memory row source that feed a report. An
 * Expression parses its text when constructed and evaluates it through a resolver that looks names
 * up in a row; aggregates first take rows through accumulate() and keep their result until
 * reset(). Bad syntax therefore fails in the constructor, and an unknown field only in evaluate().
 */
#include "platform/report/Expression.h"
#include "platform/report/RowSource.h"

#include "QtPrint.h"
#include <QDate>

#include <gtest/gtest.h>

using namespace report;

namespace {

FieldResolver fieldsOf(const QHash<QString, QVariant> &row)
{
    // The row is captured by value, so the resolver can outlive a temporary passed in. Keys must
    // be lower case, because names are lowered before the lookup; found tells a missing field from
    // one whose value is null.
    return [row](const QString &name, bool *found) {
        *found = row.contains(name.toLower());
        return row.value(name.toLower());
    };
}

struct EvalCase
{
    const char *expression;
    QVariant expected;
};

} // namespace

TEST(ExpressionTest, EvaluatesRowValues)
{
    const QHash<QString, QVariant> row = {
        {"sit", "P"}, {"total", 12.5}, {"nombre", "GARCÍA"}, {"codigo", 7}, {"vacio", QVariant()}};
    // Some rules behind the results: COPY counts from 1, so 3 characters from position 2 of
    // 'Tramonta' are "ram"; a division by zero gives 0; the leading minus applies before the sum,
    // so -12.5 + 2.5 is -10; r.Nombre finds the field nombre.
    const EvalCase cases[] = {
        {"'Sub/Agente ' + Nombre + ' ' + Codigo", QStringLiteral("Sub/Agente GARCÍA 7")},
        {"Total * 2 - 5", 20.0},
        {"IF(Sit = 'P', 1, 0)", 1.0},
        {"IF(Sit <> 'P', 'no', 'sí')", QStringLiteral("sí")},
        {"Total >= 12.5 AND NOT (Codigo = 8)", true},
        {"Codigo < 5 OR Sit = 'T'", false},
        {"r.Nombre", QStringLiteral("GARCÍA")},
        {"'It''s'", QStringLiteral("It's")},
        {"-Total + 2.5", -10.0},
        {"Total / 0", 0.0},
        {"UPPER('abc') + LOWER('DEF')", QStringLiteral("ABCdef")},
        {"COPY('Tramonta', 2, 3)", QStringLiteral("ram")},
    };
    for (const EvalCase &c : cases) {
        Expression e(QString::fromUtf8(c.expression));
        const QVariant v = e.evaluate(fieldsOf(row));
        // Numbers are compared as doubles and with a tolerance, whatever numeric type evaluate()
        // returns.
        if (c.expected.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(v.toDouble(), c.expected.toDouble()) << c.expression;
        else
            EXPECT_EQ(v, c.expected) << c.expression;
    }
}

TEST(ExpressionTest, AggregatesGatherRowsUntilReset)
{
    Expression pending("SUM(IF(Sit = 'P', 1, 0))");
    Expression count("COUNT");
    Expression total("SUM(Total)");
    Expression stats("'Máx ' + MAX(Total) + ' mín ' + MIN(Total) + ' media ' + AVERAGE(Total)");
    const QList<QHash<QString, QVariant>> rows = {
        {{"sit", "P"}, {"total", 10.10}},
        {{"sit", "T"}, {"total", 20.20}},
        {{"sit", "P"}, {"total", 0.30}},
    };
    for (const auto &r : rows)
        for (Expression *e : {&pending, &count, &total, &stats})
            e->accumulate(fieldsOf(r));
    // No row is passed, since an aggregate answers from what it gathered: rows P, T, P add 1 + 0 +
    // 1.
    EXPECT_DOUBLE_EQ(pending.evaluate({}).toDouble(), 2);
    EXPECT_EQ(count.evaluate({}).toLongLong(), 3);
    EXPECT_EQ(formatValue(total.evaluate({}), "#,##0.00"), QStringLiteral("30,60"));
    // The average is 30.6 / 3 = 10.2; numbers joined to text get a decimal comma and no padding
    // zeros.
    EXPECT_EQ(stats.evaluate({}).toString(), QStringLiteral("Máx 20,2 mín 0,3 media 10,2"));
    total.reset();
    EXPECT_DOUBLE_EQ(total.evaluate({}).toDouble(), 0);
}

TEST(ExpressionTest, RefusesBadTextAndUnknownNames)
{
    for (const char *bad : {"SUM(", "'open", "1 +", "NOSUCH(1)", "IF(1, 2)", "a $ b"})
        EXPECT_THROW(Expression e(QString::fromLatin1(bad)), Error) << bad;
    Expression e("Missing + 1");
    EXPECT_THROW(e.evaluate(fieldsOf({})), Error);
}

TEST(CodeFilterTest, ParsesCodeListsOnly)
{
    // Case does not matter in the keyword or the field; toText() keeps the first spelling of the
    // field and writes OR in capitals.
    const CodeFilter f = CodeFilter::parse("Codigo=12 OR Codigo=15 or codigo = 3");
    EXPECT_EQ(f.field, QStringLiteral("Codigo"));
    ASSERT_EQ(f.values.size(), 3);
    EXPECT_TRUE(f.matches(15));
    EXPECT_FALSE(f.matches(14));
    EXPECT_EQ(f.toText(), QStringLiteral("Codigo=12 OR Codigo=15 OR Codigo=3"));

    const CodeFilter t = CodeFilter::parse("Estado='O''Brien'");
    EXPECT_TRUE(t.matches(QStringLiteral("O'Brien")));
    EXPECT_EQ(t.toText(), QStringLiteral("Estado='O''Brien'"));

    EXPECT_TRUE(CodeFilter::parse("  ").isEmpty());
    // Refused here: a second field, another operator, AND, text after the value and an unclosed
    // quote.
    for (const char *bad : {"Codigo=1 OR Nombre=2", "Codigo>1", "Codigo=1 AND Codigo=2",
                            "Codigo=1; DROP TABLE x", "Codigo='a"})
        EXPECT_THROW(CodeFilter::parse(QString::fromLatin1(bad)), Error) << bad;
}

TEST(MemoryRowSourceTest, FiltersLinksAndFormats)
{
    MemoryRowSource master({"Codigo"});
    master.addRow({1});
    master.addRow({2});
    MemoryRowSource detail({"Cia", "Nombre", "Importe", "Fecha"});
    detail.setDisplayFormat("Importe", "#,##0.00 €");
    detail.addRow({1, "Ana", 1234.5, QDate(2024, 3, 5)});
    detail.addRow({2, "Luis", 0.0, QDate()});
    detail.addRow({1, "Eva", -2.0, QDate(2024, 12, 31)});
    detail.linkToMaster(&master, "Codigo", "Cia");

    // The link follows the master's current row, so the master is placed on Codigo 1 before the
    // detail starts; Luis, of Cia 2, is skipped.
    master.first();
    QStringList seen;
    for (detail.first(); !detail.eof(); detail.next())
        seen << detail.displayText("Nombre") + "=" + detail.displayText("Importe") + "@" +
                    detail.displayText("Fecha");
    EXPECT_EQ(seen, QStringList({"Ana=1.234,50 €@05/03/2024", "Eva=-2,00 €@31/12/2024"}));

    master.setCodeFilter(CodeFilter::parse("Codigo=2"));
    // Called again after setting the filter, to stand on the first row that passes it.
    master.first();
    ASSERT_FALSE(master.eof());
    EXPECT_EQ(master.value("codigo").toInt(), 2);
    master.next();
    EXPECT_TRUE(master.eof());
    EXPECT_THROW(master.value("Nada"), Error);
    EXPECT_THROW(master.setCodeFilter(CodeFilter::parse("Nada=1")), Error);
}
