/*
 * Runs a small SMTP server on a thread of the test process and keeps the messages and commands it
 * receives. The ServidorSmtp constructor makes a certificate, starts Hilo and waits for the port
 * it listens on; on that thread Escucha gives each incoming connection a Sesion. A Sesion cuts the
 * bytes into lines and answers each by its state: message data, a step of a login, or a command.
 * Sessions hand over their results through guarda and anota, whose lists the test's thread reads
 * under the same mutex.
 */
#include "ServidorSmtp.h"

#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <future>

namespace test {

namespace {

// One client connection: reads command lines and answers them.
class Sesion : public QObject
{
public:
    // The session is a child of its socket, so the deleteLater on disconnection frees both.
    Sesion(ServidorSmtp &servidor, QSslSocket *s) : QObject(s), m_srv(servidor), m_s(s)
    {
        const auto &o = m_srv.opciones();
        QSslConfiguration conf = m_s->sslConfiguration();
        QFile cf(m_srv.certificado()), kf(m_srv.clavePrivada());
        cf.open(QIODevice::ReadOnly);
        kf.open(QIODevice::ReadOnly);
        conf.setLocalCertificate(QSslCertificate(cf.readAll()));
        // The key type must agree with the one the ServidorSmtp constructor asks openssl for, an
        // elliptic curve key.
        conf.setPrivateKey(QSslKey(kf.readAll(), QSsl::Ec));
        conf.setPeerVerifyMode(QSslSocket::VerifyNone);
        // Set before any handshake, whether it comes at once or later through STARTTLS.
        m_s->setSslConfiguration(conf);
        connect(m_s, &QSslSocket::readyRead, this, [this] { lee(); });
        connect(m_s, &QSslSocket::disconnected, m_s, &QObject::deleteLater);
        // The signal also comes after STARTTLS, when the client has had its greeting already; only
        // a connection encrypted from the start is greeted here.
        connect(m_s, &QSslSocket::encrypted, this, [this] {
            if (m_srv.opciones().tlsImplicito)
                saluda();
        });
        if (o.tlsImplicito)
            m_s->startServerEncryption();
        else
            saluda();
    }

private:
    void saluda() { escribe("220 localhost ESMTP prueba"); }
    void escribe(const QByteArray &l) { m_s->write(l + "\r\n"); }

    void lee()
    {
        // A read may bring part of a line or several lines. From "NOOP\r\nQU", NOOP is handled and
        // "QU" waits in the buffer for the rest.
        m_buffer += m_s->readAll();
        for (;;) {
            const qsizetype fin = m_buffer.indexOf("\r\n");
            if (fin < 0)
                return;
            const QByteArray linea = m_buffer.left(fin);
            m_buffer.remove(0, fin + 2);
            trata(linea);
            // After QUIT the socket is closing, and lines the client sent behind it are dropped.
            if (m_s->state() != QAbstractSocket::ConnectedState)
                return;
        }
    }

    bool loginPedido() const { return !m_srv.opciones().usuario.isEmpty(); }

    void compruebaLogin(const QByteArray &usuario, const QByteArray &clave)
    {
        if (QString::fromUtf8(usuario) == m_srv.opciones().usuario &&
            QString::fromUtf8(clave) == m_srv.opciones().clave) {
            // A non-empty m_usuario marks the session as logged in: MAIL checks it, and it is
            // stored with each message.
            m_usuario = QString::fromUtf8(usuario);
            escribe("235 2.7.0 Authentication successful");
        } else {
            escribe("535 5.7.8 Authentication credentials invalid");
        }
    }

    void trata(const QByteArray &linea)
    {
        // Data and login steps are looked at before commands, because their lines are free text: a
        // message line reading "QUIT" must not close the session.
        if (m_enDatos) {
            if (linea == ".") {
                m_enDatos = false;
                m_msg.cifrado = m_s->isEncrypted();
                m_msg.usuario = m_usuario;
                m_srv.guarda(m_msg);
                m_msg = {};
                escribe("250 2.0.0 OK");
            } else {
                // The client doubles a dot that begins a line, so "..hola" is stored as ".hola".
                // The line ending that lee cut off is put back.
                m_msg.datos += (linea.startsWith("..") ? linea.mid(1) : linea) + "\r\n";
            }
            return;
        }
        if (m_paso == 1) { // AUTH LOGIN: user
            m_loginUsuario = QByteArray::fromBase64(linea);
            m_paso = 2;
            escribe("334 UGFzc3dvcmQ6");
            return;
        }
        if (m_paso == 2) {
            // Cleared before the check, so that after a rejected login the next line is read as a
            // command again.
            m_paso = 0;
            compruebaLogin(m_loginUsuario, QByteArray::fromBase64(linea));
            return;
        }
        if (m_paso == 3) { // AUTH PLAIN on its own line
            m_paso = 0;
            plain(linea);
            return;
        }
        const qsizetype espacio = linea.indexOf(' ');
        const QByteArray orden = (espacio < 0 ? linea : linea.left(espacio)).toUpper();
        // "AUTH PLAIN" and "AUTH LOGIN" are ten characters long, so credentials sent on the same
        // line stay out of the list. Login steps and message lines returned earlier and are not
        // noted either.
        m_srv.anota(QString::fromUtf8(orden == "AUTH" ? linea.left(10) : linea));
        const bool cifrado = m_s->isEncrypted();
        const bool tlsPendiente = m_srv.opciones().ofreceStartTls && !cifrado;
        if (orden == "EHLO" || orden == "HELO") {
            escribe("250-localhost");
            // While encryption is still to be started, only STARTTLS is announced; the client
            // learns of the login from the EHLO it sends after the handshake.
            if (tlsPendiente)
                escribe("250-STARTTLS");
            else if (loginPedido())
                escribe("250-AUTH PLAIN LOGIN");
            // A space after the code, in place of the hyphen, marks the last line of the reply.
            escribe("250 8BITMIME");
        } else if (orden == "STARTTLS" && tlsPendiente) {
            // Written before the encryption starts, because the client must read this answer in
            // clear before it begins the handshake.
            escribe("220 2.0.0 Ready to start TLS");
            m_s->startServerEncryption();
        } else if (orden == "AUTH") {
            const QList<QByteArray> p = linea.split(' ');
            // value gives an empty array when no mechanism was sent, which ends in the 504 answer.
            const QByteArray mec = p.value(1).toUpper();
            if (mec == "PLAIN" && p.size() > 2)
                plain(p[2]);
            else if (mec == "PLAIN") {
                m_paso = 3;
                escribe("334 ");
            } else if (mec == "LOGIN") {
                m_paso = 1;
                escribe("334 VXNlcm5hbWU6");
            } else {
                escribe("504 5.5.4 Unrecognized authentication type");
            }
        } else if (orden == "MAIL") {
            if (loginPedido() && m_usuario.isEmpty()) {
                escribe("530 5.7.0 Authentication required");
                return;
            }
            // Starts a fresh message, dropping the sender and recipients of one that never reached
            // its data.
            m_msg = {};
            m_msg.de = QString::fromUtf8(direccion(linea));
            escribe("250 2.1.0 OK");
        } else if (orden == "RCPT") {
            m_msg.para << QString::fromUtf8(direccion(linea));
            escribe("250 2.1.5 OK");
        } else if (orden == "DATA") {
            m_enDatos = true;
            escribe("354 End data with <CR><LF>.<CR><LF>");
        } else if (orden == "QUIT") {
            escribe("221 2.0.0 Bye");
            m_s->disconnectFromHost();
        } else if (orden == "RSET" || orden == "NOOP") {
            escribe("250 2.0.0 OK");
        } else {
            escribe("502 5.5.2 Command not recognized");
        }
    }

    void plain(const QByteArray &b64)
    {
        // The decoded text is three parts separated by null bytes, and the name and password are
        // the second and third: "\0ana\0abc" gives "", "ana" and "abc". Missing parts count as
        // empty.
        const QList<QByteArray> p = QByteArray::fromBase64(b64).split('\0');
        compruebaLogin(p.value(1), p.value(2));
    }

    static QByteArray direccion(const QByteArray &linea)
    {
        // "MAIL FROM:<ana> SIZE=10" gives "ana". The empty sender "<>" and a line without brackets
        // both give an empty array.
        const qsizetype a = linea.indexOf('<'), b = linea.indexOf('>');
        return a >= 0 && b > a ? linea.mid(a + 1, b - a - 1) : QByteArray();
    }

    ServidorSmtp &m_srv;
    QSslSocket *m_s;
    QByteArray m_buffer;
    bool m_enDatos = false;
    // The login step whose line is awaited: 0 none, 1 the user of AUTH LOGIN, 2 its password, 3
    // the credentials of AUTH PLAIN.
    int m_paso = 0;
    QByteArray m_loginUsuario;
    QString m_usuario;
    ServidorSmtp::Mensaje m_msg;
};

class Escucha : public QTcpServer
{
public:
    explicit Escucha(ServidorSmtp &s) : m_srv(s) {}

protected:
    // Overridden because QTcpServer would make a plain QTcpSocket, which cannot be encrypted. As
    // children of the listener, sockets still open when run ends are deleted with it on their own
    // thread.
    void incomingConnection(qintptr descriptor) override
    {
        auto *s = new QSslSocket(this);
        s->setSocketDescriptor(descriptor);
        new Sesion(m_srv, s);
    }

private:
    ServidorSmtp &m_srv;
};

class Hilo : public QThread
{
public:
    Hilo(ServidorSmtp &s, std::promise<int> listo) : m_srv(s), m_listo(std::move(listo)) {}

protected:
    void run() override
    {
        // Made inside run so that it belongs to this thread, whose event loop then serves it and
        // its sockets.
        Escucha escucha(m_srv);
        // Port 0 lets the system choose a free one, so tests in parallel do not collide.
        if (!escucha.listen(QHostAddress::LocalHost, 0)) {
            // The promise is fulfilled on failure too, as the constructor is blocked waiting for
            // it.
            m_listo.set_value(0);
            return;
        }
        // The socket listens already, so a client connecting before exec runs simply waits its
        // turn.
        m_listo.set_value(escucha.serverPort());
        exec();
    }

private:
    ServidorSmtp &m_srv;
    std::promise<int> m_listo;
};

} // namespace

ServidorSmtp::ServidorSmtp(const Opciones &opciones) : m_opciones(opciones)
{
    // A certificate for this run: for localhost and 127.0.0.1, or for another name.
    const QString nombre =
        opciones.certificadoValido ? QStringLiteral("localhost") : QStringLiteral("otro.example");
    const QString san = opciones.certificadoValido
                            ? QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1")
                            : QStringLiteral("subjectAltName=DNS:otro.example");
    QProcess p;
    // The certificate is self-signed, and -nodes leaves the key without a passphrase, so that
    // Sesion can load it unattended.
    p.start(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
             QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
             QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
             QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
             QStringLiteral("/CN=") + nombre, QStringLiteral("-addext"), san,
             QStringLiteral("-keyout"), clavePrivada(), QStringLiteral("-out"), certificado()});
    // Without a certificate no thread is started: m_hilo stays null, which the destructor checks.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return;
    std::promise<int> listo;
    std::future<int> puerto = listo.get_future();
    m_hilo = std::make_unique<Hilo>(*this, std::move(listo));
    m_hilo->start();
    m_puerto = puerto.get();
}

ServidorSmtp::~ServidorSmtp()
{
    if (m_hilo) {
        m_hilo->quit();
        // The thread must have ended before the members go, because the sessions use this object
        // by reference.
        m_hilo->wait();
    }
}

QString ServidorSmtp::certificado() const
{
    return m_dir.filePath(QStringLiteral("servidor.crt"));
}

QString ServidorSmtp::clavePrivada() const
{
    return m_dir.filePath(QStringLiteral("servidor.key"));
}

QString ServidorSmtp::ca() const
{
    // Being self-signed, the certificate is its own authority: a client that is to accept it must
    // trust this same file.
    return certificado();
}

QList<ServidorSmtp::Mensaje> ServidorSmtp::mensajes() const
{
    // The lock covers the making of the returned copy, which the test can then go through while
    // sessions add more.
    QMutexLocker l(&m_mutex);
    return m_mensajes;
}

QStringList ServidorSmtp::ordenes() const
{
    QMutexLocker l(&m_mutex);
    return m_ordenes;
}

void ServidorSmtp::guarda(const Mensaje &m)
{
    QMutexLocker l(&m_mutex);
    m_mensajes.append(m);
}

void ServidorSmtp::anota(const QString &orden)
{
    QMutexLocker l(&m_mutex);
    m_ordenes.append(orden);
}

} // namespace test
