#pragma once
// The event log: log.txt in the data directory, shared by every workstation, written only
// when [Configuracion] DebugLog is 1 and kept to about a thousand lines.

#include <QDateTime>
#include <QString>
#include <QStringList>

// What the three header lines of a new log carry.
struct CabeceraLog
{
    QString titular;
    QString nif;
    QString titulo;
    QString version;
};

inline constexpr int kMaxLineasLog = 1000;

// The line of 60 hyphens that closes the header and every entry.
QString SeparadorLog();

// The three lines of one entry: "<computer> dd/mm/yyyy hh:MM <message>", the memory line
// and the separator.
QStringList EntradaLog(const QString &mensaje, const QDateTime &momento);

// Appends one entry to the file (created with the header when missing); past 1000 lines
// the oldest entry, the three lines after the header, goes. Answers false when the file
// could not be read or written: the log is then skipped, never an error.
bool EscribeLog(const QString &fichero, const CabeceraLog &cabecera, const QString &mensaje,
                const QDateTime &momento = QDateTime::currentDateTime());

// Appends one entry to DirDatos/log.txt when DebugLog is 1; does nothing otherwise. Needs
// only the configuration, so it also works before the main window exists.
void AnotaLog(const QString &mensaje);

// The workstation's name as the log shows it.
QString NombreEquipo();
// "Memoria: <total>M   Libre: <available>M", in whole MiB.
QString LineaMemoria();
