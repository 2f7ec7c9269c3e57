/*
 * Fetches data over HTTP into memory and over FTP into a file, both on one libcurl set-up. httpGet
 * and ftpDownload each prepare a Destino, build a Peticion that points libcurl at it, add the
 * options of their protocol and then call ejecuta. During the transfer escribe stores the incoming
 * blocks and progresa reports the advance. libcurl keeps plain pointers to the Destino and the
 * TransferOptions, so both must stay alive until ejecuta returns.
 */
#include "Transfer.h"

#include "Errors.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>
#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace net {

namespace {

// Has to come before a Peticion is built, as its constructor creates the libcurl handle.
void initCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter
{
    void operator()(CURL *c) const { curl_easy_cleanup(c); }
};

// Where the received bytes go. One of the two pointers must be set: escribe looks at memoria first
// and otherwise uses fichero without testing it.
struct Destino
{
    QByteArray *memoria = nullptr;
    QSaveFile *fichero = nullptr;
    bool fallo = false;
};

size_t escribe(char *datos, size_t tam, size_t n, void *usuario)
{
    auto *d = static_cast<Destino *>(usuario);
    const size_t total = tam * n;
    if (d->memoria)
        d->memoria->append(datos, qsizetype(total));
    else if (d->fichero->write(datos, qint64(total)) != qint64(total)) {
        // Returning fewer bytes than were offered makes libcurl stop the transfer with a write
        // error, so a full disk ends the download at once.
        d->fallo = true;
        return 0;
    }
    return total;
}

// libcurl passes the total first, the callback takes the bytes done first. A result other than 0
// would abort the transfer.
int progresa(void *usuario, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t)
{
    const auto *o = static_cast<const TransferOptions *>(usuario);
    if (o->progress)
        o->progress(qint64(dlnow), qint64(dltotal));
    return 0;
}

std::string utf8(const QString &s)
{
    return s.toStdString();
}

// Options common to both kinds of transfer. The strings must outlive the transfer.
struct Peticion
{
    std::unique_ptr<CURL, CurlDeleter> curl;
    // libcurl holds the address of this buffer, so a Peticion must not be moved once it is built.
    char error[CURL_ERROR_SIZE] = {};
    std::string url, proxy, proxyUser, proxyPassword, user, password, caFile;

    Peticion(const QString &direccion, const TransferOptions &o, Destino *destino)
        : curl(curl_easy_init())
    {
        if (!curl)
            throw Error(QStringLiteral("No se puede iniciar la conexión."));
        CURL *c = curl.get();
        url = utf8(direccion);
        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(o.connectTimeoutSeconds));
        curl_easy_setopt(c, CURLOPT_TIMEOUT, long(o.timeoutSeconds));
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!o.caFile.isEmpty()) {
            caFile = utf8(o.caFile);
            curl_easy_setopt(c, CURLOPT_CAINFO, caFile.c_str());
        }
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, escribe);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, destino);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progresa);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &o);
        // The option is a negative: 0 turns the progress calls on, 1 keeps them off.
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, o.progress ? 0L : 1L);
        if (o.proxy.host.isEmpty()) {
            curl_easy_setopt(c, CURLOPT_PROXY, ""); // not even one from the environment
        } else {
            proxy = utf8(
                QStringLiteral("http://%1:%2").arg(o.proxy.host, QString::number(o.proxy.port)));
            curl_easy_setopt(c, CURLOPT_PROXY, proxy.c_str());
            // User and password go in their own options, so characters such as ':' or '@' in them
            // cannot upset the proxy address.
            if (!o.proxy.user.isEmpty()) {
                proxyUser = utf8(o.proxy.user);
                proxyPassword = utf8(o.proxy.password);
                curl_easy_setopt(c, CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC));
                curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, proxyUser.c_str());
                curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, proxyPassword.c_str());
            }
        }
    }

    // Runs the transfer; what failed is told without the address's query or credentials.
    void ejecuta(const QString &que)
    {
        const CURLcode r = curl_easy_perform(curl.get());
        if (r == CURLE_OK)
            return;
        QString causa;
        switch (r) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            causa = QStringLiteral("no se encuentra el servidor");
            break;
        case CURLE_COULDNT_CONNECT:
        case CURLE_OPERATION_TIMEDOUT:
            causa = QStringLiteral("no se puede conectar con el servidor");
            break;
        case CURLE_LOGIN_DENIED:
            causa = QStringLiteral("el servidor no acepta el usuario o la contraseña");
            break;
        case CURLE_REMOTE_FILE_NOT_FOUND:
        case CURLE_REMOTE_ACCESS_DENIED: // also a folder that does not exist
            causa =
                QStringLiteral("el fichero no existe en el servidor o no se puede acceder a él");
            break;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
            causa = QStringLiteral("no se puede verificar el certificado del servidor");
            break;
        default:
            // A fixed text for each code, so nothing of the address gets into the message.
            causa = QString::fromUtf8(curl_easy_strerror(r));
            break;
        }
        throw Error(que + QStringLiteral(": ") + causa + QLatin1Char('.'));
    }
};

} // namespace

QByteArray httpGet(const QString &url, const TransferOptions &o)
{
    initCurl();
    QByteArray cuerpo;
    Destino destino{&cuerpo, nullptr};
    Peticion p(url, o, &destino);
    curl_easy_setopt(p.curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    // Only the host is named in errors; the path and the query stay out.
    const QString que = QStringLiteral("Petición a ") + QUrl(url).host();
    p.ejecuta(que);
    long estado = 0;
    curl_easy_getinfo(p.curl.get(), CURLINFO_RESPONSE_CODE, &estado);
    // libcurl counts a 404 as a successful transfer, so the status is tested here. Redirects are
    // not followed, so a 302 also ends as an error.
    if (estado < 200 || estado > 299)
        throw Error(que +
                    QStringLiteral(": el servidor ha respondido con el estado %1.").arg(estado));
    return cuerpo;
}

void ftpDownload(const FtpServer &s, const QByteArray &path, const QString &localFile,
                 const TransferOptions &o)
{
    initCurl();
    // Each segment is encoded by itself to keep the '/' separators, and byte by byte, which
    // preserves the server's encoding: the byte F1 becomes %F1. Empty segments drop out, so "/a//b
    // c.txt" becomes "a/b%20c.txt".
    QByteArrayList segmentos;
    for (const QByteArray &t : path.split('/'))
        if (!t.isEmpty())
            segmentos << t.toPercentEncoding();
    // All three values go in one arg call. Chained calls would take a %20 or %F1 in the encoded
    // path for a placeholder.
    const QString url =
        QStringLiteral("ftp://%1:%2/%3")
            .arg(s.host, QString::number(s.port), QString::fromLatin1(segmentos.join('/')));
    // QSaveFile writes to a temporary file. If something throws before commit, it is discarded and
    // an existing localFile stays untouched.
    QSaveFile f(localFile);
    if (!f.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("No se puede escribir %1.").arg(localFile));
    Destino destino{nullptr, &f};
    Peticion p(url, o, &destino);
    CURL *c = p.curl.get();
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    // The bytes are passed on unconverted, unlike the QString values that go through utf8.
    p.user = s.user.toStdString();
    p.password = s.password.toStdString();
    curl_easy_setopt(c, CURLOPT_USERNAME, p.user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, p.password.c_str());
    curl_easy_setopt(c, CURLOPT_FTP_USE_EPSV, 1L);
    curl_easy_setopt(c, CURLOPT_FTPPORT, nullptr); // passive
    // Without the tunnel libcurl would ask the proxy for the ftp address with an ordinary HTTP
    // request.
    if (!o.proxy.host.isEmpty())
        curl_easy_setopt(c, CURLOPT_HTTPPROXYTUNNEL, 1L);
    p.ejecuta(QStringLiteral("Descarga de ") + QFileInfo(localFile).fileName());
    if (destino.fallo || !f.commit())
        throw Error(QStringLiteral("No se puede escribir %1.").arg(localFile));
}

} // namespace net
