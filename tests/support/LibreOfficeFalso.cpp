/*
 * Writes a shell script named soffice into a temporary directory and puts that directory first on
 * PATH, so code that starts LibreOffice by name runs the script instead. The script and the object
 * share only files in that directory: the script appends process numbers to pids and, in the
 * Cumple mode, arguments to args and numbered copies of the document. The query methods read those
 * files afresh at every call, so they follow runs as they happen. The destructor kills the noted
 * processes before it puts PATH back.
 */
#include "support/LibreOfficeFalso.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <csignal>

namespace test {

LibreOfficeFalso::LibreOfficeFalso(Modo modo) : m_path(qgetenv("PATH"))
{
    const QString pids = m_dir.filePath("pids");
    // The script notes its own number before anything else, so even a run that fails at once is
    // counted.
    QByteArray guion = "#!/bin/sh\necho $$ >> '" + QFile::encodeName(pids) + "'\n";
    if (modo == Falla)
        guion += "exit 1\n";
    else if (modo == Cumple) {
        const QByteArray dir = QFile::encodeName(m_dir.path());
        // The run has already added its line to pids, so the first run gets n=1 and saves
        // copia1.docx, the numbering documentos() looks for.
        guion += "n=$(wc -l < '" + QFile::encodeName(pids) + "')\n";
        guion += "salida=; antes=\n";
        // After the loop ultimo holds the last argument, the document, and salida the argument
        // that followed --outdir, or nothing.
        guion += "for a; do ultimo=\"$a\"; [ \"$antes\" = --outdir ] && salida=\"$a\"; "
                 "antes=\"$a\"; done\n";
        guion += "echo \"$*\" >> '" + dir + "/args'\n";
        guion += "cp \"$ultimo\" '" + dir + "/copia'$n.docx\n";
        // A conversion leaves its "PDF" where asked: the document's own bytes.
        guion += "if [ -n \"$salida\" ]; then b=$(basename \"$ultimo\"); "
                 "cp \"$ultimo\" \"$salida/${b%.*}.pdf\"; fi\nexit 0\n";
    } else
        guion += "sleep 300 &\necho $! >> '" + QFile::encodeName(pids) + "'\nwait\n";
    QFile f(m_dir.filePath("soffice"));
    if (f.open(QIODevice::WriteOnly)) {
        f.write(guion);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The old PATH stays behind the directory because the script still needs wc, cp, basename and
    // sleep from it.
    qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_path);
}

LibreOfficeFalso::~LibreOfficeFalso()
{
    // Nothing of a failed test is left running either.
    for (const qint64 pid : procesos())
        ::kill(pid_t(pid), SIGKILL);
    qputenv("PATH", m_path);
}

QList<qint64> LibreOfficeFalso::procesos() const
{
    QList<qint64> l;
    QFile f(m_dir.filePath("pids"));
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray &linea : f.readAll().split('\n'))
            if (!linea.trimmed().isEmpty())
                l << linea.trimmed().toLongLong();
    return l;
}

QStringList LibreOfficeFalso::argumentos() const
{
    QStringList l;
    QFile f(m_dir.filePath("args"));
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray &linea : f.readAll().split('\n'))
            if (!linea.isEmpty()) {
                // The launcher's own options (profile, headless, no restore) go first.
                QStringList partes = QString::fromLocal8Bit(linea).split(QLatin1Char(' '));
                // Stops at the first word that is an action or has no dash: "--headless
                // --convert-to pdf a.docx" becomes "--convert-to pdf a.docx".
                while (!partes.isEmpty() && partes.constFirst().startsWith(QLatin1Char('-')) &&
                       partes.constFirst() != QLatin1String("--pt") &&
                       partes.constFirst() != QLatin1String("--convert-to"))
                    partes.removeFirst();
                l << partes.join(QLatin1Char(' '));
            }
    return l;
}

QStringList LibreOfficeFalso::documentos() const
{
    QStringList l;
    for (int i = 1; i <= procesos().size(); ++i)
        if (QFile::exists(m_dir.filePath(QStringLiteral("copia%1.docx").arg(i))))
            l << m_dir.filePath(QStringLiteral("copia%1.docx").arg(i));
    return l;
}

int LibreOfficeFalso::ejecuciones() const
{
    // The hanging launcher notes itself and its child.
    QFile f(m_dir.filePath("soffice"));
    const bool cuelga = f.open(QIODevice::ReadOnly) && f.readAll().contains("sleep");
    const int n = int(procesos().size());
    // Rounding up counts a run whose child is not noted yet: 1 or 2 numbers are one run, 3 or 4
    // are two.
    return cuelga ? (n + 1) / 2 : n;
}

bool LibreOfficeFalso::algunoVivo() const
{
    // A process sent SIGKILL is gone once the kernel has run it again: allow it a moment.
    const auto vivo = [this] {
        for (const qint64 pid : procesos()) {
            QFile estado(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!estado.open(QIODevice::ReadOnly))
                continue;
            // "pid (name) S ...": the state follows the closing parenthesis.
            const QByteArray s = estado.readAll();
            // The last parenthesis is sought because a process name may contain one itself. In
            // "123 (sleep) S 1" it is at 10 and the state at 12.
            const int p = s.lastIndexOf(')');
            if (p > 0 && p + 2 < s.size() && s.at(p + 2) != 'Z' && s.at(p + 2) != 'X')
                return true;
        }
        return false;
    };
    for (int i = 0; i < 100; ++i) {
        if (!vivo())
            return false;
        QThread::msleep(20);
    }
    return true;
}

bool LibreOfficeFalso::esperaArranque(int ms) const
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        // Two numbers mean that the launcher and its sleep have both been noted.
        if (procesos().size() >= 2)
            return true;
        QThread::msleep(20);
    }
    return false;
}

} // namespace test
