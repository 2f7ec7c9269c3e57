#include "core/DApp.h"
#include "core/Permisos.h"
#include "support/AppTest.h"

namespace {

class PermisosTest : public test::AppTest
{
protected:
    void permiso(int usuario, int area, qint64 palabra)
    {
        DApp->Base().exec("INSERT INTO Permiso (Usuario, Acceso, Modulo, Clase, Permiso) "
                          "VALUES (:u, :a, 0, 0, :p)",
                          {{"u", usuario}, {"a", area}, {"p", palabra}});
    }
};

TEST_P(PermisosTest, CargaYPrueba)
{
    permiso(1, 5, 0b000101); // open and modify
    permiso(1, 200, kPermisoTotal);
    permiso(1, 201, kPermisoTotal); // outside the areas: ignored
    permiso(2, 6, kPermisoTotal);   // another user
    ASSERT_TRUE(CargaPermisos(1));

    struct Caso {
        int area, bit;
        bool si;
    };
    const Caso casos[] = {{0, 3, true},    {0, 0, true},   {5, 0, true},   {5, 1, false},
                          {5, 2, true},    {5, 32, true},  {5, 34, true},  {6, 0, false},
                          {200, 30, true}, {200, 5, true}, {201, 0, false}};
    for (const Caso &c : casos)
        EXPECT_EQ(TienePermiso(c.area, c.bit), c.si) << c.area << "/" << c.bit;
    EXPECT_TRUE(mensajes.empty());
}

TEST_P(PermisosTest, AutorizadoAvisaSoloFueraDelBitCero)
{
    permiso(1, 5, 1);
    CargaPermisos(1);
    EXPECT_FALSE(Autorizado(7, 0));
    EXPECT_TRUE(mensajes.empty());
    EXPECT_FALSE(Autorizado(5, 3));
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].text, "No autorizado a realizar esta operación");
    EXPECT_EQ(mensajes[0].icon, ui::Icon::Error);
    EXPECT_TRUE(Autorizado(5, 0));
    EXPECT_TRUE(Autorizado(0, 3));
    EXPECT_EQ(mensajes.size(), 1u);
}

TEST(Bits, Operaciones)
{
    EXPECT_TRUE(BitActivo(kPermisoTotal, 30));
    EXPECT_FALSE(BitActivo(kPermisoTotal, 31));
    EXPECT_EQ(DesactivaBit(0b111, 1), 0b101);
    EXPECT_EQ(InvierteBit(0b101, 1), 0b111);
    EXPECT_EQ(InvierteBit(0, 31), int32_t(0x80000000u));
}

TRAMONTA_APP_TEST_SUITE(PermisosTest);

} // namespace
