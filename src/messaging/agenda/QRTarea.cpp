/*
 * Builds two printed task listings that share one page header. Each constructor sets its title,
 * fills its own Filas, attaches it as the data set and then lays out the bands, so printing works
 * on rows held by the report itself. One report queries the tasks of a day, the other copies rows
 * it is given. The functions at the end wrap each constructor in a factory, so no query or copy is
 * made until the report is created.
 */
#include "messaging/agenda/QRTarea.h"

#include "core/DApp.h"
#include "reference/QRCia.h"

using report::BandType;
using report::SysDataKind;

namespace {

// Letterhead, title, the model line when given and the page of pages.
void cabecera(report::Report &r, const QString &modelo)
{
    // The model line starts at 26 and is 5 high, ending at 31, so the band grows from 28 to 32
    // when there is one. The title is read here, so it must be set before this is called.
    report::Band &ph = r.addBand(BandType::PageHeader, modelo.isEmpty() ? 28 : 32,
                                 QStringLiteral("PageHeaderBand"));
    MembreteInforme(r, ph);
    ph.hline(0, 17, 190);
    ph.label(0, 19, 120, 7, r.title).named(QStringLiteral("QRLabelTitulo")).bold().size(12);
    if (!modelo.isEmpty())
        ph.label(0, 26, 120, 5, modelo).named(QStringLiteral("QRLabelModelo"));
    ph.sysData(130, 20, 60, 5, SysDataKind::PageNumberOfCount)
        .prefix(QStringLiteral("Página: "))
        .right();
}

} // namespace

// The names given to Filas fix the column order that addRow must follow below.
TQRTarListado::TQRTarListado(const QDate &dia)
    : Filas(QStringList{"IDTarea", "Dia", "FechaHoraInicio", "FechaHoraFin", "Tarea"})
{
    name = QStringLiteral("TQRTarListado");
    title = QStringLiteral("Informe tareas");
    description = QStringList{QStringLiteral("Listado")};
    printIfEmpty = false;
    // Both bounds are inclusive, from 00:00:00 to 23:59:59 of the day, so a task starting at the
    // next midnight is left out. IDTarea settles the order of tasks with the same start.
    const db::ResultSet r = DApp->Base().select(
        QStringLiteral("SELECT IDTarea, FechaHoraInicio, FechaHoraFin, Tarea FROM tblTarea "
                       "WHERE FechaHoraInicio >= :desde AND FechaHoraInicio <= :hasta "
                       "ORDER BY FechaHoraInicio, IDTarea"),
        {{QStringLiteral(":desde"), QDateTime(dia, QTime(0, 0))},
         {QStringLiteral(":hasta"), QDateTime(dia, QTime(23, 59, 59))}});
    for (const auto &f : r.rows) {
        // Dia holds the date without the time, so tasks at 09:00 and 16:30 share one group.
        // Grouping on FechaHoraInicio would start a new group at every different time.
        const QDateTime inicio = f.value(1).toDateTime();
        Filas.addRow({f.value(0), inicio.date(), inicio, f.value(2).toDateTime(), f.value(3)});
    }
    setDataSet(&Filas);
    cabecera(*this, {});

    report::Band &g = addGroup(QStringLiteral("Dia"), 8, 0, QStringLiteral("GroupHeaderDia"));
    g.field(0, 1.5, 40, 5, QStringLiteral("FechaHoraInicio"))
        .format(QStringLiteral("dd/mm/yyyy"))
        .bold();
    g.hline(0, 7, 190);
    report::Band &d = addBand(BandType::Detail, 5, QStringLiteral("DetailBand"));
    // In these formats nn stands for minutes, while mm in the group heading is the month.
    d.field(0, 0.5, 12, 4, QStringLiteral("FechaHoraInicio"))
        .format(QStringLiteral("hh:nn"))
        .size(8);
    d.field(13, 0.5, 12, 4, QStringLiteral("FechaHoraFin")).format(QStringLiteral("hh:nn")).size(8);
    d.field(28, 0.5, 162, 4, QStringLiteral("Tarea")).size(8);
    report::Band &s = addBand(BandType::Summary, 9, QStringLiteral("SummaryBand"));
    s.hline(0, 1, 190);
    s.label(0, 2.5, 30, 5, QStringLiteral("TOTAL INFORME")).bold();
    s.label(150, 2.5, 10, 5, QStringLiteral("Nº")).bold();
    s.expression(160, 2.5, 30, 5, QStringLiteral("COUNT"))
        .format(QStringLiteral("0"))
        .right()
        .bold();
}

TQRTareaInformeListado::TQRTareaInformeListado(report::RowSource *lista)
{
    name = QStringLiteral("TQRTareaInformeListado");
    title = QStringLiteral("Listado tareas");
    description = QStringList{QStringLiteral("Listado")};
    page.setMargins(10);
    printIfEmpty = true;
    // Without a source Filas stays empty, and the layout below is built all the same.
    if (lista)
        lista->copyRowsTo(Filas);
    setDataSet(&Filas);
    cabecera(*this, description.first());

    struct Columna
    {
        double x, w;
        const char *titulo, *campo;
    };
    // One entry places both the heading and the field, so the two cannot drift apart. Each column
    // starts 1 after the previous one ends, and the last ends at 173 + 17 = 190, the length of the
    // rule. A width changed here means moving the columns after it.
    const Columna columnas[] = {
        {0, 11, "Nº tarea", "IDTarea"},       {12, 25, "Fecha hora inicio", "FechaHoraInicio"},
        {38, 48, "Tarea", "Tarea"},           {87, 16, "Asignado", "UsuarioAsignado"},
        {104, 16, "Creado", "UsuarioCreado"}, {121, 31, "Cliente", "Cliente"},
        {153, 19, "Estado", "EstadoNombre"},  {173, 17, "Relacionada", "EnlaceNombre"}};
    report::Band &ch = addBand(BandType::ColumnHeader, 7, QStringLiteral("ColumnHeaderBand"));
    // The height of 9 holds two lines of 4: the row's fields at 0.5 and the end time at 4.5.
    report::Band &d = addBand(BandType::Detail, 9, QStringLiteral("DetailBand"));
    for (const Columna &c : columnas) {
        ch.label(c.x, 1, c.w, 4, QString::fromUtf8(c.titulo)).bold().size(7);
        d.field(c.x, 0.5, c.w, 4, QString::fromLatin1(c.campo)).size(7);
    }
    ch.hline(0, 6, 190);
    // The end under the start.
    d.field(12, 4.5, 25, 4, QStringLiteral("FechaHoraFin")).size(7);
}

// The day is captured by value, so the factory can outlive the caller's variable.
report::ReportClass ClaseTarListado(const QDate &dia)
{
    return {QStringLiteral("TQRTarListado"),
            [dia] { return std::unique_ptr<report::Report>(new TQRTarListado(dia)); }};
}

// Only the pointer is captured. The source must still exist when the report is created, and the
// rows printed are those it holds at that moment.
report::ReportClass ClaseTareaInformeListado(report::RowSource *lista)
{
    return {QStringLiteral("TQRTareaInformeListado"),
            [lista] { return std::unique_ptr<report::Report>(new TQRTareaInformeListado(lista)); }};
}
