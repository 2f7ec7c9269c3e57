/*
 * Checks the money helpers: rounding, conversion between euros and pesetas at 166.386, and the
 * reading and writing of amounts. Amounts are stored in euros and may be shown or typed in
 * pesetas; a flag argument chooses the currency, and the calls without it follow the global
 * MonedaPesetas. Going to pesetas rounds to a whole number, while coming back cuts to three
 * decimals, and the two together must return the amount first typed.
 */
#include "core/Moneda.h"
#include "platform/db/Errors.h"
#include "platform/sys/Formats.h"

#include <gtest/gtest.h>

namespace {

// Builds an amount from text, so that the expected values do not pass through a double. A text
// that does not parse fails the test and names itself, but the test goes on.
Money m(const char *text)
{
    Money out;
    EXPECT_TRUE(Money::parse(QString::fromLatin1(text), &out)) << text;
    return out;
}

TEST(Moneda, RedondeaCentimosHalvesAwayFromZero)
{
    // 0.0049 gives 0 because the full value is rounded once; rounding to thousandths first would
    // make it 0.005 and then 0.01.
    const struct
    {
        const char *in, *out;
    } casos[] = {{"2.345", "2.35"},   {"-2.345", "-2.35"}, {"0.005", "0.01"},
                 {"-0.005", "-0.01"}, {"0.0049", "0"},     {"1234.2899", "1234.29"}};
    for (const auto &c : casos)
        EXPECT_EQ(RedondeaCentimos(m(c.in)), m(c.out)) << c.in;
}

TEST(Moneda, RedondeaUnidadesHalvesAwayFromZero)
{
    EXPECT_EQ(RedondeaUnidades(m("2.5")), m("3"));
    EXPECT_EQ(RedondeaUnidades(m("-2.5")), m("-3"));
    EXPECT_EQ(RedondeaUnidades(m("2.4999")), m("2"));
}

TEST(Moneda, TruncaMilesimasCutsTowardZero)
{
    EXPECT_EQ(TruncaMilesimas(6.0101), m("6.010"));
    EXPECT_EQ(TruncaMilesimas(-6.0109), m("-6.010"));
    // 6.01 has no exact binary form; the cut must not lose its last thousandth.
    EXPECT_EQ(TruncaMilesimas(6.01), m("6.010"));
    EXPECT_EQ(CambiaSigno(m("6.01")), m("-6.01"));
}

TEST(Moneda, PesetaConversions)
{
    EXPECT_EQ(EurosAPesetas(m("1")), m("166"));
    // 0.01 x 166.386 is 1.66386, which rounds to 2; 10 euros are 1663.86, which round to 1664.
    EXPECT_EQ(EurosAPesetas(m("0.01")), m("2"));
    EXPECT_EQ(EurosAPesetas(m("10")), m("1664"));
    EXPECT_EQ(EurosAPesetas(m("-1")), m("-166"));
    // 1000 / 166.386 is 6.0101..., cut to 6.010. The way back gives 999.98, which rounds to 1000.
    EXPECT_EQ(MonedaAEuros(m("1000"), true), m("6.010"));
    EXPECT_EQ(EurosAMoneda(m("6.010"), true), m("1000"));
    // 1664 / 166.386 is 10.0008...: cut to three decimals, not rounded.
    EXPECT_EQ(MonedaAEuros(m("1664"), true), m("10.000"));
    // Typed pesetas are whole first.
    EXPECT_EQ(MonedaAEuros(m("999.5"), true), m("6.010"));
    // With the flag false nothing is converted, but the amount is still rounded to cents.
    EXPECT_EQ(MonedaAEuros(m("12.345"), false), m("12.35"));
    EXPECT_EQ(EurosAMoneda(m("12.345"), false), m("12.35"));
}

TEST(Moneda, StoredPesetasConvertBackToTheSameAmount)
{
    // The cut loses less than 0.001 euros, about 0.17 pesetas. That is under half a peseta, so
    // rounding restores the whole number, also for negative amounts.
    for (int pesetas : {1, 2, 99, 166, 167, 1000, 1664, 12345, 999999, -500}) {
        const Money euros = MonedaAEuros(Money::fromInt(pesetas), true);
        EXPECT_EQ(EurosAPesetas(euros), Money::fromInt(pesetas)) << pesetas;
    }
}

TEST(Moneda, Texts)
{
    EXPECT_EQ(FormateaEuros(m("1234.5")), QString::fromUtf8("1.234,50 €"));
    EXPECT_EQ(FormateaEuros(m("1234.2899")), QString::fromUtf8("1.234,29 €"));
    EXPECT_EQ(FormateaEuros(m("0")), QString::fromUtf8("0,00 €"));
    EXPECT_EQ(FormateaEuros(m("-1234567.005")), QString::fromUtf8("-1.234.567,01 €"));
    EXPECT_EQ(FormateaPesetas(m("10")), QStringLiteral("1.664 Pts"));
    // 0.002 euros are 0.33 pesetas, which round to zero, and a zero in pesetas prints no digit,
    // unlike "0,00 €" in euros.
    EXPECT_EQ(FormateaPesetas(m("0.002")), QStringLiteral(" Pts"));
    EXPECT_EQ(FormateaPesetas(m("-10")), QStringLiteral("-1.664 Pts"));
    EXPECT_EQ(FormateaImporte(m("10"), true), QStringLiteral("1.664 Pts"));
    EXPECT_EQ(FormateaImporte(m("10"), false), QString::fromUtf8("10,00 €"));
}

TEST(Moneda, Contravalor)
{
    // The input is a formatted text: thousands dots and the currency sign are accepted here, and a
    // bare "1000" gives the same result.
    EXPECT_EQ(FormateaContravalor(QString::fromUtf8("1.000,00 €"), false),
              QStringLiteral("166.386 Pts"));
    EXPECT_EQ(FormateaContravalor(QStringLiteral("1000"), false), QStringLiteral("166.386 Pts"));
    EXPECT_EQ(FormateaContravalor(QStringLiteral("1664 Pts"), true),
              QString::fromUtf8("1.664,00 €"));
    // A text without a number raises an error rather than counting as zero.
    EXPECT_THROW(FormateaContravalor(QString::fromUtf8(" €"), false), db::Error);
    EXPECT_THROW(FormateaContravalor(QString(), false), db::Error);
}

TEST(Moneda, LeeImporte)
{
    Money v;
    ASSERT_TRUE(LeeImporte(QStringLiteral("-1234,5"), &v));
    EXPECT_EQ(v, m("-1234.5"));
    // Unlike the text above, a typed amount may not carry thousands dots; the comma is the decimal
    // mark and needs digits.
    EXPECT_FALSE(LeeImporte(QStringLiteral("1.234,5"), &v));
    EXPECT_FALSE(LeeImporte(QStringLiteral("abc"), &v));
    EXPECT_FALSE(LeeImporte(QStringLiteral(","), &v));
}

} // namespace

namespace {

TEST(Moneda, DisplayModeFollowsTheGlobalSetting)
{
    // The setting is global, so it is put back at the end for the tests that follow.
    const bool antes = MonedaPesetas;
    MonedaPesetas = true;
    EXPECT_EQ(FormateaImporte(Money::fromInt(10)), QStringLiteral("1.664 Pts"));
    // Raw values count ten-thousandths of a euro: 60100 is 6.0100.
    EXPECT_EQ(MonedaAEuros(Money::fromInt(1000)), Money::fromRaw(60100));
    EXPECT_EQ(EurosAMoneda(Money::fromRaw(60100)), Money::fromInt(1000));
    MonedaPesetas = false;
    EXPECT_EQ(FormateaImporte(Money::fromInt(10)), QString::fromUtf8("10,00 €"));
    EXPECT_EQ(FormateaContravalor(QStringLiteral("1000")), QStringLiteral("166.386 Pts"));
    MonedaPesetas = antes;
}

} // namespace
