/*
 * Runs a private cupsd for a test and reads back what was printed to it. The constructor writes
 * the configuration into the temporary folder, starts the scheduler, waits for its socket and only
 * then points the process at it. m_activo is set as the last step, so after any earlier return the
 * queries answer empty and the destructor leaves the printing settings alone. pendientes and
 * trabajos each open a connection of their own to ask for job lists, but the printed data comes
 * from the spool files.
 */
#include "support/ServidorCups.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <cups/cups.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace test {

namespace {

// A short write counts as a failure too.
bool escribe(const QString &ruta, const QByteArray &texto)
{
    QFile f(ruta);
    return f.open(QIODevice::WriteOnly) && f.write(texto) == texto.size();
}

// Whether something answers on the Unix socket.
bool escucha(const QString &socket)
{
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (s < 0)
        return false;
    // Zeroed, and filled with at most one byte less than its size, so that the path stays
    // null-terminated.
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const QByteArray ruta = QFile::encodeName(socket);
    std::copy_n(ruta.constData(), std::min<size_t>(size_t(ruta.size()), sizeof a.sun_path - 1),
                a.sun_path);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

} // namespace

ServidorCups::ServidorCups(const QStringList &aceptan, const QStringList &rechazan,
                           const QStringList &unTrabajo, const QStringList &detenidas)
{
    const QString cupsd = QStandardPaths::findExecutable(
        QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    if (cupsd.isEmpty()) {
        m_motivo = QStringLiteral("CUPS (cupsd) no está instalado");
        return;
    }
    const QString d = m_dir.path();
    m_socket = d + QStringLiteral("/cups.sock");
    for (const char *sub : {"spool", "cache", "state", "log"})
        QDir(d).mkpath(QString::fromLatin1(sub));
    const QByteArray b = QFile::encodeName(d);
    // Every job's data is kept once printed: the test reads it.
    const QByteArray conf = "Listen " + b +
                            "/cups.sock\nLogLevel info\nDefaultAuthType None\n"
                            "WebInterface No\nBrowsing No\nPreserveJobFiles Yes\n"
                            "PreserveJobHistory Yes\n<Location />\nOrder allow,deny\nAllow all\n"
                            "</Location>\n";
    // Every folder and log named here lies under the temporary folder, so the scheduler shares no
    // state with the system's own.
    const QByteArray archivos = "ServerRoot " + b + "\nRequestRoot " + b + "/spool\nTempDir " + b +
                                "/spool\nCacheDir " + b + "/cache\nStateDir " + b +
                                "/state\nAccessLog " + b + "/log/access_log\nErrorLog " + b +
                                "/log/error_log\nPageLog " + b + "/log/page_log\nPrintcap " + b +
                                "/printcap\nFileDevice Yes\n";
    // Queues without a driver: the data goes as it is to the device, which is nowhere. A
    // stopped queue is kept as the scheduler keeps one cupsdisable stopped.
    QByteArray impresoras;
    // With the default names, Cerrada gets "State Idle" and "Accepting No", while Parada gets
    // "State Stopped" and "Accepting Yes". The quota period is in seconds: 86400 is a day, so a
    // used quota does not come back during a test.
    for (const QString &c : aceptan + rechazan + unTrabajo + detenidas)
        impresoras +=
            "<Printer " + c.toUtf8() + ">\nInfo " + c.toUtf8() +
            "\nDeviceURI file:///dev/null\nState " + (detenidas.contains(c) ? "Stopped" : "Idle") +
            "\nAccepting " + (rechazan.contains(c) ? "No" : "Yes") +
            (unTrabajo.contains(c) ? "\nQuotaPeriod 86400\nKLimit 1" : "") + "\n</Printer>\n";
    if (!escribe(d + "/cupsd.conf", conf) || !escribe(d + "/cups-files.conf", archivos) ||
        !escribe(d + "/printers.conf", impresoras)) {
        m_motivo = QStringLiteral("no se puede escribir la configuración de CUPS");
        return;
    }
    m_cupsd.setProgram(cupsd);
    // -f keeps cupsd in the foreground; if it detached, m_cupsd would see its process end and
    // detiene could not stop it.
    m_cupsd.setArguments({QStringLiteral("-f"), QStringLiteral("-c"), d + "/cupsd.conf",
                          QStringLiteral("-s"), d + "/cups-files.conf"});
    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
    m_cupsd.start();
    QElapsedTimer t;
    t.start();
    // Ends when the process dies, the socket answers or 20 seconds pass; the check after the loop
    // tells success from the other two.
    while (m_cupsd.state() != QProcess::NotRunning && !escucha(m_socket) && t.elapsed() < 20000)
        QThread::msleep(50);
    if (!escucha(m_socket)) {
        QFile log(d + "/log/error_log");
        log.open(QIODevice::ReadOnly);
        // Only the last 600 characters are kept, with the error log at the end, where the cause of
        // a failed start is likeliest.
        m_motivo = QStringLiteral("CUPS no ha arrancado aquí: ") +
                   QString::fromLocal8Bit(m_cupsd.readAll() + log.readAll()).right(600);
        m_cupsd.kill();
        m_cupsd.waitForFinished(5000);
        return;
    }
    // Kept apart from the value, because qgetenv gives the same empty array for a variable that is
    // unset and one that is empty.
    m_teniaServidor = qEnvironmentVariableIsSet("CUPS_SERVER");
    m_servidorAntes = qgetenv("CUPS_SERVER");
    // Threads started from now on read the variable; this one is told, as it may have asked
    // the default service already.
    qputenv("CUPS_SERVER", QFile::encodeName(m_socket));
    cupsSetServer(QFile::encodeName(m_socket).constData());
    m_activo = true;
}

ServidorCups::~ServidorCups()
{
    // The scheduler must have ended before m_dir, destroyed after this body, removes the folder it
    // works in.
    detiene();
    if (m_activo) {
        if (m_teniaServidor)
            qputenv("CUPS_SERVER", m_servidorAntes);
        else
            qunsetenv("CUPS_SERVER");
        // Null makes libcups go back to its default, so the variable is restored first.
        cupsSetServer(nullptr);
    }
}

void ServidorCups::detiene()
{
    // Lets a test stop the scheduler itself and the destructor call this again.
    if (m_cupsd.state() == QProcess::NotRunning)
        return;
    m_cupsd.terminate();
    if (!m_cupsd.waitForFinished(10000)) {
        m_cupsd.kill();
        m_cupsd.waitForFinished(5000);
    }
}

int ServidorCups::pendientes(const QString &cola) const
{
    // Zero also stands for a scheduler that is not running, so a test should ask before calling
    // detiene.
    if (!m_activo || m_cupsd.state() == QProcess::NotRunning)
        return 0;
    http_t *http = httpConnect2(QFile::encodeName(m_socket).constData(), ippPort(), nullptr,
                                AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 10000, nullptr);
    if (!http)
        return 0;
    cups_job_t *lista = nullptr;
    const int n = cupsGetJobs2(http, &lista, cola.toUtf8().constData(), 0, CUPS_WHICHJOBS_ACTIVE);
    cupsFreeJobs(n, lista);
    httpClose(http);
    // cupsGetJobs2 answers -1 on an error, which becomes 0 here.
    return std::max(n, 0);
}

QList<QByteArray> ServidorCups::trabajos(const QString &cola) const
{
    QList<QByteArray> r;
    if (!m_activo || m_cupsd.state() == QProcess::NotRunning)
        return r;
    http_t *http = httpConnect2(QFile::encodeName(m_socket).constData(), ippPort(), nullptr,
                                AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 10000, nullptr);
    if (!http)
        return r;
    cups_job_t *lista = nullptr;
    const int n = cupsGetJobs2(http, &lista, cola.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
    QList<int> ids;
    for (int i = 0; i < n; ++i)
        ids << lista[i].id;
    cupsFreeJobs(n, lista);
    httpClose(http);
    // The scheduler numbers jobs upwards, so ascending ids give the order of arrival.
    std::sort(ids.begin(), ids.end());
    for (const int id : ids) {
        // The spool names a job's first document by its id padded to five digits: job 7 is
        // spool/d00007-001.
        QFile f(m_dir.filePath(QStringLiteral("spool/d%1-001").arg(id, 5, 10, QLatin1Char('0'))));
        // An unreadable file adds an empty entry, so the list keeps one element per job.
        r << (f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
    }
    return r;
}

} // namespace test
