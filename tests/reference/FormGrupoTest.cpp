/*
 * Checks the form that maintains groups, with two-digit codes, and branches, with four-digit
 * codes, along with the coverages attached to a branch. The fixture loads permissions and a small
 * known catalogue before each case. Most cases then use a form that is never shown: they move or
 * edit Mas, call Guardar, Cancelar or Eliminar, and compare Gar and the messages with what SQL
 * finds in the tables. The last case runs the form as a modal window and answers it from a timer.
 */
#include "reference/FormGrupo.h"

#include "core/DApp.h"
#include "core/Permisos.h"
#include "platform/db/Table.h"
#include "platform/ui/Action.h"
#include "support/AppTest.h"
#include "ui/FrameDBLookupComboBox.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class FormGrupoTest : public test::AppTest
{
protected:
    void SetUp() override
    {
        test::AppTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked here
        // before the database is used.
        if (IsSkipped())
            return;
        exec(
            "INSERT INTO Permiso (Usuario, Acceso, Modulo, Clase, Permiso) VALUES (1, 8, 0, 0, :p)",
            {{"p", kPermisoTotal}});
        // The row inserted above counts only once the loaded permissions are dropped and read
        // again.
        LimpiaPermisos();
        CargaPermisos(1);
        exec("DELETE FROM Grupo");
        exec("DELETE FROM tblRamoDGS");
        exec("DELETE FROM Garantia");
        exec("INSERT INTO tblRamoDGS (IDRamoDGS, RamoDGS) VALUES (8, 'Incendio y elementos "
             "naturales')");
        exec("INSERT INTO Garantia (Codigo, Garantia) VALUES (1, 'Incendio'), (2, 'Robo'), "
             "(3, 'Daños por agua')");
        // One group without a DGS branch and one branch with it. The branch gets coverages 1 and
        // 2, which leaves 3 free for the cases that add one.
        exec("INSERT INTO Grupo (Codigo, Grupo, IDRamoDGS) VALUES ('10', 'Hogar', 0), "
             "('1001', 'Hogar completo', 8)");
        exec("INSERT INTO GruGar (Grupo, Garantia) VALUES ('1001', 1), ('1001', 2)");
    }
    int exec(const QString &sql, const db::Params &p = {}) { return DApp->Base().exec(sql, p); }
    int entero(const QString &sql) { return DApp->Base().scalar(sql).toInt(); }
};

TEST_P(FormGrupoTest, ReglasDelCodigo)
{
    TFormGrupo f;
    f.Prepara(TFormMaestro::Modo::Lista);
    struct Caso
    {
        const char *codigo;
        const char *mensaje; // empty: saved
    };
    // "1A01" has the right length but is not all digits, so it gets the length message. "01" and
    // "0101" pass that rule and are stopped by the leading zero.
    const Caso casos[] = {
        {"", "Falta indicar Código grupo/ramo."},
        {"1", "Código debe ser de 2 dígitos para grupo o 4 dígitos para ramo."},
        {"100", "Código debe ser de 2 dígitos para grupo o 4 dígitos para ramo."},
        {"1A01", "Código debe ser de 2 dígitos para grupo o 4 dígitos para ramo."},
        {"0101", "Código de grupo/ramo no puede empezar por cero."},
        {"01", "Código de grupo/ramo no puede empezar por cero."},
        {"20", ""},
        {"2001", ""},
    };
    int n = 0;
    for (const Caso &c : casos) {
        mensajes.clear();
        f.Mas->Insert();
        f.Mas->FieldByName("Codigo").SetAsString(c.codigo);
        // A different name in each pass, "Ramo 1" to "Ramo 8", so that a refusal can only come
        // from the code and not from a repeated name.
        f.Mas->FieldByName("Grupo").SetAsString(QStringLiteral("Ramo %1").arg(++n));
        const bool ok = f.Guardar();
        EXPECT_EQ(ok, QString(c.mensaje).isEmpty()) << c.codigo;
        if (!ok) {
            ASSERT_EQ(mensajes.size(), 1u) << c.codigo;
            EXPECT_EQ(mensajes[0].text, QString::fromUtf8(c.mensaje)) << c.codigo;
            // Leaves the insert so that the next pass starts from a clean record.
            f.Mas->Cancel();
        }
    }
    EXPECT_EQ(entero("SELECT Count(*) FROM Grupo WHERE Codigo IN ('20', '2001')"), 2);
    // The name is looked at after the code, in the whole table.
    mensajes.clear();
    f.Mas->Insert();
    f.Mas->FieldByName("Codigo").SetAsString("30");
    EXPECT_FALSE(f.Guardar());
    EXPECT_EQ(mensajes.back().text, "Falta indicar nombre grupo/ramo.");
    // The stored name is "Hogar", so the refusal shows that the comparison ignores case.
    f.Mas->FieldByName("Grupo").SetAsString("HOGAR");
    EXPECT_FALSE(f.Guardar());
    EXPECT_EQ(mensajes.back().text, "Ya existe el grupo/ramo <HOGAR>.");
    // A code typed twice is refused by the database, and the record stays in edit.
    f.Mas->FieldByName("Codigo").SetAsString("10");
    f.Mas->FieldByName("Grupo").SetAsString("Hogar bis");
    // Only the number of messages is compared for this refusal, not its text.
    const size_t antes = mensajes.size();
    EXPECT_FALSE(f.Guardar());
    EXPECT_EQ(mensajes.size(), antes + 1);
    EXPECT_EQ(f.Mas->State(), db::DatasetState::Insert);
    f.Mas->Cancel();
}

// Shortening 1001 to 11 turns a branch into a group, and a group keeps neither a DGS branch nor
// coverages.
TEST_P(FormGrupoTest, RamoPasadoAGrupoPierdeRamoDgsYGarantias)
{
    TFormGrupo f;
    f.Prepara(TFormMaestro::Modo::Lista);
    ASSERT_TRUE(f.Mas->Locate("Codigo", "1001"));
    EXPECT_EQ(f.Gar->RecordCount(), 2);
    EXPECT_EQ(f.Mas->FieldByName("RamoDgs").AsString(), "Incendio y elementos naturales");
    f.Mas->Edit();
    f.Mas->FieldByName("Codigo").SetAsString("11");
    ASSERT_TRUE(f.Guardar()) << (mensajes.empty() ? QString() : mensajes.back().text).toStdString();
    EXPECT_EQ(entero("SELECT IDRamoDGS FROM Grupo WHERE Codigo = '11'"), 0);
    // Counts the whole table, so rows left behind under the old code 1001 would show up as well.
    EXPECT_EQ(entero("SELECT Count(*) FROM GruGar"), 0);
    EXPECT_EQ(f.Gar->RecordCount(), 0);
    // The form is never shown, so isVisible() would be false for every panel; isHidden() tells
    // whether this one was hidden explicitly.
    EXPECT_TRUE(f.PanelGarantias->isHidden());
}

TEST_P(FormGrupoTest, GarantiasSeGuardanYSeCancelanConElRamo)
{
    TFormGrupo f;
    f.Prepara(TFormMaestro::Modo::Lista);
    ASSERT_TRUE(f.Mas->Locate("Codigo", "1001"));
    ASSERT_TRUE(f.AnadeGarantia(3));
    EXPECT_TRUE(f.Mas->Editing()); // the branch counts as changed
    EXPECT_EQ(f.Gar->RecordCount(), 3);
    // Cancelling the branch also drops the pending coverage: 3 rows in memory go back to 2, and
    // the table never had the third.
    f.Cancelar();
    EXPECT_EQ(f.Gar->RecordCount(), 2);
    EXPECT_EQ(entero("SELECT Count(*) FROM GruGar"), 2);

    // Adds 3 and removes 1 in a single save, so {1, 2} becomes {2, 3}: still two rows, and none of
    // coverage 1.
    ASSERT_TRUE(f.AnadeGarantia(3));
    ASSERT_TRUE(f.Gar->Locate("Garantia", 1));
    ASSERT_TRUE(f.QuitaGarantia());
    ASSERT_TRUE(f.Guardar());
    EXPECT_EQ(entero("SELECT Count(*) FROM GruGar WHERE Grupo = '1001'"), 2);
    EXPECT_EQ(entero("SELECT Count(*) FROM GruGar WHERE Garantia = 1"), 0);

    // A new branch takes its rows with it, and a changed code carries them along.
    f.Mas->Insert();
    f.Mas->FieldByName("Codigo").SetAsString("1002");
    f.Mas->FieldByName("Grupo").SetAsString("Comunidades");
    // Added while the branch is still being inserted, so its row must be stored under the code
    // that Guardar saves.
    ASSERT_TRUE(f.AnadeGarantia(1));
    ASSERT_TRUE(f.Guardar());
    EXPECT_EQ(entero("SELECT Count(*) FROM GruGar WHERE Grupo = '1002'"), 1);
    EXPECT_EQ(f.Gar->RecordCount(), 1);
    f.Mas->Edit();
    f.Mas->FieldByName("Codigo").SetAsString("1003");
    ASSERT_TRUE(f.Guardar());
    EXPECT_EQ(entero("SELECT Count(*) FROM GruGar WHERE Grupo = '1003'"), 1);
    // Deleting the branch takes its rows; a branch a product holds stays.
    mensajes.clear();
    respuestas = {ui::Yes};
    ASSERT_TRUE(f.Eliminar());
    EXPECT_EQ(entero("SELECT Count(*) FROM GruGar WHERE Grupo = '1003'"), 0);
    exec("INSERT INTO Ramo (Codigo, Ramo, Grupo) VALUES (1, 'Hogar Plus', '1001')");
    // The form was on the branch just deleted, so it is moved to the one the product uses.
    ASSERT_TRUE(f.Mas->Locate("Codigo", "1001"));
    EXPECT_FALSE(f.Eliminar());
    EXPECT_TRUE(mensajes.back().text.startsWith(
        "Operación cancelada. El Grupo/Ramo seleccionado está relacionado con registros en:\r\r\t"
        "· Productos."));
}

TEST_P(FormGrupoTest, AbrirDevuelveElCodigoComoNumero)
{
    // AbreGrupo blocks in its own event loop, so the checks run from a timer that looks every 10
    // ms until the active modal window is this form.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer] {
        auto *m = qobject_cast<TFormGrupo *>(QApplication::activeModalWidget());
        if (!m)
            return;
        // Stopped before the checks so that they run once. The timer has no parent and is inside
        // its own signal, hence deleteLater and not delete.
        timer->stop();
        timer->deleteLater();
        EXPECT_FALSE(m->PanelGarantias->isHidden());
        EXPECT_EQ(m->Gar->RecordCount(), 2);
        {
            const QString carpeta = QStringLiteral(TRAMONTA_BINARY_DIR "/shots");
            QDir().mkpath(carpeta);
            m->grab().save(carpeta + "/ramo_registro.png");
        }
        // Accepts the window, which lets AbreGrupo return. Its result is the number 1001, although
        // the table holds the code as text.
        m->ActionAce->trigger();
    });
    timer->start();
    EXPECT_EQ(AbreGrupo(1001), 1001);
}

TRAMONTA_APP_TEST_SUITE(FormGrupoTest);

} // namespace
