// The task notices with the main window's clock set by the test: created when alarms fall
// due, raised only when their number grows, freed when none is due; the due texts,
// postponing (kept by a later save of the task) and the rights of "Ir a ...".

#include "FixtureAgenda.h"

#include "core/Permisos.h"
#include "core/inicio/FormInicio.h"
#include "messaging/agenda/FormDlgTarea.h"
#include "messaging/agenda/FormVenTareaAviso.h"
#include "platform/db/Table.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/MdiHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class AvisosTest : public test::AgendaFixture
{
protected:
    void TearDown() override
    {
        inicio.reset();
        test::AgendaFixture::TearDown();
    }
    TFormInicio &crea()
    {
        inicio = std::make_unique<TFormInicio>();
        inicio->Reloj = [this] { return ahora; };
        return *inicio;
    }
    TFormVenTareaAviso *aviso() const
    {
        return inicio->findChild<TFormVenTareaAviso *>(QStringLiteral("FormVenTareaAviso"));
    }
    void tick()
    {
        inicio->TImerRelojTimer();
        test::espera();
    }
    QDateTime ahora{QDate(2026, 3, 2), QTime(10, 0)};
    std::unique_ptr<TFormInicio> inicio;
};

TEST_P(AvisosTest, ElRelojCreaLevantaYLiberaLaVentana)
{
    tarea({.id = 1, .texto = "Renovar", .inicio = ahora.addDays(3), .aviso = ahora.addSecs(-60)});
    tarea({.id = 2,
           .texto = "Cobrar",
           .inicio = ahora.addSecs(-90 * 60),
           .aviso = ahora.addSecs(-100 * 60),
           .cliente = 7,
           .enlace = 2,
           .codigo = 11});
    tarea({.id = 3, .inicio = ahora, .asignado = 2, .aviso = ahora.addSecs(-60)});
    tarea({.id = 4, .inicio = ahora.addDays(1), .aviso = ahora.addSecs(60)}); // not yet
    TFormInicio &f = crea();
    tick();
    ASSERT_NE(aviso(), nullptr);
    EXPECT_EQ(f.findChildren<TFormVenTareaAviso *>().size(), 1);
    EXPECT_EQ(f.AvisosMostrados, 2);
    TFormVenTareaAviso &w = *aviso();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("2 Avisos"));
    // In alarm order: the one due first.
    EXPECT_EQ(f.tAvi->FieldByName("IDTarea").AsInteger(), 2);
    EXPECT_EQ(f.tAvi->FieldByName("Vence").AsString(), QStringLiteral("1 hora atrasado"));
    EXPECT_EQ(w.LabelTarea->text(), QStringLiteral("Cobrar"));
    EXPECT_TRUE(w.ButtonIrA->isEnabled());
    EXPECT_TRUE(w.ButtonContacto->isEnabled());
    ASSERT_TRUE(f.tAvi->Locate("IDTarea", 1));
    EXPECT_EQ(f.tAvi->FieldByName("Vence").AsString(), QStringLiteral("3 días"));
    EXPECT_FALSE(w.ButtonIrA->isEnabled());
    EXPECT_FALSE(w.ButtonContacto->isEnabled());

    // Minimised, the same count leaves it; one more brings it back.
    QMdiSubWindow *s = ui::mdiSubWindowOf(&w);
    s->showMinimized();
    tick();
    EXPECT_TRUE(s->isMinimized());
    ahora = ahora.addSecs(120);
    tick();
    EXPECT_EQ(f.AvisosMostrados, 3);
    EXPECT_FALSE(s->isMinimized());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("3 Avisos"));

    // Postponing by a day moves the alarm from now, whatever the start; it leaves at once.
    for (int id : {1, 2, 4}) {
        ASSERT_TRUE(f.tAvi->Locate("IDTarea", id));
        w.ComboBoxPosponer->setCurrentText(QStringLiteral("1 día"));
        w.Posponer();
        EXPECT_EQ(valor(id, "FechaHoraAviso").toDateTime(), ahora.addDays(1)) << id;
    }
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Avisos"));
    tick();
    EXPECT_EQ(aviso(), nullptr) << "freed at the next tick";
    EXPECT_EQ(f.AvisosMostrados, 0);
    ahora = ahora.addDays(1);
    tick();
    ASSERT_NE(aviso(), nullptr);
    EXPECT_EQ(aviso()->windowTitle(), QStringLiteral("3 Avisos"));
}

TEST_P(AvisosTest, ElAvisoPospuestoSigueAlGuardarLaTarea)
{
    // Due at 10:00, thirty minutes before its start; postponed by an hour from the window.
    tarea({.id = 1, .texto = "Renovar", .inicio = ahora.addSecs(30 * 60), .aviso = ahora});
    TFormInicio &f = crea();
    f.resize(1400, 900);
    f.show();
    tick();
    ASSERT_NE(aviso(), nullptr);
    TFormVenTareaAviso &w = *aviso();
    ui::mdiSubWindowOf(&w)->showNormal();
    test::espera();
    test::Elige(w.ComboBoxPosponer, w.ComboBoxPosponer->findText(QStringLiteral("1 hora")),
                test::Modo::Teclado);
    QApplication::setActiveWindow(&f);
    QTest::mouseClick(w.ButtonPosponer, Qt::LeftButton);
    test::espera();
    const QDateTime pospuesto = ahora.addSecs(3600);
    ASSERT_EQ(valor(1, "FechaHoraAviso").toDateTime(), pospuesto);

    // The task opened again (as the agenda's "Abrir" does), a note added and saved: the
    // alarm stays postponed, after the start as it is. No lead gives that alarm, so the lead
    // drop-down shows none.
    ui::setModalHook([this](QDialog &dlg) {
        auto &d = dynamic_cast<TFormDlgTarea &>(dlg);
        d.Ahora = [this] { return ahora; };
        QApplication::setActiveWindow(&d);
        EXPECT_TRUE(d.CheckAviso->isChecked());
        EXPECT_EQ(d.ComboBoxAviso->currentText(), QString());
        QTest::mouseClick(d.MemoNota->viewport(), Qt::LeftButton);
        QTest::keyClicks(d.MemoNota, QStringLiteral("Pide el recibo"));
        QTest::mouseClick(d.ButtonGuardar, Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
    });
    AbreTarea(1);
    EXPECT_TRUE(mensajes.empty()) << ultimo().toStdString();
    EXPECT_EQ(valor(1, "Nota").toString(), QStringLiteral("Pide el recibo"));
    EXPECT_EQ(valor(1, "FechaHoraAviso").toDateTime(), pospuesto);
    tick();
    EXPECT_EQ(aviso(), nullptr);
    ahora = pospuesto;
    tick();
    ASSERT_NE(aviso(), nullptr) << "due again when its postponed time comes";
}

TEST_P(AvisosTest, IrASinPermisos)
{
    tarea({.id = 1, .inicio = ahora, .aviso = ahora.addSecs(-60), .enlace = 2, .codigo = 11});
    tarea({.id = 2, .inicio = ahora, .aviso = ahora.addSecs(-30), .enlace = 3, .codigo = 5});
    tarea({.id = 3, .inicio = ahora, .aviso = ahora.addSecs(-20), .enlace = 1, .codigo = 3});
    test::permisos(kPermisoTotal, {15, 59, 102}); // no policies, receipts or claims
    crea();
    tick();
    ASSERT_NE(aviso(), nullptr);
    EXPECT_EQ(aviso()->windowTitle(), QStringLiteral("3 Avisos"));
    const char *esperados[] = {"No tiene permisos suficientes para ver Recibo.",
                               "No tiene permisos suficientes para ver Siniestro.", nullptr};
    for (int id : {1, 2, 3}) {
        mensajes.clear();
        ASSERT_TRUE(inicio->tAvi->Locate("IDTarea", id));
        aviso()->IrA();
        if (const char *m = esperados[id - 1])
            EXPECT_EQ(ultimo(), QString::fromUtf8(m));
        else
            EXPECT_TRUE(mensajes.empty()) << "policies: nothing happens";
    }
    EXPECT_EQ(TFormVenTareaAviso::Titulo(1), QStringLiteral("1 Aviso"));
}

TRAMONTA_APP_TEST_SUITE(AvisosTest);

} // namespace
