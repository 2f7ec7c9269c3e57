// The agenda: the rows of the days shown by user and state, the look of the items, deleting
// by the owner only, finishing pending tasks up to a date, and the day's listing.

#include "FixtureAgenda.h"

#include "messaging/agenda/FormCalendario.h"
#include "messaging/agenda/FormDlgTarea.h"
#include "messaging/agenda/QRTarea.h"
#include "messaging/agenda/Tarea.h"
#include "platform/report/ReportPrinter.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBDateTimeEdit.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Planificador.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Rows are dated from hoy because the form is expected to open with today in its first column. A
// fixed date would soon fall outside the days shown.
class AgendaTest : public test::AgendaFixture
{
protected:
    const QDate hoy = QDate::currentDate();
    // On the hour: el(1, 10) is tomorrow at 10:00, and el(-1, 0) is the midnight that begins
    // yesterday.
    QDateTime el(int dias, int hora) const { return QDateTime(hoy.addDays(dias), QTime(hora, 0)); }
    // Applies the state filter, reloads and returns the keys sorted, so a comparison doesn't
    // depend on the planner's own order. The state is the row of the drop-down: 0 for Todas, 1 for
    // pending, 2 for finished.
    QList<qint64> mostradas(TFormCalendario &f, int estado)
    {
        f.ComboBoxEstado->setCurrentIndex(estado);
        f.Actualizar();
        QList<qint64> l;
        for (const ui::ElementoPlanificador &e : f.Planner->elementos())
            l << e.clave;
        std::sort(l.begin(), l.end());
        return l;
    }
    // Finds an item among those now loaded, or nullptr if the filter or the days leave it out. The
    // pointer leads into the planner's list, so ask again after a reload.
    const ui::ElementoPlanificador *elemento(TFormCalendario &f, qint64 clave)
    {
        for (const ui::ElementoPlanificador &e : f.Planner->elementos())
            if (e.clave == clave)
                return &e;
        return nullptr;
    }
};

// A task is shown when user 1 owns it or has it assigned, which leaves out task 6. With five days
// shown, days 0 to 4 count, so task 7 on day 5 is the first one beyond the end.
TEST_P(AgendaTest, FiltroPorUsuarioYEstado)
{
    tarea({.id = 1, .inicio = el(0, 9), .estado = "P", .cliente = 7});
    tarea({.id = 2, .inicio = el(1, 10), .estado = "G"});
    tarea({.id = 3, .inicio = el(2, 11), .estado = "T"});
    tarea({.id = 4, .inicio = el(0, 12), .propietario = 2, .asignado = 1}); // for me
    tarea({.id = 5, .inicio = el(0, 13), .propietario = 1, .asignado = 2}); // mine, for him
    tarea({.id = 6, .inicio = el(0, 14), .propietario = 2, .asignado = 2}); // not mine
    tarea({.id = 7, .inicio = el(5, 9)});                                   // after the days
    tarea({.id = 8, .inicio = el(-1, 9)});                                  // before them
    TFormCalendario f;
    EXPECT_EQ(f.Planner->dias(), 5);
    EXPECT_EQ(f.Planner->minutosFranja(), 30);
    EXPECT_EQ(f.ComboBoxEstado->currentText(), QStringLiteral("Todas"));
    EXPECT_TRUE(f.windowTitle().startsWith(QStringLiteral(" ANA - ")));
    EXPECT_EQ(mostradas(f, 0), (QList<qint64>{1, 2, 3, 4, 5}));
    EXPECT_EQ(mostradas(f, 1), (QList<qint64>{1, 4, 5})) << "G only under Todas";
    EXPECT_EQ(mostradas(f, 2), (QList<qint64>{3}));

    // The previous call left just the finished task loaded; back to Todas, or the lookups of tasks
    // 1, 4 and 5 below would give nullptr.
    mostradas(f, 0);
    const ui::ElementoPlanificador *e1 = elemento(f, 1);
    ASSERT_TRUE(e1);
    EXPECT_EQ(e1->asunto, QStringLiteral("Llamar (Pendiente)"));
    EXPECT_EQ(e1->notas, QStringLiteral("García López, Ana"));
    EXPECT_EQ(e1->colorFondo, QColor(Qt::white));
    EXPECT_NE(e1->colorTitulo, QColor(Qt::lightGray)) << "created by another, for me";
    EXPECT_NE(elemento(f, 4)->colorTitulo, QColor(Qt::lightGray));
    EXPECT_EQ(elemento(f, 5)->colorTitulo, QColor(Qt::lightGray)) << "assigned to another";
    EXPECT_EQ(elemento(f, 3)->colorFondo, QColor(0xc0, 0xc0, 0xc0)) << "finished";
    // The locale is spelled out so that the expected day name is Spanish whatever the machine's
    // language.
    EXPECT_EQ(f.Planner->textoCabecera(0),
              QLocale(QLocale::Spanish, QLocale::Spain).toString(hoy, "dddd dd/MM"));

    // The menu of an item: client entries with a client, the related entry by its link.
    f.Planner->selecciona(1);
    EXPECT_TRUE(f.ActionCliente->isVisible());
    EXPECT_FALSE(f.ActionRelacionado->isVisible());
    f.Planner->selecciona(2);
    EXPECT_FALSE(f.ActionCliente->isVisible());
}

// Task 1 is assigned to the current user but owned by LUIS: being its assignee isn't enough, and
// the refusal comes as a message with the row kept. Task 2 is the user's own, so the outcome
// depends on the answer to the question.
TEST_P(AgendaTest, SoloElPropietarioElimina)
{
    tarea({.id = 1, .texto = "Visita", .inicio = el(0, 9), .propietario = 2, .asignado = 1});
    tarea({.id = 2, .texto = "Cobro", .inicio = el(0, 10)});
    TFormCalendario f;
    f.Planner->selecciona(1);
    f.Eliminar();
    EXPECT_EQ(ultimo(), QStringLiteral("Tarea 'Visita' pertenece al usuario 'LUIS'. Sólo él puede "
                                       "eliminada."));
    EXPECT_EQ(valor(1, "IDTarea").toInt(), 1);
    f.Planner->selecciona(2);
    respuestas = {ui::No};
    f.Eliminar();
    EXPECT_EQ(ultimo(), QStringLiteral("Se va a eliminar tarea 'Cobro'. ¿Continuar?"));
    EXPECT_EQ(valor(2, "IDTarea").toInt(), 2);
    respuestas = {ui::Yes};
    f.Planner->selecciona(2);
    f.Eliminar();
    // With no row left the query gives an invalid QVariant, which is how the deletion shows.
    EXPECT_FALSE(valor(2, "IDTarea").isValid());
    EXPECT_EQ(f.Planner->elementos().size(), 1);
}

// The date chosen counts to the end of its day: with day -2, task 2 at 23:59 is finished and task
// 3, one minute later at 00:00, is not. Task 4 is early enough but owned by user 2, so having it
// assigned doesn't let user 1 finish it.
TEST_P(AgendaTest, PonerTareasTerminadasHastaUnaFecha)
{
    tarea({.id = 1, .inicio = el(-3, 9), .aviso = el(-3, 8)});
    tarea({.id = 2, .inicio = el(-2, 23).addSecs(3540), .estado = "G"}); // 23:59 of that day
    tarea({.id = 3, .inicio = el(-1, 0)});                               // the next day
    tarea({.id = 4, .inicio = el(-3, 9), .propietario = 2, .asignado = 1});
    TFormCalendario f;
    // "No" changes nothing; "Sí" finishes up to the date chosen.
    ui::setModalHook([](QDialog &d) { d.findChild<QPushButton *>("ButtonNo")->click(); });
    f.PonerTareasTerminadas();
    EXPECT_EQ(valor(1, "Estado").toString(), QStringLiteral("P"));
    // Replaces the hook that pressed "No", which would otherwise answer this second dialog too.
    ui::setModalHook([this](QDialog &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Poner tareas finalizadas"));
        d.findChild<QDateEdit *>("DateEditHasta")->setDate(hoy.addDays(-2));
        d.findChild<QPushButton *>("ButtonSi")->click();
    });
    f.PonerTareasTerminadas();
    EXPECT_EQ(ultimo(), QStringLiteral("Proceso finalizado."));
    // Finishing also clears the alarm: task 1 had one to lose, task 2 had none, and both must end
    // alike.
    for (int id : {1, 2}) {
        EXPECT_EQ(valor(id, "Estado").toString(), QStringLiteral("T")) << id;
        EXPECT_FALSE(valor(id, "Aviso").toBool()) << id;
        EXPECT_TRUE(valor(id, "FechaHoraAviso").isNull()) << id;
    }
    EXPECT_EQ(valor(3, "Estado").toString(), QStringLiteral("P")) << "after the day";
    EXPECT_EQ(valor(4, "Estado").toString(), QStringLiteral("P")) << "someone else's";
}

// "Nueva" task at 23:57 of tomorrow (its end becomes 00:07 of the day after), then its start
// back to 19:15 and "Guardar": the agenda draws it from 19:15 to midnight on its own day and
// from midnight to 00:07 on the next.
TEST_P(AgendaTest, TareaPasadaLaMedianocheSeDibujaEnCadaDia)
{
    // Tomorrow, so that both the task's day and the next one are among the five columns shown.
    const QDate dia = hoy.addDays(1);
    TFormCalendario f;
    // The form needs a real size on screen, since the rectangles checked below come from its
    // layout.
    f.resize(1400, 900);
    f.show();
    test::espera();
    // Replaces the whole text of a box as a user would. The final Tab matters: the typed value is
    // taken when the box is left.
    const auto teclea = [](ui::DBDateTimeEdit *caja, const QDateTime &v) {
        QTest::mouseClick(caja->findChild<QLineEdit *>(), Qt::LeftButton);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), v.toString("dd/MM/yyyy HH:mm"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        test::espera();
    };
    // Proves that the dialog was opened; without it, the checks inside the hook could be skipped
    // unnoticed.
    bool visto = false;
    ui::setModalHook([&](QDialog &dlg) {
        auto &d = dynamic_cast<TFormDlgTarea &>(dlg);
        // The keys go to the application's focus widget, so the dialog must be the active window
        // before typing.
        QApplication::setActiveWindow(&d);
        test::espera();
        test::Escribe(d.ComboTarea, QStringLiteral("Guardia"));
        // A start moved past the end pushes the end to ten minutes after it: 23:57 gives 00:07 of
        // the next day.
        teclea(d.DateTimeInicio, QDateTime(dia, QTime(23, 57)));
        EXPECT_EQ(d.DateTimeFin->dateTime(), QDateTime(dia.addDays(1), QTime(0, 7)));
        // 19:15 is still before that end, so the end stays and the task now lasts 4 hours 52
        // minutes.
        teclea(d.DateTimeInicio, QDateTime(dia, QTime(19, 15)));
        EXPECT_EQ(d.DateTimeFin->dateTime(), QDateTime(dia.addDays(1), QTime(0, 7)));
        QTest::mouseClick(d.ButtonGuardar, Qt::LeftButton);
        visto = true;
    });
    f.ActionNueva->trigger();
    test::espera();
    ASSERT_TRUE(visto);
    EXPECT_TRUE(mensajes.empty()) << ultimo().toStdString();
    // The table had no tasks of this test before, so the highest number is the one just saved.
    const int id = DApp->Base().scalar("SELECT MAX(IDTarea) FROM tblTarea").toInt();
    ASSERT_GT(id, 0);
    EXPECT_EQ(valor(id, "FechaHoraFin").toDateTime(), QDateTime(dia.addDays(1), QTime(0, 7)));

    const QList<QRect> piezas = f.Planner->rectangulosDe(id);
    ASSERT_EQ(piezas.size(), 2);
    const int alto = f.Planner->rejilla()->height();
    // Height in the grid for a time of day, with the full height standing for 24 hours: 19:15 is
    // minute 1155 of 1440, about 80% of the way down.
    const auto y = [&](const QTime &t) { return alto * (t.hour() * 60 + t.minute()) / (24 * 60); };
    // Under the header of its day: tomorrow is the second column.
    const auto bajo = [&](const QRect &pieza, int columna) {
        // The pieces are in the grid's coordinates and the headers in the planner's, so the piece
        // is moved to the planner's before their sides are compared.
        const QRect r = pieza.translated(f.Planner->rejilla()->mapTo(f.Planner, QPoint(0, 0)));
        const QRect c = f.Planner->rectanguloCabecera(columna);
        return c.left() <= r.left() && r.right() <= c.right();
    };
    // Its own day: from 19:15 to the day's end.
    EXPECT_TRUE(bajo(piezas[0], 1));
    // Three pixels of slack cover rounding and borders; QRect::bottom() itself is one less than
    // the top plus the height.
    EXPECT_NEAR(piezas[0].top(), y(QTime(19, 15)), 3);
    EXPECT_NEAR(piezas[0].bottom(), alto, 3);
    // The next day: from midnight.
    EXPECT_TRUE(bajo(piezas[1], 2));
    EXPECT_NEAR(piezas[1].top(), 0, 3);
    EXPECT_EQ(f.Planner->rectanguloDe(id), piezas[0]);
}

// The listing takes its day as an argument, so a fixed date serves here. Task 2 belongs wholly to
// user 2 and is still expected: the listing isn't limited to the current user. The 09:30 task is
// inserted before the 08:00 one, so the order checked at the end comes from the start time, not
// from the number.
TEST_P(AgendaTest, ListadoDelPrimerDia)
{
    const QDate dia(2026, 3, 2);
    tarea({.id = 1, .texto = "Revisar póliza", .inicio = QDateTime(dia, QTime(9, 30))});
    tarea({.id = 2,
           .texto = "Llamar a Luis",
           .inicio = QDateTime(dia, QTime(8, 0)),
           .propietario = 2,
           .asignado = 2});
    tarea({.id = 3, .texto = "Otro día", .inicio = QDateTime(dia.addDays(1), QTime(8, 0))});
    TQRTarListado r(dia);
    r.prepare();
    QTemporaryDir dir;
    const QString pdf = dir.filePath("tareas.pdf");
    report::ReportPrinter p(r.prepared(), -1);
    p.setOutputFile(pdf);
    p.print();
    const QString texto = test::textoPdf(pdf);
    // 08:30 is the end of the 08:00 task, which the fixture makes half an hour long.
    for (const char *t : {"Informe tareas", "02/03/2026", "08:00", "08:30", "Llamar a Luis",
                          "09:30", "Revisar póliza", "TOTAL INFORME", "Página: 1 / 1"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
    EXPECT_FALSE(texto.contains("Otro día"));
    // indexOf gives -1 for a missing text, which could pass this comparison; the loop above is
    // what shows that both are there.
    EXPECT_LT(texto.indexOf("Llamar a Luis"), texto.indexOf(QString::fromUtf8("Revisar póliza")));
    EXPECT_FALSE(TQRTarListado(dia.addDays(5)).printIfEmpty);
}

TRAMONTA_APP_TEST_SUITE(AgendaTest);

} // namespace
