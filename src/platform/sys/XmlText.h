#pragma once
// Text from outside (a client's name, a merge field, a name typed in a window) made fit for
// an XML 1.0 document: the characters XML cannot carry at all, not even as a reference, are
// dropped, so that no value can make a written document unreadable.

#include <QByteArray>
#include <QString>

namespace sys {

// Whether XML 1.0 allows the code point in a document: tab, line feed, carriage return and
// everything from U+0020 on except the surrogates, U+FFFE and U+FFFF.
bool xmlAllows(char32_t c);
// The text without the characters XML 1.0 does not allow (lone surrogates included).
QString xmlText(const QString &text);
// The same as UTF-8, as XML libraries take it.
QByteArray xmlUtf8(const QString &text);

} // namespace sys
