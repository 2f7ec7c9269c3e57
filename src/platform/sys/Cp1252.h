#pragma once
// Windows-1252 text: the single-byte encoding of the files the program shares with the
// outside world (settings files, bank and insurer files, exported lists).

#include <QByteArray>
#include <QString>

namespace sys {

// Decodes Windows-1252 bytes. The five bytes the code page leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) become the control characters of the same number, so that a file
// read and written again keeps every byte.
QString fromCp1252(const QByteArray &bytes);
// Encodes to Windows-1252; a character the code page cannot hold becomes '?'.
QByteArray toCp1252(const QString &text);
// True when every character of the text has a Windows-1252 byte.
bool fitsCp1252(const QString &text);

} // namespace sys
