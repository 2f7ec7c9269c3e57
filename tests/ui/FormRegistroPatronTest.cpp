// The record-window pattern as a new window uses it: a text key, masculine captions, the
// collected error list, the hooks inside and after the save, help, the documents and
// communications tabs by declaration, the delete question outside any transaction, field
// captions in messages, and the registry of openers.

#include "ui/FormRegistro.h"

#include "core/DApp.h"
#include "core/Dominio.h"
#include "core/Registros.h"
#include "platform/db/Catalog.h"
#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/FieldRow.h"
#include "support/VentanasTest.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QTabWidget>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// A table of the tests alone, keyed by text.
db::CatalogRegistration regFicha([] {
    db::TableDef t;
    t.name = "PruebaFicha";
    t.col("Clave", db::FieldType::String, 10)
        .col("Nombre", db::FieldType::String, 40)
        .col("Nif", db::FieldType::String, 12)
        .col("Importe", db::FieldType::Integer)
        .col("Enlace", db::FieldType::Integer);
    // The key is the text itself, so a test picks its own keys and can look a row up by them, as
    // in "AB2".
    t.key({"Clave"});
    return t;
});

constexpr int kArea = 16;

// A window of the tests: text key, masculine, checks collected.
class TFormFicha : public TFormRegistro
{
public:
    // Static, so that a test can take a copy, change one setting and build a window from it, as
    // the help test does with ayuda.
    static ParametrosRegistro parametros()
    {
        ParametrosRegistro p;
        p.raiz = "FormFicha";
        p.entidad = "Ficha";
        p.tabla = "PruebaFicha";
        p.campoNombre = "Nombre";
        p.titulo = "Fichero";
        p.nombreNif = "fichero";
        p.campoNif = "Nif";
        p.area = kArea;
        p.noExiste = "Fichero no existe";
        p.noExisteModal = "Fichero no existe";
        p.cabeceraBorrado = "Operación cancelada. El fichero seleccionado está relacionado con "
                            "registros en:";
        p.preguntaBorrar = "¿Eliminar Fichero?";
        p.avisoBorrado = "Fichero eliminado.";
        p.campoClave = "Clave";
        // The user types the key, so a save must keep it as it stands: "C9" typed in a new record
        // is still "C9" afterwards.
        p.claveNumerada = false;
        p.masculino = true;
        p.ayuda = "ficheros";
        p.entidadErrores = "Fichero";
        return p;
    }
    explicit TFormFicha(const ParametrosRegistro &p = parametros()) : TFormRegistro(p) {}

    ui::DBEdit *EditNombre = nullptr, *EditImporte = nullptr;
    // Both hooks start empty. A test sets them after the window is open to watch, or break, one
    // moment of the save.
    std::function<void()> dentro;      // inside the save
    std::function<void(bool)> despues; // after the commit
    ui::DBEdit *nif() const { return EditNif; }

protected:
    // The captions given here also become the fields' display labels, without the "&" and the
    // colon: "&Nombre:" gives "Nombre". Messages about a field then use the wording of the window.
    void Construye() override
    {
        auto *g = new QGridLayout(Cabecera());
        EditCodigo = ui::addEditRow(g, 0, "Clave", dsMas, "Clave");
        EditNif = ui::addEditRow(g, 1, "NIF", dsMas, "Nif");
        EditNombre = ui::addEditRow(g, 2, "&Nombre:", dsMas, "Nombre");
        EditImporte = ui::addEditRow(g, 3, "Importe total", dsMas, "Importe");
    }
    // The order matters: the collected error box lists the missing fields in this order, ahead of
    // what ReglasEntidad adds.
    QList<CampoRequerido> Requeridos() override
    {
        return {{"Clave", "Falta indicar Clave.", EditCodigo},
                {"Nombre", "Falta indicar Nombre.", EditNombre}};
    }
    void ReglasEntidad() override
    {
        // Zero passes, and so does an amount left empty: the new record "C9" is saved without one.
        Comprueba(Mas->FieldByName("Importe").AsInteger() >= 0, "Importe negativo.", EditImporte);
    }
    QList<RelacionBorrado> Relaciones() override
    {
        return {{"PruebaFicha", "Nombre", "· Fichas con ese nombre."}};
    }
    // Runs inside the save's transaction, so an exception thrown from dentro undoes the save. The
    // test for empty is needed because calling an empty std::function throws.
    void DespuesDeGuardar() override
    {
        if (dentro)
            dentro();
    }
    // Runs after the commit, with no transaction open, and is skipped when the save failed. nuevo
    // tells a new record from an edited one.
    void DespuesDeConfirmar(bool nuevo) override
    {
        if (despues)
            despues(nuevo);
    }
};

TFormRegistro *creaFicha()
{
    return new TFormFicha;
}

// The insurer table under a window with the documents and communications tabs.
class TFormEnlaces : public TFormRegistro
{
public:
    static ParametrosRegistro parametros()
    {
        // Starts from the settings of TFormFicha and replaces what differs, so the masculine
        // captions, the help topic and the delete wording carry over to this window.
        ParametrosRegistro p = TFormFicha::parametros();
        p.raiz = "FormEnlaces";
        p.entidad = "Enlaces";
        p.tabla = "Compania";
        p.campoNombre = "Compania";
        p.campoNif = {};
        p.campoClave = "Codigo";
        p.claveNumerada = true;
        p.entidadErrores = {};
        // These two settings are what bring the documents and communications tabs. Documents count
        // when their link class is 4, communications when they are linked through "Sub" or "Cob";
        // the tabs test adds one row of each sort that must stay out.
        p.enlaceDocumento = 4;
        p.camposComunicado = {"Sub", "Cob"};
        return p;
    }
    TFormEnlaces() : TFormRegistro(parametros()) {}

protected:
    void Construye() override
    {
        auto *g = new QGridLayout(Cabecera());
        ui::addEditRow(g, 0, "Nombre", dsMas, "Compania");
        // This tab takes index 0, which puts the documents tab at 1 and the communications tab at
        // 2. The tabs test relies on those positions.
        PageControlDet->addTab(new QWidget, "&1 Más");
    }
};

class FormRegistroPatronTest : public test::MdiTest
{
protected:
    TFormFicha *ficha() const { return ultima<TFormFicha>(); }
    static void fila(const QString &clave, const QString &nombre, const QString &nif = {})
    {
        // Writes the row straight to the database, past the window and its checks. An empty nif is
        // stored as null rather than as an empty text.
        DApp->Base().exec("INSERT INTO PruebaFicha (Clave, Nombre, Nif, Importe) "
                          "VALUES (:c, :n, :f, 0)",
                          {{"c", clave}, {"n", nombre}, {"f", nif.isEmpty() ? QVariant() : nif}});
    }
};

TEST_P(FormRegistroPatronTest, ClaveDeTextoNombraLaVentanaYLaEncuentra)
{
    fila("AB1", "Primero");
    fila("AB2", "Segundo");
    AbreRegistro(kArea, "Ficha", QString("AB2"), creaFicha);
    // If no window opened, the failure prints the messages shown so far, which usually tell why.
    ASSERT_EQ(ventanas().size(), 1) << textos().join("|").toStdString();
    TFormFicha *f = ficha();
    EXPECT_EQ(f->objectName(), "FormFichaIdAB2");
    EXPECT_EQ(f->Clave().toString(), "AB2");
    // The window reads its own row, not the table.
    EXPECT_EQ(f->Mas->RecordCount(), 1);
    EXPECT_EQ(f->windowTitle(), "Fichero NºAB2 - Segundo");
    f->Mas->Edit();
    EXPECT_EQ(f->windowTitle(), "Fichero NºAB2 - Segundo -  (Modificado)");
    f->Mas->Cancel();
    // The same key again must bring back the open window, so the count stays at one. The unknown
    // key "ZZ" below leaves the count alone too, but shows a message.
    AbreRegistro(kArea, "Ficha", QString("AB2"), creaFicha);
    EXPECT_EQ(ventanas().size(), 1);
    AbreRegistro(kArea, "Ficha", QString("ZZ"), creaFicha);
    EXPECT_EQ(ventanas().size(), 1);
    EXPECT_EQ(textos(), QStringList{"Fichero no existe"});

    // A new record: masculine caption, the typed key stays, the window takes its name.
    NuevoRegistro(kArea, creaFicha);
    f = ficha();
    EXPECT_EQ(f->windowTitle(), "Fichero (Nuevo)");
    EXPECT_EQ(f->Mas->RecordCount(), 0); // nothing of the table read for a new record
    f->Mas->FieldByName("Clave").SetAsString("C9");
    f->Mas->FieldByName("Nombre").SetAsString("Tercero");
    ASSERT_TRUE(f->Guardar());
    // The window is renamed after the save so that opening "C9" finds it. The count of two below
    // is AB2 and C9, not a second window on C9.
    EXPECT_EQ(f->objectName(), "FormFichaIdC9");
    EXPECT_EQ(f->Mas->RecordCount(), 1);
    AbreRegistro(kArea, "Ficha", QString("C9"), creaFicha);
    EXPECT_EQ(ventanas().size(), 2);
}

TEST_P(FormRegistroPatronTest, ErroresReunidosEnUnaCaja)
{
    NuevoRegistro(kArea, creaFicha);
    TFormFicha *f = ficha();
    // With the key and the name left empty as well, a single save breaks three rules, and they
    // have to arrive together in one box.
    f->Mas->FieldByName("Importe").SetAsInteger(-3);
    EXPECT_FALSE(f->Guardar());
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].text, "No se puede guardar Fichero, revise los errores:");
    EXPECT_EQ(mensajes[0].content,
              "Falta indicar Clave.\nFalta indicar Nombre.\nImporte negativo.");
    EXPECT_EQ(mensajes[0].icon, ui::Icon::Error);
    // The refused save leaves the record in insert state, so the same window can be corrected and
    // saved again, as the second half does.
    EXPECT_EQ(f->Mas->State(), db::DatasetState::Insert);
    EXPECT_EQ(CuentaFilas("PruebaFicha"), 0);

    mensajes.clear();
    f->Mas->FieldByName("Clave").SetAsString("K");
    f->Mas->FieldByName("Nombre").SetAsString("Con nombre");
    f->Mas->FieldByName("Importe").SetAsInteger(1);
    EXPECT_TRUE(f->Guardar());
    EXPECT_TRUE(mensajes.empty());
}

TEST_P(FormRegistroPatronTest, GanchoTrasConfirmarSinTransaccionYSoloSiSeGuardo)
{
    fila("A", "Uno");
    AbreRegistro(kArea, "Ficha", QString("A"), creaFicha);
    TFormFicha *f = ficha();
    QStringList orden;
    // The entry is added before the throw, so the failed save still leaves its trace in orden. The
    // hook captures locals by reference, so it is good only while this test runs.
    f->dentro = [&] {
        orden << QString("dentro %1").arg(DApp->Base().inTransaction());
        if (f->Mas->FieldByName("Importe").AsInteger() == 99)
            throw db::Error("fallo en la cascada");
    };
    f->despues = [&](bool nuevo) {
        orden << QString("después %1 %2").arg(DApp->Base().inTransaction()).arg(nuevo);
        // A question here holds no transaction open.
        ui::confirm("¿Seguir?", f);
    };
    // Two saves are traced. With 99 the inner hook throws, Guardar returns false and the outer
    // hook stays silent, leaving "dentro 1". With 5 both run, adding "dentro 1" and then "después
    // 0 0": no transaction open, and not a new record.
    f->Mas->Edit();
    f->Mas->FieldByName("Importe").SetAsInteger(99);
    EXPECT_FALSE(f->Guardar());
    EXPECT_EQ(orden, QStringList{"dentro 1"});
    // No second Edit is needed: after the failure the record is still being edited.
    f->Mas->FieldByName("Importe").SetAsInteger(5);
    EXPECT_TRUE(f->Guardar());
    EXPECT_EQ(orden, (QStringList{"dentro 1", "dentro 1", "después 0 0"}));
    EXPECT_EQ(LeeEntero("PruebaFicha", "Clave", "A", "Importe"), 5);
}

TEST_P(FormRegistroPatronTest, EliminarPreguntaSinTransaccionAbierta)
{
    fila("A", "Uno");
    fila("B", "Dos");
    AbreRegistro(kArea, "Ficha", QString("A"), creaFicha);
    // Starts as true so that the test also fails if the delete question never comes.
    bool enTransaccion = true;
    // Answers Yes to whatever is asked and notes, at the moment of the delete question, whether a
    // transaction is open. Asking while one is open would hold it for as long as the user takes to
    // answer.
    ui::setAnswerHook([&](const ui::MessageRequest &r) {
        mensajes.push_back(r);
        if (r.text.startsWith(QStringLiteral("¿Eliminar")))
            enTransaccion = DApp->Base().inTransaction();
        return int(ui::Yes);
    });
    EXPECT_TRUE(ficha()->Eliminar());
    test::espera();
    EXPECT_FALSE(enTransaccion);
    EXPECT_EQ(CuentaFilas("PruebaFicha"), 1);
    EXPECT_TRUE(ventanas().isEmpty());
}

TEST_P(FormRegistroPatronTest, EtiquetasDeLaVentanaEnLosMensajes)
{
    NuevoRegistro(kArea, creaFicha);
    TFormFicha *f = ficha();
    EXPECT_EQ(f->Mas->FieldByName("Importe").DisplayLabel(), "Importe total");
    EXPECT_EQ(f->Mas->FieldByName("Nombre").DisplayLabel(), "Nombre");
    f->EditImporte->setFocus();
    f->EditImporte->setText("abc");
    // setText does not emit textEdited in Qt, so the signal is sent by hand to make the change
    // count as typing.
    emit f->EditImporte->textEdited("abc");
    EXPECT_FALSE(f->EditImporte->commit());
    ASSERT_FALSE(mensajes.empty());
    EXPECT_EQ(mensajes.back().text, "'abc' no es un valor válido para el campo 'Importe total'.");
}

TEST_P(FormRegistroPatronTest, NifEnMayusculasConLetraYUnaPreguntaPorCambio)
{
    fila("A", "Uno", "12345678Z");
    NuevoRegistro(kArea, creaFicha);
    TFormFicha *f = ficha();
    ui::DBEdit *nif = f->nif();
    // Two questions are expected, one on leaving the edit and one from the save. The third No is a
    // spare.
    respuestas = {ui::No, ui::No, ui::No};
    // Typed in lower case: kept in capitals with its letter.
    nif->setFocus();
    nif->setText("x1234567");
    emit nif->textEdited("x1234567");
    emit nif->editingFinished();
    // The letter comes from the remainder of the number by 23, with a leading X counted as 0:
    // 1234567 leaves 19, which is L. In the same way 12345678 below leaves 14, which is Z, and so
    // matches the row already stored.
    EXPECT_EQ(f->Mas->FieldByName("Nif").AsString(), "X1234567L");
    EXPECT_TRUE(mensajes.empty());

    // A duplicate: the question comes once, however often the edit finishes again.
    nif->setText("12345678");
    emit nif->textEdited("12345678");
    // Finishing the edit again without a change must not ask again; one question is expected after
    // the three signals.
    emit nif->editingFinished();
    emit nif->editingFinished();
    emit nif->editingFinished();
    EXPECT_EQ(f->Mas->FieldByName("Nif").AsString(), "12345678Z");
    EXPECT_EQ(textos(), QStringList{"Ya existe fichero con NIF 12345678Z. ¿Abrir fichero?"});
    // The save still refuses it, with its own question.
    f->Mas->FieldByName("Clave").SetAsString("N");
    f->Mas->FieldByName("Nombre").SetAsString("Nuevo");
    EXPECT_FALSE(f->Guardar());
    // One question from the edit and one from the save. The earlier No does not let the duplicate
    // through.
    EXPECT_EQ(mensajes.size(), 2u);
}

TEST_P(FormRegistroPatronTest, AyudaAbreElTemaDeLaVentana)
{
    fila("A", "Uno");
    AbreRegistro(kArea, "Ficha", QString("A"), creaFicha);
    ui::Action *ayuda = ficha()->alMas->action("ActionAyuda");
    EXPECT_TRUE(ayuda->isVisible());
    EXPECT_EQ(ayuda->shortcut(), QKeySequence(Qt::Key_F1));

    // Without a topic the action is not offered.
    ParametrosRegistro p = TFormFicha::parametros();
    p.ayuda.clear();
    // Asked for as "Otra", the same row A opens in a second window, built from the changed
    // settings, instead of bringing forward the one already open. The lambda keeps its own copy of
    // p.
    AbreRegistro(kArea, "Otra", QString("A"), [p] { return new TFormFicha(p); });
    EXPECT_FALSE(ultima<TFormFicha>()->alMas->action("ActionAyuda")->isVisible());
}

TEST_P(FormRegistroPatronTest, PestanasDeDocumentosYComunicadosPorDeclaracion)
{
    test::compania(3, "Con enlaces");
    test::documento(1, 4, 3, "Contrato");
    test::documento(2, 2, 3, "De otra clase de enlace");
    test::comunicado(10, "Sub", 3, "Como subagente");
    test::comunicado(11, "Cob", 3, "Como cobrador");
    test::comunicado(12, "Cia", 3, "De otro enlace");
    AbreRegistro(kArea, "Enlaces", 3, [] { return new TFormEnlaces; });
    auto *f = ultima<TFormRegistro>();
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->TabSheetArchivex && f->TabSheetComunicados);
    QTabWidget *t = f->PageControlDet;
    // The captions carry the counts before either tab has been opened: one of the two documents
    // and two of the three communications belong to this record.
    EXPECT_EQ(t->tabText(1), "&5 Archivex (1)");
    EXPECT_EQ(t->tabText(2), "&6 Comunicados (2)");
    t->setCurrentWidget(f->TabSheetArchivex);
    ASSERT_TRUE(f->qDoc->Active());
    EXPECT_EQ(f->qDoc->RecordCount(), 1);
    EXPECT_EQ(f->qDoc->FieldByName("DocumentoClase").AsString(), "General");
    t->setCurrentWidget(f->TabSheetComunicados);
    EXPECT_EQ(f->qCom->RecordCount(), 2);
    EXPECT_EQ(f->DBGridCom->model()->index(0, 3).data().toString(), "Correo"); // Medio 3
    // Scanning comes with the document store's services; deleting is the pattern's own.
    auto accion = [f](const char *n) { return f->findChild<ui::Action *>(n); };
    EXPECT_TRUE(accion("ActionArchivexDigitalizar")->isVisible());
    EXPECT_TRUE(accion("ActionArchivexEliminar")->isVisible());
    EXPECT_TRUE(accion("ActionComunicadoEliminar")->isEnabled());

    // The first question answered Yes and the second No deletes nothing.
    respuestas = {ui::Yes, ui::No};
    accion("ActionComunicadoEliminar")->trigger();
    EXPECT_EQ(CuentaFilas("RegCom"), 3);
    respuestas = {ui::Yes, ui::Yes};
    accion("ActionComunicadoEliminar")->trigger();
    EXPECT_EQ(CuentaFilas("RegCom"), 2);
    EXPECT_EQ(t->tabText(2), "&6 Comunicados (1)");

    t->setCurrentWidget(f->TabSheetArchivex);
    respuestas = {ui::Yes};
    accion("ActionArchivexEliminar")->trigger();
    // The row left is document 2, which has another link class and was never listed in this
    // window.
    EXPECT_EQ(CuentaFilas("tblDocumento"), 1);
    EXPECT_EQ(t->tabText(1), "&5 Archivex (0)");

    // Hidden while inserting.
    f->alMas->action("ActionNuevo")->trigger();
    EXPECT_FALSE(t->isTabVisible(1));
    EXPECT_FALSE(t->isTabVisible(2));
}

// A document's row and file go together: a file that cannot be removed keeps its row, a
// removable one goes with it, a missing one does not keep the row.
TEST_P(FormRegistroPatronTest, EliminarDocumentoConservaLaFilaSiSuFicheroNoSeBorra)
{
    test::compania(3, "Con enlaces");
    const QDate fecha(2024, 1, 2);
    test::documento(1, 4, 3, "Se puede borrar");
    test::documento(2, 4, 3, "Bloqueado", QDateTime(fecha, QTime(11, 0)));
    test::documento(3, 4, 3, "Sin fichero", QDateTime(fecha, QTime(12, 0)));
    // The path is worked out from the id and the date, so the file made here has to use the date
    // of its row to be found by the deletion.
    const QString libre = RutaDocumento(1, fecha);
    {
        // The inner block closes the file before the deletion is tried; some systems refuse to
        // remove an open file.
        QFile f(libre);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // A folder with something inside stands where the file should be: it cannot be removed
    // as a file, whoever runs the test.
    const QString bloqueado = RutaDocumento(2, fecha);
    ASSERT_TRUE(QDir().mkpath(bloqueado + "/dentro"));

    AbreRegistro(kArea, "Enlaces", 3, [] { return new TFormEnlaces; });
    auto *f = ultima<TFormRegistro>();
    ASSERT_TRUE(f);
    f->PageControlDet->setCurrentWidget(f->TabSheetArchivex);
    // The action works on the current row of qDoc, so the document is located first. A failed
    // ASSERT here leaves only the lambda, and the test goes on.
    auto eliminar = [&](int id) {
        ASSERT_TRUE(f->qDoc->Locate("IDDocumento", QVariantList{id}));
        respuestas = {ui::Yes};
        f->findChild<ui::Action *>("ActionArchivexEliminar")->trigger();
    };
    // Counts in the database itself, so that a row merely dropped from the window's list is not
    // taken for a deleted one.
    const auto quedan = [] {
        return DApp->Base()
            .select("SELECT IDDocumento FROM tblDocumento ORDER BY IDDocumento")
            .rows.size();
    };

    mensajes.clear();
    eliminar(2);
    EXPECT_EQ(quedan(), 3u);
    ASSERT_EQ(mensajes.size(), 2u); // the question, then the refusal
    EXPECT_TRUE(mensajes[1].text.contains("No se puede eliminar el fichero del documento"));
    EXPECT_TRUE(QFileInfo(bloqueado).isDir());

    // The count goes from 3 to 2 and the file goes with the row. Document 3, which has no file,
    // then leaves 1: the blocked one.
    eliminar(1);
    EXPECT_EQ(quedan(), 2u);
    EXPECT_FALSE(QFileInfo::exists(libre));

    eliminar(3);
    EXPECT_EQ(quedan(), 1u);
    // Removes the folder that stood in for the file, so that it does not stay behind for a later
    // run.
    QDir(bloqueado).removeRecursively();
}

TEST_P(FormRegistroPatronTest, DobleClicSoloPorSuAccion)
{
    test::compania(3, "Con enlaces");
    test::comunicado(10, "Sub", 3);
    int abiertos = 0;
    ServiciosDeEnlace().abreComunicado = [&](QWidget *, int) { ++abiertos; };
    // Takes the service away on any way out of the test, including a failed ASSERT. The function
    // set above refers to the local counter and must not outlive it.
    struct Quita
    {
        ~Quita() { ServiciosDeEnlace().abreComunicado = {}; }
    } quita;
    test::permisos(1, {kArea}); // the register's area refused
    AbreRegistro(kArea, "Enlaces", 3, [] { return new TFormEnlaces; });
    auto *f = ultima<TFormRegistro>();
    ASSERT_TRUE(f);
    f->PageControlDet->setCurrentWidget(f->TabSheetComunicados);
    emit f->DBGridCom->activated();
    EXPECT_EQ(abiertos, 0); // the double click does nothing
    // The first window has to go before the rights change. Otherwise the next request would bring
    // it forward instead of building one under the new rights.
    m_area->closeAllSubWindows();
    test::espera();

    // Area 67 is the only difference from the first half, so it alone decides whether the double
    // click opens the communication.
    test::permisos(1, {kArea, 67});
    AbreRegistro(kArea, "Enlaces", 3, [] { return new TFormEnlaces; });
    f = ultima<TFormRegistro>();
    ASSERT_TRUE(f);
    f->PageControlDet->setCurrentWidget(f->TabSheetComunicados);
    emit f->DBGridCom->activated();
    EXPECT_EQ(abiertos, 1);
}

TEST(FormRegistroRegistro, AbridoresDeUnaEntidad)
{
    // Asked for in lower case although the entity is registered as "Compania": the lookup ignores
    // case.
    const AbridoresRegistro *a = AbridoresDe("compania");
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->abreModal && a->nuevoModal && a->abre && a->nuevo);
    EXPECT_EQ(AbridoresDe("NoExiste"), nullptr);
}

TEST(FormRegistroRegistroDeathTest, EntidadRegistradaDosVecesParaElPrograma)
{
    // The call runs in a child process, so the abort does not end the test program; the text is
    // matched against what the child writes to its error output.
    EXPECT_DEATH(RegistroVentanaRegistro("Compania", {}), "dos veces");
}

TRAMONTA_APP_TEST_SUITE(FormRegistroPatronTest);

} // namespace
