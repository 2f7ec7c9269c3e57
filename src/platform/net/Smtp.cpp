/*
 * Sends one mail over SMTP with libcurl, blocking until the server has taken it or the attempt has
 * failed. sendMail checks host and port, has buildMime produce the whole text, and fills in a
 * libcurl handle; curl_easy_perform then draws the text piece by piece through readUpload from an
 * Upload that lives on sendMail's stack. A failure becomes an Error whose text comes from
 * describe. The handle and the recipient list are owned by unique_ptrs, so they are freed when an
 * Error is thrown too.
 */
#include "Smtp.h"

#include "Errors.h"

#include <curl/curl.h>

#include <cstring>
#include <memory>
#include <mutex>

namespace net {

namespace {

// Must run before curl_easy_init. The once_flag makes threads that send their first mail together
// wait until the single initialisation has finished.
void initCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The message and how much of it has been handed over; pos stays between 0 and data.size().
struct Upload
{
    QByteArray data;
    qsizetype pos = 0;
};

// Gives libcurl the next piece, at most size * count bytes. With 20 bytes of data and room for 16,
// the calls return 16, 4 and then 0, which libcurl takes as the end of the message.
size_t readUpload(char *buffer, size_t size, size_t count, void *user)
{
    auto *u = static_cast<Upload *>(user);
    const size_t room = size * count;
    const size_t left = size_t(u->data.size() - u->pos);
    const size_t n = left < room ? left : room;
    std::memcpy(buffer, u->data.constData() + u->pos, n);
    u->pos += qsizetype(n);
    return n;
}

struct CurlDeleter
{
    void operator()(CURL *c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter
{
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};

QString describe(CURLcode code, const char *detail)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("No se encuentra el servidor de correo.");
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("No se puede conectar con el servidor de correo.");
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("El servidor de correo no ofrece una conexión segura.");
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return QStringLiteral("No se puede verificar el certificado del servidor de correo.");
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("El servidor de correo no acepta el usuario o la contraseña.");
    default:
        break;
    }
    QString t = QStringLiteral("El servidor de correo no ha aceptado el mensaje");
    // libcurl may leave the error buffer empty; the general text for the code stands in then.
    const QString d = QString::fromUtf8(detail && *detail ? detail : curl_easy_strerror(code));
    return t + QStringLiteral(" (") + d.trimmed() + QStringLiteral(").");
}

} // namespace

SmtpSecurity securityForPort(int port)
{
    return port == 465 ? SmtpSecurity::ImplicitTls : SmtpSecurity::StartTls;
}

void sendMail(const SmtpSettings &s, const MailMessage &message, QByteArray *sent)
{
    if (s.host.trimmed().isEmpty())
        throw Error(QStringLiteral("Falta el servidor de correo."));
    if (s.port <= 0 || s.port > 65535)
        throw Error(QStringLiteral("El puerto del servidor de correo no es válido."));
    // Done before any connection is opened, so an invalid address throws without the server being
    // contacted.
    Upload upload{buildMime(message)};
    initCurl();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        throw Error(QStringLiteral("No se puede preparar el envío de correo."));
    CURL *c = curl.get();

    const QByteArray scheme = s.security == SmtpSecurity::ImplicitTls ? "smtps" : "smtp";
    const QByteArray host = s.host.trimmed().toUtf8();
    // An IPv6 literal goes in brackets.
    const QByteArray hostPart = host.contains(':') ? '[' + host + ']' : host;
    const QByteArray url = scheme + "://" + hostPart + ":" + QByteArray::number(s.port);
    const QByteArray user = s.user.toUtf8();
    const QByteArray password = s.password.toUtf8();
    const QByteArray from = '<' + message.from.address.toUtf8() + '>';
    const QByteArray ca = s.caFile.toLocal8Bit();

    std::unique_ptr<curl_slist, SlistDeleter> rcpt;
    // Bcc recipients appear only here, in the envelope, since buildMime does not write them into
    // the message.
    for (const auto *list : {&message.to, &message.cc, &message.bcc})
        for (const MailAddress &a : *list) {
            const QByteArray r = '<' + a.address.toUtf8() + '>';
            curl_slist *l = curl_slist_append(rcpt.get(), r.constData());
            if (!l)
                throw Error(QStringLiteral("No hay memoria para preparar el envío de correo."));
            // curl_slist_append returns the head, which stays the same once the list has an
            // element. Without the release, reset would free the very list it is about to keep.
            rcpt.release();
            rcpt.reset(l);
        }

    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Nothing is said in the clear: STARTTLS or fail.
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 requires the certificate to carry the name of the host connected to.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    if (!user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());
    curl_easy_setopt(c, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(c, CURLOPT_READDATA, &upload);
    // Makes libcurl send a message; the text comes from the read callback.
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.data.size()));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(s.connectTimeoutSeconds));
    curl_easy_setopt(c, CURLOPT_TIMEOUT, long(s.timeoutSeconds));
    // Keeps libcurl from using signals for timeouts, which matters in a program with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);

    const CURLcode rc = curl_easy_perform(c);
    if (rc != CURLE_OK)
        throw Error(describe(rc, errorBuffer));
    // Reached only after success; on failure the caller's buffer is left as it was.
    if (sent)
        *sent = upload.data;
}

} // namespace net
