/*
 * Exercises the bank and branch window and the payment method window against a live test database.
 * The fixture clears and refills the bank, branch, province and town tables before each test, so
 * the codes and row counts expected below come straight from those rows. The tests act on the
 * forms through their datasets and methods, then compare field values, rows read back by SQL and
 * the texts collected in mensajes. An answer to a confirmation has to be queued in respuestas
 * before the call that asks for it.
 */
#include "reference/FormBanco.h"
#include "reference/FormPago.h"

#include "core/DApp.h"
#include "core/Permisos.h"
#include "platform/db/Table.h"
#include "platform/ui/Action.h"
#include "support/AppTest.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

class FormBancoTest : public test::AppTest
{
protected:
    void SetUp() override
    {
        test::AppTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be tested
        // here before the database is touched.
        if (IsSkipped())
            return;
        permisos(6, kPermisoTotal);
        permisos(7, kPermisoTotal);
        exec("DELETE FROM Entidad");
        exec("DELETE FROM Sucursal");
        exec("DELETE FROM Provinci");
        exec("DELETE FROM Poblacio");
        // BBVA carries 2100 in its name so that a search for 2100 gives two rows, one by code and
        // one by name. "BAN" likewise matches Banco Santander and CaixaBank.
        exec("INSERT INTO Entidad (Entidad, Nombre) VALUES (49, 'Banco Santander'), "
             "(2100, 'CaixaBank'), (182, 'BBVA 2100')");
        exec("INSERT INTO Provinci (Codigo, Provincia, IDPais) VALUES (28, 'Madrid', 1), "
             "(8, 'Barcelona', 1)");
        exec("INSERT INTO Poblacio (Codigo, Provincia, Postal, Poblacion) VALUES "
             "(1, 28, '28046', 'Madrid'), (2, 8, '08001', 'Barcelona')");
        // Entity 2100 gets two branches, one of them without postal code, province or town, and
        // 182 gets none.
        exec("INSERT INTO Sucursal (Sucursal, Entidad, Postal, Provincia, Poblacion) VALUES "
             "(1, 49, '28046', 28, 1), (2, 2100, '08001', 8, 2), (3, 2100, NULL, 0, 0)");
    }
    // Replaces the permission word of one area for user 1. The old rows go first so that a single
    // one remains, and the loaded permissions are cleared and read again so that windows already
    // open work with the new word.
    void permisos(int area, qint64 palabra)
    {
        exec("DELETE FROM Permiso WHERE Acceso = :a", {{"a", area}});
        exec("INSERT INTO Permiso (Usuario, Acceso, Modulo, Clase, Permiso) VALUES (1, :a, 0, 0, "
             ":p)",
             {{"a", area}, {"p", palabra}});
        LimpiaPermisos();
        CargaPermisos(1);
    }
    int exec(const QString &sql, const db::Params &p = {}) { return DApp->Base().exec(sql, p); }
    int entero(const QString &sql) { return DApp->Base().scalar(sql).toInt(); }
};

TEST_P(FormBancoTest, BusquedasDeEntidadesYSucursales)
{
    TFormBanco f;
    f.Prepara(TFormMaestro::Modo::Lista);
    struct Caso
    {
        const char *texto;
        int filas;
    };
    // Digits find the code and names holding them; letters the names, in any case; nothing
    // finds nothing.
    for (const Caso c :
         {Caso{"2100", 2}, Caso{"49", 1}, Caso{"caixa", 1}, Caso{"BAN", 2}, Caso{"zzz", 0}}) {
        f.EditBus->setText(c.texto);
        f.Buscar();
        EXPECT_EQ(f.Mas->RecordCount(), c.filas) << c.texto;
    }
    f.EditBus->clear();
    f.Buscar();
    EXPECT_EQ(f.Mas->RecordCount(), 0);
    // Branches: the entity's number; any other text finds nothing, without an error.
    for (const Caso c :
         {Caso{"2100", 2}, Caso{"49", 1}, Caso{"7", 0}, Caso{"Caixa", 0}, Caso{"21' OR 1=1", 0}}) {
        // 7 is a number that no entity has, and the last two texts are not numbers; both kinds
        // must end in an empty list.
        f.EditSucBus->setText(c.texto);
        f.BuscarSucursal();
        EXPECT_EQ(f.Suc->RecordCount(), c.filas) << c.texto;
    }
    EXPECT_TRUE(mensajes.empty());
}

TEST_P(FormBancoTest, SucursalCodigoPostalYProvincia)
{
    TFormBanco f;
    f.Prepara(TFormMaestro::Modo::Lista);
    // One pending branch serves all the cases below, so each case starts from the province and
    // town the previous one left.
    f.Suc->Insert();
    f.Suc->FieldByName("Entidad").SetAsInteger(49);
    f.Suc->FieldByName("Sucursal").SetAsInteger(7);
    struct Caso
    {
        const char *postal;
        int provincia, poblacion;
    };
    // Exact with five characters, then shorter prefixes down to three; two change nothing.
    for (const Caso c : {Caso{"28046", 28, 1}, Caso{"08012", 8, 2}, Caso{"28", 8, 2},
                         Caso{"99999", 0, 0}, Caso{"080", 8, 2}}) {
        // "08012" has no exact row and neither has the prefix "0801", but "080" matches 08001 and
        // gives province 8 and town 2. "28" is too short to search, so those values stay, while
        // "99999" matches at no length and resets both to 0.
        f.Suc->FieldByName("Postal").SetAsString(c.postal);
        EXPECT_EQ(f.Suc->FieldByName("Provincia").AsInteger(), c.provincia) << c.postal;
        EXPECT_EQ(f.Suc->FieldByName("Poblacion").AsInteger(), c.poblacion) << c.postal;
    }
    // The last case left province 8 with town 2. Choosing another province by hand empties the
    // town, which belonged to the old one.
    f.Suc->FieldByName("Provincia").SetAsInteger(28);
    EXPECT_EQ(f.Suc->FieldByName("Poblacion").AsInteger(), 0);
    ASSERT_TRUE(f.GuardarSucursal());
    // The province chosen by hand is the one stored, although the postal code still reads "080".
    EXPECT_EQ(entero("SELECT Provincia FROM Sucursal WHERE Sucursal = 7"), 28);
    // Required codes.
    f.Suc->Insert();
    f.Suc->FieldByName("Entidad").SetAsInteger(49);
    EXPECT_FALSE(f.GuardarSucursal());
    EXPECT_EQ(mensajes.back().text, "Falta indicar Código sucursal.");
    f.CancelarSucursal();
}

TEST_P(FormBancoTest, EntidadConSucursalesNoSeBorraYNuevoBancoDevuelveElCodigo)
{
    TFormBanco f;
    f.Prepara(TFormMaestro::Modo::Lista);
    ASSERT_TRUE(f.Mas->Locate("Entidad", 2100));
    // The code is shown as plain digits, without a thousands separator.
    EXPECT_EQ(f.Mas->FieldByName("Entidad").DisplayText(), "2100");
    EXPECT_FALSE(f.Eliminar());
    EXPECT_EQ(mensajes.back().text,
              "Operación cancelada. La Entidad seleccionada está relacionada con registros "
              "en:\r\r\t· Sucursales.\r\rPara eliminar el registro seleccionado, tendrá que "
              "eliminar primero los registros relacionados.");
    f.Mas->Insert();
    f.Mas->FieldByName("Entidad").SetAsInteger(81);
    // Differs from the stored CaixaBank only in case, so the check for repeated names has to
    // ignore case.
    f.Mas->FieldByName("Nombre").SetAsString("caixabank");
    EXPECT_FALSE(f.Guardar());
    EXPECT_EQ(mensajes.back().text, "Ya existe la entidad con el nombre <caixabank>.");
    f.Mas->Cancel();

    // NuevoBanco() does not return until its modal window closes, so the timer is started before
    // the call and works from inside that window's event loop. It tries every 10 ms until the
    // active modal widget is the bank form, then stops and deletes itself, as it has no parent.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer] {
        auto *m = qobject_cast<TFormBanco *>(QApplication::activeModalWidget());
        if (!m)
            return;
        timer->stop();
        timer->deleteLater();
        // Opened only to add a bank, the form hides its list and its toolbar.
        EXPECT_FALSE(m->PanelLista->isVisible());
        EXPECT_FALSE(m->ToolBar1->isVisible());
        m->Mas->FieldByName("Entidad").SetAsInteger(81);
        m->Mas->FieldByName("Nombre").SetAsString("Banco Sabadell");
        const QString carpeta = QStringLiteral(TRAMONTA_BINARY_DIR "/shots");
        QDir().mkpath(carpeta);
        m->grab().save(carpeta + "/banco_nuevo.png");
        // Accepting saves the bank and closes the window, which lets NuevoBanco() return 81. The
        // code is free because the earlier insert with 81 was cancelled.
        m->ActionAce->trigger();
    });
    timer->start();
    EXPECT_EQ(NuevoBanco(), 81);
}

TEST_P(FormBancoTest, FormasDePago)
{
    QMainWindow principal;
    auto *area = new QMdiArea(&principal);
    principal.setCentralWidget(area);
    principal.resize(900, 600);
    principal.show();
    exec("DELETE FROM Pago");
    // An empty table starts a new method at once; it can be saved without a name.
    TFormPago *f = VentanaFormasPago();
    QApplication::processEvents();
    EXPECT_EQ(f->Pag->State(), db::DatasetState::Insert);
    ASSERT_TRUE(f->Archivar());
    EXPECT_EQ(mensajes.back().text, "Forma de pago archivada.");
    EXPECT_EQ(entero("SELECT Count(*) FROM Pago"), 1);
    EXPECT_TRUE(f->Archivar()); // nothing pending: still reported
    // Both saves count, the one that stored the row and the one with nothing pending.
    EXPECT_EQ(mensajes.size(), 2u);
    // A second request leaves one window.
    EXPECT_EQ(VentanaFormasPago(), f);
    EXPECT_EQ(area->subWindowList().size(), 1);

    // Insert without modify: the new method can be corrected until another is chosen.
    permisos(7, 1 | 2 | 8);
    f->BitBtnNuevoClick();
    f->Pag->FieldByName("Forma").SetAsString("Recibo domiciliado");
    ASSERT_TRUE(f->Archivar());
    f->Pag->Edit();
    EXPECT_TRUE(f->Pag->Editing());
    f->Pag->FieldByName("Forma").SetAsString("Recibo domiciliado SEPA");
    ASSERT_TRUE(f->Archivar());
    // Moving to another record ends the exception made for the new one, so the edit tried after
    // Abrir(1) is refused by an exception as well as a message.
    f->Pag->First();
    mensajes.clear();
    EXPECT_FALSE(f->Pag->Locate("Codigo", 99));
    f->Abrir(1);
    EXPECT_ANY_THROW(f->Pag->Edit());
    EXPECT_EQ(mensajes.back().text, "No autorizado a realizar esta operación");

    permisos(7, kPermisoTotal);
    // Three tables point to method 2, and the refusal must name each of them in this order.
    exec("INSERT INTO Cliente (Codigo, Cliente, Pago) VALUES (1, 'A', 2)");
    exec("INSERT INTO SubLiq (Codigo, Sub, Pago) VALUES (1, 1, 2)");
    exec("INSERT INTO ProLiq (Codigo, Pro, Pago) VALUES (1, 1, 2)");
    ASSERT_TRUE(f->Abrir(2));
    EXPECT_FALSE(f->Eliminar());
    EXPECT_EQ(mensajes.back().text,
              "Operación cancelada. La forma de pago seleccionada está relacionada con registros "
              "en:\r\r\t· Clientes.\r\t· Liquidaciones sub/agentes y cobradores.\r\t· "
              "Liquidaciones proveedores.\r\rPara eliminar el registro seleccionado, tendrá que "
              "eliminar primero los registros relacionados.");
    // Nothing refers to method 1, so the deletion reaches its question and takes the queued Yes.
    ASSERT_TRUE(f->Abrir(1));
    respuestas = {ui::Yes};
    EXPECT_TRUE(f->Eliminar());
    EXPECT_EQ(mensajes.back().text, "Ficha eliminada.");
    const QString carpeta = QStringLiteral(TRAMONTA_BINARY_DIR "/shots");
    QDir().mkpath(carpeta);
    principal.grab().save(carpeta + "/formas_pago.png");
    area->closeAllSubWindows();
    // The form is destroyed only once the pending events have run, and FormPago then reads as
    // null.
    QApplication::processEvents();
    EXPECT_TRUE(FormPago.isNull());
}

TRAMONTA_APP_TEST_SUITE(FormBancoTest);

} // namespace
