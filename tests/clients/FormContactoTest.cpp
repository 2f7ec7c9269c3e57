#include "clients/FormContacto.h"

#include "core/Acciones.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Permisos.h"
#include "core/inicio/FormInicio.h"
#include "platform/db/Table.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBEdit.h"
#include "support/AppTest.h"
#include "support/VentanasTest.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class FormContactoTest : public test::AppTest
{
protected:
    void SetUp() override
    {
        test::AppTest::SetUp();
        if (IsSkipped())
            return;
        DApp->Base().exec("DELETE FROM Permiso");
        DApp->Base().exec("INSERT INTO Permiso (Usuario, Acceso, Modulo, Clase, Permiso) "
                          "VALUES (1, 101, 0, 0, :p)",
                          {{"p", kPermisoTotal}});
        LimpiaPermisos();
        CargaPermisos(1);
        DApp->Base().exec("DELETE FROM tblContacto");
        // Two users' contacts: public ones and a private one each.
        contacto(1, 1, false, "Álvarez, Ana", "Luis", "912345");
        contacto(2, 1, true, "Ruiz, Pepe", "", "600111");
        contacto(3, 2, true, "Secreto, Sara", "Ana", "912999");
        contacto(12, 2, false, "Otero, Olga", "", "1200");
    }
    void contacto(int id, int usuario, bool privado, const char *nombre, const char *persona,
                  const char *tel)
    {
        DApp->Base().exec(
            "INSERT INTO tblContacto (IDContacto, IDUsuario, Privado, Contacto, Apellido, "
            "Persona, Telefono1) VALUES (:i, :u, :p, :c, :c, :pe, :t)",
            {{"i", id},
             {"u", usuario},
             {"p", privado},
             {"c", QString::fromUtf8(nombre)},
             {"pe", QString::fromUtf8(persona)},
             {"t", QString::fromLatin1(tel)}});
    }

public:
    static QList<int> listados(TFormContacto &f)
    {
        QList<int> l;
        for (f.Mas->First(); !f.Mas->Eof(); f.Mas->Next())
            l << f.Mas->FieldByName("IDContacto").AsInteger();
        std::sort(l.begin(), l.end());
        return l;
    }

protected:
    static QList<int> busca(TFormContacto &f, const QString &texto)
    {
        f.EditBus->setText(texto);
        f.Buscar();
        return listados(f);
    }
};

TEST_P(FormContactoTest, CadaUsuarioVeLosPublicosYSusPrivados)
{
    UsuarioActual = 1;
    {
        TFormContacto f;
        f.Prepara(TFormMaestro::Modo::Lista);
        EXPECT_EQ(listados(f), (QList<int>{1, 2, 12}));
    }
    UsuarioActual = 2;
    {
        TFormContacto f;
        f.Prepara(TFormMaestro::Modo::Lista);
        EXPECT_EQ(listados(f), (QList<int>{1, 3, 12}));
        // The owner makes it public: every user sees it from then on.
        ASSERT_TRUE(f.Mas->Locate("IDContacto", 3));
        f.Mas->Edit();
        f.Mas->FieldByName("Privado").SetAsBoolean(false);
        ASSERT_TRUE(f.Guardar());
    }
    UsuarioActual = 1;
    TFormContacto f;
    f.Prepara(TFormMaestro::Modo::Lista);
    EXPECT_EQ(listados(f), (QList<int>{1, 2, 3, 12}));
}

TEST_P(FormContactoTest, BusquedaPorPrefijoYNumeroSinSalirDeLaPrivacidad)
{
    UsuarioActual = 1;
    TFormContacto f;
    f.Prepara(TFormMaestro::Modo::Lista);
    struct Caso
    {
        const char *texto;
        QList<int> esperado;
    };
    const Caso casos[] = {
        {"álv", {1}},    // name, ignoring case
        {"luis", {1}},   // contact person
        {"912", {1}},    // first phone by prefix; the other user's private one stays out
        {"12", {12}},    // the number exactly, and names/phones starting with it
        {"ana", {}},     // "Ana" is the private contact's person: not listed
        {"Secreto", {}}, // another user's private contact is never found
        {"x' OR Privado = 'true", {}},
        {"') OR (Privado = 'true", {}},
        {"*", {}},
        {"", {1, 2, 12}},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(busca(f, QString::fromUtf8(c.texto)), c.esperado) << c.texto;
    // Clearing the text goes back to the plain privacy listing.
    busca(f, "Ruiz");
    f.EditBus->clear();
    emit f.EditBus->textEdited({});
    EXPECT_EQ(listados(f), (QList<int>{1, 2, 12}));
}

// A "%" followed by digits in the typed text is the user's text, never a place for a value:
// the search finds the contact so written and nothing else.
TEST_P(FormContactoTest, BusquedaConPorcentajeYCifrasTalCualSeEscribe)
{
    contacto(20, 1, false, "Rebajas 50%2 Norte", "", "600200");
    contacto(21, 1, false, "Taller %1 y %3", "Eva 3%", "600210");
    contacto(22, 1, false, "Rebajas 500 Norte", "", "600220");
    UsuarioActual = 1;
    TFormContacto f;
    f.Prepara(TFormMaestro::Modo::Lista);
    struct Caso
    {
        const char *texto;
        QList<int> esperado;
    };
    const Caso casos[] = {
        {"rebajas 50%2", {20}}, {"rebajas 50", {20, 22}},
        {"taller %1", {21}},    {"%1", {}},
        {"eva 3%", {21}},       {"3%1", {}},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(busca(f, QString::fromUtf8(c.texto)), c.esperado) << c.texto;
    EXPECT_TRUE(mensajes.empty()) << mensajes.front().text.toStdString();
}

TEST_P(FormContactoTest, GuardarDeriveNombreYRechazaFaltasYNifRepetido)
{
    UsuarioActual = 1;
    TFormContacto f;
    f.Prepara(TFormMaestro::Modo::Lista);
    f.Nuevo();
    EXPECT_TRUE(f.Guardar() == false);
    ASSERT_FALSE(mensajes.empty());
    EXPECT_EQ(mensajes.back().text, "Falta indicar Contacto.");

    f.Mas->FieldByName("Apellido").SetAsString("Gómez");
    f.Mas->FieldByName("Nombre").SetAsString("Eva");
    f.Mas->FieldByName("Nif").SetAsString("12345678Z");
    ASSERT_TRUE(f.Guardar());
    EXPECT_EQ(
        DApp->Base().scalar("SELECT Contacto FROM tblContacto WHERE IDContacto = 13").toString(),
        "Gómez, Eva");
    EXPECT_EQ(DApp->Base().scalar("SELECT IDUsuario FROM tblContacto WHERE IDContacto = 13"), 1);

    // The same NIF is refused even when the other holder is private to another user; an
    // empty NIF may repeat.
    DApp->Base().exec("UPDATE tblContacto SET Nif = '11111111H' WHERE IDContacto = 3");
    for (const char *nif : {"12345678Z", "11111111H"}) {
        mensajes.clear();
        f.Nuevo();
        f.Mas->FieldByName("Apellido").SetAsString("Otra");
        f.Mas->FieldByName("Nif").SetAsString(nif);
        EXPECT_FALSE(f.Guardar()) << nif;
        ASSERT_FALSE(mensajes.empty());
        EXPECT_EQ(mensajes.back().text, "Ya existe un contacto con ese NIF.");
        f.Cancelar();
    }
    for (int i = 0; i < 2; ++i) {
        f.Nuevo();
        f.Mas->FieldByName("Apellido").SetAsString("Sin NIF");
        EXPECT_TRUE(f.Guardar());
    }
    EXPECT_EQ(DApp->Base().scalar("SELECT Count(*) FROM tblContacto").toInt(), 7);
}

// A NIF another contact has, typed in a new contact and left with Tab or Enter: the repeat is
// told at once, as the edit has written the NIF before it tells that editing finished; a NIF of
// no other contact is not.
TEST_P(FormContactoTest, ElNifRepetidoSeAvisaAlSalirDeLaCaja)
{
    UsuarioActual = 1;
    DApp->Base().exec("UPDATE tblContacto SET Nif = '11111111H' WHERE IDContacto = 3");
    const struct
    {
        const char *nif;
        Qt::Key tecla;
        bool repetido;
    } casos[] = {{"11111111H", Qt::Key_Tab, true},
                 {"11111111H", Qt::Key_Return, true},
                 {"22222222J", Qt::Key_Tab, false}};
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.nif) + (c.tecla == Qt::Key_Tab ? " Tab" : " Intro"));
        TFormContacto f;
        f.Prepara(TFormMaestro::Modo::Lista);
        f.resize(1000, 700);
        f.show();
        test::espera();
        f.Nuevo();
        test::espera();
        mensajes.clear();
        test::Escribe(f.DBEditNif, QString::fromLatin1(c.nif));
        QTest::keyClick(f.DBEditNif, c.tecla);
        test::espera();
        const QString aviso = QStringLiteral("Ya existe un contacto con ese NIF.");
        if (c.repetido) {
            ASSERT_FALSE(mensajes.empty());
            EXPECT_EQ(mensajes.back().text, aviso);
            EXPECT_TRUE(f.DBEditNif->hasFocus()) << "back in the NIF";
        } else {
            EXPECT_TRUE(mensajes.empty()) << mensajes.back().text.toStdString();
        }
        f.Cancelar();
    }
}

TEST_P(FormContactoTest, CodigoPostalProponePoblacionYAltaConHoraMinuto)
{
    auto &b = DApp->Base();
    b.exec("DELETE FROM Poblacio");
    b.exec("DELETE FROM Provinci");
    b.exec("INSERT INTO Provinci (Codigo, Provincia, IDPais) VALUES (28, 'Madrid', 34)");
    b.exec("INSERT INTO Poblacio (Codigo, Provincia, Postal, Poblacion) VALUES "
           "(1, 28, '28001', 'Madrid'), (2, 28, '28940', 'Fuenlabrada')");
    UsuarioActual = 1;
    TFormContacto f;
    f.Prepara(TFormMaestro::Modo::Lista);
    f.Nuevo();
    db::Field &pob = f.Mas->FieldByName("IDPoblacion");
    struct Caso
    {
        const char *postal;
        int poblacion;
    };
    // Five characters exactly, then shorter prefixes down to three; two characters do
    // nothing; nothing found clears the town.
    const Caso casos[] = {{"28001", 1}, {"28944", 2}, {"28099", 1}, {"28999", 2}, {"99999", 0},
                          {"28940", 2}, {"28", 2},    {"2800", 1},  {"777", 0}};
    for (const Caso &c : casos) {
        f.Mas->FieldByName("Postal").SetAsString(c.postal);
        EXPECT_EQ(pob.AsInteger(), c.poblacion) << c.postal;
    }
    f.Cancelar();

    // The creation shows day and minute, read-only.
    b.exec("UPDATE tblContacto SET FechaHora = :f WHERE IDContacto = 1",
           {{"f", QDateTime(QDate(2024, 3, 2), QTime(9, 5, 41))}});
    f.Actualizar();
    ASSERT_TRUE(f.Mas->Locate("IDContacto", 1));
    ui::DBEdit *alta = nullptr;
    for (ui::DBEdit *e : f.findChildren<ui::DBEdit *>())
        if (e->dataField() == "FechaHora")
            alta = e;
    ASSERT_TRUE(alta);
    EXPECT_EQ(alta->text(), "02/03/2024 09:05");
    EXPECT_TRUE(alta->fieldReadOnly());
}

// The window from the main window's action: one child of the MDI area, brought forward.
class FormContactoVentanaTest : public FormContactoTest
{
protected:
    void SetUp() override
    {
        FormContactoTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        inicio = std::make_unique<TFormInicio>();
        FormInicio = inicio.get();
        inicio->show();
        test::espera();
        inicio->setWindowState(Qt::WindowNoState); // the program's default size
        inicio->resize(1400, 900);
        test::espera();
        for (QMdiSubWindow *s : inicio->MDIArea->subWindowList())
            s->close();
        test::espera();
    }
    void TearDown() override
    {
        if (inicio) {
            inicio->MDIArea->closeAllSubWindows();
            test::espera();
        }
        FormInicio = nullptr;
        inicio.reset();
        FormContactoTest::TearDown();
    }
    std::unique_ptr<TFormInicio> inicio;
};

TEST_P(FormContactoVentanaTest, UnicaHijaQueVuelveAlFrente)
{
    UsuarioActual = 1;
    AbridorDe("ActionContacto")(*inicio);
    test::espera();
    ASSERT_TRUE(FormContacto);
    TFormContacto *f = FormContacto.data();
    ASSERT_EQ(inicio->MDIArea->subWindowList().size(), 1);
    QMdiSubWindow *s = inicio->MDIArea->subWindowList().first();
    EXPECT_EQ(s->widget(), f);
    EXPECT_FALSE(f->isModal());
    EXPECT_EQ(FormContactoTest::listados(*f), (QList<int>{1, 2, 12}));

    // Another window in front, or the list minimised: the action brings the same one back.
    auto *otra = inicio->MDIArea->addSubWindow(new QWidget);
    otra->show();
    inicio->MDIArea->setActiveSubWindow(otra);
    s->showMinimized();
    test::espera();
    AbridorDe("ActionContacto")(*inicio);
    test::espera();
    EXPECT_EQ(FormContacto.data(), f);
    EXPECT_EQ(inicio->MDIArea->activeSubWindow(), s);
    EXPECT_FALSE(s->isMinimized());
    EXPECT_EQ(inicio->MDIArea->subWindowList().size(), 2);

    // A pending edit is asked about on closing; staying keeps the window.
    f->Nuevo();
    f->Mas->FieldByName("Apellido").SetAsString("Pendiente");
    respuestas = {ui::Cancel};
    f->ActionCerrar->trigger();
    test::espera();
    EXPECT_TRUE(FormContacto);
    respuestas = {ui::No};
    f->ActionCerrar->trigger();
    test::espera();
    EXPECT_FALSE(FormContacto);
    EXPECT_EQ(inicio->MDIArea->subWindowList().size(), 1);
    EXPECT_EQ(DApp->Base().scalar("SELECT Count(*) FROM tblContacto").toInt(), 4);

    // Closed, the action makes a new one.
    AbridorDe("ActionContacto")(*inicio);
    test::espera();
    EXPECT_TRUE(FormContacto);
    EXPECT_EQ(inicio->MDIArea->subWindowList().size(), 2);
    if (GetParam() == db::Dialect::SQLite) {
        const QString dir = QApplication::applicationDirPath() + "/../shots";
        QDir().mkpath(dir);
        inicio->grab().save(dir + "/FormContacto.png");
    }
}

TRAMONTA_APP_TEST_SUITE(FormContactoTest);
TRAMONTA_APP_TEST_SUITE(FormContactoVentanaTest);

} // namespace
