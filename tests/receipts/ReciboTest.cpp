// The calculated amounts of a stored receipt.

#include "receipts/Recibo.h"
#include "platform/db/Table.h"
#include "support/DatosRecibos.h"

#include "core/DApp.h"
#include "support/AppTest.h"

#include <gtest/gtest.h>

namespace {

using test::eur;

// The office's own party code. A receipt whose sub-agent or collector has this code is handled by
// the office itself.
constexpr int kMediador = 1;

// Keeps a blank amount apart from zero: no value gives "(vacío)", while a zero amount gives
// "0.00". The table below relies on that difference.
std::string texto(const std::optional<Money> &m)
{
    return m ? m->toString().toStdString() : std::string("(vacío)");
}

// One row of the table: the input amounts and the six expected texts, as net commission and
// settlement for the sides A, S and C in that order.
struct CasoLado
{
    const char *nombre;
    ImportesRecibo r;
    const char *cNetA, *liqA, *cNetS, *liqS, *cNetC, *liqC;
};

// Starting point for the cases: a total of 1000, sub-agent 5 and no collector. The cases set only
// what they vary.
ImportesRecibo base()
{
    ImportesRecibo r;
    r.total = eur(1000);
    r.subAgente = 5;
    r.cobrador = 0;
    return r;
}

TEST(ImportesRecibo, LadosSegunSituacionYCobro)
{
    // Applies the change to a fresh base receipt and returns it by value, so no case inherits
    // another's settings.
    auto con = [](auto f) {
        ImportesRecibo r = base();
        f(r);
        return r;
    };
    // Net commission is commission less withholding, and stays blank on a side without a status.
    // The settlement is the total less that net when the money passed through the party being
    // settled, and minus the net when another collected it. The collector's settlement can also be
    // blank: here that happens with no collector, or with an outside one that has no status.
    const CasoLado casos[] = {
        {"sin lados ni comisiones", con([](ImportesRecibo &) {}), "(vacío)", "0.00", "(vacío)",
         "0.00", "(vacío)", "(vacío)"},
        {"sin lados, cobrador la oficina: LiqC 0",
         con([](ImportesRecibo &r) { r.cobrador = kMediador; }), "(vacío)", "0.00", "(vacío)",
         "0.00", "(vacío)", "0.00"},
        {"cobro compañía", con([](ImportesRecibo &r) {
             // 100 - 15 = 85 net; the insurer holds the premium, so only the commission is left,
             // as -85.
             r.sitA = "P";
             r.comA = eur(100);
             r.ira = eur(15);
             r.cobCia = true;
         }),
         "85.00", "-85.00", "(vacío)", "0.00", "(vacío)", "0.00"},
        {"cobro oficina", con([](ImportesRecibo &r) {
             // The same 85 net, but the office has the money: 1000 - 85 = 915.
             r.sitA = "P";
             r.comA = eur(100);
             r.ira = eur(15);
         }),
         "85.00", "915.00", "(vacío)", "0.00", "(vacío)", "(vacío)"},
        {"subagente que cobra", con([](ImportesRecibo &r) {
             // Collector 5 is also the sub-agent, so the premium counts on that side: 500 - 42.50
             // = 457.50.
             r.total = eur(500);
             r.sitS = "P";
             r.comS = eur(50);
             r.irs = eur(7.5);
             r.cobrador = 5;
         }),
         "(vacío)", "0.00", "42.50", "457.50", "(vacío)", "0.00"},
        {"subagente, cobro banco", con([](ImportesRecibo &r) {
             r.sitS = "P";
             r.comS = eur(50);
             r.irs = eur(7.5);
             r.cobrador = 5;
             r.cobBan = true;
         }),
         "(vacío)", "0.00", "42.50", "-42.50", "(vacío)", "0.00"},
        {"subagente, otro cobrador", con([](ImportesRecibo &r) {
             r.sitS = "P";
             r.comS = eur(50);
             r.irs = eur(7.5);
             r.cobrador = 7;
         }),
         "(vacío)", "0.00", "42.50", "-42.50", "(vacío)", "(vacío)"},
        {"la oficina como subagente", con([](ImportesRecibo &r) {
             // The office owes itself nothing: the net is still 50.00, but the settlement is 0.00.
             r.subAgente = kMediador;
             r.sitS = "P";
             r.comS = eur(50);
             r.cobrador = kMediador;
         }),
         "(vacío)", "0.00", "50.00", "0.00", "(vacío)", "0.00"},
        {"cobrador con comisión", con([](ImportesRecibo &r) {
             r.cobrador = 7;
             r.sitC = "P";
             r.comC = eur(30);
             r.irc = eur(4.5);
         }),
         "(vacío)", "0.00", "(vacío)", "0.00", "25.50", "974.50"},
        {"cobrador que es el subagente", con([](ImportesRecibo &r) {
             // The premium is not counted on the collector's side when the collector is the
             // sub-agent, which leaves -25.50 instead of 974.50.
             r.cobrador = 5;
             r.sitC = "P";
             r.comC = eur(30);
             r.irc = eur(4.5);
         }),
         "(vacío)", "0.00", "(vacío)", "0.00", "25.50", "-25.50"},
    };
    for (const CasoLado &c : casos) {
        SCOPED_TRACE(c.nombre);
        const CalculadosRecibo k = CalculaImportesRecibo(c.r, kMediador, false);
        EXPECT_EQ(texto(k.cNetA), c.cNetA);
        EXPECT_EQ(texto(k.liqA), c.liqA);
        EXPECT_EQ(texto(k.cNetS), c.cNetS);
        EXPECT_EQ(texto(k.liqS), c.liqS);
        EXPECT_EQ(texto(k.cNetC), c.cNetC);
        EXPECT_EQ(texto(k.liqC), c.liqC);
    }
}

TEST(ImportesRecibo, SituacionAntesDeLiquidar)
{
    // Only L and B with a date have an earlier status, C and A respectively. Without the date L
    // gives an empty one.
    struct Caso
    {
        const char *sit;
        bool hayFecha;
        const char *esperado;
    } casos[] = {
        {"L", true, "C"}, {"B", true, "A"}, {"C", true, ""}, {"L", false, ""}, {"P", true, ""}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.sit) + (c.hayFecha ? " con fecha" : " sin fecha"));
        ImportesRecibo r = base();
        // The three sides get the same status and date flag, so one table checks that they follow
        // the same rule.
        r.sitA = r.sitS = r.sitC = c.sit;
        r.hayFecA = r.hayFecS = r.hayFecC = c.hayFecha;
        const CalculadosRecibo k = CalculaImportesRecibo(r, kMediador, false);
        EXPECT_EQ(k.caSitA, c.esperado);
        EXPECT_EQ(k.caSitS, c.esperado);
        EXPECT_EQ(k.caSitC, c.esperado);
    }
}

TEST(ImportesRecibo, PrimaNetaSaldoYCobrado)
{
    ImportesRecibo r = base();
    r.prima = eur(350);
    r.bonifica = eur(-50);
    r.total = eur(300);
    r.entrega = eur(100);
    r.cobrado = eur(200);
    // Net premium 350 - 50 = 300; balance 300 - 100 - 200 = 0; collected 100 + 200 = 300.
    const CalculadosRecibo k = CalculaImportesRecibo(r, kMediador, false);
    EXPECT_EQ(texto(k.primaNeta), "300.00");
    EXPECT_EQ(texto(k.saldo), "0.00");
    EXPECT_EQ(texto(k.sumaCobrado), "300.00");
}

TEST(ImportesRecibo, EnPesetasLasRestasSeHacenEnPesetas)
{
    // 10.00 € less 3.33 €: 1664 - 554 = 1110 pesetas, which are 6.671 € (cut to
    // thousandths), not the 6.67 € of the euro arithmetic.
    ImportesRecibo r = base();
    r.sitA = "P";
    r.comA = eur(10);
    r.ira = eur(3.33);
    r.cobCia = true;
    const CalculadosRecibo k = CalculaImportesRecibo(r, kMediador, true);
    // Three decimals are needed here: at two, both ways of calculating would read 6.67.
    EXPECT_EQ(k.cNetA->toString(3), "6.671");
    EXPECT_EQ(k.liqA->toString(3), "-6.671");
}

// In euros 100.01 - 10.00 + 1.00 + 6.15 + 0.30 = 97.46, while adding the unrounded amounts would
// give 97.459. Four decimals make the difference visible.
TEST(ImportesRecibo, TotalEnLaMonedaDeTrabajo)
{
    // Stored amounts may carry thousandths (older peseta data): each one counts rounded.
    EXPECT_EQ(
        TotalRecibo(eur(100.005), eur(-10), eur(1.004), eur(6.15), eur(0.3), false).toString(4),
        "97.4600");
    // In pesetas: 16639 + 1664 = 18303 pesetas, 110.003 euros.
    EXPECT_EQ(TotalRecibo(eur(100), eur(10), {}, {}, {}, true).toString(3), "110.003");
}

// The calculated fields of a dataset over the receipts, as windows and reports read them.
class CamposCalculadosRecibo : public test::AppTest
{
};

TEST_P(CamposCalculadosRecibo, UnDatasetMuestraLosImportesYBlancos)
{
    CodigoMediador = kMediador;
    test::DatosRecibos d;
    const int pol = d.poliza({.subAgente = 5, .prima = eur(1000)});
    const int rec = d.recibo({.poliza = pol, .prima = eur(1000)});
    // Repeats the insurer-collected case of the table above, 100 - 15 = 85, with NULL columns to
    // check how blanks are read.
    DApp->Base().exec("UPDATE Recibo SET ComA = 100, IRA = 15, CobCia = 1, SitS = NULL, "
                      "Cobrador = 9, ComC = 0, FecA = NULL WHERE Codigo = :c",
                      {{"c", rec}});
    db::Table t(&DApp->Base(), "Recibo");
    AnadeCamposCalculadosRecibo(t);
    t.Open();
    ASSERT_TRUE(t.FindKey({rec}));
    EXPECT_EQ(t.FieldByName("CNetA").AsMoney(), eur(85));
    EXPECT_EQ(t.FieldByName("LiqA").AsMoney(), eur(-85));
    EXPECT_EQ(t.FieldByName("PrimaNeta").AsMoney(), eur(1000));
    // Without a status the net commission is blank, but the settlement beside it still has a
    // value.
    EXPECT_TRUE(t.FieldByName("CNetS").IsNull());
    EXPECT_FALSE(t.FieldByName("LiqS").IsNull());
    // Collected by the insurer: the collector's amount is 0, not blank.
    EXPECT_FALSE(t.FieldByName("LiqC").IsNull());
    EXPECT_TRUE(t.FieldByName("CASitA").AsString().isEmpty());
    EXPECT_EQ(t.FieldByName("Saldo").AsMoney(), eur(1000));
}

TRAMONTA_APP_TEST_SUITE(CamposCalculadosRecibo);

} // namespace
