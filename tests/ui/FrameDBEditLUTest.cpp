// The lookup field: type-ahead with one, several and no hits, its label, clearing, the last
// record, the drop-down threshold of the client tables and the dispatch of its actions.

#include "UiTest.h"
#include "ui/DespachoTablas.h"

#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Permisos.h"
#include "platform/db/DataSource.h"
#include "platform/db/Table.h"
#include "platform/ui/Action.h"
#include "ui/FormLis.h"
#include "ui/FrameDBEditLU.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace test {
namespace {

// Binds the lookup field to the Tomador column of a one-row policy table and acts as the user on
// its edit, list and actions. SetUp prepares clients, table and data source; each test then
// creates the frame, usually through configura, and checks the key written to the table with
// tomador(). Writes stay pending in the table until Post or Cancel, so its State tells whether the
// field touched the record.
class FrameDBEditLUTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        if (IsSkipped())
            return;
        sql("INSERT INTO Cliente (Codigo, Cliente) VALUES (1, 'GARCIA LOPEZ, ANA'), "
            "(2, 'GARCIA RUIZ, LUIS'), (3, 'O''NEILL, PAT'), (4, 'MARTINEZ, EVA')");
        sql("INSERT INTO Poliza (Codigo, Tomador) VALUES (100, 4)");
        poliza = std::make_unique<db::Table>(&DApp->Base(), "Poliza");
        poliza->Open();
        fuente = std::make_unique<db::DataSource>(poliza.get());
        // Must be set before configura, because the frame chooses its mode in Configura.
        NumeroRegistroMax = 2; // four clients: searched by typing
    }
    void TearDown() override
    {
        // Reverse order of use: the frame works through the data source, and the source through
        // the table.
        marco.reset();
        fuente.reset();
        poliza.reset();
        // This is a global, so it is put back for the tests that follow.
        NumeroRegistroMax = 1000;
        UiTest::TearDown();
    }
    TFrameDBEditLU &configura(const QString &tabla = "Cliente", int modo = 0)
    {
        // Replaces the previous frame, so references returned by earlier calls are no longer
        // valid.
        marco = std::make_unique<TFrameDBEditLU>();
        marco->Configura("Tomador", tabla, "Tomador", "Codigo", "Cliente", {"Cliente", "Codigo"},
                         fuente.get(), true, modo);
        return *marco;
    }
    // The user types into the edit and leaves it.
    void teclea(const QString &texto)
    {
        marco->AdvEditMas->setText(texto);
        // setText clears the modified flag in Qt, so it is raised again to look like typing.
        marco->AdvEditMas->setModified(true);
        marco->BuscaTecleo();
    }
    int tomador() const { return poliza->FieldByName("Tomador").AsInteger(); }

    std::unique_ptr<db::Table> poliza;
    std::unique_ptr<db::DataSource> fuente;
    std::unique_ptr<TFrameDBEditLU> marco;
};

TEST_P(FrameDBEditLUTest, MuestraElNombreYLaEtiquetaConElCodigo)
{
    TFrameDBEditLU &f = configura();
    EXPECT_EQ(f.Modo(), 0);
    EXPECT_EQ(f.AdvEditMas->text(), "MARTINEZ, EVA");
    EXPECT_EQ(f.LabelMas->text(), "Tomador nº4");
    EXPECT_EQ(f.ActionNuevo->text(), "Nuevo Tomador");
    EXPECT_EQ(f.ActionBuscarUltimo->text(), "Buscar último Tomador");
    EXPECT_EQ(f.ActionBuscar->text(), "Búsqueda extendida Tomador");
}

TEST_P(FrameDBEditLUTest, TecleoConUnSoloResultadoLoEscribe)
{
    TFrameDBEditLU &f = configura();
    // Lower case and a quote in the text: the search must ignore case and keep the quote inside
    // its literal.
    teclea("o'nei");
    EXPECT_EQ(tomador(), 3);
    // The key is written to the record but not posted.
    EXPECT_EQ(poliza->State(), db::DatasetState::Edit);
    EXPECT_EQ(f.AdvEditMas->text(), "O'NEILL, PAT");
    EXPECT_FALSE(f.AdvEditMas->isModified());
    EXPECT_EQ(f.LabelMas->text(), "Tomador nº3");
    EXPECT_TRUE(mensajes.empty());
}

TEST_P(FrameDBEditLUTest, TecleoConVariosResultadosDespliegaLaLista)
{
    TFrameDBEditLU &f = configura();
    // Without a visible parent, isVisible() would be false for both the edit and the list.
    f.show();
    teclea("garcia");
    // Two clients match, so the old key stays until a row is chosen.
    EXPECT_EQ(tomador(), 4);
    EXPECT_TRUE(f.AdvDBLookupComboBoxMas->isVisible());
    EXPECT_FALSE(f.AdvEditMas->isVisible());
    EXPECT_EQ(f.FilasLista(), 2);
    // Choosing a row writes its key through the host's data source.
    emit f.AdvDBLookupComboBoxMas->activated(1);
    EXPECT_EQ(tomador(), 2);
    f.AdvDBLookupComboBoxMas->hidePopup();
    EXPECT_TRUE(f.AdvEditMas->isVisible());
    EXPECT_EQ(f.AdvEditMas->text(), "GARCIA RUIZ, LUIS");
}

TEST_P(FrameDBEditLUTest, TecleoSinResultadoAvisaYNoCambiaNada)
{
    TFrameDBEditLU &f = configura();
    teclea("Zapata");
    EXPECT_EQ(tomador(), 4);
    // With no hits the record is not even put into edit, and the typed text stays, still marked as
    // modified, to be corrected.
    EXPECT_EQ(poliza->State(), db::DatasetState::Browse);
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].text, "No se ha encontrado Tomador para el argumento 'Zapata'");
    EXPECT_TRUE(f.AdvEditMas->isModified());
    EXPECT_EQ(f.AdvEditMas->text(), "Zapata");
}

TEST_P(FrameDBEditLUTest, TextoVacioPoneCeroYAsteriscoListaTodo)
{
    TFrameDBEditLU &f = configura();
    teclea("");
    EXPECT_EQ(tomador(), 0);
    EXPECT_EQ(f.LabelMas->text(), "Tomador nº0");
    EXPECT_FALSE(f.ActionAbrir->isEnabled());
    EXPECT_FALSE(f.ActionVaciar->isEnabled());
    // Drops the pending 0 before the second half of the test.
    poliza->Cancel();
    f.show();
    teclea("*");
    EXPECT_EQ(f.FilasLista(), 4);
}

TEST_P(FrameDBEditLUTest, VaciarYBuscarUltimo)
{
    TFrameDBEditLU &f = configura();
    f.ActionVaciar->trigger();
    EXPECT_EQ(tomador(), 0);
    f.ActionBuscarUltimo->trigger();
    EXPECT_EQ(tomador(), 4);
    // With a filter the last is the highest key among the filtered rows.
    f.EstableceFiltro("Cliente LIKE 'GARCIA%'");
    f.ActionBuscarUltimo->trigger();
    EXPECT_EQ(tomador(), 2);
}

TEST_P(FrameDBEditLUTest, UmbralDeRegistrosPasaAListaDesplegable)
{
    struct Caso
    {
        int maximo;
        QString tabla;
        int modo;
    };
    // Four clients: at or under the threshold a drop-down; the table name is compared
    // exactly.
    const Caso casos[] = {{4, "Cliente", -1}, {3, "Cliente", 0}, {4, "cliente", 0}};
    for (const Caso &c : casos) {
        NumeroRegistroMax = c.maximo;
        TFrameDBEditLU &f = configura(c.tabla);
        EXPECT_EQ(f.Modo(), c.modo) << c.maximo << c.tabla.toStdString();
        if (c.modo != 0) {
            EXPECT_EQ(f.FilasLista(), 4);
            EXPECT_EQ(f.AdvDBLookupComboBoxMas->currentText(), "MARTINEZ, EVA");
        }
    }
}

TEST_P(FrameDBEditLUTest, BusquedaExtendidaAbreElSelector)
{
    TFrameDBEditLU &f = configura();
    conduce([](QDialog &d) {
        auto &lis = static_cast<TFormLis &>(d);
        EXPECT_EQ(lis.objectName(), "FormLisCliente");
        EXPECT_EQ(lis.tabla().FieldByName("Codigo").AsInteger(), 4); // opens on the value
        // Only GARCIA RUIZ, code 2, begins with this text; GARCIA LOPEZ does not.
        escribe(lis.EditBus, "GARCIA R");
        lis.BitBtnAceptar->click();
    });
    f.ActionBuscar->trigger();
    EXPECT_EQ(tomador(), 2);
    // Cancelling writes nothing.
    poliza->Post();
    conduce([](QDialog &d) { static_cast<TFormLis &>(d).BitBtnCerrar->click(); });
    f.ActionBuscar->trigger();
    EXPECT_EQ(tomador(), 2);
    EXPECT_EQ(poliza->State(), db::DatasetState::Browse);
}

TEST_P(FrameDBEditLUTest, NuevoYAbrirPruebanElPermisoDeLaEntidad)
{
    int abierto = -1;
    // The first function notes the code it is asked to open; the second stands for creating a
    // client and returns 50 plus the host's Codigo, 50 + 100 = 150. The 5 is matched by the Acceso
    // of the permission row inserted below.
    DespachoTablas::RegistraVentana(
        "Cliente", {[&](int codigo) { abierto = codigo; },
                    [](const Anfitrion &a) { return 50 + a.entero("Codigo"); }, 5});
    TFrameDBEditLU &f = configura();
    // The client that the creation will return must exist for the field to show its name.
    sql("INSERT INTO Cliente (Codigo, Cliente) VALUES (150, 'NUEVO')");

    f.ActionNuevo->trigger();
    EXPECT_EQ(tomador(), 4);
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].text, "No autorizado a realizar esta operación");
    f.ActionAbrir->trigger();
    // Still -1: without permission the open function is not called.
    EXPECT_EQ(abierto, -1);

    DApp->Base().exec("INSERT INTO Permiso (Usuario, Acceso, Modulo, Clase, Permiso) "
                      "VALUES (1, 5, 0, 0, 3)");
    // The inserted row takes effect once the permissions are loaded again.
    ASSERT_TRUE(CargaPermisos(1));
    f.ActionNuevo->trigger(); // presets from the host: its Codigo is 100
    EXPECT_EQ(tomador(), 150);
    EXPECT_EQ(f.AdvEditMas->text(), "NUEVO");
    f.ActionAbrir->trigger();
    EXPECT_EQ(abierto, 150);
    LimpiaPermisos();
}

TEST_P(FrameDBEditLUTest, TablaSinDespachoNoHaceNada)
{
    sql("DELETE FROM Pago"); // none of a new installation's methods
    sql("INSERT INTO Pago (Codigo, Forma) VALUES (1, 'Contado')");
    // Built by hand because configura fixes the label, the key's text column and the search
    // columns for clients.
    marco = std::make_unique<TFrameDBEditLU>();
    marco->Configura("Forma de pago", "Pago", "Tomador", "Codigo", "Forma", {"Forma"}, fuente.get(),
                     true, -1);
    marco->ActionBuscar->trigger();
    marco->ActionNuevo->trigger();
    marco->ActionAbrir->trigger();
    // Without a registered window the search action is hidden, and triggering the three actions
    // neither changes the key nor shows a box.
    EXPECT_FALSE(marco->ActionBuscar->isVisible());
    EXPECT_EQ(tomador(), 4);
    EXPECT_TRUE(mensajes.empty());
}

TRAMONTA_APP_TEST_SUITE(FrameDBEditLUTest);

} // namespace
} // namespace test

TEST(DespachoTablasDeathTest, TablaRegistradaDosVecesParaElPrograma)
{
    // The statement runs in a child process, which must die with this text in its error output. A
    // single call is enough because Compania is already registered by the program.
    EXPECT_DEATH(RegistroDespacho("Compania", {}), "dos veces");
}
