/*
 * Turns numbers and dates into text and typed text back into numbers and dates, guided by format
 * strings and one shared, writable set of regional settings. formatFloat picks a section of the
 * format by sign or zero; formatSection then reads that section's pattern and fits to it the
 * digits it gets from roundedDigits. formatCurrency builds a pattern, takes the same path and adds
 * the symbol and sign itself. Dates go through a token scan that calls itself for the regional
 * short formats. The two parsers follow the same settings, answer false on bad text and write
 * their result only on success.
 */
#include "Formats.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace sys {

RegionalFormats &formats()
{
    // Built with the defaults on the first call. The reference is writable, so a changed field
    // shows in the conversions that follow.
    static RegionalFormats f;
    return f;
}

namespace {

// Whether the text shows a digit other than 0: a number that rounds to zero takes no sign.
// Looked for by hand: this runs for every amount a grid or a report shows.
bool hasNonZeroDigit(const QString &digits)
{
    for (QChar c : digits)
        if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
            return true;
    return false;
}

// Decimal digits of |value| rounded half away from zero to `decimals` places, from the
// value's 15 significant digits (so 1.005 rounds as the user wrote it, to 1.01).
// Answers the integer digits and the fraction digits separately.
void roundedDigits(double value, int decimals, QString *intDigits, QString *fracDigits)
{
    double a = std::fabs(value);
    // Scientific text with 15 significant digits: "d.dddddddddddddde+XX".
    QString sci = QString::number(a, 'e', 14);
    int ePos = sci.indexOf('e');
    int exp = sci.mid(ePos + 1).toInt();
    QString mant = sci.left(ePos);
    mant.remove('.');
    // digits of mant are d0 d1 ... with d0 at 10^exp
    QString digits = mant;
    // For 1.005 the digits are 100500000000000 and exp is 0, so one digit stands before the point.
    // With two decimals keep is 3, the digit at index 3 is a 5, and 100 goes up to 101: "1" and
    // "01".
    int pointPos = exp + 1; // digits before the decimal point
    if (a == 0) {
        digits = QStringLiteral("0");
        pointPos = 1;
    }
    // Below 1 the leading zeros are written out so that the point falls inside the text: 0.05 has
    // pointPos -1 and becomes 005..., with one digit before the point.
    if (pointPos <= 0) {
        digits = QString(-pointPos + 1, '0') + digits;
        pointPos = 1;
    }
    // Rounding reads the digit at index keep, so zeros are added until it exists, as for 0 or
    // numbers longer than 15 digits.
    if (digits.length() < pointPos + decimals + 1)
        digits += QString(pointPos + decimals + 1 - digits.length(), '0');
    // Round at pointPos + decimals.
    int keep = pointPos + decimals;
    bool up = digits.at(keep) >= '5';
    QString kept = digits.left(keep);
    if (up) {
        int i = kept.length() - 1;
        while (i >= 0) {
            if (kept[i] == '9') {
                kept[i] = '0';
                --i;
            } else {
                kept[i] = QChar(kept[i].unicode() + 1);
                break;
            }
        }
        // Every kept digit was a 9: 9.995 to two decimals goes from 999 to 000 and then to 1000,
        // with the point one place further right, giving 10 and 00.
        if (i < 0) {
            kept.prepend('1');
            ++pointPos;
        }
    }
    QString ip = kept.left(pointPos);
    while (ip.length() > 1 && ip.startsWith('0'))
        ip.remove(0, 1);
    *intDigits = ip;
    *fracDigits = kept.mid(pointPos);
}

// Expects bare integer digits, without sign or decimals. A mark goes in where the digits still to
// come are a multiple of three: 1234567 becomes 1.234.567.
QString groupThousands(const QString &digits, QChar sep)
{
    QString out;
    int n = digits.length();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += sep;
        out += digits[i];
    }
    return out;
}

// One section of a number format, split into literal prefix, digit pattern and suffix.
QString formatSection(const QString &section, double value, bool withSign)
{
    // One pass collects the pattern's limits and the text around it, then the digits are fitted to
    // them. With the default settings "#,##0.00" gives minInt 1, minFrac and maxFrac 2 and
    // grouping, so 1234.5 shows as 1.234,50.
    const RegionalFormats &rf = formats();
    QString prefix, suffix;
    int minInt = 0, minFrac = 0, maxFrac = 0;
    bool grouping = false, seenDigit = false, seenPoint = false, afterPattern = false;
    for (int i = 0; i < section.length(); ++i) {
        QChar c = section[i];
        QString &lit = (seenDigit || seenPoint) ? suffix : prefix;
        if (c == '"' || c == '\'') {
            int end = section.indexOf(c, i + 1);
            if (end < 0)
                end = section.length();
            lit += section.mid(i + 1, end - i - 1);
            if (seenDigit || seenPoint)
                afterPattern = true;
            i = end;
        } else if ((c == '0' || c == '#') && !afterPattern) {
            seenDigit = true;
            if (seenPoint) {
                // minFrac follows the last 0, so "0.0#" shows one or two decimals and "0.#0" shows
                // two.
                ++maxFrac;
                if (c == '0')
                    minFrac = maxFrac;
            } else if (c == '0') {
                ++minInt;
            }
        } else if (c == '.' && !afterPattern && !seenPoint) {
            seenPoint = true;
        } else if (c == ',' && !afterPattern && !seenPoint) {
            grouping = true;
        } else {
            // The first literal after the digits closes the pattern; a later 0, #, comma or point
            // is copied as text. A % is also just text and does not scale the value: 12.5 with
            // "0.00%" shows 12,50%.
            if (seenDigit || seenPoint)
                afterPattern = true;
            lit += c;
        }
    }
    if (!seenDigit && !seenPoint)
        return prefix; // a section of plain text

    QString ip, fp;
    roundedDigits(value, maxFrac, &ip, &fp);
    while (fp.length() > minFrac && fp.endsWith('0'))
        fp.chop(1);
    // Without a 0 before the point the integer part may vanish: "#.##" shows 0.5 as ,5 and zero as
    // no digits at all.
    if (ip == QLatin1String("0") && minInt == 0)
        ip.clear();
    if (ip.length() < minInt)
        ip = QString(minInt - ip.length(), '0') + ip;
    // Padding comes first so that the added zeros are grouped too: 7 with "0,000" gives 0.007.
    if (grouping)
        ip = groupThousands(ip, rf.thousandSeparator);
    QString number = ip;
    if (!fp.isEmpty())
        number += rf.decimalSeparator + fp;
    // Judged on the digits as shown, so -0.001 with "0.00" gives 0,00 without a minus.
    bool zero = !hasNonZeroDigit(ip) && !hasNonZeroDigit(fp);
    QString sign = (withSign && value < 0 && !zero) ? QStringLiteral("-") : QString();
    return sign + prefix + number + suffix;
}

QString generalNumber(double value)
{
    // Fifteen digits hide binary noise: 0.1 + 0.2 gives 0,3. No thousands marks are added.
    QString s = QString::number(value, 'g', 15);
    if (s.contains('e'))
        return s.replace('.', formats().decimalSeparator);
    return s.replace('.', formats().decimalSeparator);
}

const char *const kLongMonths[] = {"enero",      "febrero", "marzo",     "abril",
                                   "mayo",       "junio",   "julio",     "agosto",
                                   "septiembre", "octubre", "noviembre", "diciembre"};
const char *const kShortMonths[] = {"ene", "feb", "mar", "abr", "may", "jun",
                                    "jul", "ago", "sep", "oct", "nov", "dic"};
// Monday comes first because QDate::dayOfWeek() counts from 1 on Monday to 7 on Sunday.
const char *const kLongDays[] = {"lunes",   "martes", "miércoles", "jueves",
                                 "viernes", "sábado", "domingo"};
const char *const kShortDays[] = {"lun", "mar", "mié", "jue", "vie", "sáb", "dom"};

QString pad2(int v)
{
    return QString::number(v).rightJustified(2, '0');
}

} // namespace

QString formatFloat(const QString &format, double value)
{
    if (format.isEmpty())
        return generalNumber(value);
    // Up to three sections: positive;negative;zero. Quoted text may hold ';'.
    QStringList sections;
    QString cur;
    QChar quote;
    for (QChar c : format) {
        // The quotes stay in the section text, as formatSection needs them to tell literals from
        // the pattern.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            cur += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
            cur += c;
        } else if (c == ';') {
            sections << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    sections << cur;
    if (sections.size() >= 3 && !sections[2].isEmpty()) {
        // The zero section applies when the value shows as zero in the positive one.
        double a = std::fabs(value);
        QString ip, fp;
        int maxFrac = 0;
        int point = sections[0].indexOf('.');
        if (point >= 0)
            for (int i = point + 1; i < sections[0].length(); ++i)
                if (sections[0][i] == '0' || sections[0][i] == '#')
                    ++maxFrac;
        // Under "0.00;;nada", 0.004 rounds to 0 and 00 and shows nada, while 0.005 shows 0,01.
        roundedDigits(a, maxFrac, &ip, &fp);
        if (!hasNonZeroDigit(ip) && !hasNonZeroDigit(fp))
            return formatSection(sections[2], 0, false);
    }
    // The negative section brings its own marks, so it gets the magnitude and no sign: -5 with
    // "0;(0)" gives (5). When it is empty or absent, the first section is used with a minus.
    if (value < 0 && sections.size() >= 2 && !sections[1].isEmpty())
        return formatSection(sections[1], -value, false);
    return formatSection(sections[0], value, true);
}

QString formatCurrency(double value)
{
    const RegionalFormats &rf = formats();
    // The pattern keeps the format's own ',' and '.', whatever the regional separators are;
    // formatSection translates them.
    QString pattern = QStringLiteral("#,##0");
    if (rf.currencyDecimals > 0)
        pattern += '.' + QString(rf.currencyDecimals, '0');
    // Formatted without its sign so that the minus can go ahead of the symbol: -5 gives -€5,00
    // with format 0 and -5,00 € with format 3.
    QString number = formatFloat(pattern, std::fabs(value));
    QString text;
    switch (rf.currencyFormat) {
    case 0:
        text = rf.currencySymbol + number;
        break;
    case 1:
        text = number + rf.currencySymbol;
        break;
    case 2:
        text = rf.currencySymbol + ' ' + number;
        break;
    default:
        text = number + ' ' + rf.currencySymbol;
        break;
    }
    bool zero = !hasNonZeroDigit(number);
    return (value < 0 && !zero) ? '-' + text : text;
}

QString formatDateTime(const QString &format, const QDateTime &value)
{
    return formatDateTime(format, value.date(), value.time());
}

QString formatDateTime(const QString &format, const QDate &d, const QTime &t)
{
    const RegionalFormats &rf = formats();
    // These forms recurse into the regional formats, which must therefore spell out their tokens
    // rather than be empty or "c". A time of exactly midnight counts as no time and shows the date
    // alone.
    if (format.isEmpty() || format == QLatin1String("c")) {
        QString s = formatDateTime(rf.shortDateFormat, d, t);
        if (t != QTime(0, 0))
            s += ' ' + formatDateTime(rf.shortTimeFormat, d, t);
        return s;
    }
    QString out;
    bool lastWasHour = false; // "m" right after an hour means minutes
    const int n = format.length();
    for (int i = 0; i < n;) {
        QChar c = format[i];
        QChar lc = c.toLower();
        int run = 1;
        while (i + run < n && format[i + run].toLower() == lc)
            ++run;
        if (c == '"' || c == '\'') {
            int end = format.indexOf(c, i + 1);
            if (end < 0)
                end = n;
            // Quoted text leaves lastWasHour as it is, so the mm of hh'h'mm still means minutes.
            out += format.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        // Name tokens need a valid date: the tables are indexed with dayOfWeek() - 1 and month() -
        // 1.
        if (lc == 'd') {
            if (run == 1)
                out += QString::number(d.day());
            else if (run == 2)
                out += pad2(d.day());
            else if (run == 3)
                out += QString::fromUtf8(kShortDays[d.dayOfWeek() - 1]);
            else if (run == 4)
                out += QString::fromUtf8(kLongDays[d.dayOfWeek() - 1]);
            else
                out += formatDateTime(rf.shortDateFormat, d, t);
            lastWasHour = false;
        } else if (lc == 'm') {
            // Minutes when an hour came before (hh:mm), unless the run is a month name.
            if (lastWasHour && run <= 2) {
                out += run == 1 ? QString::number(t.minute()) : pad2(t.minute());
            } else if (run == 1) {
                out += QString::number(d.month());
            } else if (run == 2) {
                out += pad2(d.month());
            } else if (run == 3) {
                out += QString::fromUtf8(kShortMonths[d.month() - 1]);
            } else {
                out += QString::fromUtf8(kLongMonths[d.month() - 1]);
            }
            // From here an m is a month again: in "hh:mm dd/mm" the second mm is the month.
            lastWasHour = false;
        } else if (lc == 'y') {
            out +=
                run <= 2 ? pad2(d.year() % 100) : QString::number(d.year()).rightJustified(4, '0');
            lastWasHour = false;
        } else if (lc == 'h') {
            out += run == 1 ? QString::number(t.hour()) : pad2(t.hour());
            lastWasHour = true;
        } else if (lc == 'n') {
            out += run == 1 ? QString::number(t.minute()) : pad2(t.minute());
            lastWasHour = false;
        } else if (lc == 's') {
            out += run == 1 ? QString::number(t.second()) : pad2(t.second());
            lastWasHour = false;
        } else if (lc == 'z') {
            out += run >= 3 ? QString::number(t.msec()).rightJustified(3, '0')
                            : QString::number(t.msec());
            lastWasHour = false;
        } else if (c == '/') {
            out += QString(run, '/');
        } else {
            // Separators keep an hour's claim on a following "m" (hh:mm).
            out += format.mid(i, run);
        }
        i += run;
    }
    return out;
}

QString formatDate(const QDate &value)
{
    return formatDateTime(formats().shortDateFormat, value, QTime(0, 0));
}

bool parseFloat(const QString &text, double *out)
{
    const RegionalFormats &rf = formats();
    QString s = text.trimmed();
    // The symbol goes before the sign is looked at, so "-5 €", "-€5" and "€-5" all read as -5.
    s.remove(rf.currencySymbol);
    s = s.trimmed();
    if (s.isEmpty())
        return false;
    bool neg = false;
    if (s.startsWith('-') || s.startsWith('+')) {
        neg = s.startsWith('-');
        s = s.mid(1).trimmed();
    }
    // The decimal separator is the regional one; a lone other mark (typed from the
    // keypad or by habit) is read as a decimal point too when it cannot be a
    // thousands mark.
    QChar dec = rf.decimalSeparator, thou = rf.thousandSeparator;
    int decPos = s.lastIndexOf(dec);
    // With the default separators, 12.5 has one digit after its only point and reads as twelve and
    // a half, while 1.234 has three and reads as 1234.
    if (decPos < 0 && s.count(thou) == 1) {
        int p = s.indexOf(thou);
        bool groups = (s.length() - p - 1 == 3);
        if (!groups) {
            decPos = p;
            dec = thou;
        }
    }
    QString ip = decPos >= 0 ? s.left(decPos) : s;
    QString fp = decPos >= 0 ? s.mid(decPos + 1) : QString();
    if (ip.contains(thou)) {
        // Thousands marks must separate groups of three digits.
        const QStringList groups = ip.split(thou);
        // 1.234.567 passes; 12.34.567 is refused for its middle group.
        for (int i = 0; i < groups.size(); ++i) {
            int len = groups[i].length();
            if ((i == 0 && (len < 1 || len > 3)) || (i > 0 && len != 3))
                return false;
        }
        ip.remove(thou);
    }
    // A lone separator is no number, but one side of it may be empty: "5," reads as 5 and ",5" as
    // 0.5.
    if (ip.isEmpty() && fp.isEmpty())
        return false;
    // Marks left in the wrong place fail here: with the default separators 1,234.5 has the
    // fraction 234.5 and is refused, as are exponents and a second sign.
    for (QChar c : ip)
        if (!c.isDigit())
            return false;
    for (QChar c : fp)
        if (!c.isDigit())
            return false;
    bool ok = false;
    double v =
        (ip.isEmpty() ? QStringLiteral("0") : ip + '.' + (fp.isEmpty() ? "0" : fp)).toDouble(&ok);
    if (ip.isEmpty())
        v = (QStringLiteral("0.") + fp).toDouble(&ok);
    if (!ok)
        return false;
    *out = neg ? -v : v;
    return true;
}

bool parseDate(const QString &text, QDate *out)
{
    QString s = text.trimmed();
    if (s.isEmpty())
        return false;
    int day = 0, month = 0;
    QString y;
    // The common full form "dd/mm/yyyy" without the pattern (files of many thousand dates).
    auto digito = [&](int i) { return s.at(i).isDigit() && s.at(i).unicode() < 128; };
    // digito also asks for ASCII because isDigit() accepts the digits of other scripts.
    const bool completa = s.size() == 10 && s.at(2) == QLatin1Char('/') &&
                          s.at(5) == QLatin1Char('/') && digito(0) && digito(1) && digito(3) &&
                          digito(4) && digito(6) && digito(7) && digito(8) && digito(9);
    if (completa) {
        day = QStringView(s).mid(0, 2).toInt();
        month = QStringView(s).mid(3, 2).toInt();
        y = s.mid(6, 4);
    } else {
        // ISO text as stored ("2024-12-31").
        static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
        QRegularExpressionMatch m = iso.match(s);
        if (m.hasMatch()) {
            // With the year first the order is fixed, so this answers before the day and month
            // order of the short date format is applied.
            QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
            if (!d.isValid())
                return false;
            *out = d;
            return true;
        }
        static const QRegularExpression parts(
            QStringLiteral("^(\\d{1,2})[/.-](\\d{1,2})(?:[/.-](\\d{1,4}))?$"));
        m = parts.match(s);
        if (!m.hasMatch())
            return false;
        day = m.captured(1).toInt(), month = m.captured(2).toInt();
        y = m.captured(3);
    }
    // The short date format decides whether the day or the month comes first.
    const QString &fmt = formats().shortDateFormat;
    const qsizetype posM = fmt.indexOf(QLatin1Char('m'), 0, Qt::CaseInsensitive);
    const qsizetype posD = fmt.indexOf(QLatin1Char('d'), 0, Qt::CaseInsensitive);
    // Until here day and month hold just the first and second number. With mm/dd/yyyy, 03/12 was
    // read as day 3 and month 12 and becomes 12 March.
    if (posM >= 0 && posD >= 0 && posM < posD)
        std::swap(day, month);
    // Today is asked for only when the text lacks a four-digit year.
    int year = 0;
    if (y.isEmpty()) {
        year = QDate::currentDate().year();
    } else {
        year = y.toInt();
        if (y.length() <= 2) {
            // Two-digit years fall within fifty years of today, either way.
            int now = QDate::currentDate().year();
            // The current century is tried first, then moved into the window from now - 49 to now
            // + 50. In 2024, 74 gives 2074 and 75 gives 1975; in 2060, 05 goes from 2005 to 2105.
            year += now / 100 * 100;
            if (year > now + 50)
                year -= 100;
            else if (year <= now - 50)
                year += 100;
        } else if (y.length() == 3) {
            return false;
        }
    }
    // Refuses what the digit checks let through, such as 31/02 or a month 13.
    QDate d(year, month, day);
    if (!d.isValid())
        return false;
    *out = d;
    return true;
}

} // namespace sys
