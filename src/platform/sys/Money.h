#pragma once
// Fixed-point money: a 64-bit count of ten-thousandths, so that sums and roundings
// of amounts are exact. Stored in the database as double precision.

#include <QString>
#include <compare>
#include <cstdint>

class Money
{
public:
    static constexpr int64_t kScale = 10000;

    constexpr Money() = default;
    static Money fromDouble(double v);               // nearest ten-thousandth
    static constexpr Money fromRaw(int64_t raw) { Money m; m.m_raw = raw; return m; }
    static Money fromInt(int64_t units) { return fromRaw(units * kScale); }
    // "1234,56" or "1.234,56" (Spanish) or "1234.56"; false when not a number.
    static bool parse(const QString &text, Money *out);

    double toDouble() const { return double(m_raw) / kScale; }
    constexpr int64_t raw() const { return m_raw; }

    // Halves away from zero.
    Money roundedTo(int decimals) const; // 0..4
    Money roundedCents() const { return roundedTo(2); }
    Money truncatedTo(int decimals) const;

    Money operator+(Money o) const { return fromRaw(m_raw + o.m_raw); }
    Money operator-(Money o) const { return fromRaw(m_raw - o.m_raw); }
    Money operator-() const { return fromRaw(-m_raw); }
    Money &operator+=(Money o) { m_raw += o.m_raw; return *this; }
    Money &operator-=(Money o) { m_raw -= o.m_raw; return *this; }
    // Products and quotients are rounded to four decimals, halves away from zero.
    Money operator*(double f) const;
    Money operator/(double f) const;
    Money percent(double rate) const { return *this * (rate / 100.0); }

    auto operator<=>(const Money &) const = default;
    bool isZero() const { return m_raw == 0; }

    // Plain text with '.' and the given decimals, for files and tests: "1234.50".
    QString toString(int decimals = 2) const;

private:
    int64_t m_raw = 0;
};
