// Pictures of the agenda's windows and listings, for a look.

#include "FixtureAgenda.h"

#include "core/inicio/FormInicio.h"
#include "messaging/agenda/FormCalendario.h"
#include "messaging/agenda/FormDlgTarea.h"
#include "messaging/agenda/FormTareaInforme.h"
#include "messaging/agenda/FormVenTareaAviso.h"
#include "messaging/agenda/QRTarea.h"
#include "platform/db/Query.h"
#include "platform/report/DatasetRows.h"

#include "platform/ui/MdiHelpers.h"
#include "platform/ui/Planificador.h"

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

namespace {

// Adds nothing to the fixture; a type of its own gives the pictures a suite that can be run or
// left out by name.
class CapturasAgendaTest : public test::AgendaFixture
{
};

// Writes the rows first, then opens each window in turn inside one main window and saves its
// picture. The order counts: the notice window needs alarms already past, and the listing reads
// the query of the report window.
TEST_P(CapturasAgendaTest, VentanasDeLaAgenda)
{
    // The suite runs once per database dialect, and the pictures would come out over the same
    // files.
    if (GetParam() != db::Dialect::SQLite)
        GTEST_SKIP() << "una captura basta";
    const QString carpeta = QStringLiteral(TRAMONTA_BINARY_DIR "/shots");
    QDir().mkpath(carpeta);
    // Pending layout and painting are processed before the grab. Besides saving, it fails if a
    // label is cut off, naming the picture and the labels; being EXPECT checks, they let the
    // remaining pictures be made.
    auto graba = [&](QWidget &w, const QString &nombre) {
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(carpeta + "/" + nombre));
        EXPECT_TRUE(test::RotulosCortados(&w).isEmpty())
            << nombre.toStdString() << ": " << test::RotulosCortados(&w).join(", ").toStdString();
    };
    const QDate hoy = QDate::currentDate();
    // Task 1 points to this policy through enlace 1 and codigo 3, and both share client 7.
    DApp->Base().exec("INSERT INTO Poliza (Codigo, Poliza, Tomador) VALUES (3, 'PL-2026-118', 7)");
    tarea({.id = 1,
           .texto = "Llamar para la renovación",
           .inicio = QDateTime(hoy, QTime(9, 0)),
           .cliente = 7,
           .enlace = 1,
           .codigo = 3});
    tarea({.id = 2,
           .texto = "Visita al taller",
           .inicio = QDateTime(hoy, QTime(9, 30)),
           .propietario = 1,
           .asignado = 2});
    tarea({.id = 3,
           .texto = "Enviar presupuesto",
           .inicio = QDateTime(hoy.addDays(1), QTime(11, 0)),
           .estado = "T"});
    tarea({.id = 4,
           .texto = "Revisar siniestro",
           .inicio = QDateTime(hoy.addDays(2), QTime(16, 0)),
           .propietario = 2,
           .asignado = 1,
           .estado = "G",
           .aviso = QDateTime::currentDateTime().addSecs(-60)});
    // Started 90 minutes ago with its alarm 100 minutes ago, so it is overdue at the first tick.
    tarea({.id = 5,
           .texto = "Cobrar recibo pendiente",
           .inicio = QDateTime::currentDateTime().addSecs(-5400),
           .aviso = QDateTime::currentDateTime().addSecs(-6000),
           .cliente = 7});

    TFormInicio inicio;
    inicio.resize(1400, 900);
    inicio.show();
    auto *agenda = new TFormCalendario;
    inicio.MuestraHija(agenda);
    ui::mdiSubWindowOf(agenda)->resize(1400, 780);
    // Brings the tasks of 9:00 and 9:30 into the picture.
    agenda->Planner->muestraHora(8);
    graba(*ui::mdiSubWindowOf(agenda), "agenda.png");

    // The clock's handler is called by hand, so the notice window is there without waiting for the
    // timer.
    inicio.TImerRelojTimer();
    auto *aviso = inicio.findChild<TFormVenTareaAviso *>("FormVenTareaAviso");
    ASSERT_NE(aviso, nullptr);
    // The pending-actions assistant of the first show took the focus and sent it down.
    ui::mdiSubWindowOf(aviso)->showNormal();
    graba(*ui::mdiSubWindowOf(aviso), "avisos.png");

    TFormDlgTarea d;
    ASSERT_TRUE(d.AbreTarea(1));
    d.show();
    graba(d, "tarea.png");

    auto *informe = new TFormTareaInforme;
    inicio.MuestraHija(informe);
    ui::mdiSubWindowOf(informe)->resize(1400, 780);
    // Runs before the listing below, which takes its rows from this form's qTarea; the form has to
    // stay open until then.
    informe->AplicarFiltro();
    graba(*ui::mdiSubWindowOf(informe), "informe-tareas.png");

    report::DatasetRows filas(*informe->qTarea);
    TQRTareaInformeListado l(&filas);
    l.prepare();
    EXPECT_TRUE(l.prepared()->pageImage(0, 100).save(carpeta + "/listado-tareas.png"));
    TQRTarListado t(hoy);
    t.prepare();
    EXPECT_TRUE(t.prepared()->pageImage(0, 100).save(carpeta + "/informe-tareas-dia.png"));
    // The child windows are closed and their events processed while the main window still exists.
    inicio.MDIArea->closeAllSubWindows();
    test::espera();
}

TRAMONTA_APP_TEST_SUITE(CapturasAgendaTest);

} // namespace
