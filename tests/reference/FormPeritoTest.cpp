/*
 * Tests the adjuster window: its captions, the tab of insurers that use the adjuster, deletion and
 * a screenshot. An insurer can point to an adjuster through PeritoA, PeritoD or both, and the
 * cases check that both columns count as a single relation. Rows are written with SQL before the
 * window is opened, because the list and its counter are read from the form just after opening.
 */
#include "reference/FormPerito.h"

#include "core/DApp.h"
#include "core/Registros.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/Action.h"
#include "support/VentanasTest.h"
#include "ui/DespachoTablas.h"

#include <QApplication>
#include <QDir>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

using test::espera;

class FormPeritoTest : public test::MdiTest
{
protected:
    std::vector<int> areas() const override { return {16, 20, 67, 114}; }
    static void sql(const QString &s, const db::Params &p = {}) { DApp->Base().exec(s, p); }
    static void perito(int codigo, const QString &nombre)
    {
        sql("INSERT INTO Perito (Codigo, Apellidos, Perito, Fecha, Estado) "
            "VALUES (:c, :a, :a2, :f, 'A')",
            {{"c", codigo}, {"a", nombre}, {"a2", nombre}, {"f", QDate(2024, 1, 1)}});
    }
    TFormPerito *abre(int codigo)
    {
        AbrePerito(codigo);
        return ultima<TFormPerito>();
    }
};

TEST_P(FormPeritoTest, NuevoYCaption)
{
    NuevoPerito();
    TFormPerito *f = ultima<TFormPerito>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "Perito (Nuevo)");
    EXPECT_TRUE(f->alMas->action("ActionAyuda")->isVisible());
    f->Mas->FieldByName("Apellidos").SetAsString("Tasaciones Norte");
    ASSERT_TRUE(f->Guardar());
    EXPECT_EQ(f->windowTitle(), "Perito Nº1 - Tasaciones Norte");
    EXPECT_EQ(f->PageControlDet->tabText(0), "&1 Compañías (0)");
}

// An insurer that names the adjuster for motor claims, for other claims or for both is
// listed and counted once.
TEST_P(FormPeritoTest, CompaniasEnCualquierPapelUnaVez)
{
    perito(3, "Tasaciones");
    test::compania(1, "Autos");
    test::compania(2, "Diversos");
    test::compania(4, "Ambos");
    test::compania(5, "Ajena");
    // The four insurers cover the first column alone, the second alone, both, and neither. The
    // last one names adjusters 9 and 8 and must stay out of the list.
    sql("UPDATE Compania SET PeritoA = 3 WHERE Codigo = 1");
    sql("UPDATE Compania SET PeritoD = 3 WHERE Codigo = 2");
    sql("UPDATE Compania SET PeritoA = 3, PeritoD = 3 WHERE Codigo = 4");
    sql("UPDATE Compania SET PeritoA = 9, PeritoD = 8 WHERE Codigo = 5");
    TFormPerito *f = abre(3);
    // Counting each column and adding the results would give 4, since insurer 4 appears in both;
    // the right answer is 3.
    EXPECT_EQ(f->PageControlDet->tabText(0), "&1 Compañías (3)");
    ASSERT_TRUE(f->qLista->Active());
    EXPECT_EQ(f->qLista->RecordCount(), 3);
}

TEST_P(FormPeritoTest, EliminarConUnaLineaDeCompanias)
{
    // The two cases reach the refusal through both columns and through the second alone. Each must
    // produce exactly one Compañías line.
    struct Caso
    {
        const char *cambio;
    } casos[] = {{"PeritoA = 3, PeritoD = 3"}, {"PeritoD = 3"}};
    for (const Caso &c : casos) {
        sql("DELETE FROM Perito");
        sql("DELETE FROM Compania");
        perito(3, "Tasaciones");
        test::compania(1, "Una");
        // There is no WHERE because the table holds just the insurer inserted above.
        sql(QStringLiteral("UPDATE Compania SET %1").arg(QString::fromLatin1(c.cambio)));
        sql("INSERT INTO SinCon (Codigo, Perito) VALUES (1, 3)");
        TFormPerito *f = abre(3);
        mensajes.clear();
        EXPECT_FALSE(f->Eliminar());
        EXPECT_EQ(textos().value(0),
                  "Operación cancelada. El perito seleccionado está relacionado con registros "
                  "en:\r\r\t· Compañías.\r\t· Contrarios de siniestros.\r\rPara eliminar el "
                  "registro seleccionado, tendrá que eliminar primero los registros "
                  "relacionados.")
            << c.cambio;
        sql("DELETE FROM SinCon");
        // Closes this round's window and lets the close finish, so the next abre(3) does not find
        // a form left over from rows that have since been replaced.
        m_area->closeAllSubWindows();
        espera();
    }
    // The adjuster row is still there because both deletions were refused. With its insurers and
    // claim rows gone, the same record can now be deleted after a Yes.
    sql("DELETE FROM Compania");
    TFormPerito *f = abre(3);
    mensajes.clear();
    respuestas = {ui::Yes};
    EXPECT_TRUE(f->Eliminar());
    EXPECT_EQ(textos(), (QStringList{"¿Eliminar Perito?", "Perito eliminado."}));
    EXPECT_TRUE(DespachoTablas::TieneAbrir(MarcoLookup::Combo, "Perito"));
}

TEST_P(FormPeritoTest, CapturaDeLaVentana)
{
    perito(3, "Tasaciones del Norte, S.L.");
    test::compania(1, "Aseguradora de Autos");
    sql("UPDATE Compania SET PeritoA = 3");
    TFormPerito *f = abre(3);
    QMdiSubWindow *s = ventanas().first();
    s->resize(1000, 600);
    espera();
    EXPECT_TRUE(s->windowTitle().contains("Tasaciones del Norte, S.L."))
        << s->windowTitle().toStdString();
    EXPECT_EQ(test::RotulosCortados(s), QStringList{});
    // Written under one dialect alone, as the file name does not tell the runs apart.
    if (GetParam() == db::Dialect::SQLite) {
        const QString dir = QApplication::applicationDirPath() + "/../shots";
        QDir().mkpath(dir);
        EXPECT_TRUE(s->grab().save(dir + "/FormPerito.png"));
    }
    f->Cerrar();
}

} // namespace

// Supplies the dialects that the TEST_P cases above run with.
TRAMONTA_APP_TEST_SUITE(FormPeritoTest);
