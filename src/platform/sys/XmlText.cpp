/*
 * Filters text down to the code points XML 1.0 accepts, working on UTF-16 units and treating a
 * surrogate pair as one character.
 */
#include "platform/sys/XmlText.h"

namespace sys {

bool xmlAllows(char32_t c)
{
    if (c < 0x20)
        return c == 0x09 || c == 0x0A || c == 0x0D;
    if (c >= 0xD800 && c <= 0xDFFF)
        return false;
    return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

QString xmlText(const QString &text)
{
    const qsizetype n = text.size();
    const QChar *s = text.constData();
    // Nearly every value is clean: it is only copied when it is not.
    qsizetype i = 0;
    for (; i < n; ++i) {
        const char16_t c = s[i].unicode();
        // A valid pair is stepped over whole, since xmlAllows refuses each half alone.
        if (QChar::isHighSurrogate(c) && i + 1 < n && s[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (!xmlAllows(c))
            break;
    }
    if (i == n)
        return text;
    QString r;
    r.reserve(n);
    // For "a", U+0001, "b" the scan stops at 1: "a" is copied here and the loop adds "b".
    r.append(s, i);
    for (; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 < n && s[i + 1].isLowSurrogate()) {
                r.append(s[i]);
                r.append(s[i + 1]);
                ++i;
            }
            // A high surrogate without its partner is dropped; a lone low one is refused by
            // xmlAllows below.
            continue;
        }
        if (xmlAllows(c))
            r.append(s[i]);
    }
    return r;
}

QByteArray xmlUtf8(const QString &text)
{
    return xmlText(text).toUtf8();
}

} // namespace sys
