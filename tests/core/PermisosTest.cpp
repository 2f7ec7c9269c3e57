/*
 * Tests the permission words kept per user and area, and the guard that applies them to the writes
 * of a dataset. A test stores words in Permiso and loads one user's with CargaPermisos; from then
 * on TienePermiso, Autorizado and GuardaDerechos answer from what was loaded, without being told
 * the user. Loading therefore has to come before asking, and again after the table changes.
 * Refusals are observed through the mensajes collected by the fixture.
 */
#include "core/Permisos.h"
#include "core/DApp.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "support/AppTest.h"

#include <functional>

namespace {

class PermisosTest : public test::AppTest
{
protected:
    // The word is a bit mask: bit n grants right n in that area, so 0b000101 grants rights 0 and
    // 2.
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

    struct Caso
    {
        int area, bit;
        bool si;
    };
    // Area 0 is granted without a row. Area 5 holds 0b101, so bit 0 and bit 2 pass and bit 1 does
    // not; bits 32 and 34 answer like 0 and 2, the number wrapping at 32. Area 6 is refused
    // because its row belongs to user 2.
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
    // Area 7 has no row, yet asking for bit 0 is refused silently. Bit 3 of area 5 is refused with
    // the box, as its word is 1.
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

// The guard of a dataset's writes holds by itself, whatever the window around it does: without
// its bit, a new row (Insert or Append), a change and a delete are each refused with the box,
// once; nothing is written, the dataset stays browsing and its own handler does not run. Given
// the bit (and no other but "Abrir"), each goes through; the maker of a row changes it without
// the modify bit.
TEST_P(PermisosTest, LaGuardiaDeUnDatasetNiegaCadaEscrituraSinSuDerecho)
{
    const int area = 9;
    struct Caso
    {
        const char *nombre;
        int bit;
        std::function<void(db::Table &)> escribe;
        bool propio = false;
    };
    const auto nuevo = [](bool alFinal) {
        // Captures alFinal by value because the returned function runs after the outer call has
        // ended.
        return [alFinal](db::Table &t) {
            alFinal ? t.Append() : t.Insert();
            t.FieldByName("Codigo").SetAsInteger(2);
            t.FieldByName("Perito").SetAsString("Dos");
            t.Post();
        };
    };
    const auto cambia = [](db::Table &t) {
        t.Edit();
        t.FieldByName("Perito").SetAsString("Cambiado");
        t.Post();
    };
    const Caso casos[] = {
        {"Insert", 1, nuevo(false)},
        {"Append", 1, nuevo(true)},
        {"Edit", 2, cambia},
        {"Delete", 3, [](db::Table &t) { t.Delete(); }},
        {"Edit del propio", 1, cambia, true},
    };
    const auto filas = [] {
        QStringList l;
        for (const auto &r :
             DApp->Base().select("SELECT Codigo, Perito FROM Perito ORDER BY Codigo").rows)
            l << r.value(0).toString() + "=" + r.value(1).toString();
        return l;
    };
    for (const Caso &c : casos)
        for (const bool conDerecho : {false, true}) {
            SCOPED_TRACE(std::string(c.nombre) + (conDerecho ? " con derecho" : " sin derecho"));
            DApp->Base().exec("DELETE FROM Perito");
            DApp->Base().exec("INSERT INTO Perito (Codigo, Perito) VALUES (1, 'Uno')");
            DApp->Base().exec("DELETE FROM Permiso WHERE Usuario = 1");
            // For "Edit" the granted word is 1 | (1 << 2) = 5, and the denied one is the full word
            // without bit 2. "Edit del propio" lacks bit 2 in both rounds: it gets 1 | (1 << 1) =
            // 3, then the full word without bit 2, so only propio can let it through.
            permiso(1, area,
                    conDerecho ? (1 | (1 << c.bit))
                               : DesactivaBit(kPermisoTotal, c.propio ? 2 : c.bit));
            // Clears the words of the previous round, so that this one depends on the row just
            // written.
            LimpiaPermisos();
            ASSERT_TRUE(CargaPermisos(1));

            db::Table t(&DApp->Base(), "Perito");
            t.Open();
            ASSERT_TRUE(t.Locate("Codigo", 1));
            int suyos = 0;
            // The handlers are set before GuardaDerechos, which must keep them and call them after
            // its own check: suyos ends at 1 when the write is let through and at 0 when it is
            // refused.
            t.BeforeInsert = t.BeforeEdit = t.BeforeDelete = [&](db::Dataset &) { ++suyos; };
            GuardaDerechos(t, {.area = area, .propio = [&] { return c.propio; }});
            const QStringList antes = filas();
            mensajes.clear();
            if (conDerecho || c.propio) {
                EXPECT_NO_THROW(c.escribe(t));
                EXPECT_NE(filas(), antes);
                EXPECT_TRUE(mensajes.empty());
                EXPECT_EQ(suyos, 1);
            } else {
                EXPECT_THROW(c.escribe(t), db::Abort);
                EXPECT_EQ(filas(), antes);
                ASSERT_EQ(mensajes.size(), 1u);
                EXPECT_EQ(mensajes[0].text, "No autorizado a realizar esta operación");
                EXPECT_EQ(suyos, 0);
            }
            EXPECT_EQ(t.State(), db::DatasetState::Browse);
        }
}

TEST(Bits, Operaciones)
{
    // The full word stops at bit 30, which leaves bit 31, the sign bit of an int32_t, clear.
    EXPECT_TRUE(BitActivo(kPermisoTotal, 30));
    EXPECT_FALSE(BitActivo(kPermisoTotal, 31));
    EXPECT_EQ(DesactivaBit(0b111, 1), 0b101);
    EXPECT_EQ(InvierteBit(0b101, 1), 0b111);
    // Setting bit 31 of zero gives the lowest int32_t, -2147483648, so the expected value is
    // written as unsigned and converted.
    EXPECT_EQ(InvierteBit(0, 31), int32_t(0x80000000u));
}

TRAMONTA_APP_TEST_SUITE(PermisosTest);

} // namespace
