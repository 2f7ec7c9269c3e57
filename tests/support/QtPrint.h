/*
 * Quotes strings for GoogleTest, which finds these overloads by argument-dependent lookup, hence
 * the global namespace Qt's types use.
 */
#pragma once
// Readable Qt strings in test failure messages.

#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << "{\n";
    // An empty list prints just the braces, on two lines.
    for (const QString &s : l)
        *os << "  \"" << s.toStdString() << "\"\n";
    *os << "}";
}
