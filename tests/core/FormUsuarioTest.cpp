/*
 * Covers the users window, where Usu holds the users and Per the rights of the user it stands on,
 * one row per area. Most tests place Usu with Locate, call the handler a button or menu would
 * call, and then read the tables with plain SQL, so that what is stored is checked and not just
 * what is shown. A right is one bit of the word in Permiso.Permiso, bit 0 being "open". Boxes are
 * answered from respuestas and end up in mensajes, and the new user dialog is driven through a
 * modal hook. The first fixture replaces users and areas with a small set of its own; the second
 * keeps the installed areas to check their names and the scrolled grid.
 */
#include "core/FormUsuario.h"
#include "core/Claves.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Permisos.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Seed.h"
#include "platform/db/Table.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "support/AppTest.h"
#include "ui/Modal.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <functional>

namespace {

// Gives each test the same two users, the Supervisor (1) and Ana (2), and four areas, with a
// permission row for each pair. The tests count on these codes.
class FormUsuarioTest : public test::AppTest
{
protected:
    void SetUp() override
    {
        test::AppTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be looked at here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        sql("DELETE FROM Usuario");
        sql("DELETE FROM Permiso");
        sql("DELETE FROM Acceso");
        // Three areas shown in the window (modules 1 and 2) and one of no module.
        sql("INSERT INTO Acceso (Codigo, Acceso, P1, P2, P3, P4, P5, P6, Modulo, Clase) VALUES "
            "(1, 'Usuarios', 'Abrir', NULL, NULL, NULL, NULL, NULL, 1, 0), "
            "(15, 'Clientes', 'Abrir', 'Nuevo', 'Modificar', 'Eliminar', 'Imprimir', 'Enviar', 2, "
            "1), "
            "(97, 'Personalizar aplicación', 'Abrir', NULL, NULL, NULL, NULL, NULL, 1, 0), "
            "(150, 'Interna', 'Abrir', NULL, NULL, NULL, NULL, NULL, 0, 0)");
        sql("INSERT INTO Usuario (Codigo, Nombre, Bloqueo) VALUES (1, 'Supervisor', 0), "
            "(2, 'Ana', 0)");
        // ActualizaMapaAcceso works on the user Usu stands on, hence the Locate. It leaves the
        // Supervisor with every right and Ana with none, the state the tests start from.
        for (int u : {1, 2}) {
            TFormUsuario f;
            f.Usu->Locate("Codigo", u);
            f.ActualizaMapaAcceso();
        }
    }

    void TearDown() override
    {
        // The hook set by a test refers to that test's local variables, so it must not outlive the
        // test.
        ui::setModalHook(nullptr);
        test::AppTest::TearDown();
    }

    void sql(const QString &s) { DApp->Base().exec(s); }
    int entero(const QString &s) { return DApp->Base().scalar(s).toInt(); }
    // The stored rights of a user in an area as one number: 5, for instance, is open (1) plus
    // modify (4).
    int palabra(int usuario, int area)
    {
        return entero(QStringLiteral("SELECT Permiso FROM Permiso WHERE Usuario = %1 AND "
                                     "Acceso = %2")
                          .arg(usuario)
                          .arg(area));
    }
    QStringList textos() const
    {
        QStringList t;
        for (const auto &m : mensajes)
            t << m.text;
        return t;
    }
};

TEST_P(FormUsuarioTest, NewUserNameRules)
{
    // One attempt to create a user: the name typed, whether a row is added, and the text the
    // dialog shows when it refuses.
    struct Caso
    {
        const char *nombre;
        bool creado;
        const char *pie;
    };
    const Caso casos[] = {
        {"ana", false, "Nombre de usuario ya existe"},
        {"SUPERVISOR", false, "Nombre de usuario ya existe"},
        {"  ", false, "Escriba el nombre del usuario"},
        {"Luis", true, ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        TFormUsuario f;
        QString pie;
        // Runs in place of the user at the dialog. It types the name, accepts, and picks up the
        // notice by looking for a label whose style sets a colour; pie stays empty when there is
        // no such text.
        ui::setModalHook([&](QDialog &d) {
            EXPECT_EQ(d.windowTitle(), "Nuevo usuario");
            auto *edit = d.findChild<QLineEdit *>();
            EXPECT_EQ(edit->placeholderText(), "Javier, Juan, Ana, ...");
            edit->setText(QString::fromUtf8(c.nombre));
            auto *box = d.findChild<QDialogButtonBox *>();
            box->buttons().first()->click(); // Aceptar
            for (QLabel *l : d.findChildren<QLabel *>())
                if (l->styleSheet().contains("color"))
                    pie = l->text();
        });
        // Counted anew in each case, so a refused name must leave the number as it was and an
        // accepted one must raise it by one. "ana" and "SUPERVISOR" are refused although the
        // stored names differ in case.
        const int antes = entero("SELECT Count(*) FROM Usuario");
        f.BitBtnNuevoClick();
        EXPECT_EQ(pie, QString::fromUtf8(c.pie));
        EXPECT_EQ(entero("SELECT Count(*) FROM Usuario"), antes + (c.creado ? 1 : 0));
    }
    // The new user: one row per area, all 0, every cell shown ends in " NO".
    const int codigo = entero("SELECT Codigo FROM Usuario WHERE Nombre = 'Luis'");
    // The code after 1 and 2: the three refused names have not used any up.
    EXPECT_EQ(codigo, 3);
    // Four rows, though the window lists three: the area of no module gets its row too.
    EXPECT_EQ(entero("SELECT Count(*) FROM Permiso WHERE Usuario = 3"), 4);
    EXPECT_EQ(entero("SELECT Count(*) FROM Permiso WHERE Usuario = 3 AND Permiso <> 0"), 0);
    // The module is copied from the area into the permission row.
    EXPECT_EQ(entero("SELECT Modulo FROM Permiso WHERE Usuario = 3 AND Acceso = 15"), 2);
    TFormUsuario f;
    f.Usu->Locate("Codigo", 3);
    ASSERT_EQ(f.Per->RecordCount(), 3); // the area of no module is not shown
    QStringList nombres;
    for (f.Per->First(); !f.Per->Eof(); f.Per->Next()) {
        nombres << f.Per->FieldByName("NombreAcceso").AsString();
        // A cell is the caption of the right followed by " SI" or " NO", and it stays empty where
        // the area has no such right.
        for (int n = 1; n <= 6; ++n) {
            const QString celda = f.Per->FieldByName(QStringLiteral("P%1").arg(n)).AsString();
            EXPECT_TRUE(celda.isEmpty() || celda.endsWith(" NO")) << celda.toStdString();
        }
    }
    // Ordered by name and not by code, which would put "Usuarios" (1) first.
    EXPECT_EQ(nombres, QStringList({"Clientes", "Personalizar aplicación", "Usuarios"}));
    f.Per->Locate("Acceso", 15);
    EXPECT_EQ(f.Per->FieldByName("P4").AsString(), "Eliminar NO");
    f.Per->Locate("Acceso", 1);
    EXPECT_EQ(f.Per->FieldByName("P2").AsString(), "");
}

TEST_P(FormUsuarioTest, SupervisorIsProtected)
{
    TFormUsuario f;
    ASSERT_TRUE(f.Usu->Locate("Codigo", 1));
    EXPECT_EQ(palabra(1, 15), kPermisoTotal);
    EXPECT_TRUE(f.EsSupervisor());
    EXPECT_TRUE(f.DBEditNombre->isReadOnly());
    f.Per->Locate("Acceso", 15);
    // Four requests in a row, each refused with the same box and without a question first, which
    // is why four equal texts are expected below.
    f.CambiaPermiso(0);
    f.ActivarTodo();
    f.DesactivarTodo();
    f.BitBtnEliminarClick();
    EXPECT_EQ(textos(), QStringList(4, "Operación no permitida."));
    EXPECT_EQ(palabra(1, 15), kPermisoTotal);
    EXPECT_EQ(entero("SELECT Count(*) FROM Usuario WHERE Codigo = 1"), 1);

    // Neither renamed nor locked through its fields.
    for (const char *campo : {"Nombre", "Bloqueo"}) {
        SCOPED_TRACE(campo);
        // Goes through the dataset, past the read-only edit box: the rule has to hold in Post
        // itself, whichever control made the change.
        f.Usu->Edit();
        if (QLatin1String(campo) == QLatin1String("Nombre"))
            f.Usu->FieldByName("Nombre").SetAsString("Jefe");
        else
            f.Usu->FieldByName("Bloqueo").SetAsBoolean(true);
        EXPECT_THROW(f.Usu->Post(), db::Error);
        // The refused Post leaves the change pending. Cancel drops it, so that the next field is
        // tried on the stored row and not along with this one.
        f.Usu->Cancel();
    }
    EXPECT_EQ(entero("SELECT Count(*) FROM Usuario WHERE Nombre = 'Supervisor' AND Bloqueo = 0"),
              1);
    // Another user cannot take an existing name in other letters either.
    f.Usu->Locate("Codigo", 2);
    EXPECT_FALSE(f.DBEditNombre->isReadOnly());
    f.Usu->Edit();
    f.Usu->FieldByName("Nombre").SetAsString("supervisor");
    // Caught by hand because the text matters here: the refusal has to be the one about the taken
    // name.
    try {
        f.Usu->Post();
        ADD_FAILURE() << "renamed";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.message(), "Nombre de usuario ya existe");
    }
    f.Usu->Cancel();
}

TEST_P(FormUsuarioTest, TogglingBitsOfAWord)
{
    TFormUsuario f;
    ASSERT_TRUE(f.Usu->Locate("Codigo", 2));
    // A click on a column of an area, and the word that must be stored afterwards. Columns count
    // from 0 and column n stands for the bit 1 << n, so "delete" in column 3 is worth 8.
    struct Paso
    {
        int area, columna, palabra;
    };
    // Each step starts from the word the one before left, so their order matters. For area 15 it
    // goes 0, then 1, 1 + 4 = 5, 5 + 8 = 13 and 13 - 4 = 9; taking "open" away then clears the 8
    // as well, and giving it back does not restore it.
    const Paso pasos[] = {
        {15, 0, 1},  // open given
        {15, 2, 5},  // modify
        {15, 3, 13}, // delete
        {15, 2, 9},  // modify taken back
        {15, 0, 0},  // open taken away: the whole word goes
        {15, 0, 1},  // open given back: only open
        {1, 1, 0},   // an area without "new": nothing happens
        {1, 0, 1},
    };
    for (const Paso &p : pasos) {
        SCOPED_TRACE(testing::Message() << p.area << "/" << p.columna);
        // Placed again in every step, because the steps change area and CambiaPermiso acts on the
        // current row.
        ASSERT_TRUE(f.Per->Locate("Acceso", p.area));
        f.CambiaPermiso(p.columna);
        EXPECT_EQ(palabra(2, p.area), p.palabra);
        EXPECT_EQ(f.Per->FieldByName("Acceso").AsInteger(), p.area); // stays on the row
    }
    f.Per->Locate("Acceso", 15);
    EXPECT_EQ(f.Per->FieldByName("P1").AsString(), "Abrir SI");
    EXPECT_EQ(f.Per->FieldByName("P2").AsString(), "Nuevo NO");
    // Clicking a right the area does not have is ignored without a word, and single changes are
    // made without asking.
    EXPECT_TRUE(mensajes.empty());
}

TEST_P(FormUsuarioTest, WholeUserChanges)
{
    TFormUsuario f;
    ASSERT_TRUE(f.Usu->Locate("Codigo", 2));
    // Answers the question with No, after which nothing may have changed.
    respuestas = {ui::No};
    f.ActivarTodo();
    EXPECT_EQ(palabra(2, 15), 0);
    respuestas = {ui::Yes};
    f.ActivarTodo();
    EXPECT_EQ(textos().last(), "¿Activar todos los permisos?");
    EXPECT_EQ(palabra(2, 15), kPermisoTotal);
    // Area 150 is not listed in the window, yet it is changed as well: the order goes to all of
    // the user's rows and not just to those in view.
    EXPECT_EQ(palabra(2, 150), kPermisoTotal);
    f.Per->Locate("Acceso", 15);
    EXPECT_EQ(f.Per->FieldByName("P6").AsString(), "Enviar SI");
    respuestas = {ui::Yes};
    f.DesactivarTodo();
    EXPECT_EQ(palabra(2, 15), 0);

    // Taking away "delete" everywhere keeps the other bits.
    respuestas = {ui::Yes};
    // All rights are given back first, because the run before left every word at 0 and there would
    // be no "delete" bit to take away.
    f.ActivarTodo();
    respuestas = {ui::Yes};
    f.DesactivarEliminar();
    EXPECT_EQ(textos().last(), "¿Desactivar todos los permisos de eliminar en todo el programa?");
    for (int area : {1, 15, 97, 150})
        EXPECT_EQ(palabra(2, area), kPermisoTotal & ~8);
    // Rebuilding an ordinary user's map starts him over from nothing.
    respuestas = {ui::Yes};
    // The words held every right but "delete" until now. They go back to 0, while the count below
    // shows that the user still has one row per area.
    f.ActualizaMapa();
    EXPECT_EQ(palabra(2, 15), 0);
    EXPECT_EQ(entero("SELECT Count(*) FROM Permiso WHERE Usuario = 2"), 4);
}

// Whatever the users window is asked, the Supervisor keeps every right of every area, of
// those it lists and of those it does not (area 49 and 149 here): nothing could give a right
// of his back.
TEST_P(FormUsuarioTest, TheSupervisorsRightsStayWhole)
{
    // The rows from SetUp give way to one for each area number up to kAreasPermiso, many of them
    // with no area in Acceso. That is how the test gets rows the window cannot list.
    sql("DELETE FROM Permiso WHERE Usuario = 1");
    for (int area = 1; area <= kAreasPermiso; ++area)
        sql(QStringLiteral("INSERT INTO Permiso (Usuario, Acceso, Modulo, Clase, Permiso) VALUES "
                           "(1, %1, 1, 0, %2)")
                .arg(area)
                .arg(kPermisoTotal));
    const auto entero = [this](const QString &s) { return this->entero(s); };
    // Checks the Supervisor in two places: in the table, where no row may be missing or reduced,
    // and in the rights as the program loads and asks for them.
    const auto completos = [&] {
        EXPECT_EQ(entero("SELECT Count(*) FROM Permiso WHERE Usuario = 1"), kAreasPermiso);
        EXPECT_EQ(entero(QStringLiteral("SELECT Count(*) FROM Permiso WHERE Usuario = 1 AND "
                                        "Permiso = %1")
                             .arg(kPermisoTotal)),
                  kAreasPermiso);
        // Emptied before loading, so that what TienePermiso answers comes from the table as it is
        // now and not from an earlier turn.
        LimpiaPermisos();
        CargaPermisos(1);
        for (int area : {1, 15, 49, 149, 200})
            for (int bit = 0; bit < 6; ++bit)
                EXPECT_TRUE(TienePermiso(area, bit)) << area << "/" << bit;
    };
    TFormUsuario f;
    ASSERT_TRUE(f.Usu->Locate("Codigo", 1));
    // One request to the window, with a name for the failure message.
    struct Entrada
    {
        const char *nombre;
        std::function<void()> pide;
        QString respuesta; // the last box shown
    };
    const Entrada entradas[] = {
        {"Desactivar 'Eliminar' en todo el programa", [&] { f.DesactivarEliminar(); },
         "Operación no permitida."},
        {"Actualiza mapa de acceso", [&] { f.ActualizaMapa(); }, "¿Actualizar mapa de acceso?"},
    };
    for (const Entrada &e : entradas) {
        SCOPED_TRACE(e.nombre);
        // Assigned and not appended: an answer left unused by a refused request must not be taken
        // by the next one.
        respuestas = {ui::Yes};
        e.pide();
        // The two requests end differently. Taking "delete" away is refused outright, while the
        // rebuild is asked about and carried out, and for this user it has to leave every right in
        // place.
        EXPECT_EQ(textos().last(), e.respuesta);
        completos();
    }
    // The window lists the areas it names.
    EXPECT_EQ(f.Per->RecordCount(), 3);
}

TEST_P(FormUsuarioTest, DeletingAUser)
{
    sql("INSERT INTO Usuario (Codigo, Nombre, Bloqueo) VALUES (3, 'Eva', 0)");
    // Ana is the second user of the task and the Supervisor the first, so the message has to name
    // her as the assigned user and must not mention an owner.
    sql("INSERT INTO tblTarea (IDTarea, Tarea, IDUsuario, IDUsuario1, Estado) VALUES "
        "(1, 'Llamar', 1, 2, 'P')");
    sql("INSERT INTO tblDocumento (IDDocumento, IDUsuario, Documento) VALUES (1, 2, 'Carta')");
    TFormUsuario f;
    ASSERT_TRUE(f.Usu->Locate("Codigo", 2));
    f.BitBtnEliminarClick();
    // A single box: the refusal comes before any question, so the user is never asked about
    // something that cannot be done.
    ASSERT_EQ(mensajes.size(), 1u);
    const QString m = mensajes[0].text;
    EXPECT_TRUE(m.startsWith("Operación cancelada. El usuario seleccionado está relacionado con "
                             "registros en:"));
    EXPECT_TRUE(m.contains("\t· Tareas, usuario asignado."));
    EXPECT_TRUE(m.contains("\t· Archivex."));
    EXPECT_FALSE(m.contains("propietario"));
    EXPECT_TRUE(m.endsWith("tendrá que eliminar primero los registros relacionados."));
    EXPECT_EQ(entero("SELECT Count(*) FROM Usuario WHERE Codigo = 2"), 1);

    // A free user: asked, then gone with his permission rows.
    mensajes.clear();
    ASSERT_TRUE(f.Usu->Locate("Codigo", 3));
    // The first try is answered No and must leave Eva in place.
    respuestas = {ui::No};
    f.BitBtnEliminarClick();
    EXPECT_EQ(entero("SELECT Count(*) FROM Usuario WHERE Codigo = 3"), 1);
    // Eva was added after SetUp and has no permission rows yet, so they are made now for the
    // deletion to have something to remove. Usu must end on Eva, since the delete button acts on
    // the current user; Ana's four rows show at the end that only Eva's were taken.
    f.Usu->Locate("Codigo", 2);
    f.ActualizaMapaAcceso();
    f.Usu->Locate("Codigo", 3);
    f.ActualizaMapaAcceso();
    respuestas = {ui::Yes};
    f.BitBtnEliminarClick();
    // Both tries ask, but only the one answered Yes goes on to report the deletion.
    EXPECT_EQ(textos(),
              QStringList({"¿Eliminar usuario?", "¿Eliminar usuario?", "Usuario eliminado."}));
    EXPECT_EQ(entero("SELECT Count(*) FROM Usuario WHERE Codigo = 3"), 0);
    EXPECT_EQ(entero("SELECT Count(*) FROM Permiso WHERE Usuario = 3"), 0);
    EXPECT_EQ(entero("SELECT Count(*) FROM Permiso WHERE Usuario = 2"), 4);
}

TEST_P(FormUsuarioTest, PasswordStoredAsHashAndPersonalValuesOfTheLoggedUser)
{
    // Ana is the logged user here. NomUsuario is emptied so that the value found later can only
    // come from archiving her row.
    UsuarioActual = 2;
    NomUsuario.clear();
    TFormUsuario f;
    ASSERT_TRUE(f.Usu->Locate("Codigo", 2));
    f.EditContra->setText("nueva-clave");
    // Qt emits textEdited for typing and not for setText, so the test sends it itself. The window
    // answers by putting Usu into edit mode, without which the fields below could not be set.
    emit f.EditContra->textEdited("nueva-clave");
    EXPECT_TRUE(f.Usu->Editing());
    f.Usu->FieldByName("Nom").SetAsString("Ana");
    f.Usu->FieldByName("Puesto").SetAsString("Contable");
    f.BitBtnArchivarClick();
    EXPECT_EQ(textos(), QStringList({"Usuario archivado."}));
    const QString guardada =
        DApp->Base().scalar("SELECT Contra FROM Usuario WHERE Codigo = 2").toString();
    EXPECT_TRUE(guardada.startsWith("$argon2"));
    // An Argon2 hash carries its own salt, so the stored text cannot be compared with a fixed
    // value; the password has to be verified against it.
    EXPECT_TRUE(VerificaClave("nueva-clave", guardada));
    // The typed password does not stay in the box once it has been stored.
    EXPECT_TRUE(f.EditContra->text().isEmpty());
    EXPECT_EQ(NomUsuario, "Ana");
    EXPECT_EQ(PuestoUsuario, "Contable");

    // Another user's row leaves the logged user's values alone, and no password typed keeps
    // the stored one.
    f.Usu->Locate("Codigo", 1);
    // Also shows that the Supervisor's protection covers the login name and the lock, while his
    // personal name can be changed.
    f.Usu->Edit();
    f.Usu->FieldByName("Nom").SetAsString("Jefe");
    f.Usu->Post();
    EXPECT_EQ(NomUsuario, "Ana");
    EXPECT_EQ(DApp->Base().scalar("SELECT Contra FROM Usuario WHERE Codigo = 2").toString(),
              guardada);
}

TEST_P(FormUsuarioTest, Picture)
{
    if (GetParam() != db::Dialect::SQLite)
        GTEST_SKIP() << "una captura basta";
    TFormUsuario f;
    f.Usu->Locate("Codigo", 2);
    f.Per->Locate("Acceso", 15);
    // Gives "open" and "print" only, so that the picture holds cells with " SI" and with " NO"
    // side by side.
    f.CambiaPermiso(0);
    f.CambiaPermiso(4);
    f.show();
    const QString c = QStringLiteral(TRAMONTA_BINARY_DIR "/shots");
    QDir().mkpath(c);
    EXPECT_TRUE(f.grab().save(c + "/usuarios.png"));
}

} // namespace

TRAMONTA_APP_TEST_SUITE(FormUsuarioTest);

namespace {

// The window over the areas every installation gets.
class FormUsuarioAreasTest : public test::AppTest
{
};

TEST_P(FormUsuarioAreasTest, ANewUserOverTheInstalledAreas)
{
    if (GetParam() != db::Dialect::SQLite)
        GTEST_SKIP() << "una captura basta";
    // The Supervisor is left as the only user, so the one created next gets code 2, which the
    // query below counts on.
    DApp->Base().exec("DELETE FROM Usuario");
    DApp->Base().exec("INSERT INTO Usuario (Codigo, Nombre, Bloqueo) VALUES (1, 'Supervisor', 0)");
    TFormUsuario f;
    f.CreaUsuario("Luis");
    const int areas = DApp->Base().scalar("SELECT Count(*) FROM Acceso").toInt();
    EXPECT_EQ(DApp->Base().scalar("SELECT Count(*) FROM Permiso WHERE Usuario = 2").toInt(), areas);
    // As many rows as areas: each installed area has to be visible in the window, unlike the one
    // of no module in the other fixture. An area left out here could not be granted by hand.
    EXPECT_EQ(f.Per->RecordCount(), areas);
    f.Per->Locate("Acceso", 22);
    EXPECT_EQ(f.Per->FieldByName("NombreAcceso").AsString(), "Propuestas y pólizas");
    f.CambiaPermiso(0);
    f.show();
    const QString c = QStringLiteral(TRAMONTA_BINARY_DIR "/shots");
    QDir().mkpath(c);
    EXPECT_TRUE(f.grab().save(c + "/usuarios_areas.png"));
}

// A double click as a window system gives it: press, release, press, double click, release.
void dobleClic(QWidget *w, const QPoint &p)
{
    QTest::mousePress(w, Qt::LeftButton, {}, p);
    QTest::mouseRelease(w, Qt::LeftButton, {}, p);
    QTest::mousePress(w, Qt::LeftButton, {}, p);
    QTest::mouseDClick(w, Qt::LeftButton, {}, p);
    QTest::mouseRelease(w, Qt::LeftButton, {}, p);
    // Lets work queued by the clicks, such as a repaint or a reload, finish before the caller
    // looks at the grid.
    QApplication::processEvents();
}

// The window at the program's size, its rights grid scrolled down: two double clicks at one
// place, on "Abrir" and then on "Nuevo" of the row there, give that row both rights and
// touch no other; the row stays where it was. Every area is named apart from the others.
TEST_P(FormUsuarioAreasTest, DosDobleClicsEnUnSitioCambianUnaSolaFila)
{
    DApp->Base().exec("DELETE FROM Usuario");
    DApp->Base().exec("INSERT INTO Usuario (Codigo, Nombre, Bloqueo) VALUES (1, 'Supervisor', 0)");
    TFormUsuario f;
    f.CreaUsuario("Luis");
    // CreaUsuario leaves Usu on the new user, so his code is read from the current row.
    const int luis = f.Usu->FieldByName("Codigo").AsInteger();
    f.resize(1400, 900);
    f.show();
    QApplication::setActiveWindow(&f);
    // The window has to be shown and laid out before its column widths and row positions mean
    // anything.
    QApplication::processEvents();

    QSet<QString> nombres;
    // Repeated names are collected and compared with an empty list, so a failure prints which ones
    // they are.
    QStringList repetidos;
    for (f.Per->First(); !f.Per->Eof(); f.Per->Next()) {
        const QString n = f.Per->FieldByName("NombreAcceso").AsString();
        if (nombres.contains(n))
            repetidos << n;
        nombres.insert(n);
    }
    EXPECT_EQ(repetidos, QStringList());
    f.Per->First();
    // And each name is read whole in its column.
    for (const QString &n : std::as_const(nombres))
        EXPECT_LE(f.DBGridDet->fontMetrics().horizontalAdvance(n),
                  f.DBGridDet->columnWidth(0) - 8)
            << n.toStdString();

    ui::DBGrid *g = f.DBGridPer;
    QScrollBar *barra = g->verticalScrollBar();
    // Without something to scroll, a jump of the grid after a click could not show up and the test
    // would prove nothing.
    ASSERT_GT(barra->maximum(), 0) << "la rejilla ha de desplazarse";
    barra->setValue(barra->maximum() / 2);
    QApplication::processEvents();
    // A row in the lower half of the view that offers "Nuevo".
    int y = -1;
    // Goes up from two thirds of the height in steps of 4 pixels, so in a view 600 high it tries
    // 400, 396 and so on. It stops at the first row whose second column has text and keeps the
    // middle of that row, so that small shifts do not change the row hit.
    for (int alto = g->viewport()->height() * 2 / 3; alto > 0 && y < 0; alto -= 4) {
        const QModelIndex i = g->indexAt(QPoint(5, alto));
        if (i.isValid() && !g->model()->index(i.row(), 1).data().toString().isEmpty())
            y = g->visualRect(i).center().y();
    }
    ASSERT_GT(y, 0);
    // Middle of a column at the chosen height, in viewport coordinates, which is why the clicks go
    // to the viewport and not to the grid.
    const auto centroDe = [&](int columna) {
        return QPoint(g->columnViewportPosition(columna) + g->columnWidth(columna) / 2, y);
    };
    // The area names are in DBGridDet and the rights in DBGridPer. Reading the name at the same
    // height in the other grid relies on both scrolling together, and so checks that too.
    const QString nombre = f.DBGridDet->indexAt(QPoint(5, y)).data().toString();
    ASSERT_FALSE(nombre.isEmpty());

    dobleClic(g->viewport(), centroDe(0));
    // Read after the double click, which has made the clicked row the current one.
    const int area = f.Per->FieldByName("Acceso").AsInteger();
    EXPECT_EQ(f.Per->FieldByName("NombreAcceso").AsString(), nombre);
    EXPECT_EQ(f.DBGridDet->indexAt(QPoint(5, y)).data().toString(), nombre)
        << "la fila sigue donde estaba";
    // Uses the height worked out before the first double click. Had the list moved or gone back to
    // its top, this one would land on another area and the query below would find two rows.
    dobleClic(g->viewport(), centroDe(1));

    // Asks for every right the user holds, so a change to a wrong row shows up wherever it fell.
    // Both clicks on one row give 1 + 2 = 3.
    const auto filas = DApp->Base().select(
        "SELECT Acceso, Permiso FROM Permiso WHERE Usuario = :u AND Permiso <> 0",
        {{"u", luis}});
    ASSERT_EQ(filas.rows.size(), 1u);
    EXPECT_EQ(filas.rows[0].value(0).toInt(), area);
    EXPECT_EQ(filas.rows[0].value(1).toInt(), 3) << "Abrir y Nuevo";
    EXPECT_EQ(f.DBGridDet->indexAt(QPoint(5, y)).data().toString(), nombre);
    EXPECT_EQ(g->indexAt(centroDe(1)).data().toString(), "Nuevo SI");
}

// Areas of one caption are told apart by their menus; a data directory named before that
// gets the new names from the upgrade's seeds, and keeps a name they did not give.
TEST_P(FormUsuarioAreasTest, AreasDeUnMismoTituloSeDistinguenPorSuMenu)
{
    db::Database &b = DApp->Base();
    // Reads from the table on each call, so the same lambda serves before and after the seeds run.
    const auto nombre = [&](int area) {
        return b.scalar("SELECT Acceso FROM Acceso WHERE Codigo = :c", {{"c", area}}).toString();
    };
    const QStringList esperados{"Situación (Contabilidad)", "Situación (Configurar balances)",
                                "Configuración (Utilidades)", "Configuración (Parlex)"};
    // First the names as installed, so that a failure after the seeds can be told from names that
    // were wrong from the start.
    EXPECT_EQ((QStringList{nombre(86), nombre(88), nombre(2), nombre(141)}), esperados);
    // Puts the shared captions back, as in a data directory from before the menus were added to
    // them.
    b.exec("UPDATE Acceso SET Acceso = 'Situación' WHERE Codigo IN (86, 88)");
    b.exec("UPDATE Acceso SET Acceso = 'Configuración' WHERE Codigo IN (2, 141)");
    // A name given by the user, in an area next to the renamed ones.
    b.exec("UPDATE Acceso SET Acceso = 'Balance de la casa' WHERE Codigo = 87");
    // Runs over tables that are already filled: the seeds have to replace the four old captions
    // and leave the user's own name in area 87 as it is.
    db::runSeeds(b);
    EXPECT_EQ((QStringList{nombre(86), nombre(88), nombre(2), nombre(141)}), esperados);
    EXPECT_EQ(nombre(87), "Balance de la casa");
}

} // namespace

TRAMONTA_APP_TEST_SUITE(FormUsuarioAreasTest);
