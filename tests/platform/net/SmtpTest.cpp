/*
 * Sends mail with sendMail to a ServidorSmtp, a test server that records the orders and messages
 * it receives, and checks both the delivery and the text of the errors. ajustes() points the
 * client at the server's port and CA file, and mensaje() supplies one recipient of each kind.
 * Tests that start a server assert that it is available before they send.
 */
#include "platform/net/Smtp.h"
#include "platform/net/Errors.h"
#include "support/ServidorSmtp.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <gtest/gtest.h>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << s.toStdString();
}

using namespace net;
using test::ServidorSmtp;

namespace {

MailMessage mensaje()
{
    MailMessage m;
    m.from = {"Tramonta", "oficina@correduria.es"};
    m.to = {{"Correo prueba", "ana@example.com"}};
    m.cc = {{"", "copia@example.com"}};
    m.bcc = {{"", "oculta@example.com"}};
    m.subject = "Prueba";
    // The second line is a single dot, which in SMTP marks the end of the data.
    m.textBody = "Esto es un texto de prueba.\n.\nFin";
    return m;
}

SmtpSettings ajustes(const ServidorSmtp &s, SmtpSecurity seguridad = SmtpSecurity::StartTls)
{
    SmtpSettings a;
    a.host = "localhost";
    a.port = s.puerto();
    a.security = seguridad;
    // User and password match what the tests configure in the server; the case of a rejected login
    // overrides the password afterwards.
    a.user = "oficina";
    a.password = "secreta";
    a.caFile = s.ca();
    a.connectTimeoutSeconds = 10;
    a.timeoutSeconds = 30;
    return a;
}

} // namespace

TEST(Smtp, SendsOverStartTlsWithLogin)
{
    ServidorSmtp s({.usuario = "oficina", .clave = "secreta"});
    ASSERT_TRUE(s.disponible());
    sendMail(ajustes(s), mensaje());
    const auto recibidos = s.mensajes();
    ASSERT_EQ(recibidos.size(), 1);
    const auto &m = recibidos[0];
    EXPECT_TRUE(m.cifrado);
    EXPECT_EQ(m.usuario, "oficina");
    EXPECT_EQ(m.de, "oficina@correduria.es");
    // The envelope carries to, cc and bcc in that order; the blind copy appears here but not in
    // the message data.
    EXPECT_EQ(m.para, QStringList({"ana@example.com", "copia@example.com", "oculta@example.com"}));
    EXPECT_TRUE(m.datos.contains("From: Tramonta <oficina@correduria.es>"));
    EXPECT_FALSE(m.datos.contains("oculta"));
    // The login came after the switch to TLS.
    const QStringList o = s.ordenes();
    // indexOf() with a regular expression wants the whole string to match, hence the .* after
    // AUTH.
    EXPECT_LT(o.indexOf("STARTTLS"), o.indexOf(QRegularExpression("^AUTH.*")));
}

TEST(Smtp, ImplicitTlsAndThePortRule)
{
    EXPECT_EQ(securityForPort(465), SmtpSecurity::ImplicitTls);
    EXPECT_EQ(securityForPort(587), SmtpSecurity::StartTls);
    EXPECT_EQ(securityForPort(25), SmtpSecurity::StartTls);
    // With no STARTTLS on offer, the message can only arrive encrypted if the connection is TLS
    // from its start.
    ServidorSmtp s(
        {.usuario = "oficina", .clave = "secreta", .tlsImplicito = true, .ofreceStartTls = false});
    ASSERT_TRUE(s.disponible());
    sendMail(ajustes(s, SmtpSecurity::ImplicitTls), mensaje());
    ASSERT_EQ(s.mensajes().size(), 1);
    EXPECT_TRUE(s.mensajes()[0].cifrado);
}

TEST(Smtp, FailuresSendNothing)
{
    struct Caso
    {
        const char *nombre;
        ServidorSmtp::Opciones servidor;
        const char *clave;
        const char *mensaje;
    };
    // Each case spoils one thing and leaves the rest valid, so the expected text belongs to that
    // cause. Without STARTTLS, sendMail must give up rather than go on in plain text.
    const Caso casos[] = {
        {"contraseña mala",
         {.usuario = "oficina", .clave = "secreta"},
         "otra",
         "El servidor de correo no acepta el usuario o la contraseña."},
        {"sin STARTTLS",
         {.usuario = "oficina", .clave = "secreta", .ofreceStartTls = false},
         "secreta",
         "El servidor de correo no ofrece una conexión segura."},
        {"certificado de otro nombre",
         {.usuario = "oficina", .clave = "secreta", .certificadoValido = false},
         "secreta",
         "No se puede verificar el certificado del servidor de correo."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        ServidorSmtp s(c.servidor);
        ASSERT_TRUE(s.disponible());
        SmtpSettings a = ajustes(s);
        a.password = QString::fromUtf8(c.clave);
        try {
            sendMail(a, mensaje());
            // Reached only when sendMail returns normally; it records the failure and lets the
            // checks below run.
            ADD_FAILURE() << "enviado";
        } catch (const net::Error &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.mensaje));
        }
        EXPECT_TRUE(s.mensajes().isEmpty());
        // No password was ever offered in the clear.
        for (const QString &o : s.ordenes())
            EXPECT_FALSE(o.startsWith("AUTH") && !s.ordenes().contains("STARTTLS"));
    }
}

TEST(Smtp, NobodyListening)
{
    // Port 0 lets the system pick a free port. The number is read before close(), while the server
    // still has it, and afterwards this server no longer listens there.
    QTcpServer libre;
    ASSERT_TRUE(libre.listen(QHostAddress::LocalHost, 0));
    const int puerto = libre.serverPort();
    libre.close();
    SmtpSettings a;
    a.host = "127.0.0.1";
    a.port = puerto;
    a.connectTimeoutSeconds = 5;
    try {
        sendMail(a, mensaje());
        ADD_FAILURE() << "enviado";
    } catch (const net::Error &e) {
        EXPECT_EQ(e.message(), "No se puede conectar con el servidor de correo.");
    }
    a.host = "";
    EXPECT_THROW(sendMail(a, mensaje()), net::Error);
}
