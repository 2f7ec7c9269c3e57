#pragma once
// A small SMTP server on loopback for tests: STARTTLS (or TLS from the start) with a
// self-signed certificate made for the run, AUTH PLAIN and LOGIN, and the messages kept for
// the test to read. It runs in a thread of its own, so that the code under test may block.
//
//   test::ServidorSmtp smtp({.usuario = "u", .clave = "c"});
//   net::SmtpSettings s{.host = "127.0.0.1", .port = smtp.puerto(), .caFile = smtp.ca()};
//   ... send ...
//   smtp.mensajes()[0].datos

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class QThread;

namespace test {

class ServidorSmtp
{
public:
    struct Opciones
    {
        QString usuario; // empty: no login asked
        QString clave;
        bool tlsImplicito = false; // TLS from the first byte (port 465 style)
        bool ofreceStartTls = true;
        bool certificadoValido = true; // false: a certificate for another name
    };
    struct Mensaje
    {
        QString de;
        QStringList para;
        QByteArray datos;
        bool cifrado = false;
        QString usuario;
    };

    explicit ServidorSmtp(const Opciones &opciones);
    ~ServidorSmtp();
    ServidorSmtp(const ServidorSmtp &) = delete;
    ServidorSmtp &operator=(const ServidorSmtp &) = delete;

    bool disponible() const { return m_puerto != 0; } // false: no certificate could be made
    int puerto() const { return m_puerto; }
    QString ca() const; // PEM file of the certificate, to trust it
    QList<Mensaje> mensajes() const;
    QStringList ordenes() const; // the commands received, in order (AUTH lines without data)

    // Internal: the connection handlers report here.
    void guarda(const Mensaje &m);
    void anota(const QString &orden);
    const Opciones &opciones() const { return m_opciones; }
    QString certificado() const;
    QString clavePrivada() const;

private:
    Opciones m_opciones;
    QTemporaryDir m_dir;
    int m_puerto = 0;
    mutable QMutex m_mutex;
    QList<Mensaje> m_mensajes;
    QStringList m_ordenes;
    std::unique_ptr<QThread> m_hilo;
};

} // namespace test
