/*
 * Checks Money's rounding to cents, its reading of typed text and its exact sums, comparing
 * formatted text or whole Money values rather than doubles.
 */
#include "platform/sys/Money.h"

#include <gtest/gtest.h>

TEST(Money, RoundsHalvesAwayFromZero)
{
    // The double nearest 1.005 lies just below it, so rounding its raw binary value would give
    // 1.00 instead of 1.01.
    struct Case {
        double in;
        QString cents;
    } cases[] = {
        {1.005, "1.01"}, {-1.005, "-1.01"}, {2.675, "2.68"}, {1234.29, "1234.29"},
        {0.0049, "0.00"}, {-0.0050, "-0.01"}, {10.0, "10.00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Money::fromDouble(c.in).roundedCents().toString(2), c.cents) << c.in;
}

TEST(Money, ParsesSpanishAndPlainText)
{
    struct Case {
        QString text;
        bool ok;
        QString value;
    } cases[] = {
        {"1.234,56", true, "1234.56"}, {"1234,5", true, "1234.50"}, {"1234.56", true, "1234.56"},
        {"-12,345", true, "-12.35"}, {"abc", false, ""}, {"", false, ""}, {"12 €", true, "12.00"},
    };
    for (const auto &c : cases) {
        Money m;
        EXPECT_EQ(Money::parse(c.text, &m), c.ok) << c.text.toStdString();
        if (c.ok)
            EXPECT_EQ(m.toString(2), c.value) << c.text.toStdString();
    }
}

TEST(Money, SumsExactly)
{
    Money total;
    // Ten additions of 0.1 as plain doubles end at 0.9999999999999999, so the equality below needs
    // exact amounts.
    for (int i = 0; i < 10; ++i)
        total += Money::fromDouble(0.1);
    EXPECT_EQ(total, Money::fromInt(1));
    EXPECT_EQ(Money::fromDouble(200).percent(16), Money::fromInt(32));
}
