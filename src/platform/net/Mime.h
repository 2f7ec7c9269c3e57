#pragma once
// Internet mail messages: addresses, bodies and attachments written as a MIME message
// (UTF-8 or ISO-8859-1 text, base64 parts) ready to hand to an SMTP server.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace net {

// A mailbox: an optional display name and the address itself.
struct MailAddress
{
    QString name;
    QString address;
};

// A file carried by a message.
struct MailAttachment
{
    QString fileName;
    QByteArray data;
    QString mimeType = QStringLiteral("application/octet-stream");
};

// One message. htmlBody may be empty (plain text only); textBody may be empty when an HTML
// body is given.
struct MailMessage
{
    MailAddress from;
    QList<MailAddress> to, cc, bcc;
    QString subject;
    QString textBody;
    QString htmlBody;
    QList<MailAttachment> attachments;
    QDateTime date; // invalid: now
    // Text parts in ISO-8859-1 (characters outside it as HTML numeric references) instead
    // of UTF-8.
    bool latin1 = false;
    // multipart/mixed even without attachments.
    bool mixed = false;
};

// True when the text is a plain address (local@domain, no blanks, brackets or line breaks).
bool isValidAddress(const QString &address);

// A header value safe for one header line: line breaks become blanks; non-ASCII text is
// written as RFC 2047 encoded words.
QByteArray encodeHeaderText(const QString &text);
// "Name <address>" with the name encoded as needed; the bare address without a name.
QByteArray formatAddress(const MailAddress &a);

// The whole message as it is sent (CRLF line ends, Bcc not written). Throws net::Error when
// an address is not valid.
QByteArray buildMime(const MailMessage &m);

} // namespace net
