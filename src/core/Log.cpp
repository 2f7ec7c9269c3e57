/*
 * Keeps a plain text log by rewriting the whole file for each entry. AnotaLog checks the setting
 * and hands the configured names to EscribeLog, which loads the existing lines or starts a header,
 * adds the three lines from EntradaLog, trims and saves. Header and entries are three lines each,
 * and the trimming relies on that.
 */
#include "Log.h"

#include "core/Configuracion.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSysInfo>
#include <QTextStream>

QString SeparadorLog()
{
    return QString(60, QLatin1Char('-'));
}

QString NombreEquipo()
{
    const QString nombre = qEnvironmentVariable("COMPUTERNAME");
    return nombre.isEmpty() ? QSysInfo::machineHostName() : nombre;
}

QString LineaMemoria()
{
    // Whole MiB of physical memory, total and available, as the kernel reports them.
    qint64 totalKb = 0, libreKb = 0;
    // If the file cannot be opened both figures stay 0 and the line is still produced, so an entry
    // keeps its three lines.
    QFile f(QStringLiteral("/proc/meminfo"));
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QStringList lineas = QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'));
        for (const QString &l : lineas) {
            const QStringList p = l.simplified().split(QLatin1Char(' '));
            if (p.size() < 2)
                continue;
            if (p[0] == QLatin1String("MemTotal:"))
                totalKb = p[1].toLongLong();
            else if (p[0] == QLatin1String("MemAvailable:"))
                libreKb = p[1].toLongLong();
        }
    }
    // The kernel counts in kB and the division cuts: 16303428 gives 15921M.
    return QStringLiteral("Memoria: %1M   Libre: %2M").arg(totalKb / 1024).arg(libreKb / 1024);
}

QStringList EntradaLog(const QString &mensaje, const QDateTime &momento)
{
    // An entry is three lines: a message of several lines is written on one.
    static const QRegularExpression saltos(QStringLiteral("\\s*[\\r\\n]+\\s*"));
    return {NombreEquipo() + QLatin1Char(' ') +
                momento.toString(QStringLiteral("dd/MM/yyyy hh:mm")) + QLatin1Char(' ') +
                QString(mensaje).replace(saltos, QStringLiteral(" ")),
            LineaMemoria(), SeparadorLog()};
}

bool EscribeLog(const QString &fichero, const CabeceraLog &cabecera, const QString &mensaje,
                const QDateTime &momento)
{
    QStringList lineas;
    QFile actual(fichero);
    if (actual.exists()) {
        if (!actual.open(QIODevice::ReadOnly))
            return false;
        QString texto = QString::fromUtf8(actual.readAll());
        actual.close();
        texto.remove(QLatin1Char('\r'));
        // Without this cut the split would yield an empty last line, leaving a blank line before
        // the new entry and shifting the groups of three.
        if (texto.endsWith(QLatin1Char('\n')))
            texto.chop(1);
        if (!texto.isEmpty())
            lineas = texto.split(QLatin1Char('\n'));
    } else {
        lineas << cabecera.titular + QStringLiteral("  ") + cabecera.nif
               << cabecera.titulo + QLatin1Char(' ') + cabecera.version << SeparadorLog();
    }

    lineas << EntradaLog(mensaje, momento);
    // Index 3 is the first line after the header. With 332 entries the file has 999 lines; one
    // more makes 1002, and dropping the oldest returns it to 999.
    if (lineas.size() > kMaxLineasLog)
        lineas.remove(3, qMin(3, lineas.size() - 3));

    // QSaveFile writes to a temporary file and replaces the log on commit, so a failure leaves the
    // old log whole. A failed write also makes commit answer false, which is why the writes are
    // not checked one by one.
    QSaveFile nuevo(fichero);
    if (!nuevo.open(QIODevice::WriteOnly))
        return false;
    nuevo.write(lineas.join(QLatin1Char('\n')).toUtf8());
    nuevo.write("\n");
    return nuevo.commit();
}

void AnotaLog(const QString &mensaje)
{
    if (DebugLog != 1)
        return;
    EscribeLog(DirDatos + QStringLiteral("/log.txt"),
               {NombreTitular, NifMediador, TituloAplicacion, VersionAplicacion}, mensaje);
}
