/*
 * Holds the rules for tasks that the agenda windows share: state and link names, alarm periods,
 * predefined task texts, bulk closing and the data of a linked record. Alarm periods come from one
 * generated list, and their texts serve as keys, so a period can be turned into an alarm time and
 * recognised again from it. Predefined texts live in one file per link kind under DirDatos. The
 * last two functions go straight to the database through DApp->Base().
 */
#include "messaging/agenda/Tarea.h"

#include "core/Configuracion.h"
#include "core/DApp.h"
#include "platform/db/Errors.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace {

// Each entry holds a text, minutes and days. Hours are stored as minutes, so "18 horas" is 1080,
// while periods from a day up use the days field with 0 minutes. The zero entry is optional
// because postponing by nothing would leave the alarm due.
QList<PlazoTarea> plazos(bool conCero)
{
    QList<PlazoTarea> l;
    if (conCero)
        l << PlazoTarea{QStringLiteral("0 minutos"), 0, 0};
    for (int m : {5, 10, 15, 30, 45})
        l << PlazoTarea{QStringLiteral("%1 minutos").arg(m), m, 0};
    l << PlazoTarea{QStringLiteral("1 hora"), 60, 0};
    for (int h = 2; h <= 12; ++h)
        l << PlazoTarea{QStringLiteral("%1 horas").arg(h), 60 * h, 0};
    l << PlazoTarea{QStringLiteral("18 horas"), 18 * 60, 0};
    l << PlazoTarea{QStringLiteral("1 día"), 0, 1};
    for (int d = 2; d <= 4; ++d)
        l << PlazoTarea{QStringLiteral("%1 días").arg(d), 0, d};
    l << PlazoTarea{QStringLiteral("1 semana"), 0, 7}
      << PlazoTarea{QStringLiteral("2 semanas"), 0, 14};
    return l;
}

} // namespace

// An unknown or empty code gives an empty name.
QString NombreEstadoTarea(const QString &estado)
{
    if (estado == QLatin1String("P"))
        return QStringLiteral("Pendiente");
    if (estado == QLatin1String("G"))
        return QStringLiteral("Gestionándose");
    if (estado == QLatin1String("T"))
        return QStringLiteral("Terminada");
    return {};
}

QString NombreEnlaceTarea(int enlace)
{
    switch (enlace) {
    case TareaPoliza:
        return QStringLiteral("Póliza");
    case TareaRecibo:
        return QStringLiteral("Recibo");
    case TareaSiniestro:
        return QStringLiteral("Siniestro");
    default:
        return {};
    }
}

// Each entry is "name=code"; the names and codes must stay in step with NombreEstadoTarea.
QStringList EstadosTarea()
{
    return {QStringLiteral("Gestionándose=G"), QStringLiteral("Pendiente=P"),
            QStringLiteral("Terminada=T")};
}

// Built on the first call and kept for the whole run, so the reference stays valid.
const QList<PlazoTarea> &PlazosAviso()
{
    static const QList<PlazoTarea> l = plazos(true);
    return l;
}

const QList<PlazoTarea> &PlazosPosponer()
{
    static const QList<PlazoTarea> l = plazos(false);
    return l;
}

// A text not in the list falls back to the first entry, "0 minutos", which puts the alarm at the
// start itself.
PlazoTarea PlazoAviso(const QString &texto)
{
    for (const PlazoTarea &p : PlazosAviso())
        if (p.texto == texto)
            return p;
    return PlazosAviso().first();
}

QDateTime CalculaAviso(const QDateTime &inicio, const QString &plazo)
{
    return PlazoAviso(plazo).antes(inicio);
}

// The reverse of CalculaAviso: it tries each period and wants an exact match. An alarm set 7
// minutes before the start fits no entry and gives an empty text, as does an invalid date.
QString PlazoDeAviso(const QDateTime &inicio, const QDateTime &aviso)
{
    if (!inicio.isValid() || !aviso.isValid())
        return {};
    for (const PlazoTarea &p : PlazosAviso())
        if (p.antes(inicio) == aviso)
            return p.texto;
    return {};
}

QString ArchivoTareasPredefinidas(int enlace)
{
    static const char *const nombres[] = {"cliente", "poliza", "recibo", "siniestro"};
    // Kinds outside 0 to 3 use the client file: 2 gives Tarea-predefinida-recibo.txt, while 7
    // gives Tarea-predefinida-cliente.txt.
    const int i = enlace >= 0 && enlace <= 3 ? enlace : 0;
    return QDir(DirDatos).filePath(
        QStringLiteral("Tarea-predefinida-%1.txt").arg(QString::fromLatin1(nombres[i])));
}

// A file that is missing or cannot be opened reads as empty text, so callers cannot tell it from
// an empty file.
QString LeeTextoTareasPredefinidas(int enlace)
{
    QFile f(ArchivoTareasPredefinidas(enlace));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(f.readAll());
}

// One task per line, trimmed and without blank lines: "Llamar", an empty line and "  Cobrar " give
// two entries, "Llamar" and "Cobrar".
QStringList LeeTareasPredefinidas(int enlace)
{
    QStringList l;
    for (const QString &linea : LeeTextoTareasPredefinidas(enlace).split(QLatin1Char('\n'))) {
        const QString t = linea.trimmed();
        if (!t.isEmpty())
            l << t;
    }
    return l;
}

// Replaces the whole file with the text. Unlike reading, a failure to open or write throws
// db::Error, so the caller has to be ready for it.
void EscribeTareasPredefinidas(int enlace, const QString &texto)
{
    const QString ruta = ArchivoTareasPredefinidas(enlace);
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text) ||
        f.write(texto.toUtf8()) < 0)
        throw db::Error(QStringLiteral("No se puede escribir el fichero ") + ruta);
}

// Closes the user's tasks that start up to the end of the given day and removes their alarms in
// the same statement, so a finished task does not stay due. The NULL test is needed because in SQL
// a NULL state is not matched by <> 'T'.
int PonerTareasTerminadas(int usuario, const QDate &hasta)
{
    return DApp->Base().exec(
        QStringLiteral("UPDATE tblTarea SET Estado = 'T', Aviso = :no, FechaHoraAviso = NULL "
                       "WHERE IDUsuario = :u AND (Estado IS NULL OR Estado <> 'T') "
                       "AND FechaHoraInicio <= :hasta"),
        {{QStringLiteral(":no"), false},
         {QStringLiteral(":u"), usuario},
         {QStringLiteral(":hasta"), QDateTime(hasta, QTime(23, 59, 59))}});
}

// Fills the label, number and risk of the linked record. The outer joins keep the number even when
// the policy or its Patrimo row is absent. Other kinds return empty data without a query.
DatosEnlaceTarea LeeEnlaceTarea(int enlace, int id)
{
    DatosEnlaceTarea d;
    QString sql;
    switch (enlace) {
    case TareaPoliza:
        d.etiqueta = QStringLiteral("Nº póliza cía");
        sql = QStringLiteral("SELECT pol.Poliza, pat.Patrimonio FROM Poliza pol "
                             "LEFT OUTER JOIN Patrimo pat ON pat.IDPatrimonio = pol.IDPatrimonio "
                             "WHERE pol.Codigo = :id");
        break;
    case TareaRecibo:
        d.etiqueta = QStringLiteral("Nº recibo cía");
        sql = QStringLiteral("SELECT rec.RecCia, pat.Patrimonio FROM Recibo rec "
                             "LEFT OUTER JOIN Poliza pol ON pol.Codigo = rec.Poliza "
                             "LEFT OUTER JOIN Patrimo pat ON pat.IDPatrimonio = pol.IDPatrimonio "
                             "WHERE rec.Codigo = :id");
        break;
    case TareaSiniestro:
        d.etiqueta = QStringLiteral("Nº siniestro cía");
        sql = QStringLiteral("SELECT SinCia, Riesgo FROM Siniestr WHERE Codigo = :id");
        break;
    default:
        return d;
    }
    // Every statement above must select the number first and the risk second, since they are read
    // by position. If the record no longer exists, the label is set but both values stay empty.
    const db::ResultSet r = DApp->Base().select(sql, {{QStringLiteral(":id"), id}});
    if (!r.rows.isEmpty()) {
        d.numero = r.rows[0].value(0).toString();
        d.riesgo = r.rows[0].value(1).toString();
    }
    return d;
}
