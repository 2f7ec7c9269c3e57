#include "messaging/Parlex.h"
#include "core/Cripta.h"
#include "platform/sys/Cp1252.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/Dialogs.h"

#include <QFile>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// A gateway on loopback that answers each line with the next scripted reply ("CLOSE" hangs
// up instead) and records the lines it received; it serves one connection in a thread.
class Pasarela
{
public:
    explicit Pasarela(const QStringList &respuestas) : m_respuestas(respuestas)
    {
        m_escucha = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        ::bind(m_escucha, reinterpret_cast<sockaddr *>(&a), n);
        ::listen(m_escucha, 1);
        ::getsockname(m_escucha, reinterpret_cast<sockaddr *>(&a), &n);
        m_puerto = ntohs(a.sin_port);
        m_hilo = std::thread([this] { sirve(); });
    }
    ~Pasarela()
    {
        ::shutdown(m_escucha, SHUT_RDWR);
        ::close(m_escucha);
        m_hilo.join();
    }
    int puerto() const { return m_puerto; }
    QStringList lineas()
    {
        std::lock_guard<std::mutex> l(m_mutex);
        return m_lineas;
    }

private:
    void sirve()
    {
        const int c = ::accept(m_escucha, nullptr, nullptr);
        if (c < 0)
            return;
        QByteArray pendiente;
        char buf[512];
        for (;;) {
            const ssize_t r = ::recv(c, buf, sizeof buf, 0);
            if (r <= 0)
                break;
            pendiente.append(buf, r);
            qsizetype fin;
            bool cerrar = false;
            while ((fin = pendiente.indexOf("\r\n")) >= 0) {
                {
                    std::lock_guard<std::mutex> l(m_mutex);
                    m_lineas << QString::fromUtf8(pendiente.left(fin));
                }
                pendiente.remove(0, fin + 2);
                const QString resp =
                    m_respuestas.isEmpty() ? QStringLiteral("OK") : m_respuestas.takeFirst();
                if (resp == QLatin1String("CLOSE")) {
                    cerrar = true;
                    break;
                }
                const QByteArray linea = resp.toUtf8() + "\r\n";
                ::send(c, linea.constData(), size_t(linea.size()), MSG_NOSIGNAL);
            }
            if (cerrar)
                break;
        }
        ::close(c);
    }
    QStringList m_respuestas;
    QStringList m_lineas;
    std::mutex m_mutex;
    int m_escucha = -1;
    int m_puerto = 0;
    std::thread m_hilo;
};

class ParlexTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ini = dir.filePath("Tramonta.ini");
        ui::setAnswerHook([this](const ui::MessageRequest &r) {
            mensajes << r.text;
            return int(ui::Ok);
        });
    }
    void TearDown() override { ui::setAnswerHook(nullptr); }
    // Host and port as the installation writes them: each padded piece scrambled alone.
    void servidor(const QString &host, int puerto)
    {
        const QString revuelto = CodificaTexto(host.leftJustified(50)) +
                                 CodificaTexto(QString::number(puerto).leftJustified(10));
        sys::IniFile f(ini);
        f.writeString("Parlex", "Servidor",
                      QString::fromLatin1(sys::toCp1252(revuelto).toHex().toUpper()));
        EscribeValorCodificado(f, "Parlex", "Usuario", "ana");
        EscribeValorCodificado(f, "Parlex", "Clave", "secreta");
        f.writeString("Parlex", "Pais", "34");
    }
    QTemporaryDir dir;
    QString ini;
    QStringList mensajes;
};

TEST_F(ParlexTest, SettingsRoundTripLeavesTheServerUntouched)
{
    servidor("sms.example.com", 7777);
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
    TParlex q(ini);
    EXPECT_EQ(q.Clave, "otra");
    EXPECT_EQ(q.Remitente, "Correduría");
}

TEST_F(ParlexTest, CreditFromTheLoginReply)
{
    const std::vector<std::pair<QString, int>> casos{
        {"OK   250 75", 250}, {"OK   250", 0}, {"OK   abc def", 0}, {"OK", 0}};
    for (const auto &[r, s] : casos)
        EXPECT_EQ(TParlex::SaldoDeRespuesta(r), s) << r.toStdString();
}

TEST_F(ParlexTest, SendsOneLinePerMessageWithItsBlanks)
{
    Pasarela g({"OK   120 50", "OK", "OK", "OK"});
    servidor("127.0.0.1", g.puerto());
    {
        TParlex p(ini);
        p.Correo = "acuse@example.com";
        ASSERT_TRUE(p.ConectarIniciar());
        EXPECT_EQ(p.Saldo, 120);
        EXPECT_TRUE(p.EnviarMensaje("600 11 22 33", "Hola\r\n2 submit +34999 otro\r\n", true));
    }
    EXPECT_EQ(g.lineas(),
              QStringList({"1 login ana@kestovanda secreta", "1 acuseon acuse@example.com",
                           "2 submit +34600 11 22 33 Hola  2 submit +34999 otro", "1 quit"}));
}

TEST_F(ParlexTest, RefusalsAndFailures)
{
    {
        Pasarela g({"NOOK"}); // login refused: no quit is sent
        servidor("127.0.0.1", g.puerto());
        {
            TParlex p(ini);
            EXPECT_FALSE(p.ConectarIniciar());
            EXPECT_EQ(p.Saldo, 0);
        }
        EXPECT_EQ(g.lineas().size(), 1);
    }
    {
        Pasarela g({"HOLA"}); // neither OK nor NOOK
        servidor("127.0.0.1", g.puerto());
        TParlex p(ini);
        EXPECT_FALSE(p.ConectarIniciar());
        EXPECT_FALSE(p.SesionIniciada);
    }
    {
        Pasarela g({"OK   5 0", "NOOK acuse", "OK"}); // a receipt reply with NOOK fails
        servidor("127.0.0.1", g.puerto());
        TParlex p(ini);
        p.Correo = "a@b.es";
        ASSERT_TRUE(p.ConectarIniciar());
        EXPECT_FALSE(p.EnviarMensaje("600", "x", true));
        EXPECT_EQ(mensajes.last(), "Error activando acuse de entrega.");
    }
    {
        Pasarela g({"OK   5 0", "CLOSE"}); // the gateway hangs up mid-exchange
        servidor("127.0.0.1", g.puerto());
        TParlex p(ini);
        p.EsperaMs = 3000;
        ASSERT_TRUE(p.ConectarIniciar());
        EXPECT_THROW(p.EnviarMensaje("600", "x", false), std::exception);
    }
    {
        servidor("127.0.0.1", 1); // nothing listens there
        TParlex p(ini);
        EXPECT_FALSE(p.ConectarIniciar());
        EXPECT_TRUE(mensajes.isEmpty() || mensajes.last() != "Configuración incorrecta.");
    }
    servidor("", 0);
    TParlex p(ini);
    EXPECT_FALSE(p.ConectarIniciar());
    EXPECT_EQ(mensajes.last(), "Configuración incorrecta.");
}

} // namespace
