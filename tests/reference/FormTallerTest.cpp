/*
 * Checks the window for workshops and service companies: its save checks and title, the openers'
 * messages for a missing record, the documents tab, and the block on deleting a record still in
 * use. Rows go in by SQL before the window opens, and the fixture's collected messages and queued
 * answers stand in for the user. The openers differ in timing, so some checks must let pending
 * events run first.
 */
#include "reference/FormTaller.h"

#include "core/DApp.h"
#include "core/Registros.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "support/VentanasTest.h"
#include "ui/DespachoTablas.h"

#include <QApplication>
#include <QDir>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

using test::espera;

class FormTallerTest : public test::MdiTest
{
protected:
    std::vector<int> areas() const override { return {21, 67, 114}; }
    static void sql(const QString &s, const db::Params &p = {}) { DApp->Base().exec(s, p); }
    static void taller(int codigo, const QString &nombre)
    {
        sql("INSERT INTO Taller (Codigo, Nombre, Fecha, Estado) VALUES (:c, :n, :f, 'A')",
            {{"c", codigo}, {"n", nombre}, {"f", QDate(2024, 1, 1)}});
    }
};

TEST_P(FormTallerTest, NuevoComprobacionesYTitulo)
{
    NuevoTaller();
    TFormTaller *f = ultima<TFormTaller>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "Empresa de servicios o taller (Nuevo)");
    // Emptied so that the date check is the one to fail first; the name is not looked at until the
    // second save.
    f->Mas->FieldByName("Fecha").Clear();
    EXPECT_FALSE(f->Guardar());
    f->Mas->FieldByName("Fecha").SetAsDate(QDate(2024, 5, 1));
    EXPECT_FALSE(f->Guardar());
    EXPECT_EQ(textos(), (QStringList{"Falta indicar Fecha de alta.", "Falta indicar Nombre."}));
    f->Mas->FieldByName("Nombre").SetAsString("Talleres Hermanos Gil");
    ASSERT_TRUE(f->Guardar());
    EXPECT_EQ(f->windowTitle(), "Empresa de servicios o taller Nº1 - Talleres Hermanos Gil");
    // The documents tab is in front after a first save, just as when an existing record is opened.
    EXPECT_EQ(f->PageControlDet->currentWidget(), f->TabSheetArchivex);
}

TEST_P(FormTallerTest, AbridoresConSusTextos)
{
    AbreTaller(7);
    // The message of the non-modal opener is read only after events have run; the modal one below
    // has it ready on return. Their wordings differ as well.
    espera();
    EXPECT_EQ(textos(), QStringList{"Taller no existe"});
    mensajes.clear();
    AbreTallerModal(7);
    EXPECT_EQ(textos(), QStringList{"Taller/Empresa servicios no existe"});
    EXPECT_TRUE(DespachoTablas::TieneNuevo(MarcoLookup::Combo, "Taller"));
}

// The documents tab is the one shown at first, with its rows.
TEST_P(FormTallerTest, ArchivexPrimeroConSusDocumentos)
{
    taller(1, "Gil");
    test::documento(1, 7, 1, "Presupuesto");
    // Same owner number but another kind, 6 instead of 7, so it must not be counted among the
    // workshop's documents.
    test::documento(2, 6, 1, "De un perito");
    AbreTaller(1);
    TFormTaller *f = ultima<TFormTaller>();
    EXPECT_EQ(f->PageControlDet->currentWidget(), f->TabSheetArchivex);
    // The tab is current at once, but its query is checked only after events have run.
    espera();
    ASSERT_TRUE(f->qDoc->Active());
    EXPECT_EQ(f->qDoc->RecordCount(), 1);
    EXPECT_EQ(f->PageControlDet->tabText(0), "&5 Archivex (1)");
}

TEST_P(FormTallerTest, SoloEnUnContrarioNoSeElimina)
{
    taller(1, "Gil");
    // The workshop is named by this opposing party alone, which is enough to block the deletion
    // and gives a list with a single entry.
    sql("INSERT INTO SinCon (Codigo, Taller) VALUES (1, 1)");
    AbreTaller(1);
    TFormTaller *f = ultima<TFormTaller>();
    EXPECT_FALSE(f->Eliminar());
    EXPECT_EQ(textos().value(0),
              "Operación cancelada. La empresa de servicios/taller seleccionado está relacionado "
              "con registros en:\r\r\t· Contrarios de siniestros.\r\rPara eliminar el registro "
              "seleccionado, tendrá que eliminar primero los registros relacionados.");
    sql("DELETE FROM SinCon");
    // Drops the refusal text, then queues the answer to the confirmation that now gets asked.
    mensajes.clear();
    respuestas = {ui::Yes};
    EXPECT_TRUE(f->Eliminar());
    EXPECT_EQ(textos(), (QStringList{"¿Eliminar Empresa de servicios o taller?",
                                     "Empresa de servicios o taller eliminado."}));
}

TEST_P(FormTallerTest, CapturaDeLaVentana)
{
    taller(1, "Talleres Hermanos Gil, S.L.");
    sql("UPDATE Taller SET Nif = 'B87654321', Telefono1 = '913000000', Via = 'CL', "
        "Direccion = 'Industria, 4'");
    AbreTaller(1);
    TFormTaller *f = ultima<TFormTaller>();
    QMdiSubWindow *s = ventanas().first();
    s->resize(1000, 560);
    espera();
    EXPECT_TRUE(s->windowTitle().contains("Talleres Hermanos Gil, S.L."))
        << s->windowTitle().toStdString();
    EXPECT_EQ(test::TextoCampo(s, "Nif"), "B87654321");
    EXPECT_EQ(test::TextoCampo(s, "Direccion"), "Industria, 4");
    EXPECT_EQ(test::RotulosCortados(s), QStringList{});
    // The picture is taken for one dialect only, as each run would write the same file.
    if (GetParam() == db::Dialect::SQLite) {
        const QString dir = QApplication::applicationDirPath() + "/../shots";
        QDir().mkpath(dir);
        EXPECT_TRUE(s->grab().save(dir + "/FormTaller.png"));
    }
    f->Cerrar();
}

} // namespace

TRAMONTA_APP_TEST_SUITE(FormTallerTest);
