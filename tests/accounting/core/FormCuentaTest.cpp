// The chart-of-accounts window: only group and intermediate accounts, the search strip, the
// verb buttons with their permissions and record dialog, and printing one or every account.

#include "accounting/core/FormCuenta.h"
#include "accounting/core/DCnt.h"
#include "core/Acciones.h"
#include "core/Permisos.h"
#include "platform/db/Table.h"
#include "platform/ui/DBEdit.h"
#include "support/ContabilidadFixture.h"
#include "support/VentanasTest.h"
#include "ui/FormMasImprimir.h"
#include "ui/FrameBotVer.h"
#include "ui/FrameBusHor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Drives the chart-of-accounts window against a year's database and checks each result twice over:
// in the window's own table and by SQL on Cuenta. Cases script dialogs ahead of time: alMostrarse
// takes the steps for the next record or print dialog, respuestas holds the replies to questions,
// and mensajes collects the boxes shown. Both must be set before the button that uses them,
// because the checks right after it expect the dialog to be over. SetUp grants full permissions
// and adds one sub-account that the window must keep out of its list and its printouts.
class FormCuentaTest : public test::ContabilidadFixture
{
protected:
    void SetUp() override
    {
        ContabilidadFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be tested here before the database is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        test::permisos(kPermisoTotal, {75});
        // Aux = 1 marks a sub-account. With this row present, the list and print checks have
        // something to exclude.
        dbemp().exec("INSERT INTO Cuenta (Cuenta, Titulo, Aux) VALUES ('4300000001', 'Sub', 1)");
    }
    // Counts by SQL instead of through the window's table, so a record that is only being edited
    // there does not pass for a stored one.
    int cuentas(const QString &cuenta)
    {
        return dbemp()
            .scalar("SELECT COUNT(*) FROM Cuenta WHERE Cuenta = :c", {{":c", cuenta}})
            .toInt();
    }
};

TEST_P(FormCuentaTest, ListaBuscaYCuentaVentanas)
{
    EXPECT_TRUE(AbridorDe("ActionConCuenta"));
    // The count is compared with this starting value, and the inner block destroys the window so
    // that the last check sees the count come back down.
    const int abiertas = cnt().VentanasAbiertas;
    {
        TFormCuenta f;
        EXPECT_EQ(f.windowTitle(), "Cuentas");
        EXPECT_EQ(cnt().VentanasAbiertas, abiertas + 1);
        db::Table &t = f.Mas();
        // An empty table would let the loop below pass without checking a single row.
        ASSERT_FALSE(t.IsEmpty());
        for (t.First(); !t.Eof(); t.Next())
            ASSERT_FALSE(t.FieldByName("Aux").AsBoolean()) << t.FieldByName("Cuenta").AsString().toStdString();
        // The loop leaves the cursor past the last row; the label can read "1 / n" only from the
        // first.
        t.First();
        EXPECT_EQ(f.FrameBotVer->LabelReg->text(), QStringLiteral("1 / %1").arg(t.RecordCount()));
        EXPECT_EQ(f.FrameBusHor->ComboBoxBus->itemText(1), "Título");
        f.FrameBusHor->EditBus->setText("43");
        EXPECT_TRUE(t.FieldByName("Cuenta").AsString().startsWith("43"));
        f.FrameBusHor->ComboBoxBus->setCurrentIndex(1);
        // In Qt, setCurrentIndex() does not emit activated(), which is sent for a user's choice,
        // so the signal is emitted by hand.
        emit f.FrameBusHor->ComboBoxBus->activated(1);
        f.FrameBusHor->EditBus->setText("Capital");
        EXPECT_TRUE(t.FieldByName("Titulo").AsString().startsWith("Capital"));
    }
    EXPECT_EQ(cnt().VentanasAbiertas, abiertas);
}

TEST_P(FormCuentaTest, AltaCierreSinGuardarYBorrado)
{
    TFormCuenta f;
    // A new account saved from the record dialog is an account, never a sub-account.
    test::alMostrarse<TFormCueFicha>([](TFormCueFicha &d) {
        // Sets the field directly, without going through the edit box;
        // NuevoModificarYEliminarComoUnUsuario covers real typing.
        d.DBEditCuenta->field()->SetAsString("99998");
        d.DBEditTitulo->field()->SetAsString("Cuenta de pruebas");
        d.ButtonArchivar->click();
    });
    f.FrameBotVer->Nuevo();
    EXPECT_EQ(cuentas("99998"), 1);
    EXPECT_FALSE(dbemp()
                     .scalar("SELECT Aux FROM Cuenta WHERE Cuenta = '99998'")
                     .toBool());
    // Closing a new one and answering No leaves nothing.
    respuestas = {ui::No};
    test::alMostrarse<TFormCueFicha>([](TFormCueFicha &d) {
        d.DBEditCuenta->field()->SetAsString("99997");
        d.ButtonCerrar->click();
    });
    f.FrameBotVer->Nuevo();
    EXPECT_EQ(cuentas("99997"), 0);
    // Fatal on purpose: back() on an empty list is undefined behaviour.
    ASSERT_FALSE(mensajes.empty());
    EXPECT_TRUE(mensajes.back().text.startsWith("Registro nuevo, pulse\r\n        Si. Para"));

    // Eliminar() works on the current record, so the cursor is placed on 99998 first instead of
    // relying on where the abandoned record left it.
    ASSERT_TRUE(f.Mas().Locate("Cuenta", "99998"));
    respuestas = {ui::Yes};
    f.FrameBotVer->Eliminar();
    EXPECT_EQ(cuentas("99998"), 0);
    EXPECT_EQ(mensajes.back().text, "Registro eliminado.");
}

// As a user works the window: "Nuevo", the account and its title typed in the "Ficha" and
// "Archivar"; "Modificar", the title typed over and "Archivar"; "Mostrar" shows the account
// only; "Eliminar". Each is read back from the year's chart.
TEST_P(FormCuentaTest, NuevoModificarYEliminarComoUnUsuario)
{
    TFormCuenta f;
    f.resize(1400, 900);
    f.show();
    auto titulo = [this](const QString &cuenta) {
        return dbemp()
            .scalar("SELECT Titulo FROM Cuenta WHERE Cuenta = :c", {{":c", cuenta}})
            .toString();
    };
    // A dialog that would not close is taken away, so that the case goes on.
    auto termina = [this](TFormCueFicha &d) {
        // Non-fatal, so that hide() is still reached; an ASSERT would return from the lambda with
        // the dialog left open.
        EXPECT_FALSE(d.isVisible()) << "the record dialog stayed open";
        if (d.isVisible() && !mensajes.empty())
            ADD_FAILURE() << mensajes.back().text.toStdString();
        d.hide();
    };
    // The record dialog edits: its boxes take typing, "Archivar" and "Cancelar" show.
    auto edita = [](TFormCueFicha &d) {
        EXPECT_TRUE(d.ButtonArchivar->isVisible());
        EXPECT_TRUE(d.ButtonCancelar->isVisible());
        EXPECT_EQ(d.ButtonCancelar->text(), "Ca&ncelar");
        EXPECT_EQ(d.ButtonArchivar->text(), "&Archivar");
    };
    test::alMostrarse<TFormCueFicha>([&](TFormCueFicha &d) {
        edita(d);
        test::Escribe(d.DBEditCuenta, "99998");
        test::Escribe(d.DBEditTitulo, "Cuenta de pruebas");
        d.ButtonArchivar->click();
        termina(d);
    });
    // click() does nothing on a disabled button, so this also needs "Nuevo" to be enabled.
    f.FrameBotVer->BitBtnNue->click();
    EXPECT_EQ(titulo("99998"), "Cuenta de pruebas");
    EXPECT_FALSE(dbemp().scalar("SELECT Aux FROM Cuenta WHERE Cuenta = '99998'").toBool());
    // The table must stand on the new account, since the "Modificar", "Mostrar" and "Eliminar"
    // clicks below act on it with no Locate in between.
    EXPECT_EQ(f.Mas().FieldByName("Cuenta").AsString(), "99998");

    test::alMostrarse<TFormCueFicha>([&](TFormCueFicha &d) {
        edita(d);
        test::Escribe(d.DBEditTitulo, "Cuenta cambiada");
        d.ButtonArchivar->click();
        termina(d);
    });
    f.FrameBotVer->BitBtnMod->click();
    EXPECT_EQ(titulo("99998"), "Cuenta cambiada");

    // Shown only: nothing to save, nothing typed is taken.
    test::alMostrarse<TFormCueFicha>([&](TFormCueFicha &d) {
        EXPECT_FALSE(d.ButtonArchivar->isVisible());
        EXPECT_FALSE(d.ButtonCancelar->isVisible());
        test::Escribe(d.DBEditTitulo, "Otra");
        d.ButtonCerrar->click();
        termina(d);
    });
    f.FrameBotVer->BitBtnMos->click();
    EXPECT_EQ(titulo("99998"), "Cuenta cambiada");

    respuestas = {ui::Yes};
    f.FrameBotVer->BitBtnEli->click();
    EXPECT_EQ(cuentas("99998"), 0);
    EXPECT_EQ(mensajes.back().text, "Registro eliminado.");
}

TEST_P(FormCuentaTest, PermisosDelMarcoEImpresion)
{
    // 1 | 4 gives 5, leaving out bit 2, the right to create; "Mostrar" stays enabled under this
    // mask while "Nuevo", "Eliminar" and printing do not.
    test::permisos(1 | 4, {75}); // open and modify only
    {
        TFormCuenta f;
        EXPECT_FALSE(f.FrameBotVer->BitBtnNue->isEnabled());
        EXPECT_TRUE(f.FrameBotVer->BitBtnMod->isEnabled());
        EXPECT_FALSE(f.FrameBotVer->BitBtnEli->isEnabled());
        EXPECT_FALSE(f.FrameBotVer->BitBtnImp->isEnabled());
        EXPECT_TRUE(f.FrameBotVer->BitBtnMos->isEnabled());
    }
    test::permisos(kPermisoTotal, {75});
    TFormCuenta f;
    // With the all-accounts box unticked, the printout covers just the current record, so the
    // cursor has to be on 100.
    ASSERT_TRUE(f.Mas().Locate("Cuenta", "100"));
    QTemporaryDir dir;
    for (bool todos : {false, true}) {
        // Each pass writes a file of its own, so the second cannot read the first one's text by
        // mistake.
        const QString pdf = dir.filePath(todos ? "todas.pdf" : "una.pdf");
        test::alMostrarse<TFormMasImprimir>([&](TFormMasImprimir &d) {
            EXPECT_TRUE(d.CheckBoxTod->isEnabled());
            EXPECT_EQ(d.ListBoxInf->count(), 1);
            d.CheckBoxTod->setChecked(todos);
            d.EditCom->setText("Revisión anual");
            d.ComboBoxDis->setCurrentIndex(d.ComboBoxDis->count() - 1);
            // Supplies the path in place of a file chooser; the last entry of ComboBoxDis is the
            // destination that writes the PDF.
            d.PideArchivoPdf = [&](QWidget *, const QString &) { return pdf; };
            d.ButtonImp->click();
            d.ButtonCer->click();
        });
        f.FrameBotVer->Enviar();
        const QString texto = test::textoPdf(pdf);
        EXPECT_TRUE(texto.contains("Capital social")) << texto.toStdString();
        EXPECT_TRUE(texto.contains("Revisión anual"));
        EXPECT_EQ(texto.contains("Reservas"), todos);
        EXPECT_FALSE(texto.contains("4300000001"));
    }
    // The table keeps its order after printing.
    EXPECT_EQ(f.Mas().FieldByName("Cuenta").AsString(), "100");
}

// TEST_P cases run only once their suite is instantiated with parameters; without this line none
// of the above would execute.
TRAMONTA_APP_TEST_SUITE(FormCuentaTest);

} // namespace
