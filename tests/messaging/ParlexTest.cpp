/*
 * Drives TParlex through its socket dialogue with a scripted gateway running inside the test. A
 * typical test starts the gateway with its list of replies, writes the port it got into a
 * temporary ini file, and only then builds a TParlex from that path. Results are checked on three
 * sides: the return values, the dialogs caught by the fixture's answer hook, and the lines the
 * gateway recorded. Destroying a TParlex with an open session sends the quit line, so tests that
 * compare whole sessions read the lines after its block has closed.
 */
#include "messaging/Parlex.h"
#include "core/Cripta.h"
#include "platform/sys/Cp1252.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/Dialogs.h"
#include "support/PasarelaParlex.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ParlexTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ini = dir.filePath("Tramonta.ini");
        // Each dialog adds one entry to both lists, so equal indexes belong to the same dialog.
        // Returning Ok at once keeps a test from waiting for a user.
        ui::setAnswerHook([this](const ui::MessageRequest &r) {
            mensajes << r.text;
            detalles << r.content;
            return int(ui::Ok);
        });
    }
    // The hook captures this, so it has to go before the fixture is destroyed.
    void TearDown() override { ui::setAnswerHook(nullptr); }
    void servidor(const QString &host, int puerto)
    {
        test::PasarelaParlex::escribe(ini, host, puerto);
    }
    QTemporaryDir dir;
    QString ini;
    QStringList mensajes;
    QStringList detalles;
};

TEST_F(ParlexTest, SettingsRoundTripLeavesTheServerUntouched)
{
    servidor("sms.example.com", 7777);
    // The stored text is compared raw, without decoding it, so even an equivalent rewrite of the
    // address would show up.
    const QString antes = sys::IniFile(ini).readString("Parlex", "Servidor");
    TParlex p(ini);
    EXPECT_EQ(p.Servidor, "sms.example.com");
    EXPECT_EQ(p.Puerto, "7777");
    EXPECT_EQ(p.Usuario, "ana");
    p.Clave = "otra";
    p.Remitente = "Correduría";
    p.GuardarConfiguracion();
    EXPECT_EQ(sys::IniFile(ini).readString("Parlex", "Servidor"), antes);
    EXPECT_NE(sys::IniFile(ini).readString("Parlex", "Clave"), "otra"); // never in the clear
    // A second object reads the file afresh, which proves that the stored password can be turned
    // back into what was typed.
    TParlex q(ini);
    EXPECT_EQ(q.Clave, "otra");
    EXPECT_EQ(q.Remitente, "Correduría");
}

TEST_F(ParlexTest, CreditFromTheLoginReply)
{
    // The credit is the first of two numbers after OK: "OK   250 75" gives 250. With one number
    // alone, or with words in their place, the result is 0 rather than an error.
    const std::vector<std::pair<QString, int>> casos{
        {"OK   250 75", 250}, {"OK   250", 0}, {"OK   abc def", 0}, {"OK", 0}};
    for (const auto &[r, s] : casos)
        EXPECT_EQ(TParlex::SaldoDeRespuesta(r), s) << r.toStdString();
}

TEST_F(ParlexTest, SendsOneLinePerMessageWithItsBlanks)
{
    // The replies are used in order: login, receipt request, submit and quit.
    test::PasarelaParlex g({"OK   120 50", "OK", "OK", "OK"});
    servidor("127.0.0.1", g.puerto());
    {
        TParlex p(ini);
        p.Correo = "acuse@example.com";
        ASSERT_TRUE(p.ConectarIniciar());
        EXPECT_EQ(p.Saldo, 120);
        // Each CR and each LF becomes one blank, so "Hola\r\n2 submit" travels as "Hola  2
        // submit". Left as they were, the breaks would let the rest of the text arrive as a second
        // command. The number gains +34 and keeps its inner blanks.
        EXPECT_TRUE(p.EnviarMensaje("600 11 22 33", "Hola\r\n2 submit +34999 otro\r\n", true));
    }
    EXPECT_EQ(g.lineas(),
              QStringList({"1 login ana@kestovanda secreta", "1 acuseon acuse@example.com",
                           "2 submit +34600 11 22 33 Hola  2 submit +34999 otro", "1 quit"}));
}

TEST_F(ParlexTest, RefusalsAndFailures)
{
    {
        test::PasarelaParlex g({"NOOK"}); // login refused: no quit is sent
        servidor("127.0.0.1", g.puerto());
        {
            TParlex p(ini);
            EXPECT_FALSE(p.ConectarIniciar());
            EXPECT_EQ(p.Saldo, 0);
        }
        // Counted once p is gone, so a quit sent on destruction would make it two.
        EXPECT_EQ(g.lineas().size(), 1);
    }
    {
        test::PasarelaParlex g({"HOLA"}); // neither OK nor NOOK
        servidor("127.0.0.1", g.puerto());
        TParlex p(ini);
        EXPECT_FALSE(p.ConectarIniciar());
        EXPECT_FALSE(p.SesionIniciada);
    }
    {
        test::PasarelaParlex g({"OK   5 0", "NOOK acuse", "OK"}); // a receipt reply with NOOK fails
        servidor("127.0.0.1", g.puerto());
        TParlex p(ini);
        p.Correo = "a@b.es";
        ASSERT_TRUE(p.ConectarIniciar());
        EXPECT_FALSE(p.EnviarMensaje("600", "x", true));
        EXPECT_EQ(mensajes.last(), "Error activando acuse de entrega.");
    }
    // A submit is sent only on the gateway's OK: an empty, unknown or odd reply is no OK.
    for (const char *respuesta : {"HOLA", "ERROR", "NOT OK", "OKAY"}) {
        SCOPED_TRACE(respuesta);
        // "OKAY" begins with OK and "NOT OK" contains it, so matching by prefix or by substring
        // would wrongly pass.
        test::PasarelaParlex g({"OK   5 0", respuesta});
        servidor("127.0.0.1", g.puerto());
        TParlex p(ini);
        ASSERT_TRUE(p.ConectarIniciar());
        EXPECT_FALSE(p.EnviarMensaje("600", "x", false));
    }
    {
        // A reply line that never ends is cut at its limit, not read into memory.
        test::PasarelaParlex g({"OK   5 0", QString(1000000, QLatin1Char('X'))});
        servidor("127.0.0.1", g.puerto());
        TParlex p(ini);
        ASSERT_TRUE(p.ConectarIniciar());
        // A try block is used because the text of the exception matters here, not just that one is
        // thrown.
        try {
            p.EnviarMensaje("600", "x", false);
            ADD_FAILURE() << "a reply of a million characters was taken";
        } catch (const std::exception &e) {
            EXPECT_STREQ(e.what(), "El servidor Parlex ha enviado una respuesta demasiado larga.");
        }
    }
    {
        test::PasarelaParlex g({"OK   5 0", "CLOSE"}); // the gateway hangs up mid-exchange
        servidor("127.0.0.1", g.puerto());
        TParlex p(ini);
        p.EsperaMs = 3000;
        ASSERT_TRUE(p.ConectarIniciar());
        // A refusal returns false but a lost connection throws, so callers of EnviarMensaje have
        // to handle both.
        EXPECT_THROW(p.EnviarMensaje("600", "x", false), std::exception);
    }
    {
        servidor("127.0.0.1", 1); // nothing listens there
        TParlex p(ini);
        EXPECT_FALSE(p.ConectarIniciar());
        // An unreachable server must not be reported as bad settings. The list keeps the dialogs
        // of the earlier blocks, so its last entry may be one of theirs.
        EXPECT_TRUE(mensajes.isEmpty() || mensajes.last() != "Configuración incorrecta.");
    }
}

// Incomplete settings are refused before any connection, naming each setting that is missing
// and where it is set.
TEST_F(ParlexTest, IncompleteSettingsNameWhatIsMissing)
{
    const QString sinServidor = "Falta el servidor Parlex: escriba su dirección "
                                "(servidor:puerto) en Utilidades > Parlex > Configuración.";
    const QString sinPuerto = "Falta el puerto del servidor Parlex: escriba la dirección como "
                              "servidor:puerto en Utilidades > Parlex > Configuración.";
    const QString sinUsuario = "Falta indicar Usuario en Utilidades > Parlex > Configuración.";
    const QString sinClave = "Falta indicar Contraseña en Utilidades > Parlex > Configuración.";
    struct Caso
    {
        const char *host;
        int puerto;
        const char *usuario, *clave;
        QStringList faltan;
    };
    // With no host, only the server is reported and not the port as well; port 0 is reported once
    // a host is there. The order of the lines is server or port, user, password.
    const Caso casos[] = {
        {"", 0, "", "", {sinServidor, sinUsuario, sinClave}},
        {"sms.example.com", 0, "ana", "secreta", {sinPuerto}},
        {"sms.example.com", 7777, "", "secreta", {sinUsuario}},
        {"sms.example.com", 7777, "ana", "", {sinClave}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.faltan.join(' ').toStdString());
        servidor(c.host, c.puerto);
        TParlex p(ini);
        // The ini helper fills in a user by itself, so the blank values are set on the object
        // after it has loaded.
        p.Usuario = c.usuario;
        p.Clave = c.clave;
        // The comparisons below expect exactly one dialog, so those of the previous case are
        // dropped first.
        mensajes.clear();
        detalles.clear();
        EXPECT_FALSE(p.ConectarIniciar());
        EXPECT_FALSE(p.Conectado);
        EXPECT_EQ(mensajes, QStringList({"Configuración incorrecta."}));
        EXPECT_EQ(detalles, QStringList({c.faltan.join('\n')}));
    }
}

// The gateway reads single-byte Windows-1252: a name with accents arrives as typed, and so
// does its reply.
TEST_F(ParlexTest, AccentsTravelInTheGatewaysCharacterSet)
{
    test::PasarelaParlex g({"OK   9 0", "OK envío aceptado"});
    servidor("127.0.0.1", g.puerto());
    {
        TParlex p(ini);
        // With a sender set, the command becomes fsubmit and the sender goes before the number.
        p.Remitente = "Correduría";
        ASSERT_TRUE(p.ConectarIniciar());
        // The euro sign exists in Windows-1252 but not in Latin-1, so this text tells the two
        // apart.
        EXPECT_TRUE(p.EnviarMensaje("600", "Sr. García Núñez: recibo de 25 € pagado", false));
    }
    EXPECT_EQ(g.lineas().value(1),
              "2 fsubmit Correduría +34600 Sr. García Núñez: recibo de 25 € pagado");
}

} // namespace
