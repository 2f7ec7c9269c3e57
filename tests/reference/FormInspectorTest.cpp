/*
 * Exercises the inspector window against a real database, from a blank record through saving,
 * duplicate checks, deletion, printing and a screenshot. Cases write rows with plain SQL, open the
 * window through the application's own openers and then read its fields, tab captions and queued
 * messages. Questions are answered from respuestas, which has to be filled before the call that
 * asks, and a window that an action will open needs its alMostrarse callback registered before
 * that action.
 */
#include "reference/FormInspector.h"

#include "core/DApp.h"
#include "core/Permisos.h"
#include "core/Registros.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBGrid.h"
#include "reference/FormColaborador.h"
#include "support/VentanasTest.h"
#include "ui/DespachoTablas.h"
#include "ui/FormImprimir.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using test::espera;

class FormInspectorTest : public test::MdiTest
{
protected:
    // Area 18 is the one SinPermisoDeSubagentesNoAbre leaves out when it takes away the
    // sub-agents' right. It has to stay in this list for the other cases to open a sub-agent from
    // the tab.
    std::vector<int> areas() const override { return {18, 67, 114, 135}; }
    static void sql(const QString &s, const db::Params &p = {}) { DApp->Base().exec(s, p); }
    static void inspector(int id, const QString &nombre, const QString &nif = {})
    {
        // The same text goes into Apellidos and Inspector, so the row has both the surname and the
        // display name that the caption tests look for. An empty nif is bound as a null QVariant
        // and stored as NULL, not as an empty string.
        sql("INSERT INTO tblInspector (IDInspector, Apellidos, Inspector, Nif, Fecha, Estado) "
            "VALUES (:c, :a, :a2, :n, :f, 'A')",
            {{"c", id},
             {"a", nombre},
             {"a2", nombre},
             {"n", nif.isEmpty() ? QVariant() : QVariant(nif)},
             {"f", QDate(2024, 1, 1)}});
    }
    TFormInspector *abre(int id)
    {
        AbreInspector(id);
        return ultima<TFormInspector>();
    }
    static db::Field &campo(TFormRegistro *f, const char *c)
    {
        return f->Mas->FieldByName(QString::fromLatin1(c));
    }
};

TEST_P(FormInspectorTest, NuevoConSuClaveYSusSubagentes)
{
    NuevoInspector();
    TFormInspector *f = ultima<TFormInspector>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "Inspector (Nuevo)");
    // The key stays 0 while the record is unsaved. The first successful Guardar assigns it, and
    // the object name and caption then follow the new number.
    EXPECT_EQ(campo(f, "IDInspector").AsInteger(), 0);
    EXPECT_FALSE(f->Guardar());
    EXPECT_EQ(textos(), QStringList{"Falta indicar Nombre y/o Apellidos/Empresa."});
    campo(f, "Apellidos").SetAsString("Gómez");
    campo(f, "Nombre").SetAsString("Eva");
    ASSERT_TRUE(f->Guardar());
    EXPECT_EQ(f->CodigoRegistro(), 1);
    EXPECT_EQ(f->objectName(), "FormInspectorId1");
    EXPECT_EQ(f->windowTitle(), "Inspector Nº1 - Gómez, Eva");
    EXPECT_EQ(f->PageControlDet->tabText(0), "&1 Subagentes (0)");

    sql("INSERT INTO Subagent (Codigo, Subagente, Inspector) VALUES (4, 'Ruiz', 1)");
    // Belongs to inspector 2, so the tab must go from (0) to (1) and not to (2) once the form is
    // refreshed.
    sql("INSERT INTO Subagent (Codigo, Subagente, Inspector) VALUES (5, 'Otro', 2)");
    f->Actualizar();
    EXPECT_EQ(f->PageControlDet->tabText(0), "&1 Subagentes (1)");
    ASSERT_TRUE(f->qLista->Active());
    EXPECT_EQ(f->qLista->FieldByName("Subagente").AsString(), "Ruiz");
    int abierto = 0;
    // Registered before the signal is emitted, because the callback has to be waiting when the
    // window shows. It notes the code and closes the window; if none opened, abierto would still
    // be 0 and the check below would fail.
    test::alMostrarse<TFormColaborador>([&](TFormColaborador &c) {
        abierto = c.CodigoRegistro();
        c.Cerrar();
    });
    emit f->DBGridLista->activated();
    EXPECT_EQ(abierto, 4);
}

// Without the sub-agents' right to open, the tab and its list show but open nothing.
TEST_P(FormInspectorTest, SinPermisoDeSubagentesNoAbre)
{
    inspector(1, "Gómez");
    sql("INSERT INTO Subagent (Codigo, Subagente, Inspector) VALUES (4, 'Ruiz', 1)");
    test::permisos(kPermisoTotal, {67, 114, 135});
    TFormInspector *f = abre(1);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->PageControlDet->isTabVisible(0));
    ASSERT_TRUE(f->qLista->Active());
    EXPECT_EQ(f->qLista->RecordCount(), 1);
    EXPECT_FALSE(f->ActionListaAbrir->isVisible());
    emit f->DBGridLista->activated();
    // Lets pending events run first, so a window opened late would still be counted. The one
    // window expected is the inspector itself.
    espera();
    EXPECT_EQ(ventanas().size(), 1);
}

TEST_P(FormInspectorTest, EliminarListaLasRelacionesEnOrden)
{
    inspector(1, "Gómez");
    sql("INSERT INTO Recibo (Codigo, Inspector) VALUES (1, 1)");
    sql("INSERT INTO Subagent (Codigo, Subagente, Inspector) VALUES (4, 'Ruiz', 1)");
    test::comunicado(1, "Ins", 1);
    test::documento(1, 17, 1, "Nombramiento");
    TFormInspector *f = abre(1);
    EXPECT_FALSE(f->Eliminar());
    // value(0) yields an empty string when no message was raised, so that case fails as a
    // comparison and does not index out of range. The whole text is compared, which also fixes the
    // order of the four relations.
    EXPECT_EQ(textos().value(0),
              "Operación cancelada. El inspector seleccionado está relacionado con registros "
              "en:\r\r\t· Recibos.\r\t· Sub/agentes y cobradores.\r\t· Registro de "
              "comunicados.\r\t· Archivex.\r\rPara eliminar el registro seleccionado, tendrá que "
              "eliminar primero los registros relacionados.");
    // With the dependent rows gone the same open form may delete its record. The earlier refusal
    // is cleared from mensajes so that just the question and the confirmation are left to compare.
    for (const char *t : {"Recibo", "Subagent", "RegCom", "tblDocumento"})
        sql(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t)));
    mensajes.clear();
    respuestas = {ui::Yes};
    EXPECT_TRUE(f->Eliminar());
    EXPECT_EQ(textos(), (QStringList{"¿Eliminar Inspector?", "Inspector eliminado."}));
}

TEST_P(FormInspectorTest, NifDuplicadoYCodigoPostal)
{
    inspector(1, "Gómez", "12345678Z");
    // Clears the towns and provinces already present, so 28001 can match one town and no other.
    sql("DELETE FROM Poblacio");
    sql("DELETE FROM Provinci");
    sql("INSERT INTO Provinci (Codigo, Provincia, IDPais) VALUES (28, 'Madrid', 34)");
    sql("INSERT INTO Poblacio (Codigo, Provincia, Postal, Poblacion) "
        "VALUES (280790, 28, '28001', 'Madrid')");
    NuevoInspector();
    TFormInspector *f = ultima<TFormInspector>();
    // Setting the postcode is enough to fill the rest: 28001 finds town 280790, the town gives
    // province 28, and the province gives country 34.
    campo(f, "Postal").SetAsString("28001");
    EXPECT_EQ(campo(f, "IDPoblacion").AsInteger(), 280790);
    EXPECT_EQ(campo(f, "IDProvincia").AsInteger(), 28);
    EXPECT_EQ(campo(f, "IDPais").AsInteger(), 34);
    campo(f, "Apellidos").SetAsString("Otro");
    campo(f, "Nif").SetAsString("12345678Z");
    // Answering No declines to open the existing inspector. The save is refused all the same, and
    // the table keeps its single row.
    respuestas = {ui::No};
    EXPECT_FALSE(f->Guardar());
    EXPECT_EQ(textos(), QStringList{"Ya existe inspector con NIF 12345678Z. ¿Abrir inspector?"});
    EXPECT_EQ(CuentaFilas("tblInspector"), 1);
}

TEST_P(FormInspectorTest, DespachoEImpresionPorIDInspector)
{
    EXPECT_TRUE(DespachoTablas::TieneAbrir(MarcoLookup::Combo, "tblInspector"));
    // A second inspector that must not be printed: the PDF is checked for the absence of this
    // name, which shows that the report is limited to the open record.
    inspector(1, "Otro");
    inspector(2, "Inspectora Impresa");
    TFormInspector *f = abre(2);
    QTemporaryDir dir;
    // The PDF lives inside dir, which deletes its contents when destroyed, so dir must outlast the
    // call to textoPdf.
    const QString pdf = dir.filePath("ficha.pdf");
    QStringList modelos;
    test::alMostrarse<TFormImprimir>([&](TFormImprimir &d) {
        for (int i = 0; i < d.ListBoxMod->count(); ++i)
            modelos << d.ListBoxMod->item(i)->text();
        d.ListBoxMod->setCurrentRow(1); // the list
        // Picks the last destination offered, and the path callback on the next line then supplies
        // the file name without a file dialog that would wait for a user.
        d.ComboBoxDes->setCurrentIndex(d.ComboBoxDes->count() - 1);
        d.PideArchivoPdf = [&](QWidget *, const QString &) { return pdf; };
        d.ButtonEnviar->click();
    });
    f->Imprimir();
    EXPECT_EQ(modelos.size(), 2);
    const QString texto = test::textoPdf(pdf);
    EXPECT_TRUE(texto.contains("Inspectora Impresa")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("Nº Insp."));
    EXPECT_FALSE(texto.contains("Otro"));
}

TEST_P(FormInspectorTest, CapturaDeLaVentana)
{
    inspector(1, "Gómez Ruiz, Eva", "12345678Z");
    sql("INSERT INTO Subagent (Codigo, Subagente, Nif, Inspector) "
        "VALUES (4, 'Ruiz, Ana', '11111111H', 1)");
    TFormInspector *f = abre(1);
    QMdiSubWindow *s = ventanas().first();
    s->resize(1000, 600);
    espera();
    EXPECT_TRUE(s->windowTitle().contains("Gómez Ruiz, Eva")) << s->windowTitle().toStdString();
    EXPECT_EQ(test::TextoCampo(s, "Nif"), "12345678Z");
    EXPECT_EQ(test::RotulosCortados(s), QStringList{});
    // The file name carries no dialect, so a single parameter writes it and runs under other
    // engines cannot overwrite the picture.
    if (GetParam() == db::Dialect::SQLite) {
        const QString dir = QApplication::applicationDirPath() + "/../shots";
        QDir().mkpath(dir);
        EXPECT_TRUE(s->grab().save(dir + "/FormInspector.png"));
    }
    f->Cerrar();
}

} // namespace

// TEST_P bodies run only once their suite is instantiated with parameters. GetParam() is compared
// with db::Dialect above, so each case runs once per dialect supplied.
TRAMONTA_APP_TEST_SUITE(FormInspectorTest);
