/*
 * Runs a small TCP server on loopback that plays the SMS gateway. The constructor opens the
 * listening socket and starts a thread that serves one connection at a time, cutting the input
 * into lines and answering from the script. The recorded lines and the remaining replies are
 * shared with the test's thread under one mutex. The escribe() functions write the settings that
 * lead a client to it.
 */
#include "PasarelaParlex.h"

#include "core/Cripta.h"
#include "platform/sys/Cp1252.h"
#include "platform/sys/IniFile.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace test {

PasarelaParlex::PasarelaParlex(const QStringList &respuestas) : m_respuestas(respuestas)
{
    m_escucha = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is left at zero so that the system picks a free one, which getsockname then reads
    // back. The thread starts last, once the socket listens and the port is known.
    socklen_t n = sizeof a;
    ::bind(m_escucha, reinterpret_cast<sockaddr *>(&a), n);
    ::listen(m_escucha, 4);
    ::getsockname(m_escucha, reinterpret_cast<sockaddr *>(&a), &n);
    m_puerto = ntohs(a.sin_port);
    m_hilo = std::thread([this] { sirve(); });
}

PasarelaParlex::~PasarelaParlex()
{
    ::shutdown(m_escucha, SHUT_RDWR);
    ::close(m_escucha);
    // Shutting the socket down wakes the thread from accept. A client still connected holds this
    // join until it hangs up.
    m_hilo.join();
}

QStringList PasarelaParlex::lineas()
{
    std::lock_guard<std::mutex> l(m_mutex);
    return m_lineas;
}

void PasarelaParlex::escribe(const QString &ini) const
{
    escribe(ini, QStringLiteral("127.0.0.1"), m_puerto);
}

void PasarelaParlex::escribe(const QString &ini, const QString &host, int puerto)
{
    // Host and port are padded to 50 and 10 characters and encoded separately before being joined.
    const QString revuelto = CodificaTexto(host.leftJustified(50)) +
                             CodificaTexto(QString::number(puerto).leftJustified(10));
    sys::IniFile f(ini);
    f.writeString("Parlex", "Servidor",
                  QString::fromLatin1(sys::toCp1252(revuelto).toHex().toUpper()));
    EscribeValorCodificado(f, "Parlex", "Usuario", "ana");
    EscribeValorCodificado(f, "Parlex", "Clave", "secreta");
    f.writeString("Parlex", "Pais", "34");
}

void PasarelaParlex::sirve()
{
    for (;;) {
        const int c = ::accept(m_escucha, nullptr, nullptr);
        if (c < 0)
            return;
        QByteArray pendiente;
        char buf[512];
        bool cerrar = false;
        while (!cerrar) {
            const ssize_t r = ::recv(c, buf, sizeof buf, 0);
            if (r <= 0)
                break;
            // A read may bring part of a line or several, so bytes wait here until their CR LF
            // arrives.
            pendiente.append(buf, r);
            qsizetype fin;
            while ((fin = pendiente.indexOf("\r\n")) >= 0) {
                QString resp;
                {
                    std::lock_guard<std::mutex> l(m_mutex);
                    m_lineas << sys::fromCp1252(pendiente.left(fin));
                    resp = m_respuestas.isEmpty() ? QStringLiteral("OK") : m_respuestas.takeFirst();
                }
                pendiente.remove(0, fin + 2);
                if (resp == QLatin1String("CLOSE")) {
                    cerrar = true;
                    break;
                }
                // MSG_NOSIGNAL keeps a client that has already hung up from ending the test
                // process with SIGPIPE.
                const QByteArray linea = sys::toCp1252(resp) + "\r\n";
                ::send(c, linea.constData(), size_t(linea.size()), MSG_NOSIGNAL);
            }
        }
        ::close(c);
    }
}

} // namespace test
