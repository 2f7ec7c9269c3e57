/*
 * Holds a settings file as a list of lines, each with its own ending, and answers lookups by
 * scanning that list, so lines no write touches go back out as they were read. load() fills the
 * list and settles the encoding and line ending; findSection, sectionEnd and findKey turn names
 * into the line indexes that readers and writers share. A writer calls loadForWrite, edits the
 * list and ends in changed(), which flushes at once in WriteThrough mode. Indexes go stale with a
 * load or an edit, so writers look them up after loadForWrite.
 */
#include "IniFile.h"

#include "Cp1252.h"
#include "platform/db/Errors.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <fcntl.h>
#include <unistd.h>

namespace sys {

namespace {

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString unquoted(const QString &value)
{
    // The length test keeps a value that is a single quote from matching itself as both ends.
    if (value.size() >= 2) {
        const QChar q = value.front();
        if ((q == '"' || q == '\'') && value.back() == q)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

// A value is one line of the file: a line break inside it would add keys of its own.
QString oneLine(QString value)
{
    // The pair goes first, so that "a\r\nb" becomes "a b" with one space and not two.
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace('\r', ' ');
    value.replace('\n', ' ');
    return value;
}

[[noreturn]] void writeFailed(const QString &path)
{
    throw db::Error(
        QStringLiteral("No se ha podido escribir el archivo de configuración %1.").arg(path));
}

} // namespace

IniFile::IniFile(const QString &path, Mode mode) : m_path(path), m_mode(mode)
{
    load();
}

void IniFile::load()
{
    // Everything is reset before the file is looked at, so a missing file leaves an empty list
    // with the defaults for a new one.
    m_lines.clear();
    m_encoding = Encoding::Cp1252;
    m_bom = false;
    m_eol = QStringLiteral("\n");
    m_dirty = false;
    m_unreadable = false;

    QFile file(m_path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        m_unreadable = true; // its values come back empty, like missing keys
        return;
    }
    QByteArray bytes = file.readAll();

    if (bytes.startsWith("\xEF\xBB\xBF")) {
        m_bom = true;
        m_encoding = Encoding::Utf8;
        bytes.remove(0, 3);
    }
    QString text;
    bool ascii = true;
    // Plain ASCII reads the same in both encodings and stays Cp1252, so flush() moves it to UTF-8
    // only when a later value does not fit the code page.
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (!m_bom && !ascii) {
        // Without a BOM the bytes decide: C3 B1 is valid UTF-8, while F1 followed by a letter is
        // not and falls back to Cp1252. Stateless makes a sequence cut short at the end count as
        // an error.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8.decode(bytes);
        if (!utf8.hasError())
            m_encoding = Encoding::Utf8;
    }
    if (m_encoding == Encoding::Utf8) {
        if (m_bom)
            text = QString::fromUtf8(bytes);
    } else {
        text = fromCp1252(bytes);
    }

    // One CRLF anywhere sets the ending for lines added later; lines already there keep their own.
    if (text.contains(QLatin1String("\r\n")))
        m_eol = QStringLiteral("\r\n");
    qsizetype start = 0;
    // "a=1\r\nb=2" gives "a=1" with CRLF and "b=2" with an empty ending. A final line break adds
    // no empty line after it.
    while (start < text.size()) {
        const qsizetype nl = text.indexOf('\n', start);
        Line line;
        if (nl < 0) {
            line.text = text.mid(start);
            start = text.size();
        } else {
            line.text = text.mid(start, nl - start);
            line.eol = QStringLiteral("\n");
            if (line.text.endsWith('\r')) {
                line.text.chop(1);
                line.eol = QStringLiteral("\r\n");
            }
            start = nl + 1;
        }
        m_lines.append(line);
    }
}

void IniFile::reload()
{
    load();
}

bool IniFile::isHeader(const QString &line, QString *name)
{
    const QString t = line.trimmed();
    if (!t.startsWith('['))
        return false;
    // Text after the bracket is ignored, so "[Mail] x" is named "Mail"; without a closing bracket
    // the rest of the line is the name.
    const qsizetype close = t.indexOf(']');
    *name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
    return true;
}

bool IniFile::isKey(const QString &line, QString *key, QString *value)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(';') || t.startsWith('['))
        return false;
    // The first '=' splits the line, so "url=a=b" has the value "a=b"; a line starting with '=' is
    // no key.
    const qsizetype eq = t.indexOf('=');
    if (eq <= 0)
        return false;
    *key = t.left(eq).trimmed();
    if (key->isEmpty())
        return false;
    if (value)
        *value = unquoted(t.mid(eq + 1).trimmed());
    return true;
}

int IniFile::findSection(const QString &section) const
{
    const QString wanted = section.trimmed();
    QString name;
    for (int i = 0; i < m_lines.size(); ++i)
        if (isHeader(m_lines[i].text, &name) && sameName(name, wanted))
            return i;
    return -1;
}

// A section runs to the next header of whatever name, or to the end of the list.
int IniFile::sectionEnd(int header) const
{
    QString name;
    for (int i = header + 1; i < m_lines.size(); ++i)
        if (isHeader(m_lines[i].text, &name))
            return i;
    return m_lines.size();
}

// The search starts below the header, so keys above the first header of the file are never found.
int IniFile::findKey(int header, const QString &key) const
{
    const QString wanted = key.trimmed();
    const int end = sectionEnd(header);
    QString name;
    for (int i = header + 1; i < end; ++i)
        if (isKey(m_lines[i].text, &name, nullptr) && sameName(name, wanted))
            return i;
    return -1;
}

QString IniFile::readString(const QString &section, const QString &key,
                            const QString &defaultValue) const
{
    const int h = findSection(section);
    if (h < 0)
        return defaultValue;
    // The default stands for a missing key only: "Port=" gives an empty text.
    const int k = findKey(h, key);
    if (k < 0)
        return defaultValue;
    QString name, value;
    isKey(m_lines[k].text, &name, &value);
    return value;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    // A missing key reads as empty text, which fails the conversion and so gives the default, as
    // does a number too big for int. "$1F" and "0x1F" both give 31.
    const QString text = readString(section, key);
    bool ok = false;
    int value = 0;
    if (text.startsWith('$'))
        value = text.mid(1).toInt(&ok, 16);
    else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toInt(&ok, 16);
    else
        value = text.toInt(&ok, 10);
    return ok ? value : defaultValue;
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::loadForWrite()
{
    // Buffered mode must not load here, as that would drop the changes still waiting for flush().
    if (m_mode == Mode::WriteThrough)
        load();
    // Stops before the list is edited: for an unreadable file it is empty, and writing it out
    // would lose the contents.
    if (m_unreadable)
        writeFailed(m_path);
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    loadForWrite();
    const QString v = oneLine(value);
    const QString k = key.trimmed();
    const int h = findSection(section);
    if (h < 0) {
        // Without an ending on the last line the new header would be joined to it, as in
        // "b=2[New]".
        if (!m_lines.isEmpty() && m_lines.last().eol.isEmpty())
            m_lines.last().eol = m_eol;
        m_lines.append({QLatin1Char('[') + section.trimmed() + QLatin1Char(']'), m_eol});
        m_lines.append({k + QLatin1Char('=') + v, m_eol});
        changed();
        return;
    }
    const int at = findKey(h, key);
    if (at >= 0) {
        // Keep the key as spelt in the file and the spacing around '='.
        QString &text = m_lines[at].text;
        // For "Port = 25" and a new value of 30, cut stops at 7, after the space, and the line
        // becomes "Port = 30". All that followed is replaced, old quotes included.
        qsizetype cut = text.indexOf('=') + 1;
        while (cut < text.size() && (text[cut] == ' ' || text[cut] == '\t'))
            ++cut;
        text = text.left(cut) + v;
        changed();
        return;
    }
    // A new key goes after the last key of its section (or after the header).
    int last = h;
    // Blank lines and comments that close the section stay below the new key, next to the header
    // they precede.
    const int end = sectionEnd(h);
    QString name;
    for (int i = h + 1; i < end; ++i)
        if (isKey(m_lines[i].text, &name, nullptr))
            last = i;
    if (m_lines[last].eol.isEmpty())
        m_lines[last].eol = m_eol;
    m_lines.insert(last + 1, {k + QLatin1Char('=') + v, m_eol});
    changed();
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    loadForWrite();
    const int h = findSection(section);
    const int at = h < 0 ? -1 : findKey(h, key);
    // Nothing to delete means no call to changed(), so the file is not rewritten.
    if (at < 0)
        return;
    m_lines.remove(at);
    changed();
}

void IniFile::eraseSection(const QString &section)
{
    loadForWrite();
    const int h = findSection(section);
    if (h < 0)
        return;
    // Takes the header and all lines up to the next one, comments included. A second section of
    // the same name stays and is the one found from then on.
    m_lines.remove(h, sectionEnd(h) - h);
    changed();
}

QStringList IniFile::sections() const
{
    QStringList out;
    QString name;
    for (const Line &l : m_lines)
        if (isHeader(l.text, &name))
            out.append(name);
    return out;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList out;
    const int h = findSection(section);
    if (h < 0)
        return out;
    const int end = sectionEnd(h);
    QString name;
    for (int i = h + 1; i < end; ++i)
        if (isKey(m_lines[i].text, &name, nullptr))
            out.append(name);
    return out;
}

bool IniFile::sectionExists(const QString &section) const
{
    return findSection(section) >= 0;
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    const int h = findSection(section);
    return h >= 0 && findKey(h, key) >= 0;
}

void IniFile::changed()
{
    m_dirty = true;
    if (m_mode == Mode::WriteThrough)
        flush();
}

void IniFile::flush()
{
    if (!m_dirty)
        return;
    QString text;
    for (const Line &l : m_lines)
        text += l.text + l.eol;
    // A character the code page cannot hold would be lost: such a file goes to UTF-8.
    if (m_encoding == Encoding::Cp1252 && !fitsCp1252(text))
        m_encoding = Encoding::Utf8;
    QByteArray bytes;
    if (m_encoding == Encoding::Utf8) {
        if (m_bom)
            bytes = "\xEF\xBB\xBF";
        bytes += text.toUtf8();
    } else {
        bytes = toCp1252(text);
    }
    // Settings files hold scrambled passwords (mail, SMS gateway, proxies): a file the first
    // write creates is readable by its owner and the office's group only, 0640 (and no more than
    // the umask allows). The rewrite below keeps the mode of the file it replaces.
    const QByteArray nombre = QFile::encodeName(m_path);
    // O_EXCL fails when the file exists, so a valid descriptor means it was created here; only
    // then may the failure path remove it.
    const int nuevo = ::open(nombre.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0640);
    if (nuevo >= 0)
        ::close(nuevo);
    QSaveFile file(m_path);
    // QSaveFile writes a temporary file and renames it on commit; the fallback writes directly
    // where the folder does not allow creating one.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (nuevo >= 0)
            QFile::remove(m_path); // nothing half made stays behind
        writeFailed(m_path);
    }
    // Cleared only after the commit, so a failed flush() in Buffered mode can be tried again.
    m_dirty = false;
}

} // namespace sys
