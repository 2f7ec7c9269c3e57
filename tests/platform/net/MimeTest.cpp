/*
 * Checks buildMime, encodeHeaderText, formatAddress and isValidAddress by turning their output
 * back into plain text and comparing it with the input. The message tests start from mensaje(), a
 * valid plain-text message, and change just the fields they are about. decodifica() undoes the
 * encoded words of a header and parte() the base64 of a body, so the checks do not depend on where
 * lines are folded.
 */
#include "platform/net/Mime.h"
#include "platform/net/Errors.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

// It sits in the global namespace because GoogleTest finds PrintTo by argument-dependent lookup,
// and that is where QString lives.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << s.toStdString();
}

using namespace net;

namespace {

// The decoded text of a header value made of encoded words.
QString decodifica(const QByteArray &v)
{
    QString out;
    static const QRegularExpression re(QStringLiteral("=\\?UTF-8\\?B\\?([^?]*)\\?="));
    // Bytes are joined before the UTF-8 decoding, so a character split between two words still
    // comes out whole. Text outside the words is dropped, such as the address after "Peña".
    QByteArray bytes;
    auto it = re.globalMatch(QString::fromLatin1(v));
    while (it.hasNext())
        bytes += QByteArray::fromBase64(it.next().captured(1).toLatin1());
    return QString::fromUtf8(bytes);
}

// The body of the part whose headers contain marca, base64-decoded.
QByteArray parte(const QByteArray &mime, const QByteArray &marca)
{
    const qsizetype h = mime.indexOf(marca);
    if (h < 0)
        return {};
    const qsizetype inicio = mime.indexOf("\r\n\r\n", h) + 4;
    // Base64 has no hyphen, so the first "--" is the next boundary. A message without parts has
    // none: fin is -1, the length turns negative and mid() runs to the end.
    const qsizetype fin = mime.indexOf("--", inicio);
    return QByteArray::fromBase64(mime.mid(inicio, fin - inicio).replace("\r\n", ""));
}

MailMessage mensaje()
{
    MailMessage m;
    m.from = {"Tramonta", "oficina@correduria.es"};
    m.to = {{"Correo prueba", "ana@example.com"}};
    m.subject = QStringLiteral("Probar configuración en Tramonta");
    m.textBody = QStringLiteral("Esto es un texto de prueba.\nSegunda línea");
    return m;
}

} // namespace

TEST(Mime, HeaderTextIsOneLineAndEncodedWhenNotAscii)
{
    EXPECT_EQ(encodeHeaderText("Hola"), "Hola");
    // The line break turns into one space, so the Bcc text stays inside this header and starts
    // none of its own.
    EXPECT_EQ(encodeHeaderText("a\r\nBcc: x@y.z"), "a Bcc: x@y.z");
    // This makes 99 bytes of UTF-8, or 132 base64 characters, too many for one encoded word within
    // 76 columns.
    const QString largo = QString(40, QChar(0x00f1)) + QStringLiteral(" configuración €");
    const QByteArray e = encodeHeaderText(largo);
    EXPECT_TRUE(e.startsWith("=?UTF-8?B?"));
    EXPECT_EQ(decodifica(e), largo);
    for (const QByteArray &linea : e.split('\n'))
        EXPECT_LE(linea.size(), 76);
}

TEST(Mime, Addresses)
{
    struct Caso
    {
        const char *nombre, *direccion, *esperado;
    };
    // A comma or a quote in the name forces quotes around it, and inner quotes get a backslash; a
    // space alone needs neither.
    const Caso casos[] = {
        {"", "ana@example.com", "ana@example.com"},
        {"Ana Gil", "ana@example.com", "Ana Gil <ana@example.com>"},
        {"Gil, Ana", "ana@example.com", "\"Gil, Ana\" <ana@example.com>"},
        {"Seguros \"El Sol\"", "a@b.es", "\"Seguros \\\"El Sol\\\"\" <a@b.es>"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(formatAddress({QString::fromUtf8(c.nombre), QString::fromUtf8(c.direccion)}),
                  QByteArray(c.esperado));
    const QByteArray e = formatAddress({QStringLiteral("Peña"), "p@b.es"});
    EXPECT_TRUE(e.endsWith(" <p@b.es>"));
    EXPECT_EQ(decodifica(e), "Peña");

    for (const char *mala :
         {"", "ana", "ana@", "@b.es", "a b@c.es", "a@b.es>\r\nRCPT TO:<x@y.z", "<a@b.es>"})
        EXPECT_FALSE(isValidAddress(QString::fromUtf8(mala))) << mala;
    EXPECT_TRUE(isValidAddress("ana.gil+seguros@correo.example.es"));
}

TEST(Mime, PlainMessage)
{
    MailMessage m = mensaje();
    m.bcc = {{"", "oculto@example.com"}};
    const QByteArray mime = buildMime(m);
    EXPECT_TRUE(mime.contains("From: Tramonta <oficina@correduria.es>\r\n"));
    EXPECT_TRUE(mime.contains("To: Correo prueba <ana@example.com>\r\n"));
    EXPECT_FALSE(mime.contains("oculto"));
    EXPECT_TRUE(mime.contains("MIME-Version: 1.0\r\n"));
    EXPECT_TRUE(mime.contains("Message-ID: <"));
    EXPECT_TRUE(mime.contains("@correduria.es>\r\n"));
    EXPECT_TRUE(mime.startsWith("Date: "));
    EXPECT_FALSE(mime.contains("multipart"));
    const qsizetype s = mime.indexOf("Subject: ");
    // The 33-byte subject takes 44 base64 characters, 65 with wrapper and header name, so it fits
    // on one line and the first CRLF ends it.
    EXPECT_EQ(decodifica(mime.mid(s, mime.indexOf("\r\n", s) - s)),
              "Probar configuración en Tramonta");
    // The line feed of textBody becomes CRLF before the base64 encoding, so it shows in the
    // decoded bytes.
    EXPECT_EQ(parte(mime, "text/plain"),
              QStringLiteral("Esto es un texto de prueba.\r\nSegunda línea").toUtf8());
    // No bare line feeds.
    EXPECT_EQ(mime.count('\n'), mime.count("\r\n"));
}

TEST(Mime, AlternativeBodiesAndAttachments)
{
    MailMessage m = mensaje();
    m.htmlBody = QStringLiteral("<p>Hola</p>");
    QByteArray binario;
    // Values over 255 wrap, which gives the bytes 0 to 255 and then 0 to 43, zeros and line breaks
    // included.
    for (int i = 0; i < 300; ++i)
        binario += char(i);
    m.attachments = {{QStringLiteral("póliza 1.pdf"), binario, "application/pdf"}};
    const QByteArray mime = buildMime(m);
    EXPECT_TRUE(mime.contains("Content-Type: multipart/mixed; boundary="));
    EXPECT_TRUE(mime.contains("Content-Type: multipart/alternative; boundary="));
    EXPECT_EQ(parte(mime, "text/html"), "<p>Hola</p>");
    EXPECT_EQ(parte(mime, "Content-Disposition: attachment"), binario);
    EXPECT_TRUE(mime.contains("Content-Type: application/pdf; name=\"=?UTF-8?B?"));
}

TEST(Mime, RefusedMessages)
{
    MailMessage sinDestino = mensaje();
    sinDestino.to.clear();
    MailMessage malRemitente = mensaje();
    malRemitente.from.address = "oficina";
    MailMessage inyeccion = mensaje();
    inyeccion.to = {{"", "a@b.es>\r\nRCPT TO:<x@y.z"}};
    for (const MailMessage *m : {&sinDestino, &malRemitente, &inyeccion})
        EXPECT_THROW(buildMime(*m), net::Error);
}
