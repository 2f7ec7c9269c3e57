/*
 * Checks that changing an insurer's withholding in its window can carry the new rate over to the
 * receipts not yet settled. Receipts are written straight to the table, the change is saved
 * through the form, and the rows are then read back. The question the form asks while saving is
 * answered by the function put in RespuestaPrueba: a date means yes, from that day on, and an
 * empty value means no. That function is shared by all tests, so it has to be set before saving
 * and cleared afterwards.
 */
#include "ui/CascadaRetencion.h"
#include "core/DApp.h"
#include "core/Registros.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "reference/FormCompania.h"
#include "support/VentanasTest.h"

#include <gtest/gtest.h>

namespace {

class CascadaRetencionTest : public test::MdiTest
{
protected:
    // The answer functions hold references to variables of the test that has just ended, so they
    // must not be left in place for the next one.
    void TearDown() override
    {
        TCascadaRetencion::RespuestaPrueba() = {};
        MdiTest::TearDown();
    }
    // Every receipt starts with a RetA of 1 and an IRA of 0, values that the rates used in the
    // tests cannot be mistaken for.
    static void recibo(int codigo, int compania, int proveedor, const char *sit, double com,
                       const QDate &efecto)
    {
        // A negative provider stands for a row written without one (null).
        DApp->Base().exec("INSERT INTO Recibo (Codigo, Compania, Proveedor, SitA, ComA, RetA, "
                          "IRA, Efecto) VALUES (:c, :cia, :p, :s, :com, 1, 0, :e)",
                          {{"c", codigo},
                           {"cia", compania},
                           {"p", proveedor < 0 ? QVariant() : QVariant(proveedor)},
                           {"s", QString::fromLatin1(sit)},
                           {"com", com},
                           {"e", efecto}});
    }
    static double leeRet(int codigo)
    {
        return DApp->Base()
            .select("SELECT RetA FROM Recibo WHERE Codigo = :c", {{"c", codigo}})
            .rows.first()
            .value(0)
            .toDouble();
    }
};

// Each row differs from a receipt that must change in one condition, so a wrong result points at
// that condition.
TEST_P(CascadaRetencionTest, CambiaSoloLosRecibosSinLiquidarDesdeLaFecha)
{
    test::compania(1, "Una");
    test::compania(2, "Otra");
    const QDate desde(2024, 6, 1);
    const struct
    {
        int cia, proveedor;
        const char *sit;
        double com;
        QDate efecto;
        bool cambia;
    } casos[] = {
        {1, 0, "P", 100, desde, true},             // pending, on the date
        {1, -1, "P", 100, desde, true},            // no provider written at all
        {1, 0, "C", 100, desde.addDays(30), true}, // collected
        {1, 0, "A", 100, desde.addDays(1), true},  // cancelled
        {1, 0, "L", 100, desde, false},            // settled
        {1, 0, "B", 100, desde, false},
        {1, 3, "P", 100, desde, false},             // came with a provider
        {1, 0, "P", 0, desde, false},               // no commission
        {1, 0, "P", 100, desde.addDays(-1), false}, // before the date
        {2, 0, "P", 100, desde, false},             // another insurer
    };
    // Codes run from 1 in the order of the cases. The loop that checks them counts the same way,
    // so the two must stay in step.
    int n = 0;
    for (const auto &c : casos)
        recibo(++n, c.cia, c.proveedor, c.sit, c.com, c.efecto);

    AbreCompania(1);
    auto *f = ultima<TFormCompania>();
    ASSERT_NE(f, nullptr);
    // Set before saving because the question is asked inside Guardar.
    TCascadaRetencion::RespuestaPrueba() = [&] { return std::optional<QDate>(desde); };
    f->Mas->Edit();
    f->Mas->FieldByName("Retencion").SetAsFloat(15);
    ASSERT_TRUE(f->Guardar());
    EXPECT_EQ(textos(), QStringList{"Retenciones modificadas."});
    n = 0;
    for (const auto &c : casos) {
        ++n;
        EXPECT_EQ(leeRet(n), c.cambia ? 15.0 : 1.0) << n;
    }
    // The withheld amount is worked out again as well: 15 % of a commission of 100 is 15, on the
    // four receipts that change.
    EXPECT_EQ(CuentaFilas("Recibo", "IRA = 15"), 4);

    // A later save without a change of the withholding asks nothing.
    mensajes.clear();
    // From here on the answer is no, and the flag tells whether the question was asked at all.
    bool preguntado = false;
    TCascadaRetencion::RespuestaPrueba() = [&] {
        preguntado = true;
        return std::optional<QDate>();
    };
    // Only the name changes, so the question must not appear.
    f->Mas->Edit();
    f->Mas->FieldByName("Compania").SetAsString("Una bis");
    ASSERT_TRUE(f->Guardar());
    EXPECT_FALSE(preguntado);
    // No leaves the receipts as they are.
    f->Mas->Edit();
    f->Mas->FieldByName("Retencion").SetAsFloat(19);
    ASSERT_TRUE(f->Guardar());
    EXPECT_TRUE(preguntado);
    EXPECT_TRUE(mensajes.empty());
    // The insurer now has 19, but the receipt keeps the 15 from the first save.
    EXPECT_EQ(leeRet(1), 15.0);
}

// A new insurer is saved with a withholding from the start, which is not a change to carry over.
// The flag would show a question, and no message may appear either.
TEST_P(CascadaRetencionTest, CompaniaNuevaNoPregunta)
{
    bool preguntado = false;
    TCascadaRetencion::RespuestaPrueba() = [&] {
        preguntado = true;
        return std::optional<QDate>(QDate(2000, 1, 1));
    };
    NuevaCompania();
    auto *f = ultima<TFormCompania>();
    f->Mas->FieldByName("Compania").SetAsString("Nueva");
    f->Mas->FieldByName("Retencion").SetAsFloat(15);
    ASSERT_TRUE(f->Guardar());
    EXPECT_FALSE(preguntado);
    EXPECT_TRUE(mensajes.empty());
}

} // namespace

TRAMONTA_APP_TEST_SUITE(CascadaRetencionTest);
