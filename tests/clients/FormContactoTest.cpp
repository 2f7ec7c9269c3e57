#include "clients/FormContacto.h"

#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Permisos.h"
#include "platform/db/Table.h"
#include "support/AppTest.h"

#include <QLineEdit>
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
    static QList<int> listados(TFormContacto &f)
    {
        QList<int> l;
        for (f.Mas->First(); !f.Mas->Eof(); f.Mas->Next())
            l << f.Mas->FieldByName("IDContacto").AsInteger();
        std::sort(l.begin(), l.end());
        return l;
    }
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

TRAMONTA_APP_TEST_SUITE(FormContactoTest);

} // namespace
