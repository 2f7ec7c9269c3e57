/*
 * Builds the bytes of a mail message from a MailMessage: headers, body and attachments. buildMime
 * checks the sender and recipients first, then writes the headers and hands the body to bodyPart,
 * whose result opens with its own Content-Type line and so fits after the message headers or after
 * a multipart delimiter. Texts and attachments travel as base64, while header values go through
 * encodeHeaderText, formatAddress or quotedParameter, which leave plain ASCII readable. The
 * functions share no state, and a bad address or a lack of recipients throws net::Error.
 */
#include "Mime.h"

#include "Errors.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace net {

namespace {

// Keeps a header value from breaking into a second header line. CRLF goes first so that it leaves
// one space, not two.
QString oneLine(const QString &text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String(" "));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t;
}

// Control characters, tab included, count as not plain; an empty text is plain.
bool isPlainAscii(const QString &t)
{
    for (const QChar c : t)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

// base64 in lines of 76 characters.
QByteArray base64Lines(const QByteArray &data)
{
    const QByteArray b = data.toBase64();
    QByteArray out;
    out.reserve(b.size() + b.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b.size(); i += 76) {
        out += b.mid(i, 76);
        out += "\r\n";
    }
    return out;
}

// "=_" cannot occur in base64, so the encoded content never contains the boundary.
QByteArray boundary()
{
    return "=_part_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
}

// Line ends of a text body as CRLF, in the message's character set: in ISO-8859-1 a
// character outside it goes as an HTML numeric reference ("?" in plain text).
QByteArray crlfText(const QString &text, bool latin1, bool html)
{
    QString t = text;
    // All line ends become LF before LF becomes CRLF; otherwise an existing CRLF would gain a
    // second CR.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    if (!latin1)
        return t.toUtf8();
    QByteArray out;
    out.reserve(t.size());
    // Going by code points keeps a surrogate pair as one character: "€" becomes "&#8364;" in HTML
    // and a single "?" in plain text.
    for (const uint c : t.toUcs4()) {
        if (c <= 0xff)
            out += char(c);
        else if (html)
            out += "&#" + QByteArray::number(c) + ';';
        else
            out += '?';
    }
    return out;
}

QByteArray textPart(const QString &text, const char *subtype, bool latin1)
{
    const bool html = qstrcmp(subtype, "html") == 0;
    return QByteArray("Content-Type: text/") + subtype +
           "; charset=" + (latin1 ? "iso-8859-1" : "UTF-8") +
           "\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
           base64Lines(crlfText(text, latin1, html));
}

QByteArray bodyPart(const MailMessage &m)
{
    const bool l1 = m.latin1;
    if (m.htmlBody.isEmpty())
        return textPart(m.textBody, "plain", l1);
    if (m.textBody.isEmpty())
        return textPart(m.htmlBody, "html", l1);
    // Plain text goes before HTML because readers prefer the last alternative they can show.
    const QByteArray b = boundary();
    return "Content-Type: multipart/alternative; boundary=\"" + b + "\"\r\n\r\n--" + b + "\r\n" +
           textPart(m.textBody, "plain", l1) + "--" + b + "\r\n" +
           textPart(m.htmlBody, "html", l1) + "--" + b + "--\r\n";
}

QByteArray quotedParameter(const QString &value)
{
    if (isPlainAscii(value)) {
        QString v = value;
        // Backslashes first, or those added before the quotes would be doubled too.
        v.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        v.replace(QLatin1Char('"'), QLatin1String("\\\""));
        return '"' + v.toLatin1() + '"';
    }
    return '"' + encodeHeaderText(value) + '"';
}

void checkAddress(const MailAddress &a)
{
    if (!isValidAddress(a.address))
        throw Error(QStringLiteral("La dirección de correo '%1' no es válida.").arg(a.address));
}

QByteArray addressList(const QList<MailAddress> &list)
{
    QByteArray out;
    for (const MailAddress &a : list) {
        if (!out.isEmpty())
            out += ",\r\n ";
        out += formatAddress(a);
    }
    return out;
}

} // namespace

bool isValidAddress(const QString &address)
{
    static const QRegularExpression re(QStringLiteral("^[^\\s<>(),;:\"@]+@[^\\s<>(),;:\"@]+$"));
    return re.match(address).hasMatch();
}

// 45 bytes make 60 base64 characters, 72 with the 12 of the wrapping, under the limit of 75 for an
// encoded word. Decoders drop the fold between adjacent words, so no space appears in the text.
QByteArray encodeHeaderText(const QString &text)
{
    const QString t = oneLine(text);
    if (isPlainAscii(t))
        return t.toLatin1();
    // Encoded words of at most 45 bytes of UTF-8 each, cut between characters.
    QByteArray out;
    QByteArray chunk;
    auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < t.size(); ++i) {
        QString c(t[i]);
        // A surrogate pair stays together, so each word decodes to whole characters by itself.
        if (t[i].isHighSurrogate() && i + 1 < t.size())
            c += t[++i];
        const QByteArray bytes = c.toUtf8();
        if (chunk.size() + bytes.size() > 45)
            flush();
        chunk += bytes;
    }
    flush();
    return out;
}

// Ana Ruiz goes bare, "Ruiz, Ana" needs quotes for its comma, and a name with accents is encoded.
QByteArray formatAddress(const MailAddress &a)
{
    const QString name = oneLine(a.name).trimmed();
    if (name.isEmpty())
        return a.address.toLatin1();
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9 !#$%&'*+/=?^_`{|}~.-]*$"));
    QByteArray shown;
    if (plain.match(name).hasMatch())
        shown = name.toLatin1();
    else if (isPlainAscii(name))
        shown = quotedParameter(name);
    else
        shown = encodeHeaderText(name);
    return shown + " <" + a.address.toLatin1() + '>';
}

QByteArray buildMime(const MailMessage &m)
{
    checkAddress(m.from);
    if (m.to.isEmpty() && m.cc.isEmpty() && m.bcc.isEmpty())
        throw Error(QStringLiteral("El mensaje no tiene destinatarios."));
    // Bcc recipients are checked and count as recipients, but no header names them.
    for (const auto *list : {&m.to, &m.cc, &m.bcc})
        for (const MailAddress &a : *list)
            checkAddress(a);

    const QDateTime date = m.date.isValid() ? m.date : QDateTime::currentDateTime();
    // The address check admits exactly one "@", so this is the whole domain.
    const QString domain = m.from.address.section(QLatin1Char('@'), 1);
    QByteArray out;
    out += "Date: " + date.toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    out += "From: " + formatAddress(m.from) + "\r\n";
    if (!m.to.isEmpty())
        out += "To: " + addressList(m.to) + "\r\n";
    if (!m.cc.isEmpty())
        out += "Cc: " + addressList(m.cc) + "\r\n";
    out += "Subject: " + encodeHeaderText(m.subject) + "\r\n";
    out += "Message-ID: <" + QByteArray::number(QRandomGenerator::global()->generate64(), 16) +
           "." + QByteArray::number(date.toMSecsSinceEpoch()) + "@" + domain.toLatin1() + ">\r\n";
    out += "MIME-Version: 1.0\r\n";
    // Without attachments the body is the whole content, unless mixed asks for the multipart
    // wrapping.
    if (m.attachments.isEmpty() && !m.mixed)
        return out + bodyPart(m);

    const QByteArray b = boundary();
    out += "Content-Type: multipart/mixed; boundary=\"" + b + "\"\r\n\r\n";
    out += "--" + b + "\r\n" + bodyPart(m);
    for (const MailAttachment &a : m.attachments) {
        const QByteArray name = quotedParameter(a.fileName);
        out += "--" + b + "\r\n";
        out += "Content-Type: " + oneLine(a.mimeType).toLatin1() + "; name=" + name + "\r\n";
        out += "Content-Disposition: attachment; filename=" + name + "\r\n";
        out += "Content-Transfer-Encoding: base64\r\n\r\n";
        out += base64Lines(a.data);
    }
    out += "--" + b + "--\r\n";
    return out;
}

} // namespace net
