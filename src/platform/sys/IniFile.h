#pragma once
// A Windows-style settings file (sections of key=value lines) read and written in place:
// every write changes one whole key and leaves the rest of the file exactly as it was.

#include <QString>
#include <QStringList>
#include <QVector>

namespace sys {

// Settings file with the profile-file rules: sections and keys are matched without regard
// to case, values are trimmed (and lose one pair of enclosing quotes), the first of two
// equal sections or keys is the one used, lines that are not keys (comments, blanks,
// anything else) are kept untouched. The file keeps its encoding (Windows-1252 or UTF-8,
// with or without BOM) and its line endings. A missing file reads as empty and is created
// by the first write.
//
// WriteThrough (the default) writes the file at every change, re-reading it first so that a
// write changes only its own key even when somebody else changed the file meanwhile; in
// Buffered mode changes stay in memory until flush(). Writes that fail throw db::Error.
class IniFile
{
public:
    enum class Mode { WriteThrough, Buffered };
    enum class Encoding { Cp1252, Utf8 };

    explicit IniFile(const QString &path, Mode mode = Mode::WriteThrough);

    QString path() const { return m_path; }

    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue = QString()) const;
    // Decimal, or hexadecimal with "0x" or "$"; anything else gives the default.
    int readInteger(const QString &section, const QString &key, int defaultValue = 0) const;
    // A number other than 0 is true; anything not a number gives the default.
    bool readBool(const QString &section, const QString &key, bool defaultValue = false) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);
    void deleteKey(const QString &section, const QString &key);
    void eraseSection(const QString &section);

    QStringList sections() const;                   // in file order, as spelt there
    QStringList keys(const QString &section) const; // in file order, as spelt there
    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;

    // Writes pending changes (nothing to do when there are none).
    void flush();
    // Drops pending changes and reads the file again.
    void reload();

    Encoding encoding() const { return m_encoding; }

private:
    struct Line
    {
        QString text;
        QString eol; // "\r\n", "\n", or "" for a last line without one
    };
    void load();
    void changed();
    int findSection(const QString &section) const;     // header line index or -1
    int sectionEnd(int header) const;                  // index of the next header or size
    int findKey(int header, const QString &key) const; // line index or -1
    static bool isHeader(const QString &line, QString *name);
    static bool isKey(const QString &line, QString *key, QString *value);
    void loadForWrite();

    QString m_path;
    Mode m_mode;
    QVector<Line> m_lines;
    Encoding m_encoding = Encoding::Cp1252;
    bool m_bom = false;
    QString m_eol = QStringLiteral("\n");
    bool m_dirty = false;
    bool m_unreadable = false; // exists but could not be read: never overwrite it
};

} // namespace sys
