#pragma once
// Agenda tasks: the link codes of a task, the state names, the alarm lead times and
// postponements, the predefined task texts kept in the data directory, and the bulk
// finishing of a user's pending tasks.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

// The record a task concerns (tblTarea.IDEnlace); ID holds its code.
enum EnlaceTarea { TareaSinEnlace = 0, TareaPoliza = 1, TareaRecibo = 2, TareaSiniestro = 3 };

// "Pendiente", "Gestionándose", "Terminada" for "P", "G", "T"; empty otherwise.
QString NombreEstadoTarea(const QString &estado);
// "Póliza", "Recibo", "Siniestro" for links 1 to 3; empty otherwise.
QString NombreEnlaceTarea(int enlace);
// The state drop-down's pairs: "Gestionándose=G", "Pendiente=P", "Terminada=T".
QStringList EstadosTarea();

// A lead time or postponement of the drop-downs ("10 minutos", "1 día"...).
struct PlazoTarea
{
    QString texto;
    int minutos = 0;
    int dias = 0; // whole days go by the calendar, so that "1 día" keeps the hour
    QDateTime antes(const QDateTime &t) const { return t.addDays(-dias).addSecs(-60LL * minutos); }
    QDateTime despues(const QDateTime &t) const { return t.addDays(dias).addSecs(60LL * minutos); }
};
// The alarm leads, "0 minutos" first; the postponements are the same without it.
const QList<PlazoTarea> &PlazosAviso();
const QList<PlazoTarea> &PlazosPosponer();
// The lead named by the text; "0 minutos" for an unknown text.
PlazoTarea PlazoAviso(const QString &texto);
// The alarm time of a task: its start minus the lead.
QDateTime CalculaAviso(const QDateTime &inicio, const QString &plazo);
// The lead that puts the alarm of a task starting at inicio at aviso; empty when none does
// (an alarm postponed, or none at all).
QString PlazoDeAviso(const QDateTime &inicio, const QDateTime &aviso);

// The predefined-text file of a link kind in the data directory.
QString ArchivoTareasPredefinidas(int enlace);
// Its lines without blanks; a missing file reads as no texts.
QStringList LeeTareasPredefinidas(int enlace);
QString LeeTextoTareasPredefinidas(int enlace);
// Writes the file (UTF-8); throws db::Error when it cannot be written.
void EscribeTareasPredefinidas(int enlace, const QString &texto);

// Finishes, in one statement, the user's own tasks not yet finished that start up to the
// day's end, and takes their alarms away; answers how many changed.
int PonerTareasTerminadas(int usuario, const QDate &hasta);

// The insurer's number and the insured object of a task's linked record, with the label of
// the number ("Nº póliza cía"...); all empty when there is no such record.
struct DatosEnlaceTarea
{
    QString etiqueta, numero, riesgo;
};
DatosEnlaceTarea LeeEnlaceTarea(int enlace, int id);
