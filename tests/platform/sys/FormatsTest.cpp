/*
 * Pins down how numbers, amounts, dates and times are written and read in Spanish form, mostly
 * with tables of input and expected result. The regional settings reached through formats() are
 * shared, so the test that changes them puts them back. The date parsing test takes the current
 * year from the clock, since short dates depend on it.
 */
#include "platform/sys/Formats.h"

#include <gtest/gtest.h>

using namespace sys;

// Rounding goes by the decimal digits as written, with halves going up: 1.005 gives 1,01 although
// its binary value is slightly below. Sign and section are chosen after rounding, so -0.004 prints
// 0,00 without a minus and picks the third section, while 0.005 becomes 0,01 and does not.
TEST(Formats, FormatFloatDelphiPatterns)
{
    struct Case
    {
        const char *format;
        double value;
        QString text;
    } cases[] = {
        {"#,##0.00", 1234.5, "1.234,50"},
        {"#,##0.00", -1234567.891, "-1.234.567,89"},
        {"#,##0.00", 0, "0,00"},
        {"#,##0.00", 1.005, "1,01"},
        {"#,##0.00", 2.675, "2,68"},
        {"#,##0.00", -0.004, "0,00"},
        {"0.00", 12, "12,00"},
        {"0.##", 12.5, "12,5"},
        {"0.##", 12, "12"},
        {"#,###0.00 €", 1500, "1.500,00 €"},
        {"#,### Pts", 1500000, "1.500.000 Pts"},
        {"0.00%", 21, "21,00%"},
        {"#", 0, ""},
        {"000", 7, "007"},
        {"#,##0", 999.5, "1.000"},
        {"0.00;(0.00)", -5, "(5,00)"},
        {"0.00;-0.00;cero", 0, "cero"},
        {"0.00;-0.00;cero", -0.004, "cero"},
        {"0.00;-0.00;cero", 0.005, "0,01"},
        {"\"Total: \"0.00", 3, "Total: 3,00"},
        {"", 1.5, "1,5"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatFloat(QString::fromUtf8(c.format), c.value), c.text)
            << c.format << " " << c.value;
}

TEST(Formats, FormatCurrencyFollowsRegionalSettings)
{
    RegionalFormats saved = formats();
    EXPECT_EQ(formatCurrency(1234.5), QStringLiteral("1.234,50 €"));
    EXPECT_EQ(formatCurrency(-3), QStringLiteral("-3,00 €"));
    EXPECT_EQ(formatCurrency(-0.004), QStringLiteral("0,00 €"));
    // Format 0 puts the symbol in front without a space. With no decimals 1234.5 becomes 1.235,
    // the half going up and not to the even 1234.
    formats().currencyFormat = 0;
    formats().currencyDecimals = 0;
    EXPECT_EQ(formatCurrency(1234.5), QStringLiteral("€1.235"));
    formats() = saved;
}

TEST(Formats, FormatDateTimeTokens)
{
    // One-digit parts tell padded tokens from short ones, and month 3 and minute 7 show which
    // meaning mm takes: the month in dd/mm, the minutes after hh.
    const QDateTime dt(QDate(2024, 3, 5), QTime(9, 7, 4));
    struct Case
    {
        const char *format;
        const char *text;
    } cases[] = {
        {"dd/mm/yyyy", "05/03/2024"},
        {"d/m/yy", "5/3/24"},
        {"dd/mm/yyyy hh:nn", "05/03/2024 09:07"},
        {"hh:mm:ss", "09:07:04"},
        {"h:n", "9:7"},
        {"dddd d 'de' mmmm 'de' yyyy", "martes 5 de marzo de 2024"},
        {"ddd dd-mmm", "mar 05-mar"},
        {"yyyymmdd", "20240305"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatDateTime(QString::fromUtf8(c.format), dt), QString::fromUtf8(c.text))
            << c.format;
    EXPECT_EQ(formatDate(QDate(2024, 12, 31)), QStringLiteral("31/12/2024"));
}

TEST(Formats, ParseFloatSpanishInput)
{
    // A comma is the decimal mark. Dots that split off groups of three are thousands, so 1.234 is
    // 1234; the lone dot of 1234.56 is a decimal mark, and 1.23,4 is refused.
    struct Case
    {
        const char *text;
        bool ok;
        double value;
    } cases[] = {
        {"1.234,56", true, 1234.56}, {"1234,56", true, 1234.56},
        {"-12,5", true, -12.5},      {"1234.56", true, 1234.56},
        {"1.234", true, 1234},       {"1.234.567", true, 1234567},
        {",5", true, 0.5},           {"12 €", true, 12},
        {"abc", false, 0},           {"", false, 0},
        {"1,2,3", false, 0},         {"12.34.5", false, 0},
        {"1.23,4", false, 0},
    };
    for (const auto &c : cases) {
        double v = -1;
        EXPECT_EQ(parseFloat(QString::fromUtf8(c.text), &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
}

TEST(Formats, ParseDateShortForms)
{
    const int year = QDate::currentDate().year();
    struct Case
    {
        QString text;
        QDate date;
    } cases[] = {
        {"31/12/2024", QDate(2024, 12, 31)},
        {"1/2/24", QDate(2024, 2, 1)},
        {"1-2-2024", QDate(2024, 2, 1)},
        {"2024-02-29", QDate(2024, 2, 29)},
        {"15/3", QDate(year, 3, 15)},
        {"31/02/2024", QDate()},
        {"abc", QDate()},
        {"", QDate()},
        {"12/13/2024", QDate()},
    };
    for (const auto &c : cases) {
        QDate d;
        EXPECT_EQ(parseDate(c.text, &d), c.date.isValid()) << c.text.toStdString();
        if (c.date.isValid()) {
            EXPECT_EQ(d, c.date) << c.text.toStdString();
        }
    }
    // Two-digit years fall within fifty years of today.
    QDate d;
    // With 2024 as the current year, 64 is read as 2064, since 1964 lies 60 years back, and 94 is
    // read as 1994. The padding keeps two digits for a year such as 05.
    ASSERT_TRUE(parseDate(QStringLiteral("1/1/%1").arg((year - 60) % 100, 2, 10, QChar('0')), &d));
    EXPECT_EQ(d.year(), year + 40);
    ASSERT_TRUE(parseDate(QStringLiteral("1/1/%1").arg((year - 30) % 100, 2, 10, QChar('0')), &d));
    EXPECT_EQ(d.year(), year - 30);
}
