/*
 * Drives the insurer record window from opening to deletion and checks titles, numbering,
 * messages, permissions, printing, shortcuts and layout. Cases insert rows with cia() or plain
 * SQL, open a window through AbreCompania or NuevaCompania, and then work on the form's main
 * dataset Mas and its actions. Results are read from three places: the window itself, the messages
 * gathered in mensajes, and the database tables. Answers to questions go into respuestas before
 * the call that asks, and callbacks for modal windows are registered before the call that blocks.
 * Where a window should have closed, espera() runs before the windows are counted.
 */
#include "reference/FormCompania.h"

#include "core/BarraNavegacion.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Permisos.h"
#include "core/Registros.h"
#include "core/inicio/FormInicio.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/FieldLink.h"
#include "platform/ui/MdiHelpers.h"
#include "support/VentanasTest.h"
#include "ui/FormImprimir.h"
#include "ui/FrameDBLookupComboBox.h"
#include <QLabel>
#include <QMap>
#include <QTest>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using test::alMostrarse;
using test::espera;

class FormCompaniaTest : public test::MdiTest
{
protected:
    // The NIF stays empty unless a case is about it; NifDuplicadoPreguntaYNoGuarda passes one so
    // that a second insurer can collide with it.
    static void cia(int codigo, const QString &nombre, const QString &nif = {})
    {
        test::compania(codigo, nombre, nif);
    }
    TFormCompania *ultima() const { return MdiTest::ultima<TFormCompania>(); }
    // Looks in the form's own action list alMas, which holds the record actions such as
    // ActionGuardar or ActionNuevo. The cases use the result directly, so the name must match an
    // action in that list.
    static ui::Action *accion(TFormRegistro *f, const char *nombre)
    {
        return f->alMas->action(QString::fromLatin1(nombre));
    }
    // Searches the form's whole object tree by object name, for actions such as those of the
    // contacts tab. findChild gives null for an unknown name and the callers dereference at once,
    // so renaming an action in the form means renaming it here.
    static ui::Action *hija(TFormRegistro *f, const char *nombre)
    {
        return f->findChild<ui::Action *>(QString::fromLatin1(nombre));
    }
};

// Insurer 2 is opened last and so lies on top; opening 1 again has to activate its existing window
// instead of adding a third.
TEST_P(FormCompaniaTest, AbrirDosVecesTraeLaPrimeraVentana)
{
    cia(1, "Aseguradora Uno");
    cia(2, "Aseguradora Dos");
    AbreCompania(1);
    AbreCompania(2);
    // An ASSERT, because the next line takes the first element of the list.
    ASSERT_EQ(ventanas().size(), 2);
    TFormCompania *f1 = qobject_cast<TFormCompania *>(ventanas().first()->widget());
    f1->Mas->Edit(); // whatever its state
    AbreCompania(1);
    EXPECT_EQ(ventanas().size(), 2);
    EXPECT_EQ(m_area->activeSubWindow(), ventanas().first());
    EXPECT_EQ(f1->objectName(), "FormCompaniaId1");
    // The suffix proves that opening the record again neither reloaded it nor dropped the edit in
    // progress. Cancel then removes the suffix.
    EXPECT_EQ(f1->windowTitle(), "Compañía Nº1 - Aseguradora Uno -  (Modificada)");
    f1->Mas->Cancel();
    EXPECT_EQ(f1->windowTitle(), "Compañía Nº1 - Aseguradora Uno");
    EXPECT_EQ(f1->PageControlDet->tabText(1), "&2 Contactos (0)");
    EXPECT_EQ(f1->PageControlDet->tabText(5), "&6 Comunicados (0)");
}

// Neither opener leaves a window for a code without a row. The two messages differ in their
// accent, and both texts are fixed here; the modal opener still hands back the code it was given.
TEST_P(FormCompaniaTest, CodigoInexistenteNoDejaVentana)
{
    AbreCompania(7);
    espera();
    EXPECT_TRUE(ventanas().isEmpty());
    EXPECT_EQ(textos(), QStringList{"Compania no existe"});
    // Leaves the list empty so that the next comparison sees the modal opener's message alone.
    mensajes.clear();
    EXPECT_EQ(AbreCompaniaModal(7), 7);
    EXPECT_EQ(textos(), QStringList{"Compañía no existe"});
}

TEST_P(FormCompaniaTest, CodigoCeroMuestraLaPrimeraFilaConSuNombre)
{
    cia(3, "Tercera");
    cia(4, "Cuarta");
    AbreCompania(0);
    ASSERT_EQ(ventanas().size(), 1);
    // The window is named after the row that was found, 3, and not after the 0 that was asked for.
    // That lets the next call for insurer 3 end up in this same window.
    EXPECT_EQ(ultima()->objectName(), "FormCompaniaId3");
    EXPECT_EQ(ultima()->CodigoRegistro(), 3);
    AbreCompania(3); // the same record: no second window
    EXPECT_EQ(ventanas().size(), 1);
}

// Follows one window from insert to saved record: its defaults, the tabs and actions it restricts
// while inserting, and the identity it takes on when saved.
TEST_P(FormCompaniaTest, NuevaGuardadaLaEncuentraAbreCompania)
{
    NuevaCompania();
    ASSERT_EQ(ventanas().size(), 1);
    TFormCompania *f = ultima();
    EXPECT_EQ(f->windowTitle(), "Compañía (Nueva)");
    EXPECT_EQ(f->Mas->FieldByName("Estado").AsString(), "A");
    EXPECT_EQ(f->Mas->FieldByName("Fecha").AsDate(), QDate::currentDate());
    EXPECT_FALSE(f->PageControlDet->isTabVisible(1)); // contacts hidden while inserting
    EXPECT_TRUE(f->PageControlDet->isTabVisible(2));
    EXPECT_EQ(f->PageControlDet->tabText(1), "&2 Contacto");
    EXPECT_FALSE(accion(f, "ActionEliminar")->isEnabled());
    EXPECT_FALSE(f->codigo()->isReadOnly());
    // The name is the one value typed; state and date come from the defaults checked above, and
    // the code is left for Guardar to assign.
    f->Mas->FieldByName("Compania").SetAsString("Nueva");
    ASSERT_TRUE(f->Guardar());
    // The table was empty, so numbering starts at 1.
    EXPECT_EQ(f->CodigoRegistro(), 1);
    EXPECT_EQ(f->objectName(), "FormCompaniaId1");
    EXPECT_EQ(f->windowTitle(), "Compañía Nº1 - Nueva");
    EXPECT_EQ(f->PageControlDet->tabText(1), "&2 Contactos (0)");
    EXPECT_TRUE(f->PageControlDet->isTabVisible(1));
    // The code can be typed only while the record is new; the same field was writable before the
    // save.
    EXPECT_TRUE(f->codigo()->isReadOnly());
    // The window began without a number, yet it must now be found as insurer 1.
    AbreCompania(1);
    EXPECT_EQ(ventanas().size(), 1);
}

// What decides is the state of the dataset: cancelling an insert closes the window, while
// cancelling an edit leaves the stored record on screen.
TEST_P(FormCompaniaTest, CancelarUnaNuevaCierraLaVentana)
{
    NuevaCompania();
    ultima()->Cancelar();
    espera();
    EXPECT_TRUE(ventanas().isEmpty());

    // "Nuevo" pressed over an existing record: cancelling closes too.
    cia(1, "Uno");
    AbreCompania(1);
    TFormCompania *f = ultima();
    accion(f, "ActionNuevo")->trigger();
    // The action reuses the open window for the new record, and 0 is the code of a record not yet
    // saved.
    EXPECT_EQ(f->CodigoRegistro(), 0);
    f->Cancelar();
    espera();
    EXPECT_TRUE(ventanas().isEmpty());

    // Cancelling an edit keeps the window.
    AbreCompania(1);
    ultima()->Mas->Edit();
    ultima()->Cancelar();
    espera();
    EXPECT_EQ(ventanas().size(), 1);
}

// Three ways to get a code: typed and free, left empty, and typed but already taken.
TEST_P(FormCompaniaTest, NumeroTecleadoSeQuedaYVacioSeNumera)
{
    cia(5, "Cinco");
    NuevaCompania();
    TFormCompania *f = ultima();
    // Leaves a gap after 5 on purpose; a typed number does not have to follow the last one.
    f->Mas->FieldByName("Codigo").SetAsInteger(20);
    f->Mas->FieldByName("Compania").SetAsString("Veinte");
    ASSERT_TRUE(f->Guardar());
    EXPECT_EQ(f->objectName(), "FormCompaniaId20");

    accion(f, "ActionNuevo")->trigger();
    f->Mas->FieldByName("Codigo").Clear();
    f->Mas->FieldByName("Compania").SetAsString("Siguiente");
    ASSERT_TRUE(f->Guardar());
    // With 5 and 20 stored, the next number is the highest plus one, 21; the gap between them is
    // not filled.
    EXPECT_EQ(f->CodigoRegistro(), 21);

    // A typed code that exists is refused and stays typed.
    accion(f, "ActionNuevo")->trigger();
    f->Mas->FieldByName("Codigo").SetAsInteger(5);
    f->Mas->FieldByName("Compania").SetAsString("Repetida");
    EXPECT_FALSE(f->Guardar());
    // A refused save keeps the record in insert with what was typed, so the user can correct the
    // code and try again.
    EXPECT_EQ(f->Mas->State(), db::DatasetState::Insert);
    EXPECT_EQ(f->Mas->FieldByName("Codigo").AsInteger(), 5);
    // The rows are 5, 20 and 21; the refused one added nothing.
    EXPECT_EQ(CuentaFilas("Compania"), 3);
}

// A repeated NIF leads to a question, and answering No goes back to the unsaved record instead of
// storing it anyway.
TEST_P(FormCompaniaTest, NifDuplicadoPreguntaYNoGuarda)
{
    cia(1, "Uno", "B12345678");
    NuevaCompania();
    TFormCompania *f = ultima();
    f->Mas->FieldByName("Cif").SetAsString("B12345678");
    f->Mas->FieldByName("Compania").SetAsString("Otra");
    respuestas = {ui::No};
    EXPECT_FALSE(f->Guardar());
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].text, "Ya existe compañía con NIF B12345678. ¿Abrir compañía?");
    EXPECT_EQ(mensajes[0].buttons, ui::Yes | ui::No);
    EXPECT_EQ(f->Mas->State(), db::DatasetState::Insert);
    // The refusal leaves no number in the record, so a later save still counts as one without a
    // typed code.
    EXPECT_EQ(f->Mas->FieldByName("Codigo").AsInteger(), 0);
    EXPECT_EQ(CuentaFilas("Compania"), 1);
}

// Guardar stops at the first missing field. With date and name both empty it reports only the
// date; once the date is filled, the second try reports the name.
TEST_P(FormCompaniaTest, CamposRequeridosEnOrden)
{
    NuevaCompania();
    TFormCompania *f = ultima();
    // A new record starts with today's date, so it has to be emptied to make this field the
    // missing one.
    f->Mas->FieldByName("Fecha").Clear();
    EXPECT_FALSE(f->Guardar());
    f->Mas->FieldByName("Fecha").SetAsDate(QDate(2024, 5, 1));
    EXPECT_FALSE(f->Guardar());
    EXPECT_EQ(textos(), (QStringList{"Falta indicar Fecha de alta.", "Falta indicar Compañía."}));
    EXPECT_EQ(mensajes[0].icon, ui::Icon::Error);
    EXPECT_EQ(f->Mas->FieldByName("Codigo").AsInteger(), 0);
}

// State C on an insurer is refused while a product of its own is still in state A, and accepted
// once that product is C too.
TEST_P(FormCompaniaTest, CancelarCompaniaExigeProductosCancelados)
{
    cia(1, "Uno");
    DApp->Base().exec(
        "INSERT INTO Ramo (Codigo, Ramo, Compania, Estado) VALUES (1, 'Hogar', 1, 'A')");
    AbreCompania(1);
    TFormCompania *f = ultima();
    f->Mas->Edit();
    f->Mas->FieldByName("Estado").SetAsString("C");
    EXPECT_FALSE(f->Guardar());
    EXPECT_EQ(textos(), QStringList{"Para cancelar compañía, todos los productos de la compañía "
                                    "deben estar cancelados."});
    EXPECT_EQ(f->Mas->State(), db::DatasetState::Edit);
    // Changed behind the form's back: the window is not reloaded, so the second Guardar passes
    // only if the check reads the products from the database at that moment.
    DApp->Base().exec("UPDATE Ramo SET Estado = 'C'");
    EXPECT_TRUE(f->Guardar());

    // A new insurer may start cancelled.
    accion(f, "ActionNuevo")->trigger();
    f->Mas->FieldByName("Compania").SetAsString("Baja");
    f->Mas->FieldByName("Estado").SetAsString("C");
    EXPECT_TRUE(f->Guardar());
}

// Contact rows stay pending in Ctt until the insurer is saved. Ana is added and cancelled, Berta
// is added and saved, so one row reaches CiaCon.
TEST_P(FormCompaniaTest, ContactosSeGuardanConLaCompaniaOSeDescartan)
{
    cia(1, "Uno");
    AbreCompania(1);
    TFormCompania *f = ultima();
    // Adds a contact through the real action, with EditaContacto standing in for the dialog: it
    // fills in the name and returns true to accept. The name is captured by value because the hook
    // stays in the form after this lambda returns.
    auto contacto = [&](const QString &nombre) {
        f->EditaContacto = [nombre](db::Table &t) {
            t.FieldByName("Nombre").SetAsString(nombre);
            return true;
        };
        hija(f, "ActionContactoNuevo")->trigger();
    };
    contacto("Ana");
    // Touching a contact puts the insurer itself in edit, which is what makes Guardar and Cancelar
    // cover both tables.
    EXPECT_EQ(f->Mas->State(), db::DatasetState::Edit);
    EXPECT_TRUE(hija(f, "ActionContactoModificar")->isEnabled());
    f->Cancelar();
    EXPECT_TRUE(f->Ctt->IsEmpty());
    EXPECT_FALSE(hija(f, "ActionContactoEliminar")->isEnabled());
    contacto("Berta");
    ASSERT_TRUE(f->Guardar());
    EXPECT_EQ(CuentaFilas("CiaCon", "Cia = 1"), 1);
    // Nothing may stay pending after the save, or a later one would send the same contact again.
    EXPECT_FALSE(f->Ctt->UpdatesPending());
    EXPECT_EQ(f->PageControlDet->tabText(1), "&2 Contactos (1)"); // counted after every save
    // Reads the data again, to show that the count came from stored rows and not from what was
    // left in memory.
    f->Actualizar();
    EXPECT_EQ(f->PageControlDet->tabText(1), "&2 Contactos (1)");
}

// A policy and a document block the deletion. The second document carries another link code, 3
// instead of 2, so the tab counts 1 although both have IDEnlace 1.
TEST_P(FormCompaniaTest, EliminarListaLasRelacionesEnOrden)
{
    cia(1, "Uno");
    DApp->Base().exec("INSERT INTO Poliza (Codigo, Compania) VALUES (1, 1)");
    DApp->Base().exec("INSERT INTO tblDocumento (IDDocumento, IDEnlace, IDDocumentoEnlace, "
                      "Documento) VALUES (1, 1, 2, 'Contrato')");
    DApp->Base().exec("INSERT INTO tblDocumento (IDDocumento, IDEnlace, IDDocumentoEnlace, "
                      "Documento) VALUES (2, 1, 3, 'De un producto')");
    AbreCompania(1);
    TFormCompania *f = ultima();
    EXPECT_EQ(f->PageControlDet->tabText(4), "&5 Archivex (1)");
    EXPECT_FALSE(f->Eliminar());
    // A single message means the refusal came without first asking whether to delete.
    ASSERT_EQ(mensajes.size(), 1u);
    // The related tables appear in a fixed order, policies before documents, whatever the order of
    // the inserts. The separators are part of the expected text.
    EXPECT_EQ(mensajes[0].text,
              "Operación cancelada. La compañía seleccionada está relacionada con registros en:"
              "\r\r\t· Propuestas pólizas.\r\t· Archivex.\r\r"
              "Para eliminar el registro seleccionado, tendrá que eliminar primero los "
              "registros relacionados.");
    EXPECT_EQ(CuentaFilas("Compania"), 1);
    EXPECT_EQ(ventanas().size(), 1);
}

// Deletes insurer 2 with its contact; insurer 3 and its contact are there to show that the
// deletion reaches no further.
TEST_P(FormCompaniaTest, EliminarSinRelacionesBorraConSusContactos)
{
    cia(2, "Dos");
    cia(3, "Tres");
    DApp->Base().exec("INSERT INTO CiaCon (Cia, Nombre) VALUES (2, 'Ana')");
    DApp->Base().exec("INSERT INTO CiaCon (Cia, Nombre) VALUES (3, 'Otra')");
    AbreCompania(2);
    // The first attempt is declined, which must leave the record open for the second. That is why
    // the question appears twice in the list below.
    respuestas = {ui::No};
    EXPECT_FALSE(ultima()->Eliminar());
    respuestas = {ui::Yes};
    EXPECT_TRUE(ultima()->Eliminar());
    espera();
    EXPECT_EQ(textos(),
              (QStringList{"¿Eliminar Compañía?", "¿Eliminar Compañía?", "Compania eliminada."}));
    EXPECT_EQ(CuentaFilas("Compania"), 1);
    EXPECT_EQ(CuentaFilas("CiaCon"), 1);
    EXPECT_TRUE(ventanas().isEmpty());
}

// Typing a postal code fills country, province and town, and changing a higher level of that chain
// clears the levels below it.
TEST_P(FormCompaniaTest, CodigoPostalYCadenaPaisProvinciaPoblacion)
{
    auto &b = DApp->Base();
    // Only the rows of this case, none of a new installation's.
    for (const char *t : {"tblPais", "Provinci", "Poblacio"})
        b.exec(QStringLiteral("DELETE FROM %1").arg(t));
    b.exec("INSERT INTO tblPais (IDPais, Pais) VALUES (34, 'España')");
    b.exec("INSERT INTO Provinci (Codigo, Provincia, IDPais) VALUES (28, 'Madrid', 34)");
    b.exec("INSERT INTO Provinci (Codigo, Provincia, IDPais) VALUES (8, 'Barcelona', 34)");
    b.exec("INSERT INTO Poblacio (Codigo, Provincia, Postal, Poblacion) "
           "VALUES (10, 28, '28001', 'Madrid')");
    b.exec("INSERT INTO Poblacio (Codigo, Provincia, Postal, Poblacion) "
           "VALUES (20, 8, '08001', 'Barcelona')");
    NuevaCompania();
    TFormCompania *f = ultima();
    db::Table &m = *f->Mas;
    struct Caso
    {
        const char *postal;
        int pais, provincia, poblacion;
    };
    // All cases run on one record, so their order matters. "08009" has no exact match, but "0800"
    // leads to 08001, Barcelona. "28" then expects that same Barcelona because it changes nothing,
    // even though 28001 starts with it. "99999" clears the three fields, so "080" has to fill them
    // from zero.
    const Caso casos[] = {
        {"28001", 34, 28, 10}, // exact
        {"08009", 34, 8, 20},  // first four characters
        {"28", 34, 8, 20},     // two characters: nothing changes
        {"99999", 0, 0, 0},    // nothing on three characters: cleared
        {"080", 34, 8, 20},    // a three-character prefix
    };
    for (const Caso &c : casos) {
        m.FieldByName("Postal").SetAsString(c.postal);
        EXPECT_EQ(m.FieldByName("IDPais").AsInteger(), c.pais) << c.postal;
        EXPECT_EQ(m.FieldByName("Provincia").AsInteger(), c.provincia) << c.postal;
        EXPECT_EQ(m.FieldByName("Poblacion").AsInteger(), c.poblacion) << c.postal;
    }
    // The head office has its own lookup.
    m.FieldByName("PosSocial").SetAsString("28001");
    // The head office's town changes to 10 while the main address keeps the 20 left by the last
    // case, so the two lookups do not write into each other.
    EXPECT_EQ(m.FieldByName("PobSocial").AsInteger(), 10);
    EXPECT_EQ(m.FieldByName("Poblacion").AsInteger(), 20);

    // Province 28 replaces 8, so town 20, which belongs to 8, is cleared and the town list is
    // narrowed to the new province.
    m.FieldByName("Provincia").SetAsInteger(28);
    EXPECT_EQ(m.FieldByName("Poblacion").AsInteger(), 0);
    EXPECT_EQ(f->FramePoblacion->Filtro(), "Provincia = 28");
    // Puts a town back so that the change of country has both a province and a town to clear.
    m.FieldByName("Poblacion").SetAsInteger(10);
    m.FieldByName("IDPais").SetAsInteger(1);
    EXPECT_EQ(m.FieldByName("Provincia").AsInteger(), 0);
    EXPECT_EQ(m.FieldByName("Poblacion").AsInteger(), 0);
    EXPECT_EQ(f->FrameProvincia->Filtro(), "IDPais = 1");
}

TEST_P(FormCompaniaTest, SinBitDeModificarNoSeEdita)
{
    // The word adds up to 27 and lacks 4, the bit this case is about. It is set before opening
    // because the window is checked as it comes up.
    permisos(1 | 2 | 8 | 16); // open, new, delete, print
    cia(1, "Uno");
    AbreCompania(1);
    TFormCompania *f = ultima();
    EXPECT_FALSE(accion(f, "ActionGuardar")->isVisible());
    EXPECT_FALSE(accion(f, "ActionCancelar")->isVisible());
    EXPECT_TRUE(accion(f, "ActionNuevo")->isVisible());
    EXPECT_TRUE(accion(f, "ActionImprimir")->isVisible());
    EXPECT_FALSE(accion(f, "ActionEnviar")->isVisible());
    EXPECT_FALSE(hija(f, "ActionContactoNuevo")->isVisible());
    // Without automatic editing, typing in a bound control cannot start an edit; hiding the save
    // action alone would not prevent that.
    EXPECT_FALSE(f->dsMas->AutoEdit());
    EXPECT_FALSE(f->nif()->link()->canModify());
    EXPECT_FALSE(f->dsCtt->AutoEdit());
    EXPECT_EQ(f->Mas->State(), db::DatasetState::Browse);

    // Without the new bit the opener refuses, with the message.
    permisos(1);
    NuevaCompania();
    // The one window is insurer 1's, still open from the first half.
    EXPECT_EQ(ventanas().size(), 1);
    // The list was never cleared, so this also shows that opening with restricted rights raised no
    // message.
    EXPECT_EQ(textos(), QStringList{"No autorizado a realizar esta operación"});
}

TEST_P(FormCompaniaTest, NuevaModalDevuelveElCodigo)
{
    cia(4, "Cuatro");
    // Registered first because NuevaCompaniaModal does not return until its window closes; these
    // checks run while that call is waiting.
    alMostrarse<TFormCompania>([](TFormCompania &ff) {
        TFormCompania *f = &ff;
        EXPECT_EQ(f->windowTitle(), "Compañía (Nueva)");
        f->Mas->FieldByName("Compania").SetAsString("Modal");
        EXPECT_TRUE(f->Guardar());
        EXPECT_EQ(f->objectName(), "FormCompania"); // modal windows keep their name
        // Ends the modal window. Without it the call below would keep waiting.
        f->Cerrar();
    });
    // Insurer 4 exists, so the record saved inside the modal window gets 5, and that code is what
    // the caller receives.
    EXPECT_EQ(NuevaCompaniaModal(), 5);
    EXPECT_EQ(LeeTexto("Compania", "Codigo", 5, "Compania"), "Modal");
}

// Prints insurer 2 to a PDF and reads its text back, looking for the insurer, its contact and a
// caption.
TEST_P(FormCompaniaTest, ImprimeLaFichaEnPdf)
{
    cia(1, "Uno");
    cia(2, "Aseguradora Impresa");
    DApp->Base().exec(
        "INSERT INTO CiaCon (Cia, Nombre, Cargo) VALUES (2, 'Ana Pérez', 'Siniestros')");
    AbreCompania(2);
    // Deletes its folder when it goes out of scope, so it has to live until the PDF has been read.
    QTemporaryDir dir;
    const QString pdf = dir.filePath("ficha.pdf");
    QStringList modelos;
    alMostrarse<TFormImprimir>([&](TFormImprimir &dd) {
        TFormImprimir *d = &dd;
        for (int i = 0; i < d->ListBoxMod->count(); ++i)
            modelos << d->ListBoxMod->item(i)->text();
        d->ListBoxMod->setCurrentRow(0);
        // The last destination in the list is the one that writes a PDF; a destination added after
        // it would break this choice.
        d->ComboBoxDes->setCurrentIndex(d->ComboBoxDes->count() - 1);
        // Replaces the file chooser, which would otherwise wait for a user.
        d->PideArchivoPdf = [&](QWidget *, const QString &) { return pdf; };
        d->ButtonEnviar->click();
    });
    ultima()->Imprimir();
    EXPECT_EQ(modelos.size(), 2);
    const QString texto = test::textoPdf(pdf);
    EXPECT_TRUE(texto.contains("Aseguradora Impresa")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("Ana Pérez"));
    EXPECT_TRUE(texto.contains("Cargo o Dpto."));
    // Insurer 1 is there for this check: its name would show up if the report printed the table
    // instead of the open record.
    EXPECT_FALSE(texto.contains("Uno"));
}

// A double click or Enter on a contact changes it only through its action: without the
// right to modify, nothing is edited (and nothing can be saved by the close prompt).
TEST_P(FormCompaniaTest, DobleClicEnContactoSinBitDeModificar)
{
    cia(1, "Uno");
    DApp->Base().exec("INSERT INTO CiaCon (Cia, Nombre) VALUES (1, 'Ana')");
    // A permission word and whether activating a contact may then edit it. 1 | 2 | 8 leaves out
    // the 4 that modifying needs.
    struct Caso
    {
        qint64 palabra;
        bool edita;
    };
    for (const Caso &c : {Caso{1 | 2 | 8, false}, Caso{kPermisoTotal, true}}) {
        permisos(c.palabra);
        AbreCompania(1);
        TFormCompania *f = ultima();
        int dialogos = 0;
        // Counting the calls tells "the dialog never opened" apart from "it opened and was
        // refused".
        f->EditaContacto = [&](db::Table &t) {
            ++dialogos;
            t.FieldByName("Nombre").SetAsString("Ana María");
            return true;
        };
        f->PageControlDet->setCurrentWidget(f->TabSheetContactos);
        // Emits the grid's signal directly, so the case does not depend on mouse positions or
        // focus.
        emit f->DBGridCtt->activated();
        EXPECT_EQ(dialogos, c.edita ? 1 : 0) << c.palabra;
        EXPECT_EQ(f->Mas->State(), c.edita ? db::DatasetState::Edit : db::DatasetState::Browse);
        // Leaves nothing pending, so that closing below has no changes to ask about.
        if (f->Mas->Editing())
            f->Mas->Cancel();
        // The next pass opens insurer 1 again and needs a new window built under its own
        // permissions, not this one brought to the front.
        m_area->closeAllSubWindows();
        espera();
    }
}

// Ctrl+E deletes a contact while the contacts grid has the focus; elsewhere it is the main
// window's currency switch. No two actions a window offers share a shortcut.
TEST_P(FormCompaniaTest, AtajosSinChoques)
{
    cia(1, "Uno");
    DApp->Base().exec("INSERT INTO CiaCon (Cia, Nombre) VALUES (1, 'Ana')");
    // Drops the fixture's main window; this case needs the program's own, which owns the currency
    // action.
    m_main.reset();
    test::permisos(kPermisoTotal, {16, 17, 67, 106, 114}); // 106: the currency switch
    TFormInicio inicio;
    FormInicio = &inicio;
    // Restores both globals however the case ends, including the early return of a failed ASSERT.
    // Being declared after inicio, it is destroyed first, so FormInicio never points at a
    // destroyed window.
    struct Quita
    {
        ~Quita()
        {
            FormInicio = nullptr;
            MonedaPesetas = false;
        }
    } quita;
    inicio.show();
    espera();
    AbreCompania(1);
    espera();
    TFormCompania *f = dynamic_cast<TFormCompania *>(VentanasRegistro().value(0));
    ASSERT_TRUE(f);
    ui::mdiSubWindowOf(f)->activateWindow();
    inicio.activateWindow();
    // Qt delivers shortcuts and focus within the active window, so the main window is made active
    // explicitly instead of relying on the window system.
    QApplication::setActiveWindow(&inicio);

    // Shortcuts of the window: the main window's, the record window's file actions and
    // those of its tabs outside their grids. An action bound to a widget and its children
    // (a lookup frame's, a tab's) only meets the shortcuts of widgets around or inside it.
    struct Visto
    {
        QString nombre;
        QWidget *ambito;
    };
    QMultiMap<QKeySequence, Visto> vistos;
    // The widget an action's shortcut is limited to, or null when it is not limited to a widget
    // and its children.
    auto ambito = [](QAction *a) -> QWidget * {
        return a->shortcutContext() == Qt::WidgetWithChildrenShortcut
                   ? qobject_cast<QWidget *>(a->parent())
                   : nullptr;
    };
    // A null scope meets every other one. Two limited scopes clash only if they are the same
    // widget or one contains the other; two sibling frames may share a key.
    auto chocan = [](QWidget *x, QWidget *y) {
        return !x || !y || x == y || x->isAncestorOf(y) || y->isAncestorOf(x);
    };
    // The search is recursive, so it also reaches the record window inside the MDI area.
    QList<QAction *> acciones = inicio.findChildren<QAction *>();
    for (QAction *a : acciones) {
        // Skips actions that cannot compete or be named in a failure: no shortcut, hidden, without
        // an object name, or active only on the focused widget itself.
        if (a->shortcut().isEmpty() || !a->isVisible() || a->objectName().isEmpty() ||
            a->shortcutContext() == Qt::WidgetShortcut)
            continue;
        for (const Visto &v : vistos.values(a->shortcut()))
            EXPECT_FALSE(chocan(v.ambito, ambito(a)))
                << a->shortcut().toString().toStdString() << ": " << v.nombre.toStdString() << " y "
                << a->objectName().toStdString();
        // Stored after the comparison, so an action is not compared with itself.
        vistos.insert(a->shortcut(), {a->objectName(), ambito(a)});
    }

    // The tab has to be the current one, since a grid on a hidden page cannot take the focus.
    f->PageControlDet->setCurrentWidget(f->TabSheetContactos);
    f->DBGridCtt->setFocus();
    QTest::keyClick(f->DBGridCtt, Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(f->Ctt->IsEmpty());
    // The key went to the contact alone; the currency switch must not have fired as well.
    EXPECT_FALSE(MonedaPesetas);
    // Undoes the pending deletion before the same key is tried on another tab.
    f->Mas->Cancel();
    // Outside the grid (a line edit keeps Ctrl+E for itself, as Qt does on Linux).
    f->PageControlDet->setCurrentWidget(f->TabSheetProductos);
    f->DBGridPrd->setFocus();
    QTest::keyClick(f->DBGridPrd, Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(MonedaPesetas);
}

// A save that fails after its number was taken leaves the code at 0; the next save takes a
// fresh number.
TEST_P(FormCompaniaTest, GuardadoFallidoDevuelveElNumero)
{
    // Sets up the numbers: the failed save would take 4, the row added later really occupies 4,
    // and the retry must therefore store 5.
    cia(3, "Tres");
    NuevaCompania();
    TFormCompania *f = ultima();
    // The database refuses the row after the number was taken: a second "Tres".
    DApp->Base().exec("CREATE UNIQUE INDEX PruebaNombreUnico ON Compania (Compania)");
    f->Mas->FieldByName("Compania").SetAsString("Tres");
    EXPECT_FALSE(f->Guardar());
    EXPECT_EQ(f->Mas->State(), db::DatasetState::Insert);
    EXPECT_EQ(f->Mas->FieldByName("Codigo").AsInteger(), 0);
    // Had the 4 stayed in the record, the retry would treat it as a typed code and collide with
    // the other row.
    EXPECT_EQ(f->CodigoRegistro(), 0);
    EXPECT_EQ(CuentaFilas("Compania"), 1);
    DApp->Base().exec("DROP INDEX PruebaNombreUnico");
    cia(4, "Otro puesto"); // another workstation took that number meanwhile
    f->Mas->FieldByName("Compania").SetAsString("Nueva");
    EXPECT_TRUE(f->Guardar());
    EXPECT_EQ(f->CodigoRegistro(), 5);
    EXPECT_EQ(f->objectName(), "FormCompaniaId5");
}

// Messages about a field name it by the caption the window shows.
TEST_P(FormCompaniaTest, MensajesConElRotuloDelCampo)
{
    NuevaCompania();
    TFormCompania *f = ultima();
    EXPECT_THROW(f->Mas->FieldByName("Retencion").SetText("abc"), db::Error);
    // EXPECT_THROW discards the exception, so the call is repeated to read its text. This block
    // alone would pass if nothing were thrown, which is why both are needed.
    try {
        f->Mas->FieldByName("Retencion").SetText("abc");
    } catch (const db::Error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  "'abc' no es un valor válido para el campo 'Retenciones'.");
    }
}

// Opening by code 0 (the first row) a record already open keeps one window.
TEST_P(FormCompaniaTest, CodigoCeroSobreUnaVentanaAbierta)
{
    cia(3, "Tercera");
    cia(4, "Cuarta");
    AbreCompania(3);
    AbreCompania(0);
    EXPECT_EQ(ventanas().size(), 1);
}

// Only documents of the insurer's own link code keep it from being deleted: one linked to a
// product with the same number does not.
TEST_P(FormCompaniaTest, DocumentoDeOtroEnlaceNoImpideEliminar)
{
    cia(1, "Uno");
    // The document points at number 1 under link code 3, whereas an insurer's documents use 2.
    test::documento(1, 3, 1, "Del producto 1");
    AbreCompania(1);
    respuestas = {ui::Yes};
    EXPECT_TRUE(ultima()->Eliminar());
    EXPECT_EQ(CuentaFilas("Compania"), 0);
}

// On a 1366x768 screen with the navigation bar open, the window opens whole in the main
// window's area, and every caption has the width its text needs.
TEST_P(FormCompaniaTest, CapturaDeLaVentana)
{
    DApp->Base().exec("DELETE FROM tblPais"); // none of a new installation's countries
    DApp->Base().exec("INSERT INTO tblPais (IDPais, Pais) VALUES (34, 'España')");
    cia(1, "Aseguradora de Ejemplo, S.A.", "A28000000");
    DApp->Base().exec("UPDATE Compania SET Telefono1 = '912345678', Direccion = 'Mayor, 1', "
                      "Via = 'CL', Postal = '28001', IDPais = 34, Email = 'info@ejemplo.es'");
    DApp->Base().exec(
        "INSERT INTO CiaCon (Cia, Nombre, Cargo) VALUES (1, 'Ana Pérez', 'Siniestros')");
    m_main.reset(); // the program's own main window instead
    TFormInicio inicio;
    FormInicio = &inicio;
    struct Quita
    {
        ~Quita() { FormInicio = nullptr; }
    } quita;
    inicio.show();
    espera();
    // Closes them so that the record window is placed in an empty area.
    for (QMdiSubWindow *s : inicio.MDIArea->subWindowList())
        s->close(); // the start's own windows
    // A maximised window would not keep the size set on the next line.
    inicio.showNormal();
    inicio.setGeometry(0, 0, 1366, 768);
    // The open bar takes width from the MDI area, which makes this the tight case for the fit.
    inicio.AdvNavBarMas->Expande();
    espera();
    ASSERT_FALSE(inicio.AdvNavBarMas->Plegada());
    AbreCompania(1);
    espera();
    ASSERT_EQ(VentanasRegistro().size(), 1);
    QMdiSubWindow *s = ui::mdiSubWindowOf(VentanasRegistro().first());
    // Subwindow geometry is relative to the area's viewport, so both rectangles share the same
    // origin.
    const QRect area = inicio.MDIArea->viewport()->rect();
    EXPECT_TRUE(area.contains(s->geometry()))
        << s->geometry().width() << "x" << s->geometry().height() << " en " << area.width() << "x"
        << area.height() << " ventana " << inicio.width() << "x" << inicio.height() << " barra "
        << inicio.AdvNavBarMas->width();
    // Compared with an empty list instead of counted, so a failure names the captions that are
    // cut.
    EXPECT_EQ(test::RotulosCortados(s), QStringList{});
    const QImage img = inicio.grab().toImage();
    ASSERT_FALSE(img.isNull());
    // The picture is written in one dialect's run only, so the others do not overwrite the same
    // file.
    if (GetParam() == db::Dialect::SQLite) {
        const QString dirShots = QApplication::applicationDirPath() + "/../shots";
        QDir().mkpath(dirShots);
        EXPECT_TRUE(img.save(dirShots + "/FormCompania.png"));
    }
    // The documents tab, as the pattern builds it.
    test::documento(1, 2, 1, "Contrato de agencia");
    auto *f = dynamic_cast<TFormCompania *>(VentanasRegistro().first());
    // The document was inserted after the window had loaded, so its data is read again before the
    // tab is shown.
    f->Actualizar();
    f->PageControlDet->setCurrentWidget(f->TabSheetArchivex);
    espera();
    EXPECT_EQ(test::RotulosCortados(s), QStringList{});
    if (GetParam() == db::Dialect::SQLite)
        EXPECT_TRUE(s->grab().save(QApplication::applicationDirPath() +
                                   "/../shots/FormCompaniaArchivex.png"));
    // Closed while inicio and FormInicio are still valid, since both go away at the end of the
    // case.
    s->close();
    espera();
}

TRAMONTA_APP_TEST_SUITE(FormCompaniaTest);

} // namespace
