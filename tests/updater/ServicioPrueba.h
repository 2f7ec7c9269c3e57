/*
 * Runs a Python helper as a child process and learns its ports from the first line it prints. A
 * temporary folder is the channel between both sides: tests put replies and packages there and
 * read the logs back from it.
 */
#pragma once
// The update service of the tests (HTTP commands, FTP server, HTTP proxy) on loopback, run by
// servicio.py for the life of the object.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace test {

class ServicioPrueba
{
public:
    ServicioPrueba(const QString &usuario = QStringLiteral("vekftp"),
                   const QString &clave = QStringLiteral("s3creta,ñu"))
    {
        m_proceso.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_proceso.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral(TRAMONTA_SOURCE_DIR "/tests/updater/servicio.py"),
                         m_dir.path(), usuario, clave});
        if (!m_proceso.waitForStarted(10000) || !m_proceso.waitForReadyRead(20000)) {
            ADD_FAILURE() << "servicio.py (python3-pyftpdlib) no arranca";
            return;
        }
        // A word that is not used, then the HTTP, FTP and proxy ports. Any other shape leaves the
        // ports at 0, which a fixture can check.
        const QList<QByteArray> p = m_proceso.readLine().trimmed().split(' ');
        if (p.size() == 4) {
            http = p[1].toInt();
            ftp = p[2].toInt();
            proxy = p[3].toInt();
        }
    }
    ~ServicioPrueba()
    {
        // The child first sees the end of its input and has five seconds to leave before it is
        // killed.
        m_proceso.closeWriteChannel();
        if (!m_proceso.waitForFinished(5000))
            m_proceso.kill();
        m_proceso.waitForFinished(2000);
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(http); }
    QString ruta(const QString &n) const { return m_dir.filePath(n); }
    // The update query's reply, sent as these bytes.
    void respuesta(const QByteArray &texto) { escribe(QStringLiteral("respuesta.txt"), texto); }
    void escribe(const QString &nombre, const QByteArray &datos)
    {
        QFile f(ruta(nombre));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(datos);
    }
    QByteArray registro(const QString &nombre) const
    {
        // A log not written yet reads as empty.
        QFile f(ruta(nombre));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    int http = 0, ftp = 0, proxy = 0;

private:
    // Declared before the process, so it is destroyed after it and the folder outlives the child.
    QTemporaryDir m_dir;
    QProcess m_proceso;
};

} // namespace test
