#pragma once
// Sends mail through an SMTP server with libcurl: TLS always (STARTTLS required, or TLS from
// the first byte on the submission port 465), the server's certificate verified, login with
// user and password when given.

#include "Mime.h"

#include <QString>

namespace net {

enum class SmtpSecurity {
    StartTls,    // plain connection that must switch to TLS before anything else is said
    ImplicitTls, // TLS from the start (port 465)
};

struct SmtpSettings
{
    QString host;
    int port = 587;
    SmtpSecurity security = SmtpSecurity::StartTls;
    QString user;
    QString password;
    // Extra certificate authorities (PEM file) trusted besides the system's; empty: the
    // system's only.
    QString caFile;
    int connectTimeoutSeconds = 20;
    int timeoutSeconds = 120;
};

// The usual security of a port: 465 speaks TLS at once, the others use STARTTLS.
SmtpSecurity securityForPort(int port);

// Sends the message to every recipient (to, cc and bcc). Throws net::Error, naming what
// failed, when the connection, the TLS handshake, the login or the sending fails.
// sent, when given, receives the message exactly as it went.
void sendMail(const SmtpSettings &settings, const MailMessage &message, QByteArray *sent = nullptr);

} // namespace net
