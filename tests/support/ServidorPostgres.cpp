/*
 * Makes a throwaway PostgreSQL cluster with initdb and starts and stops it with pg_ctl. The
 * constructor goes step by step, and the first one that fails leaves its reason in m_motivo and
 * m_activo false. arranca and detiene can alternate on the same cluster, whose data stays in m_dir
 * until the destructor. Both go through pgCtl, which adds the data folder and, when the test runs
 * as root, the change of user.
 */
#include "support/ServidorPostgres.h"
#include "support/CarpetaPrograma.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace test {

namespace {

// The newest PostgreSQL installed (Debian keeps each version in its own folder).
QString carpetaBinarios()
{
    // Sorted as numbers, since as text "16" would come before "9". A name that is not a whole
    // number, such as "9.6", converts to 0 and counts as the oldest.
    QStringList versiones =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versiones.begin(), versiones.end(),
              [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    // From the newest down, passing over a version whose folder lacks either program.
    for (auto it = versiones.crbegin(); it != versiones.crend(); ++it) {
        const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(*it);
        if (QFile::exists(bin + QStringLiteral("/pg_ctl")) &&
            QFile::exists(bin + QStringLiteral("/initdb")))
            return bin;
    }
    return {};
}

} // namespace

// A short name: the server's socket lies in its folder, and a Unix socket's path must fit in
// 107 bytes however deep the temporary folder of the run is.
ServidorPostgres::ServidorPostgres() : m_dir(QDir::tempPath() + QStringLiteral("/pg-XXXXXX"))
{
    m_bin = carpetaBinarios();
    if (m_bin.isEmpty()) {
        m_motivo = QStringLiteral("PostgreSQL (initdb, pg_ctl) no está instalado");
        return;
    }
    if (!m_dir.isValid()) {
        m_motivo = QStringLiteral("no se puede crear la carpeta temporal del servidor");
        return;
    }
    const QByteArray carpeta = QFile::encodeName(m_dir.path());
    ::chmod(carpeta.constData(), 0755);
    // The server refuses to run as root: it runs as postgres, in a folder of its own.
    if (::geteuid() == 0) {
        const passwd *pw = ::getpwnam("postgres");
        if (!pw) {
            m_motivo = QStringLiteral("se ejecuta como root y no existe el usuario postgres");
            return;
        }
        // initdb, run as postgres, has to create the data folder inside this one.
        if (::chown(carpeta.constData(), pw->pw_uid, pw->pw_gid) != 0) {
            m_motivo = QStringLiteral("no se puede dar la carpeta del servidor a postgres");
            return;
        }
        m_comoPostgres = true;
    }
    QProcess initdb;
    // The superuser named here is the one conexion gives; "trust" lets it connect without a
    // password, and -N skips waiting for the files to reach the disk.
    QStringList args{m_bin + QStringLiteral("/initdb"),
                     QStringLiteral("-D"),
                     m_dir.filePath(QStringLiteral("data")),
                     QStringLiteral("-U"),
                     QStringLiteral("tramonta"),
                     QStringLiteral("-A"),
                     QStringLiteral("trust"),
                     QStringLiteral("-E"),
                     QStringLiteral("UTF8"),
                     QStringLiteral("--locale=es_ES.UTF-8"),
                     QStringLiteral("-N")};
    // The "--" ends runuser's own options, so that those after it reach initdb.
    if (m_comoPostgres)
        args = QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--")} +
               args;
    // start takes args by reference, so the program name is already out of the list when it is
    // read, whichever argument is evaluated first.
    initdb.start(m_comoPostgres ? QStringLiteral("runuser") : args.takeFirst(), args);
    if (!initdb.waitForFinished(60000) || initdb.exitStatus() != QProcess::NormalExit ||
        initdb.exitCode() != 0) {
        m_motivo = QStringLiteral("initdb no ha podido crear el servidor: ") +
                   QString::fromLocal8Bit(initdb.readAllStandardError()).trimmed();
        return;
    }
    m_activo = arranca();
    if (!m_activo)
        m_motivo = QStringLiteral("pg_ctl no ha podido arrancar el servidor");
}

ServidorPostgres::~ServidorPostgres()
{
    // The pid file is there while the server runs, so one the test left stopped is not stopped
    // again. The immediate mode skips the orderly shutdown, as the data is about to be deleted.
    if (!m_bin.isEmpty() && QFile::exists(m_dir.filePath(QStringLiteral("data/postmaster.pid"))))
        pgCtl({QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("stop")});
    // One pg_ctl could not stop (it timed out) must not outlive its removed folder.
    DetieneServidoresEn(m_dir.path());
}

QString ServidorPostgres::conexion() const
{
    // libpq takes a host beginning with a slash as the folder of the socket, the same one arranca
    // passes with -k.
    return QStringLiteral("host=") + m_dir.path() +
           QStringLiteral(" user=tramonta dbname=postgres");
}

bool ServidorPostgres::detiene()
{
    return pgCtl({QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("-w"),
                  QStringLiteral("stop")});
}

bool ServidorPostgres::arranca()
{
    // Without TCP addresses, servers of tests running in parallel do not compete for a port: each
    // has its socket in its own folder. With -w, true means the server already takes connections.
    // The settings after it give up surviving a crash of the machine in exchange for speed.
    return pgCtl({QStringLiteral("-w"), QStringLiteral("-l"), m_dir.filePath(QStringLiteral("log")),
                  QStringLiteral("-o"),
                  QStringLiteral("-k ") + m_dir.path() +
                      QStringLiteral(" -c listen_addresses='' -c max_connections=50 -c fsync=off "
                                     "-c full_page_writes=off -c synchronous_commit=off"),
                  QStringLiteral("start")});
}

bool ServidorPostgres::pgCtl(const QStringList &argumentos)
{
    QStringList args = QStringList{m_bin + QStringLiteral("/pg_ctl"), QStringLiteral("-D"),
                                   m_dir.filePath(QStringLiteral("data"))} +
                       argumentos;
    if (m_comoPostgres)
        args = QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--")} +
               args;
    QProcess p;
    p.start(m_comoPostgres ? QStringLiteral("runuser") : args.takeFirst(), args);
    // False covers a program that did not start, one still running after 60 seconds, a crash and a
    // non-zero exit code.
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace test
