// A policy's annual amounts from its latest periodic receipt, and the cover-overlap test.

#include "receipts/RecibosPoliza.h"
#include "core/DApp.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "support/AppTest.h"
#include "support/DatosRecibos.h"

#include <gtest/gtest.h>

namespace {

using test::eur;

// The factor turns one instalment into a year's amount, so T gives 4 and M gives 12. A single
// payment counts once. Blank, unknown or longer codes give 0, which makes the annual amounts 0
// too.
TEST(FactorAnual, PorFormaDePago)
{
    const std::pair<const char *, int> casos[] = {{"A", 1}, {"S", 2},  {"C", 3}, {"T", 4},
                                                  {"B", 6}, {"M", 12}, {"U", 1}, {"", 0},
                                                  {"X", 0}, {"AA", 0}};
    for (const auto &[forPago, factor] : casos)
        EXPECT_EQ(FactorAnual(forPago), factor) << forPago;
}

class PrimaAnualTest : public test::AppTest
{
};

// A receipt to store under the policy being tested. Its expiry is not listed, because the loop
// derives it from the effect date.
struct ReciboCaso
{
    const char *tipRec, *sitA, *forPago;
    QDate efecto;
    double prima, total;
};

// The receipt that counts is the latest one of type C or P that is not annulled (A or B) and not
// zero; a settled one (L) is still valid. Its amounts are copied to the policy and multiplied by
// the payment factor for the annual fields: quarterly 140 and 150 give 560 and 600.
TEST_P(PrimaAnualTest, TomaElUltimoReciboPeriodicoVigente)
{
    const QDate ene(2025, 1, 1), abr(2025, 4, 1), jul(2025, 7, 1), oct(2025, 10, 1);
    struct Caso
    {
        const char *nombre;
        QVector<ReciboCaso> recibos;
        QDate efeRecibo; // invalid: the policy is left as it was
        double prima, primaAnual, totalAnual;
    } casos[] = {
        {"un suplemento después de la cartera",
         {{"C", "P", "T", abr, 140, 150}, {"S", "P", "U", jul, 50, 50}},
         abr,
         140,
         560,
         600},
        {"extornos y un recibo a cero por detrás",
         {{"P", "C", "T", ene, 140, 150},
          {"E", "P", "U", abr, -30, -30},
          {"C", "P", "T", jul, 0, 0},
          {"E", "C", "U", oct, -10, -10}},
         ene,
         140,
         560,
         600},
        {"el último anulado se salta; vale uno liquidado",
         {{"C", "L", "S", ene, 90, 100},
          {"C", "A", "S", jul, 95, 105},
          {"C", "B", "S", oct, 95, 105}},
         ene,
         90,
         180,
         200},
        {"mensual", {{"P", "P", "M", ene, 20, 22}}, ene, 20, 240, 264},
        {"forma de pago vacía", {{"C", "P", "", jul, 20, 22}}, jul, 20, 0, 0},
        {"ninguno vale", {{"S", "P", "U", jul, 20, 22}, {"C", "A", "A", ene, 20, 22}}, {}, 1, 0, 0},
    };
    test::DatosRecibos d;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // The policy starts with 2020 dates and amounts of 1, which no receipt in the table has,
        // so an untouched field can be told from a copied one.
        const int pol = d.poliza({.efeRecibo = {2020, 1, 1},
                                  .vtoRecibo = {2020, 2, 1},
                                  .prima = eur(1),
                                  .total = eur(1)});
        // The expiry is three months after the effect date whatever the payment form, even for the
        // monthly case. The check on VtoRecibo below repeats this sum, so the two must change
        // together.
        for (const ReciboCaso &r : c.recibos)
            d.recibo({.poliza = pol,
                      .tipRec = r.tipRec,
                      .forPago = r.forPago,
                      .sitA = r.sitA,
                      .efecto = r.efecto,
                      .vto = r.efecto.addMonths(3),
                      .prima = eur(r.prima),
                      .total = eur(r.total)});
        // Runs once the case's receipts are all stored, since the choice depends on the whole set.
        DApp->ActualizaPrimaAnual(pol);
        auto campo = [&](const char *f) { return d.lee("Poliza", pol, f); };
        // No receipt qualifies, so the policy must keep its starting date and premium. The
        // comparisons after this block are skipped, as there is no receipt to compare with.
        if (!c.efeRecibo.isValid()) {
            EXPECT_EQ(campo("EfeRecibo").toDate(), QDate(2020, 1, 1));
            EXPECT_DOUBLE_EQ(campo("Prima").toDouble(), 1);
            // A blank column may come back as an invalid or as a null variant; both are accepted.
            EXPECT_FALSE(campo("PrimaAnual").isValid() && !campo("PrimaAnual").isNull());
            continue;
        }
        EXPECT_EQ(campo("EfeRecibo").toDate(), c.efeRecibo);
        EXPECT_EQ(campo("VtoRecibo").toDate(), c.efeRecibo.addMonths(3));
        EXPECT_DOUBLE_EQ(campo("Prima").toDouble(), c.prima);
        EXPECT_DOUBLE_EQ(campo("PrimaAnual").toDouble(), c.primaAnual);
        EXPECT_DOUBLE_EQ(campo("TotalAnual").toDouble(), c.totalAnual);
    }
}

TEST_P(PrimaAnualTest, CopiaTodosLosImportesYLosVaciosQuedanVacios)
{
    test::DatosRecibos d;
    // The policy starts with a Consorcio of 9, so the test can tell whether a blank in the receipt
    // really replaces an old value.
    const int pol = d.poliza({.prima = eur(1), .consorcio = eur(9), .total = eur(10)});
    // Half-yearly payment doubles the amounts: -10.5 gives -21 and 6.15 gives 12.3. The total is
    // doubled as stored, 96 to 192, and is not added up from the parts, which come to 95.95.
    const int rec = d.recibo({.poliza = pol,
                              .forPago = "S",
                              .prima = eur(100),
                              .bonifica = eur(-10.5),
                              .impuesto = eur(6.15),
                              .recExt = eur(0.3),
                              .total = eur(96)});
    DApp->Base().exec("UPDATE Recibo SET Consorcio = NULL WHERE Codigo = :c", {{"c", rec}});
    DApp->ActualizaPrimaAnual(pol);
    auto campo = [&](const char *f) { return d.lee("Poliza", pol, f); };
    EXPECT_DOUBLE_EQ(campo("Bonifica").toDouble(), -10.5);
    EXPECT_DOUBLE_EQ(campo("BonificaAnual").toDouble(), -21);
    EXPECT_DOUBLE_EQ(campo("ImpuestoAnual").toDouble(), 12.3);
    EXPECT_DOUBLE_EQ(campo("RecExtAnual").toDouble(), 0.6);
    EXPECT_DOUBLE_EQ(campo("TotalAnual").toDouble(), 192);
    // The old 9 is gone and the annual field is blank as well, not 0.
    EXPECT_TRUE(campo("Consorcio").isNull());
    EXPECT_TRUE(campo("ConsorcioAnual").isNull());
}

TEST_P(PrimaAnualTest, PolizaQueNoExisteOBloqueada)
{
    test::DatosRecibos d;
    // No policy has been created yet, so 777 matches nothing; the call has to return without
    // throwing.
    EXPECT_NO_THROW(DApp->ActualizaPrimaAnual(777));
    const int pol = d.poliza({.prima = eur(1)});
    // A premium of 50 against the policy's 1, so that a write that got through would show in the
    // last check.
    d.recibo({.poliza = pol, .prima = eur(50)});
    // The policy being edited elsewhere: the error reaches the caller.
    db::Table otra(&DApp->Base(), "Poliza");
    otra.Open();
    ASSERT_TRUE(otra.FindKey({pol}));
    // From here the row is held by this second table, and the update below has to fail instead of
    // waiting or passing over it.
    otra.Edit();
    EXPECT_ANY_THROW(DApp->ActualizaPrimaAnual(pol));
    // Gives the row up without saving, so the premium of 1 read next shows that neither side wrote
    // to it.
    otra.Cancel();
    EXPECT_DOUBLE_EQ(d.lee("Poliza", pol, "Prima").toDouble(), 1);
}

TRAMONTA_APP_TEST_SUITE(PrimaAnualTest);

class SolapeTest : public test::AppTest
{
};

// Varies the stored receipt while the one being tested keeps its type, status and total. Periods
// overlap only if they share more than an end date: one ending on 31 March and another starting
// that day do not. The stored receipt counts only if it is periodic, not annulled, not a single
// payment, above zero and dated. A blank status still counts.
TEST_P(SolapeTest, PeriodosDeOtrosRecibos)
{
    const QDate d0101(2025, 1, 1), d1503(2025, 3, 15), d3103(2025, 3, 31), d1506(2025, 6, 15),
        d3006(2025, 6, 30), d3112(2025, 12, 31), d0103(2025, 3, 1);
    // The receipt already stored under the policy; the dates in the enclosing case belong to the
    // one being tested.
    struct Otro
    {
        const char *tipRec, *sitA, *forPago;
        QDate efecto, vto;
        double total;
    };
    struct Caso
    {
        const char *nombre;
        Otro otro;
        QDate efecto, vto;
        bool solapa;
    } casos[] = {
        {"seguidos, sólo se tocan", {"C", "P", "T", d0101, d3103, 10}, d3103, d3006, false},
        {"seguidos al revés", {"C", "P", "T", d3103, d3006, 10}, d0101, d3103, false},
        {"empieza dentro del otro", {"C", "P", "T", d0101, d3103, 10}, d1503, d1506, true},
        {"acaba dentro del otro", {"C", "P", "T", d1503, d1506, 10}, d0101, d3103, true},
        {"mismo periodo", {"P", "C", "T", d0101, d3103, 10}, d0101, d3103, true},
        {"el otro dentro", {"C", "L", "M", d0103, d3103, 10}, d0101, d3112, true},
        {"el otro sin situación", {"C", "", "T", d0101, d3103, 10}, d0101, d3103, true},
        {"el otro anulado", {"C", "A", "T", d0101, d3103, 10}, d0101, d3103, false},
        {"el otro anulado y liquidado", {"C", "B", "T", d0101, d3103, 10}, d0101, d3103, false},
        {"el otro de pago único", {"C", "P", "U", d0101, d3103, 10}, d0101, d3103, false},
        {"el otro suplemento", {"S", "P", "T", d0101, d3103, 10}, d0101, d3103, false},
        {"el otro extorno", {"E", "P", "T", d0101, d3103, -10}, d0101, d3103, false},
        {"el otro a cero", {"C", "P", "T", d0101, d3103, 0}, d0101, d3103, false},
        {"el otro sin fechas", {"C", "P", "T", {}, {}, 10}, d0101, d3103, false},
        {"el probado sin fechas", {"C", "P", "T", d0101, d3103, 10}, {}, {}, false},
    };
    test::DatosRecibos d;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // A new policy per case, so the only receipt it can overlap is the one stored just below.
        const int pol = d.poliza({.prima = eur(1)});
        d.recibo({.poliza = pol,
                  .tipRec = c.otro.tipRec,
                  .forPago = c.otro.forPago,
                  .sitA = c.otro.sitA,
                  .efecto = c.otro.efecto,
                  .vto = c.otro.vto,
                  .total = eur(c.otro.total)});
        // Code 0 stands for a receipt not yet stored. Its type C, status P and total of 10 qualify
        // for the check, so the result depends on the stored receipt and the dates.
        EXPECT_EQ(DApp->ExisteReciboSolapado(pol, 0, "C", "P", eur(10), false, c.efecto, c.vto),
                  c.solapa);
    }
}

// The reverse of the test above: the stored receipt is fixed and valid, and the tested one varies
// over exactly the same period. A false result therefore comes from the tested receipt itself: its
// type, status, total, exclusion flag or code.
TEST_P(SolapeTest, SoloSeCompruebanRecibosPeriodicosVigentes)
{
    test::DatosRecibos d;
    const int pol = d.poliza({.prima = eur(1)});
    const QDate e(2025, 1, 1), v(2025, 4, 1);
    const int rec = d.recibo(
        {.poliza = pol, .tipRec = "P", .forPago = "T", .efecto = e, .vto = v, .total = eur(10)});
    struct Caso
    {
        const char *nombre;
        // With the code of the stored receipt it is compared with itself, which must not count as
        // an overlap; 0 is a new one.
        int recibo;
        const char *tipRec, *sitA;
        double total;
        bool excluir;
        bool solapa;
    } casos[] = {
        {"nuevo de cartera", 0, "C", "P", 10, false, true},
        {"nuevo de producción cobrado", 0, "P", "C", 10, false, true},
        {"el mismo recibo", rec, "P", "P", 10, false, false},
        {"suplemento", 0, "S", "P", 10, false, false},
        {"extorno", 0, "E", "P", 10, false, false},
        {"total cero", 0, "C", "P", 0, false, false},
        {"total negativo", 0, "C", "P", -5, false, false},
        {"anulado", 0, "C", "A", 10, false, false},
        {"anulado y liquidado", 0, "C", "B", 10, false, false},
        {"excluido de la comprobación", 0, "C", "P", 10, true, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(DApp->ExisteReciboSolapado(pol, c.recibo, c.tipRec, c.sitA, eur(c.total),
                                             c.excluir, e, v),
                  c.solapa);
    }
    // Another policy's receipts do not count.
    const int otra = d.poliza({.poliza = "OTRA", .prima = eur(1)});
    // Same dates and a qualifying receipt, so only the different policy makes this false.
    EXPECT_FALSE(DApp->ExisteReciboSolapado(otra, 0, "C", "P", eur(10), false, e, v));
}

TRAMONTA_APP_TEST_SUITE(SolapeTest);

} // namespace
