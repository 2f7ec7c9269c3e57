#pragma once
// HTTP requests and FTP downloads with libcurl, directly or through an HTTP proxy. User names
// and passwords go to the peers in their own fields, never inside an address, so that no
// address that reaches a log or a message carries them.

#include <QByteArray>
#include <QString>
#include <functional>

namespace net {

struct Proxy
{
    QString host; // empty: no proxy
    int port = 0;
    QString user; // empty: no authentication
    QString password;
};

struct TransferOptions
{
    Proxy proxy;
    // Extra certificate authorities (PEM) trusted besides the system's, for https.
    QString caFile;
    int connectTimeoutSeconds = 20;
    int timeoutSeconds = 600;
    // Bytes received so far and the total when the peer told it (0 when not).
    std::function<void(qint64 done, qint64 total)> progress;
};

// GET; the body of a 2xx answer. Throws net::Error when the request fails or the answer is
// another status.
QByteArray httpGet(const QString &url, const TransferOptions &options = {});

struct FtpServer
{
    QString host;
    int port = 21;
    // As the server takes them: the bytes of its own encoding.
    QByteArray user;
    QByteArray password;
};

// Fetches one file whole in passive mode, replacing the local file only once all of it has
// arrived. path: the folders and the name on the server, joined by '/', in the server's own
// encoding. Through a proxy the FTP dialogue goes through an HTTP CONNECT tunnel. Throws
// net::Error.
void ftpDownload(const FtpServer &server, const QByteArray &path, const QString &localFile,
                 const TransferOptions &options = {});

} // namespace net
