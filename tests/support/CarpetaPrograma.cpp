#include "support/CarpetaPrograma.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <csignal>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace test {

namespace {

const char *const kCompartida = "TRAMONTA_TEST_TMP";

// The watcher: its standard input is the program's socket. A line from it dismisses it; its
// end (the program gone) sets it to work: the servers in the folder ($1) stopped, the folder
// removed. Signals sent to the program's group or session do not reach it.
const char *const kVigia = R"sh(exec 3<&0
(
  trap '' HUP INT TERM QUIT
  read -r _ <&3 && exit 0
  find "$1" -name postmaster.pid 2>/dev/null | while IFS= read -r f; do
    p=$(head -n 1 "$f")
    vivo() { sed -n 's/^[0-9]* (postgres) \([^Z]\).*/\1/p' /proc/"$p"/stat 2>/dev/null | grep -q .; }
    vivo || continue
    kill -QUIT "$p"
    i=0
    while vivo && [ $i -lt 600 ]; do sleep 0.1; i=$((i + 1)); done
  done
  rm -rf "$1"
) </dev/null >/dev/null 2>&1 &
)sh";

} // namespace

bool PostgresVivo(qint64 pid)
{
    // An ended process not yet reaped (a zombie) still answers kill(pid, 0).
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray s = stat.readAll();
    const qsizetype cierre = s.lastIndexOf(')');
    return s.mid(s.indexOf('(') + 1, cierre - s.indexOf('(') - 1) == "postgres" &&
           s.mid(cierre + 2, 1) != "Z";
}

QString CarpetaTemporalCompartida()
{
    const QString c = qEnvironmentVariable(kCompartida);
    return c.isEmpty() ? QDir::tempPath() : c;
}

void DetieneServidoresEn(const QString &carpeta)
{
    QDirIterator it(carpeta, {QStringLiteral("postmaster.pid")}, QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const pid_t pid = pid_t(f.readLine().trimmed().toLong());
        if (!PostgresVivo(pid))
            continue;
        ::kill(pid, SIGQUIT);
        // Not our child: nothing to reap, only its end to wait for.
        const QDeadlineTimer plazo(60000);
        while (PostgresVivo(pid) && !plazo.hasExpired())
            QThread::msleep(20);
    }
}

CarpetaPrograma::CarpetaPrograma(const QString &nombre)
{
    if (qEnvironmentVariableIsEmpty(kCompartida))
        qputenv(kCompartida, QFile::encodeName(QDir::tempPath()));
    m_dir =
        std::make_unique<QTemporaryDir>(QDir::tempPath() + QLatin1Char('/') +
                                        QFileInfo(nombre).fileName() + QStringLiteral("-XXXXXX"));
    if (!m_dir->isValid()) {
        m_dir.reset();
        return;
    }
    // A server of a test's own runs as another user (postgres) in a folder of it.
    QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                             QFile::ExeGroup | QFile::ExeOther);
    const QByteArray carpeta = QFile::encodeName(m_dir->path());
    qputenv("TMPDIR", carpeta);
    int par[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, par) != 0)
        return;
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_adddup2(&acciones, par[1], 0);
    posix_spawnattr_t atributos;
    posix_spawnattr_init(&atributos);
    posix_spawnattr_setflags(&atributos, POSIX_SPAWN_SETSID);
    char sh[] = "/bin/sh", c[] = "-c", nombreVigia[] = "vigia";
    char *argv[] = {
        sh,     c, const_cast<char *>(kVigia), nombreVigia, const_cast<char *>(carpeta.constData()),
        nullptr};
    pid_t pid = 0;
    const bool lanzado = posix_spawn(&pid, "/bin/sh", &acciones, &atributos, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&acciones);
    posix_spawnattr_destroy(&atributos);
    ::close(par[1]);
    if (!lanzado) {
        ::close(par[0]);
        return;
    }
    // The shell leaves the watcher behind and ends at once.
    int estado = 0;
    ::waitpid(pid, &estado, 0);
    m_vigia = par[0];
}

CarpetaPrograma::~CarpetaPrograma()
{
    if (!m_dir)
        return;
    DetieneServidoresEn(m_dir->path());
    m_dir.reset();
    if (m_vigia >= 0) {
        ::send(m_vigia, "\n", 1, MSG_NOSIGNAL);
        ::close(m_vigia);
    }
}

} // namespace test
