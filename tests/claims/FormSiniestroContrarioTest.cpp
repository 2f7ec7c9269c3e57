// The opposing party of a claim: its composed names, the save refusal, the copy of the
// policyholder into the driver, its presentation by kind, and the delete guard shared with
// the claim's tab.

#include "FixtureSiniestros.h"

#include "claims/FormSiniestroContrario.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBEdit.h"
#include "support/VentanasTest.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using test::espera;

// Drives the opposing party's window through its real entry points and checks both what the form
// shows and what the SinCon table ends up holding. The window is modal, so a test queues a handler
// in modales before the call that opens it. The handler finds the form inside the dialog, works on
// it and closes it with reject(), and only then does the opening call return. Checks on stored
// rows come after that return. Messages and answers to questions go through the fixture's shared
// ultimo(), textos() and respuestas.
class FormSiniestroContrarioTest : public test::SiniestrosFixture
{
};

TEST_P(FormSiniestroContrarioTest, NombresCompuestosYDatoMinimo)
{
    // The comma belongs to the first name: with none given, the surname stands alone with no
    // trailing separator.
    EXPECT_EQ(TFormSiniestroContrario::NombreCompleto("Ruiz Gil", "Eva"), "Ruiz Gil, Eva");
    EXPECT_EQ(TFormSiniestroContrario::NombreCompleto("Ruiz Gil", ""), "Ruiz Gil");
    const int s = siniestro(polA);
    modales.push_back([this](QDialog &dlg) {
        auto *f = dlg.findChild<TFormSiniestroContrario *>();
        ASSERT_TRUE(f);
        EXPECT_EQ(f->windowTitle(), "Contrario (Nuevo)");
        // The driver's group shows for a claim on polA; the test on polD expects it hidden.
        EXPECT_FALSE(f->GroupConductor->isHidden());
        // Nothing to tell it by: refused.
        EXPECT_FALSE(f->Guardar());
        EXPECT_EQ(ultimo(), "Debe introducir alguno de estos datos: Tomador (nombre, apellidos) "
                            "contrario, riesgo contrario o nº póliza contrario.");
        f->Mas->FieldByName("NomTom").SetAsString("Eva");
        f->Mas->FieldByName("ApeTom").SetAsString("Ruiz Gil");
        f->Mas->FieldByName("NifTom").SetAsString("11111111H");
        f->Mas->FieldByName("DirTom").SetAsString("Luna 3");
        // Entering the driver's group of a new motor party copies the policyholder once.
        f->CopiaTomadorAConductor();
        EXPECT_EQ(f->Mas->FieldByName("ApeCond").AsString(), "Ruiz Gil");
        EXPECT_EQ(f->Mas->FieldByName("DirCond").AsString(), "Luna 3");
        // The driver now has data of its own, so the second copy must leave it alone: the
        // policyholder becomes Ana while the driver stays Eva. That difference also lets the
        // stored Tomador and Conductor be told apart below.
        f->Mas->FieldByName("NifCond").SetAsString("22222222J");
        f->Mas->FieldByName("NomTom").SetAsString("Ana");
        f->CopiaTomadorAConductor();
        EXPECT_EQ(f->Mas->FieldByName("NomCond").AsString(), "Eva");
        EXPECT_TRUE(f->Guardar());
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Contrario Ruiz Gil, Ana - Siniestro Nº%1")
                                        .arg(f->Mas->FieldByName("Siniestro").AsInteger()));
        // The record is already saved here, so reject() just closes the window and the opening
        // call still returns the new code.
        dlg.reject();
    });
    const int c = NuevoSiniestroContrario(s);
    ASSERT_GT(c, 0);
    // The test never sets Tomador or Conductor; saving composes them from the separate surname and
    // first name fields.
    EXPECT_EQ(lee("SinCon", c, "Tomador").toString(), "Ruiz Gil, Ana");
    EXPECT_EQ(lee("SinCon", c, "Conductor").toString(), "Ruiz Gil, Eva");
    EXPECT_EQ(lee("SinCon", c, "Siniestro").toInt(), s);
}

TEST_P(FormSiniestroContrarioTest, OtrosRamosSinConductor)
{
    const int s = siniestro(polD);
    // Inserted straight into the table, so the window opens on an existing record rather than a
    // new one.
    const qint64 c = d->inserta("SinCon", {{"Siniestro", s}, {"Riesgo", "Vivienda vecina"}});
    modales.push_back([](QDialog &dlg) {
        auto *f = dlg.findChild<TFormSiniestroContrario *>();
        ASSERT_TRUE(f);
        EXPECT_TRUE(f->GroupConductor->isHidden());
        EXPECT_EQ(f->LabelTaller->text(), "Empresa de servicios");
        EXPECT_EQ(f->LabelMatRef->text(), "Referencia");
        dlg.reject();
    });
    EXPECT_EQ(AbreSiniestroContrario(int(c)), int(c));
    // An unknown code comes back unchanged, so the return value does not tell success from
    // failure; the message does.
    EXPECT_EQ(AbreSiniestroContrario(999), 999);
    EXPECT_EQ(ultimo(), "Contrario no existe");
}

TEST_P(FormSiniestroContrarioTest, LaPestanaEliminaConLasReglasDeLaVentana)
{
    const int s = siniestro(polA);
    const qint64 c = d->inserta("SinCon", {{"Siniestro", s}, {"Tomador", "RUIZ, EVA"}});
    // This communication points at the opposing party and is what makes the delete guard refuse.
    test::comunicado(1, "SinCon", int(c));
    TFormSiniestro *f = abre(s);
    ASSERT_TRUE(f);
    f->PageControlDet->setCurrentWidget(f->TabSheetContrarios);
    // The only row of the tab is already selected, with no click needed.
    ASSERT_EQ(f->ContrarioSeleccionado(), int(c));
    f->ContrarioEliminar();
    EXPECT_EQ(ultimo(), "Operación cancelada. El contrario seleccionado está relacionado con "
                        "registros en:\r\r\t· Registro de comunicados.\r\rPara eliminar el "
                        "registro seleccionado, tendrá que eliminar primero los registros "
                        "relacionados.");
    DApp->Base().exec("DELETE FROM RegCom");
    // One answer for each of the two questions. The messages are cleared next so that textos()
    // holds just this second attempt.
    respuestas = {ui::Yes, ui::Yes};
    mensajes.clear();
    f->ContrarioEliminar();
    EXPECT_EQ(textos(),
              (QStringList{"¿Eliminar contrario?", "¿Está seguro?", "Contrario eliminado."}));
    EXPECT_EQ(DApp->CuentaRegistros("SinCon", "Codigo", c), 0);
    // The count in the caption follows the deletion without the claim being reopened.
    EXPECT_EQ(f->PageControlDet->tabText(2), "&3 Contrarios (0)");
}

// The driver the user types, or deletes, is what "Guardar" stores. Entering the driver's
// group of a new motor party copies the policyholder into it; moving on within the group is
// no entering, so a driver deleted does not come back as the policyholder.
TEST_P(FormSiniestroContrarioTest, ElConductorTecleadoOBorradoEsElQueSeGuarda)
{
    struct Caso
    {
        // nombre labels the case in a failure; tecleado is the surname left in the driver's field,
        // where an empty one means the driver was erased.
        const char *nombre, *tecleado;
    };
    const Caso casos[] = {{"otro conductor", "Lopez Mora"}, {"conductor desconocido", ""}};
    const auto texto = [](const char *t) { return QString::fromUtf8(t); };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        const int s = siniestro(polA);
        // Filled by the handler, since the form is gone once the call returns. It stays 0 if the
        // handler stops early, which the check after the call catches.
        int codigo = 0;
        modales.push_back([&](QDialog &dlg) {
            auto *f = dlg.findChild<TFormSiniestroContrario *>();
            ASSERT_TRUE(f);
            test::Escribe(test::EditDeCampo(f->GroupTomador, "ApeTom"), "Ruiz Gil");
            ui::DBEdit *apellidos = test::EditDeCampo(f->GroupConductor, "ApeCond");
            ASSERT_TRUE(apellidos);
            // A real click, because it is focus arriving in the group that triggers the copy;
            // setting the field directly would skip it.
            QTest::mouseClick(apellidos, Qt::LeftButton);
            espera();
            EXPECT_EQ(apellidos->text(), "Ruiz Gil"); // the policyholder proposed
            test::Escribe(apellidos, texto(c.tecleado));
            // On to the driver's phone, then "Guardar".
            QTest::keyClick(apellidos, Qt::Key_Tab);
            espera();
            // Confirms that Tab stayed inside the group, the move that must not bring the
            // policyholder back.
            EXPECT_TRUE(f->GroupConductor->isAncestorOf(QApplication::focusWidget()));
            test::PulsaGuardar(f);
            // Browse means the save went through; otherwise the messages shown are printed with
            // the failure.
            EXPECT_EQ(f->Mas->State(), db::DatasetState::Browse)
                << textos().join(" | ").toStdString();
            EXPECT_EQ(apellidos->text(), texto(c.tecleado));
            codigo = f->Mas->FieldByName("Codigo").AsInteger();
            dlg.reject();
        });
        NuevoSiniestroContrario(s);
        ASSERT_GT(codigo, 0);
        EXPECT_EQ(lee("SinCon", codigo, "ApeCond").toString(), texto(c.tecleado));
        // With only a surname typed, the composed name equals it, and an erased driver leaves both
        // columns reading as empty text.
        EXPECT_EQ(lee("SinCon", codigo, "Conductor").toString(), texto(c.tecleado));
        EXPECT_EQ(lee("SinCon", codigo, "Tomador").toString(), "Ruiz Gil");
    }
}

// "F1 Ayuda" opens the window's help context.
TEST_P(FormSiniestroContrarioTest, AyudaAbreSuContexto)
{
    const int s = siniestro(polA);
    QString tema;
    modales.push_back([&](QDialog &dlg) {
        auto *f = dlg.findChild<TFormSiniestroContrario *>();
        ASSERT_TRUE(f);
        test::Navegador navegador;
        auto *ayuda = f->findChild<ui::Action *>(QStringLiteral("ActionAyuda"));
        // tema is set only if the action ran and opened exactly one page; in any other case it
        // stays empty and the final comparison fails.
        if (ayuda && ayuda->execute() && navegador.abiertas.size() == 1)
            tema = test::TemaAyuda(navegador.abiertas.first());
        dlg.reject();
    });
    NuevoSiniestroContrario(s);
    EXPECT_EQ(tema, "40100");
}

// TEST_P bodies run only once their suite is instantiated with parameters.
TRAMONTA_APP_TEST_SUITE(FormSiniestroContrarioTest);

} // namespace
