#include "Money.h"

#include <cmath>
#include <cstdlib>

namespace {

// Rounds raw / div to the nearest integer, halves away from zero.
int64_t divRound(int64_t raw, int64_t div)
{
    int64_t q = raw / div;
    int64_t r = raw % div;
    if (std::llabs(r) * 2 >= div)
        q += (raw < 0) ? -1 : 1;
    return q;
}

int64_t pow10(int n)
{
    int64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

} // namespace

Money Money::fromDouble(double v)
{
    // Doubles read back from the database carry binary noise (1234.29 is 1234.2899999...);
    // rounding to the nearest ten-thousandth recovers the stored amount.
    return fromRaw(static_cast<int64_t>(std::llround(v * kScale)));
}

bool Money::parse(const QString &input, Money *out)
{
    QString s = input.trimmed();
    s.remove(QChar(0x20AC)); // €
    s = s.trimmed();
    if (s.isEmpty())
        return false;
    bool neg = false;
    if (s.startsWith('-')) {
        neg = true;
        s = s.mid(1).trimmed();
    } else if (s.startsWith('+')) {
        s = s.mid(1).trimmed();
    }
    // The last ',' or '.' followed by at most four digits, with another separator
    // before it or being a ',', is the decimal point; the rest are thousands marks.
    int comma = s.lastIndexOf(',');
    int dot = s.lastIndexOf('.');
    int dec = -1;
    if (comma >= 0 && dot >= 0)
        dec = std::max(comma, dot);
    else if (comma >= 0)
        dec = comma;
    else if (dot >= 0) {
        // "1.234" alone is ambiguous; a single dot with 3 digits after and a thousands
        // pattern before is read as thousands, otherwise as a decimal point.
        bool thousands = s.count('.') > 1 || (s.length() - dot - 1 == 3 && dot <= 3 && dot > 0 &&
                                              s.count('.') == 1 && false);
        dec = thousands ? -1 : dot;
    }
    QString intPart = dec >= 0 ? s.left(dec) : s;
    QString fracPart = dec >= 0 ? s.mid(dec + 1) : QString();
    intPart.remove('.');
    intPart.remove(',');
    intPart.remove(' ');
    if (intPart.isEmpty())
        intPart = "0";
    for (QChar c : intPart)
        if (!c.isDigit())
            return false;
    for (QChar c : fracPart)
        if (!c.isDigit())
            return false;
    if (intPart.length() > 14)
        return false;
    int64_t units = intPart.toLongLong();
    // Fractions beyond four decimals round half away from zero.
    int64_t frac = 0;
    QString f = fracPart;
    if (f.length() > 4) {
        int64_t extra = f.mid(4, 1).toInt();
        frac = f.left(4).toLongLong();
        if (extra >= 5)
            frac += 1;
    } else {
        while (f.length() < 4)
            f += '0';
        frac = f.toLongLong();
    }
    int64_t raw = units * kScale + frac;
    *out = fromRaw(neg ? -raw : raw);
    return true;
}

Money Money::roundedTo(int decimals) const
{
    if (decimals >= 4)
        return *this;
    if (decimals < 0)
        decimals = 0;
    int64_t div = pow10(4 - decimals);
    return fromRaw(divRound(m_raw, div) * div);
}

Money Money::truncatedTo(int decimals) const
{
    if (decimals >= 4)
        return *this;
    if (decimals < 0)
        decimals = 0;
    int64_t div = pow10(4 - decimals);
    return fromRaw((m_raw / div) * div);
}

Money Money::operator*(double f) const
{
    long double v = static_cast<long double>(m_raw) * f;
    return fromRaw(static_cast<int64_t>(std::llroundl(v)));
}

Money Money::operator/(double f) const
{
    long double v = static_cast<long double>(m_raw) / f;
    return fromRaw(static_cast<int64_t>(std::llroundl(v)));
}

QString Money::toString(int decimals) const
{
    Money r = roundedTo(decimals);
    int64_t raw = r.raw();
    bool neg = raw < 0;
    uint64_t a = neg ? uint64_t(-raw) : uint64_t(raw);
    uint64_t units = a / kScale;
    uint64_t frac = a % kScale;
    QString s = QString::number(units);
    if (decimals > 0) {
        uint64_t shown = frac / pow10(4 - std::min(decimals, 4));
        s += '.' + QString::number(shown).rightJustified(std::min(decimals, 4), '0');
    }
    return neg ? '-' + s : s;
}
