/*
 * Drives the window that edits one object of a client and checks what it stores in Patrimo and
 * what it copies to and from Cliente. A new object is opened by the fixture's helper, which sets
 * the client and then the type, because choosing the type fills fields from the client. The tests
 * then write to the window's dataset Mas, call Guardar or Eliminar, and read the messages, the
 * labels and the tables. Stored objects are opened by their code, and the window just opened is
 * then looked up as the last one.
 */
#include "clients/FormPatrimonio.h"

#include "core/DApp.h"
#include "core/Registros.h"
#include "platform/db/Table.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/WrappingToolBar.h"
#include "support/DatosClientes.h"
#include "support/VentanasTest.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using test::espera;

class FormPatrimonioTest : public test::MdiTest
{
protected:
    std::vector<int> areas() const override { return {15, 22, 67, 114}; }
    // The name hides the base class's template, so the call has to be qualified with MdiTest.
    TFormPatrimonio *ultima() const { return MdiTest::ultima<TFormPatrimonio>(); }
    // A new object window for a client, with its kind chosen as the user would.
    TFormPatrimonio *nuevo(int cliente, const char *tipo)
    {
        NuevoPatrimonio();
        TFormPatrimonio *f = ultima();
        // The client must be in place before the type: choosing a person copies the client's data,
        // and choosing a vessel takes the client as owner.
        f->Mas->FieldByName("IDCliente").SetAsInteger(cliente);
        // The result isn't checked here; a test that depends on the type sees it in the fields and
        // messages that follow.
        elige(f->DBComboBoxTipo, tipo);
        return f;
    }
    // Chooses by the stored value. The position in values() is also the position in the list
    // shown, which is what choose expects.
    static bool elige(ui::DBComboBox *c, const QString &valor)
    {
        return c->choose(c->values().indexOf(valor));
    }
    // Chooses by the text shown, for entries that are told apart by their text and not by the
    // value they store, as with Yate below.
    static bool eligeTexto(ui::DBComboBox *c, const QString &texto)
    {
        return c->choose(c->findText(texto));
    }
};

// Follows a person both ways. The client's sex, marital status, height, weight, birth date and
// address fill the new object; on saving, the changed sex, status and date are written to the
// client.
TEST_P(FormPatrimonioTest, PersonaTomaYDevuelveLosDatosDelCliente)
{
    const int cli = test::cliente({.apellidos = "Pérez",
                                   .nombre = "Eva",
                                   .tipo = 17,
                                   .sexo = "M",
                                   .estado = "E",
                                   .fechaNac = QDate(1980, 5, 17)});
    // There is no WHERE because this is the only client the test creates. It has to run before the
    // window opens, since the values are copied when the type is chosen.
    DApp->Base().exec("UPDATE Cliente SET Talla = 170, Peso = 60, Direccion = 'Mayor, 1', "
                      "Via = 'CL'");
    TFormPatrimonio *f = nuevo(cli, "P");
    db::Table &m = *f->Mas;
    // The class of a person is the client's sex: M becomes 2 here, and 1 goes back as H after the
    // save.
    EXPECT_EQ(m.FieldByName("Clase").AsInteger(), 2);
    // The marital status is coded as well: E is read as 2, and 3 is written back as S.
    EXPECT_EQ(m.FieldByName("PersonaCivil").AsInteger(), 2);
    EXPECT_EQ(f->DBComboBoxCivil->currentText(), "Separado/a");
    EXPECT_EQ(m.FieldByName("PersonaAltura").AsInteger(), 170);
    EXPECT_EQ(m.FieldByName("PersonaPeso").AsInteger(), 60);
    // For a person, FechaCreado holds the date of birth.
    EXPECT_EQ(m.FieldByName("FechaCreado").AsDate(), QDate(1980, 5, 17));
    EXPECT_EQ(m.FieldByName("Direccion").AsString(), "Mayor, 1");
    EXPECT_EQ(m.FieldByName("IDPropietario").AsInteger(), 0); // a person has no owner
    // isVisibleTo looks at the panel's own state within the window, so the result doesn't depend
    // on the window being on screen.
    EXPECT_TRUE(f->Paneles.value("persona")->isVisibleTo(f));
    EXPECT_FALSE(f->Paneles.value("vehiculo")->isVisibleTo(f));
    // Writing the name of the object rebuilds Descripcion at once, before any save: the word for
    // class 2, the marital status and the text just written, in that order.
    m.FieldByName("Patrimonio").SetAsString("Abogada");
    EXPECT_EQ(m.FieldByName("Descripcion").AsString(), "Mujer Separado/a Abogada");

    // The object's data goes back to the client with the save.
    m.FieldByName("Clase").SetAsInteger(1);
    m.FieldByName("PersonaCivil").SetAsInteger(3);
    m.FieldByName("FechaCreado").SetAsDate(QDate(1981, 2, 3));
    // On failure the messages shown to the user are printed, as they say why the save was refused.
    ASSERT_TRUE(f->Guardar()) << textos().join("|").toStdString();
    EXPECT_EQ(LeeTexto("Cliente", "Codigo", cli, "Sexo"), "H");
    EXPECT_EQ(LeeTexto("Cliente", "Codigo", cli, "Estado"), "S");
    EXPECT_EQ(DApp->Base()
                  .scalar("SELECT FechaNac FROM Cliente WHERE Codigo = :c", {{"c", cli}})
                  .toDate(),
              QDate(1981, 2, 3));
    EXPECT_EQ(f->windowTitle(),
              QString("Patrimonio Nº%1 - Pérez, Eva - Abogada").arg(f->CodigoRegistro()));
    // An empty date empties the client's.
    m.Edit();
    m.FieldByName("FechaCreado").Clear();
    ASSERT_TRUE(f->Guardar());
    // The client's date must become NULL, not keep the 1981 value from the first save.
    EXPECT_TRUE(DApp->Base()
                    .scalar("SELECT FechaNac FROM Cliente WHERE Codigo = :c", {{"c", cli}})
                    .isNull());
}

// Goes through the rules that refuse a save, with the exact text of each. Four clients cover the
// types: 17 for a private person, 29 for a company, 18 for a self-employed one and 0 for none
// chosen.
TEST_P(FormPatrimonioTest, ReglasDeGuardarPorTipoYCliente)
{
    const int particular = test::cliente({.apellidos = "Particular", .tipo = 17});
    const int sociedad = test::cliente({.apellidos = "Sociedad", .tipo = 29});
    const int autonomo = test::cliente({.apellidos = "Autónomo", .tipo = 18});
    const int sinTipo = test::cliente({.apellidos = "Sin tipo", .tipo = 0});
    struct Caso
    {
        int cliente;
        const char *tipo;
        int clase;
        QStringList errores; // empty: saved
    };
    const QString pie = "";
    // The order matters, because saved cases stay stored for the later ones. The second row saves
    // a person for Particular, and that is why the third is refused. The self-employed client may
    // have one person and one organisation, but not a second organisation.
    const Caso casos[] = {
        {particular, "P", 0, {"Error: Falta indicar Clase para patrimonio Persona."}},
        {particular, "P", 1, {}},
        {particular, "P", 2, {"Cliente <Particular> ya tiene patrimonio persona."}},
        {sociedad,
         "P",
         1,
         {"Cliente <Sociedad> tiene que ser del tipo Particular o autónomo para tener patrimonio "
          "persona."}},
        {particular,
         "O",
         29,
         {"Cliente particular <Particular> no puede tener patrimonio del tipo Organización."}},
        {autonomo, "P", 1, {}},
        {autonomo, "O", 18, {}},
        {autonomo, "O", 18, {"Cliente <Autónomo> ya tiene patrimonio organización."}},
        {sinTipo,
         "V",
         10,
         {"Falta especificar Tipo en Cliente. Vaya a los datos del Cliente y seleccione Tipo "
          "(Particular, Sociedad limitada, ...)"}},
        {0,
         "N",
         0,
         {"Falta indicar Cliente.", "Falta indicar Tipo patrimonio.",
          "Error: Falta indicar Clase para patrimonio No especificado."}},
    };
    for (const Caso &c : casos) {
        // Each case counts its own messages, so those of the case before have to go.
        mensajes.clear();
        TFormPatrimonio *f = nuevo(c.cliente, c.tipo);
        // Set after the type, because choosing a person writes a class taken from the client and
        // would overwrite the one under test.
        f->Mas->FieldByName("Clase").SetAsInteger(c.clase);
        const bool ok = f->Guardar();
        const QString id = QString("%1 %2 %3").arg(c.cliente).arg(c.tipo).arg(c.clase);
        EXPECT_EQ(ok, c.errores.isEmpty()) << id.toStdString();
        if (!ok) {
            // All the errors of a save come in a single message, one per line: the last case finds
            // three and still shows one message.
            ASSERT_EQ(mensajes.size(), 1u) << id.toStdString();
            // The text may be in the message's content or, when that is empty, in its main text.
            const QString todo =
                mensajes[0].content.isEmpty() ? mensajes[0].text : mensajes[0].content;
            EXPECT_EQ(todo, c.errores.join('\n')) << id.toStdString();
            // Gives up the refused record before the next case opens its window.
            f->Cancelar();
            espera();
        }
    }
    // One row for each case without errors: a person for Particular, and a person and an
    // organisation for Autónomo. The refused ones left nothing behind.
    EXPECT_EQ(CuentaFilas("Patrimo"), 3);
    // The organisation's class went to the client's own Tipo.
    EXPECT_EQ(LeeEntero("Cliente", "Codigo", autonomo, "Tipo"), 18);
}

// A stored object of type R may be changed to B, while a stored vehicle must keep its type.
TEST_P(FormPatrimonioTest, SoloUnObjetoOtroCambiaDeTipo)
{
    const int cli = test::cliente({.apellidos = "Cliente"});
    const int otro = test::patrimonio({.cliente = cli, .tipo = "R"});
    const int coche = test::patrimonio({.cliente = cli, .tipo = "V", .clase = 10});
    AbrePatrimonio(otro);
    TFormPatrimonio *f = ultima();
    // Both objects are put in editing first, so the different result can only come from their
    // types and not from a record that is closed to changes.
    f->Mas->Edit();
    EXPECT_TRUE(elige(f->DBComboBoxTipo, "B"));
    EXPECT_EQ(f->Mas->FieldByName("Tipo").AsString(), "B");
    f->Cancelar();
    AbrePatrimonio(coche);
    f = ultima();
    f->Mas->Edit();
    // The refused choice returns false and, as the next line checks, leaves the stored type in the
    // field.
    EXPECT_FALSE(elige(f->DBComboBoxTipo, "B"));
    EXPECT_EQ(f->Mas->FieldByName("Tipo").AsString(), "V");
    f->Cancelar();
}

// Moves one unsaved object through three types and checks that owner, labels, visible fields and
// class list follow each of them.
TEST_P(FormPatrimonioTest, YateSeGuardaComoCruceroYTercerosTomaPropietario)
{
    const int cli = test::cliente({.apellidos = "Armador", .tipo = 29});
    TFormPatrimonio *f = nuevo(cli, "E");
    // Yate is looked up by its text; what the record keeps is class 3.
    ASSERT_TRUE(eligeTexto(f->DBComboBoxClase, "Yate"));
    EXPECT_EQ(f->Mas->FieldByName("Clase").AsInteger(), 3);
    // Unlike a person, which has no owner, a vessel takes the client as its owner.
    EXPECT_EQ(f->Mas->FieldByName("IDPropietario").AsInteger(), cli);
    EXPECT_TRUE(f->Paneles.value("embarcacion")->isVisibleTo(f));
    // The type can still change here although it starts as E: the object is new, and the limit
    // seen in the previous test applies to stored ones.
    elige(f->DBComboBoxTipo, "T");
    EXPECT_EQ(f->Mas->FieldByName("IDPropietario").AsInteger(), cli);
    EXPECT_EQ(f->LabelPatrimonio->text(), "Descripción");
    EXPECT_FALSE(f->Visible(f->DBEditMatRef));
    elige(f->DBComboBoxTipo, "V");
    EXPECT_EQ(f->LabelMatRef->text(), "Matrícula");
    EXPECT_TRUE(f->Visible(f->DBEditMatRef));
    EXPECT_EQ(f->LabelPatrimonio->text(), "Marca/Modelo");
    // The class list depends on the type: after the change to V it offers Turismo.
    EXPECT_EQ(f->DBComboBoxClase->findText("Turismo") >= 0, true);
}

TEST_P(FormPatrimonioTest, DuplicadoDeUnVehiculo)
{
    const int cli = test::cliente({.apellidos = "Conductor"});
    // The owner is a different client on purpose. A new vehicle could take the client itself as
    // owner, so finding dueno in the copy proves it came from the original.
    const int dueno = test::cliente({.apellidos = "Dueño"});
    const int id = test::patrimonio({.cliente = cli,
                                     .tipo = "V",
                                     .patrimonio = "Seat Ibiza",
                                     .matRef = "1234ABC",
                                     .clase = 10,
                                     .propietario = dueno});
    // Gives all four dates a value, so that finding them empty in the copy means they were cleared
    // and not just missing in the original.
    DApp->Base().exec("UPDATE Patrimo SET VehiculoBastidor = 'VSS123', VehiculoPotencia = 90, "
                      "FechaCreado = :d, FechaIT = :d, FechaFin = :d, FechaCaduca = :d",
                      {{"d", QDate(2019, 3, 1)}});
    DuplicaPatrimonio(id);
    TFormPatrimonio *f = ultima();
    ASSERT_NE(f, nullptr);
    db::Table &m = *f->Mas;
    // The copy is a pending insert, with code 0 until it is saved. The row in the table isn't
    // touched.
    EXPECT_EQ(m.State(), db::DatasetState::Insert);
    EXPECT_EQ(m.FieldByName("IDPatrimonio").AsInteger(), 0);
    EXPECT_EQ(m.FieldByName("Patrimonio").AsString(), "Seat Ibiza");
    EXPECT_EQ(m.FieldByName("MatRef").AsString(), "1234ABC");
    EXPECT_EQ(m.FieldByName("VehiculoBastidor").AsString(), "VSS123");
    EXPECT_EQ(m.FieldByName("VehiculoPotencia").AsInteger(), 90);
    EXPECT_EQ(m.FieldByName("IDPropietario").AsInteger(), dueno);
    // Dates that belong to the particular object are not carried over, and the registration date
    // starts again from today.
    for (const char *c : {"FechaCreado", "FechaIT", "FechaFin", "FechaCaduca"})
        EXPECT_TRUE(m.FieldByName(c).IsNull()) << c;
    EXPECT_EQ(m.FieldByName("FechaAlta").AsDate(), QDate::currentDate());
    ASSERT_TRUE(f->Guardar()) << textos().join("|").toStdString();
    // The code is given by the save and follows the only row there was.
    EXPECT_EQ(f->CodigoRegistro(), id + 1);
}

// One object has a policy and a document, the other nothing. The first must be refused with both
// relations listed in one message; the second is removed after a confirmation.
TEST_P(FormPatrimonioTest, EliminarConPolizaYDocumento)
{
    const int cli = test::cliente({.apellidos = "Cliente"});
    const int id = test::patrimonio({.cliente = cli});
    const int libre = test::patrimonio({.cliente = cli});
    DApp->Base().exec("INSERT INTO Poliza (Codigo, IDPatrimonio, Sit) VALUES (1, :p, 'V')",
                      {{"p", id}});
    test::documento(1, 18, id, "Ficha técnica");
    AbrePatrimonio(id);
    TFormPatrimonio *f = ultima();
    EXPECT_EQ(f->PageControlDet->tabText(0), "&1 Pólizas (1)");
    // The refusal comes before any question: the text compared next is the only message shown.
    EXPECT_FALSE(f->Eliminar());
    EXPECT_EQ(textos(), QStringList{"Operación cancelada. Parimonio seleccionado está relacionado "
                                    "con registros en:\r\r\t· Propuestas pólizas.\r\t· Archivex."
                                    "\r\rPara eliminar el registro seleccionado, tendrá que "
                                    "eliminar primero los registros relacionados."});
    mensajes.clear();
    AbrePatrimonio(libre);
    // The answer has to be waiting before Eliminar is called, because the question is asked inside
    // that call.
    respuestas = {ui::Yes};
    EXPECT_TRUE(ultima()->Eliminar());
    espera();
    EXPECT_EQ(textos(), (QStringList{"¿Eliminar patrimonio?", "Patrimonio eliminado."}));
    // Only the object with relations is left, so the refused deletion removed nothing.
    EXPECT_EQ(CuentaFilas("Patrimo"), 1);
    // No object has this code; opening it answers with a message.
    AbrePatrimonio(99);
    EXPECT_EQ(textos().last(), "Patrimonio no existe");
}

// The tab in view when the window opens shows its list at once, as its count says; a save
// leaves count and list as stored.
TEST_P(FormPatrimonioTest, PolizasALaVistaAlAbrirYTrasGuardar)
{
    const int cli = test::cliente({.apellidos = "Cliente"});
    const int id = test::patrimonio({.cliente = cli,
                                     .patrimonio = "Seat Ibiza",
                                     .matRef = "1234ABC",
                                     .clase = 10,
                                     .propietario = cli});
    // Stored before the window opens, so the count and the list on opening must both include it.
    DApp->Base().exec("INSERT INTO Poliza (Codigo, Poliza, IDPatrimonio, Sit) VALUES "
                      "(1, 'HG-1', :p, 'V')",
                      {{"p", id}});
    AbrePatrimonio(id);
    TFormPatrimonio *f = ultima();
    ASSERT_NE(f, nullptr);
    ventanas().last()->resize(1400, 900);
    espera();
    // A condition for the checks below: they are about the list of the tab in view, so the
    // policies tab has to be the current one.
    ASSERT_EQ(f->PageControlDet->currentWidget(), f->TabSheetPolizas);
    EXPECT_EQ(f->PageControlDet->tabText(0), "&1 Pólizas (1)");
    EXPECT_EQ(f->DBGridPol->model()->rowCount(), 1);
    // With a policy in the list, the action that opens it must be available without the user
    // having changed tabs.
    EXPECT_TRUE(f->findChild<QAction *>("ActionPolizaAbrir")->isEnabled());

    // Another policy stored meanwhile, and the object saved: both show.
    DApp->Base().exec("INSERT INTO Poliza (Codigo, Poliza, IDPatrimonio, Sit) VALUES "
                      "(2, 'HG-2', :p, 'V')",
                      {{"p", id}});
    // Typing in the edit box must put the record in editing by itself; the next line checks this,
    // because otherwise there would be nothing to save.
    test::Escribe(test::EditDeCampo(f, "Patrimonio"), "Seat Ibiza blanco");
    ASSERT_TRUE(f->Mas->Editing());
    // The second policy went straight to the database, without the window taking part, so only
    // reading again on saving can raise the count from 1 to 2.
    test::PulsaGuardar(f);
    // A record still in editing means the save was refused, so the last message is printed to say
    // why.
    ASSERT_FALSE(f->Mas->Editing()) << (mensajes.empty() ? "" : mensajes.back().content.toStdString());
    EXPECT_EQ(f->PageControlDet->tabText(0), "&1 Pólizas (2)");
    EXPECT_EQ(f->DBGridPol->model()->rowCount(), 2);
}

TEST_P(FormPatrimonioTest, CapturaDeLaVentana)
{
    const int cli = test::cliente({.apellidos = "García López", .nombre = "Ana"});
    const int id = test::patrimonio({.cliente = cli,
                                     .tipo = "V",
                                     .patrimonio = "Seat Ibiza",
                                     .matRef = "1234ABC",
                                     .clase = 10,
                                     .propietario = cli});
    AbrePatrimonio(id);
    QMdiSubWindow *s = ventanas().first();
    s->resize(1100, 760);
    espera();
    // Read from the controls on screen, not from the dataset, so this also checks that they are
    // tied to their fields.
    EXPECT_EQ(test::TextoCampo(s, "Patrimonio"), "Seat Ibiza");
    EXPECT_EQ(test::TextoCampo(s, "MatRef"), "1234ABC");
    const QString dirShots = QApplication::applicationDirPath() + "/../shots";
    QDir().mkpath(dirShots);
    const QImage img = s->grab().toImage();
    EXPECT_FALSE(img.isNull());
    // The file name is the same for all databases, so only the SQLite run saves it; the others
    // still check that the picture isn't empty.
    if (GetParam() == db::Dialect::SQLite)
        EXPECT_TRUE(img.save(dirShots + "/FormPatrimonio.png"));
}

// "Imprimir" and "Enviar" exist on an object's window but are never shown, on a stored object
// as on a new one; the rest of its file actions are.
TEST_P(FormPatrimonioTest, ImprimirYEnviarNoSeMuestran)
{
    const int cli = test::cliente({.apellidos = "García López", .nombre = "Ana"});
    const int id = test::patrimonio({.cliente = cli,
                                     .tipo = "V",
                                     .patrimonio = "Seat Ibiza",
                                     .matRef = "1234ABC",
                                     .clase = 10});
    AbrePatrimonio(id);
    // Opened as well as the stored object, so the loop covers a record in view and one being
    // inserted.
    NuevoPatrimonio();
    espera();
    ASSERT_EQ(ventanas().size(), 2);
    for (QMdiSubWindow *s : ventanas()) {
        auto *f = qobject_cast<TFormPatrimonio *>(s->widget());
        ASSERT_TRUE(f);
        // Each window gets the focus and its events are handled before its tool bar is read, so
        // the buttons are in the state the user would see.
        s->setFocus();
        espera();
        QStringList botones;
        // Collects only the buttons in view, without the & that marks the shortcut letter, so that
        // the names can be compared as plain words.
        for (QToolButton *b : f->BarraHerramientas->findChildren<QToolButton *>())
            if (b->isVisible())
                botones << b->text().remove('&');
        for (const char *n : {"ActionImprimir", "ActionEnviar"}) {
            // The action has to exist first: hidden is the state under test, and a null pointer
            // couldn't be asked for it.
            ASSERT_TRUE(f->alMas->action(n)) << n;
            EXPECT_FALSE(f->alMas->action(n)->isVisible()) << n;
        }
        EXPECT_FALSE(botones.contains("Imprimir")) << botones.join(", ").toStdString();
        EXPECT_FALSE(botones.contains("Enviar")) << botones.join(", ").toStdString();
        // These two must be there, which proves the bar was really filled; with an empty list the
        // two absences above would pass without meaning anything.
        EXPECT_TRUE(botones.contains("Guardar")) << botones.join(", ").toStdString();
        EXPECT_TRUE(botones.contains("Eliminar")) << botones.join(", ").toStdString();
    }
}

TRAMONTA_APP_TEST_SUITE(FormPatrimonioTest);

} // namespace
