// The receipt of an imported record: built from the policy as the reader left it, with the
// import's own rules for the three sides, posted and committed with its entries (and with
// the reader's update of the policy); a receipt that cannot be posted leaves nothing.

#include "import/CrearReciboDePoliza.h"
#include "accounting/core/DCnt.h"
#include "core/Configuracion.h"
#include "receipts/MotorRecibo.h"
#include "support/ContabilidadFixture.h"
#include "support/DatosRecibos.h"

#include <gtest/gtest.h>

namespace {

using test::eur;

// These codes are repeated in the expected values of the tests and, for the insurer, as a literal
// in the SQL of SetUp, so a change here has to be carried through to both. The sub-agents, the
// collector and the provider differ in how they are paid or withheld, and a case picks its
// calculation rule by naming one of them in its policy.
constexpr int kMediador = 1;
constexpr int kCia = 12;
constexpr int kSubG = 5;  // paid by the product's group rows
constexpr int kSubF = 6;  // fixed percentages
constexpr int kCob = 8;   // collector of group 3
constexpr int kProv = 30; // provider with its own withholding

// Holds the master data that the tests share and two helpers: poliza stores a policy with known
// amounts, and crea runs the code under test on it. The amounts are fixed so that each expected
// figure can be worked out by hand.
class CrearReciboDePolizaTest : public test::ContabilidadFixture
{
protected:
    void SetUp() override
    {
        test::ContabilidadFixture::SetUp();
        // A fatal assertion or a skip in the base SetUp only leaves that function, so it has to be
        // checked here before anything uses the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The broker's code is set outside the fixture's own members. The case whose collector is
        // kMediador depends on it matching the broker that the code under test compares with.
        CodigoMediador = kMediador;
        d = std::make_unique<test::DatosRecibos>();
        d->subagente({.codigo = kMediador, .nombre = "Oficina"});
        Compania(kCia, "Aseguradora Norte");
        // The 12 is kCia written out. The 15 is the RetA expected wherever neither the file nor an
        // existing provider gives another withholding.
        app().Base().exec("UPDATE Compania SET Retencion = 15 WHERE Codigo = 12");
        d->proveedor({.codigo = kProv, .nombre = "Proveedor Sur", .retencion = 19});
        // A withholding of 7.5 and the 6.5 of the next sub-agent are chosen as a pair: halves to
        // even give 8 and 6, while rounding halves up would give 8 and 7. One of them alone would
        // not tell the two rules apart from every other.
        d->subagente(
            {.codigo = kSubG, .nombre = "Luis Pérez", .comision = "G", .gruCom = 1, .ret = 7.5});
        // Paid without group rows: 20 % is expected on a first-year receipt and 10 % on a later
        // one. With a commission of 30 that is 6.00 and 3.00.
        d->subagente({.codigo = kSubF,
                      .nombre = "Ana Gil",
                      .comision = "F",
                      .ret = 6.5,
                      .comisionPro = 20,
                      .comisionCar = 10});
        // His pay as a collector comes from the product's rows for group 3, not from percentages
        // of his own. The 15 is the RetC expected on that pay.
        d->subagente(
            {.codigo = kCob, .nombre = "Juan Cobrador", .comision = "N", .gruCom = 3, .ret = 15});
        ramo = d->producto({.compania = kCia, .pnt = "P"});
        // One percentage for each policy year, the eighth serving later years too. The last value
        // differs from the ones before it, so a receipt of year 11 shows which entry was used: 5 %
        // of 30 is 1.50, where 30 % would give 9.00.
        d->comisionGrupo(
            {.ramo = ramo, .gruCom = 1, .pnct = "C", .anos = {50, 40, 30, 30, 30, 30, 30, 5}});
        d->comisionGrupo({.ramo = ramo,
                          .gruCom = 3,
                          .pnct = "P",
                          .anos = {0},
                          .comCob = 5,
                          .minCob = eur(0),
                          .maxCob = eur(10)});
        // This product has a row for group 3 only. A case on it therefore needs the
        // fixed-percentage sub-agent, since kSubG would find no row for group 1.
        ramoTope0 = d->producto({.compania = kCia, .pnt = "P"});
        d->comisionGrupo({.ramo = ramoTope0, .gruCom = 3, .pnct = "P", .anos = {0}, .comCob = 5});
        // No group rows at all here, so its case also uses kSubF.
        ramoSinPnt = d->producto({.compania = kCia, .pnt = ""});
    }

    // Fills in what a case leaves out and stores the policy, returning its code. The insurer and
    // the policyholder are overwritten whatever the case says.
    int poliza(test::PolizaPrueba p)
    {
        p.compania = kCia;
        if (!p.ramo)
            p.ramo = ramo;
        if (!p.subAgente)
            p.subAgente = kSubG;
        p.tomador = d->cliente();
        // The premium and the total differ on purpose. PorA is taken on the premium, 30 of 300
        // being 10 %, and the collector's share on the total, 5 % of 400 being 20, so using the
        // wrong base changes the result.
        if (p.prima.isZero())
            p.prima = eur(300);
        if (!p.total)
            p.total = eur(400);
        // A zero commission counts as not given, so a case cannot ask for one. The check of ComA
        // in the table test repeats this 30.
        if (p.comision.isZero())
            p.comision = eur(30);
        // 1 January 2024 is treated as not given as well and moved to the fixture's year. A case
        // that needs a real start date has to use another day.
        if (!p.fecAlta.isValid() || p.fecAlta == QDate(2024, 1, 1))
            p.fecAlta = Fecha(1, 1);
        // Must follow the line above, because it copies the start date once that is settled. Equal
        // dates make the receipt a first-year one, Emision 1.
        if (!p.efeRecibo.isValid())
            p.efeRecibo = p.fecAlta;
        return d->poliza(p);
    }

    // An empty cobro leaves the choice to the policy's own flag, while the default false overrides
    // it. A zero retencion means the file brought none. The callback antes stands for the reader's
    // update of the policy, and its false result stops the receipt.
    TCreaReciboPoliza::Resultado crea(int pol, const QString &tipo = {},
                                      std::optional<bool> cobro = false, Money retencion = {},
                                      QDate cargo = {}, std::function<bool()> antes = {})
    {
        TCreaReciboPoliza c(app().Base(), &cnt());
        // The day is fixed, and equals the default charge date, so results do not depend on when
        // the tests run.
        c.hoy = Fecha(6, 1);
        return c.Crea(pol, tipo, cobro, cargo.isValid() ? cargo : Fecha(6, 1), retencion, antes);
    }

    // The receipt's row.
    db::ResultSet recibo(int codigo)
    {
        return app().Base().select("SELECT * FROM Recibo WHERE Codigo = :c", {{":c", codigo}});
    }

    std::unique_ptr<test::DatosRecibos> d;
    int ramo = 0, ramoTope0 = 0, ramoSinPnt = 0;
};

TEST_P(CrearReciboDePolizaTest, SidesAndRoundings)
{
    // The rows of the table are filled by position, so a field added or moved here shifts the
    // values of each row. The first five fields are the input, the rest the expected columns of
    // Recibo.
    struct Caso
    {
        const char *nombre;
        test::PolizaPrueba poliza;
        QString tipo;
        std::optional<bool> cobro;
        Money retencion;
        // expected
        int emision;
        const char *tipRec, *forPago, *ca, *cs;
        double porA, retA;
        Money ira;
        double porS, retS;
        Money comS, irs;
        int cobrador;
        double porC, retC;
        Money comC, irc;
        const char *sitC;
        bool cobCia;
    };
    // Built inside the test because some rows read ramoTope0 and ramoSinPnt, which have values
    // only after SetUp. The first row is the base for the others: 30 of 300 is PorA 10, 15 % of 30
    // is IRA 4.50, the sub-agent gets 50 % of 30, which is 15.00, and 8 % of that is IRS 1.20.
    const Caso casos[] = {
        // Group rows in the first year: A1 of the commission; Ret 7.5 becomes 8.
        {"grupo año 1", {}, "", false,   {},       1, "P", "A", "P", "C", 10, 15,
         eur(4.5),      50, 8,  eur(15), eur(1.2), 0, 0,   0,   {},  {},  "", false},
        // The eleventh year takes A8; the type given is kept.
        {"grupo año 11",
         {.fecAlta = {2015, 1, 1}, .efeRecibo = {2025, 3, 1}},
         "C",
         false,
         {},
         11,
         "C",
         "A",
         "P",
         "C",
         10,
         15,
         eur(4.5),
         5,
         8,
         eur(1.5),
         eur(0.12),
         0,
         0,
         0,
         {},
         {},
         "",
         false},
        // Fixed percentages, a refund: ForPago U; Ret 6.5 becomes 6.
        {"fijo extorno",
         {.subAgente = kSubF, .fecAlta = {2023, 6, 1}, .efeRecibo = {2025, 2, 1}},
         "E",
         false,
         {},
         2,
         "E",
         "U",
         "P",
         "C",
         10,
         15,
         eur(4.5),
         10,
         6,
         eur(3),
         eur(0.18),
         0,
         0,
         0,
         {},
         {},
         "",
         false},
        // The file's withholding: 12.50 of 50 is 25 %.
        {"retención del fichero",
         {.comision = eur(50)},
         "",
         false,
         eur(12.5),
         1,
         "P",
         "A",
         "P",
         "C",
         50.0 / 3,
         25,
         eur(12.5),
         50,
         8,
         eur(25),
         eur(2),
         0,
         0,
         0,
         {},
         {},
         "",
         false},
        // The provider's withholding when the policy has one.
        {"proveedor", {.proveedor = kProv},
         "",          false,
         {},          1,
         "P",         "A",
         "P",         "C",
         10,          19,
         eur(5.7),    50,
         8,           eur(15),
         eur(1.2),    0,
         0,           0,
         {},          {},
         "",          false},
        // Provider missing: the insurer's.
        {"proveedor inexistente",
         {.proveedor = 99},
         "",
         false,
         {},
         1,
         "P",
         "A",
         "P",
         "C",
         10,
         15,
         eur(4.5),
         50,
         8,
         eur(15),
         eur(1.2),
         0,
         0,
         0,
         {},
         {},
         "",
         false},
        // Collector: 5 % of 400 is 20, capped at 10 (2.5 %).
        {"cobrador tope",
         {.cobrador = kCob},
         "",
         false,
         {},
         1,
         "P",
         "A",
         "P",
         "C",
         10,
         15,
         eur(4.5),
         50,
         8,
         eur(15),
         eur(1.2),
         kCob,
         2.5,
         15,
         eur(10),
         eur(1.5),
         "P",
         false},
        // A MaxCob of 0 as stored caps it at 0.
        {"cobrador tope 0",
         {.ramo = ramoTope0, .subAgente = kSubF, .cobrador = kCob},
         "",
         false,
         {},
         1,
         "P",
         "A",
         "P",
         "C",
         10,
         15,
         eur(4.5),
         20,
         6,
         eur(6),
         eur(0.36),
         kCob,
         0,
         15,
         {},
         {},
         "P",
         false},
        // Collector equal to the sub-agent or the broker: no collector side.
        {"cobrador mediador",
         {.cobrador = kMediador},
         "",
         false,
         {},
         1,
         "P",
         "A",
         "P",
         "C",
         10,
         15,
         eur(4.5),
         50,
         8,
         eur(15),
         eur(1.2),
         kMediador,
         0,
         0,
         {},
         {},
         "",
         false},
        // The insurer collects: no collector, CobCia and CobBan.
        {"cobra la compañía",
         {.cobrador = kCob},
         "",
         true,
         {},
         1,
         "P",
         "A",
         "P",
         "C",
         10,
         15,
         eur(4.5),
         50,
         8,
         eur(15),
         eur(1.2),
         0,
         0,
         0,
         {},
         {},
         "",
         true},
        // No base letter: PorA 0, ComA the policy's commission.
        {"sin PNT", {.ramo = ramoSinPnt, .subAgente = kSubF},
         "",        false,
         {},        1,
         "P",       "A",
         "",        "C",
         0,         15,
         eur(4.5),  20,
         6,         eur(6),
         eur(0.36), 0,
         0,         0,
         {},        {},
         "",        false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        const int pol = poliza(c.poliza);
        const auto res = crea(pol, c.tipo, c.cobro, c.retencion);
        // Fatal on purpose, as there is no row to read without a receipt. It ends the whole test,
        // so the cases after a failing one do not run.
        ASSERT_NE(res.recibo, 0) << res.motivo.toStdString();
        const db::ResultSet rs = recibo(res.recibo);
        ASSERT_EQ(rs.rows.size(), 1);
        const FilaResultado r(rs, 0);
        EXPECT_EQ(r.entero("Poliza"), pol);
        EXPECT_EQ(r.entero("Emision"), c.emision);
        EXPECT_EQ(r.texto("TipRec"), c.tipRec);
        EXPECT_EQ(r.texto("ForPago"), c.forPago);
        EXPECT_EQ(r.texto("CA"), c.ca);
        EXPECT_EQ(r.dinero("ComA"), c.poliza.comision.isZero() ? eur(30) : c.poliza.comision);
        // A tolerance is needed because 50 of 300 has no exact binary value.
        EXPECT_NEAR(r.real("PorA"), c.porA, 1e-9);
        EXPECT_NEAR(r.real("RetA"), c.retA, 1e-9);
        EXPECT_EQ(r.dinero("IRA"), c.ira);
        EXPECT_EQ(r.texto("SitA"), "P");
        EXPECT_EQ(r.texto("CS"), c.cs);
        EXPECT_DOUBLE_EQ(r.real("PorS"), c.porS);
        EXPECT_DOUBLE_EQ(r.real("RetS"), c.retS);
        EXPECT_EQ(r.dinero("ComS"), c.comS);
        EXPECT_EQ(r.dinero("IRS"), c.irs);
        EXPECT_EQ(r.texto("SitS"), "P");
        EXPECT_EQ(r.fecha("FSitS"), Fecha(6, 1));
        // The collector's code and his side are separate matters: with the broker as collector the
        // code stays on the receipt, but PorC, RetC and the amounts are zero and SitC is empty.
        EXPECT_EQ(r.entero("Cobrador"), c.cobrador);
        EXPECT_DOUBLE_EQ(r.real("PorC"), c.porC);
        EXPECT_DOUBLE_EQ(r.real("RetC"), c.retC);
        EXPECT_EQ(r.dinero("ComC"), c.comC);
        EXPECT_EQ(r.dinero("IRC"), c.irc);
        EXPECT_EQ(r.texto("SitC"), c.sitC);
        EXPECT_EQ(r.logico("CobCia"), c.cobCia);
        EXPECT_EQ(r.logico("CobBan"), c.cobCia);
        EXPECT_EQ(r.dinero("Total"), eur(400));
        EXPECT_EQ(r.fecha("FecCargo"), Fecha(6, 1));
        // Posted with the receipt: entries unless the insurer collects it.
        EXPECT_EQ(Asiento("SRC", res.recibo).has_value(), !c.cobCia);
    }
    ExpectTodosCuadran();
}

// The counterpart of the table's case where the caller passes true: here the flag comes from the
// policy, and it still removes the collector that the policy names.
TEST_P(CrearReciboDePolizaTest, ThePoliciesOwnCollectionFlagWhenNoneIsGiven)
{
    const int pol = poliza({.cobrador = kCob, .cobCia = true});
    const auto res = crea(pol, {}, std::nullopt);
    ASSERT_NE(res.recibo, 0);
    const db::ResultSet rs = recibo(res.recibo);
    const FilaResultado r(rs, 0);
    EXPECT_TRUE(r.logico("CobCia"));
    EXPECT_TRUE(r.logico("CobBan"));
    EXPECT_EQ(r.entero("Cobrador"), 0);
}

TEST_P(CrearReciboDePolizaTest, TheReceiptItsEntriesAndThePolicyUpdateCommitTogether)
{
    const int pol = poliza({.recCia = "VIEJO"});
    // Reports whether a row was really changed, which is how a policy that has disappeared reaches
    // Crea as false.
    auto actualiza = [&] {
        return app().Base().exec("UPDATE Poliza SET RecCia = 'NUEVO' WHERE Codigo = :c",
                                 {{":c", pol}}) > 0;
    };
    // A charge date whose year has no set of books: nothing is written, the policy keeps its
    // receipt number, and the reason comes back.
    const auto fallo = crea(pol, {}, false, {}, QDate(2031, 1, 10), actualiza);
    EXPECT_EQ(fallo.recibo, 0);
    EXPECT_TRUE(fallo.motivo.contains("2031")) << fallo.motivo.toStdString();
    // The callback's update must not outlive the failed receipt. The second call then reuses the
    // same policy, which shows that the failure left nothing in its way.
    EXPECT_EQ(d->lee("Poliza", pol, "RecCia").toString(), "VIEJO");
    EXPECT_EQ(app().Base().scalar("SELECT COUNT(*) FROM Recibo").toInt(), 0);

    const auto bien = crea(pol, {}, false, {}, {}, actualiza);
    ASSERT_NE(bien.recibo, 0);
    EXPECT_EQ(d->lee("Poliza", pol, "RecCia").toString(), "NUEVO");
    // The new number on the receipt proves the order: the callback runs before the policy is read.
    // Read earlier, the receipt would carry VIEJO.
    EXPECT_EQ(FilaResultado(recibo(bien.recibo), 0).texto("RecCia"), "NUEVO");
    EXPECT_TRUE(Asiento("SRC", bien.recibo).has_value());
    EXPECT_TRUE(Asiento("SRS", bien.recibo).has_value());

    // The policy gone: nothing is written.
    const auto sinPoliza = crea(pol, {}, false, {}, {}, [] { return false; });
    EXPECT_EQ(sinPoliza.recibo, 0);
    EXPECT_FALSE(sinPoliza.motivo.isEmpty());
    // The one receipt is that of the successful call above, so the refused one added none.
    EXPECT_EQ(app().Base().scalar("SELECT COUNT(*) FROM Recibo").toInt(), 1);
    ExpectTodosCuadran();
}

// Parameterised tests need an instantiation to run, and this line is the only place in the file
// that can provide it.
TRAMONTA_APP_TEST_SUITE(CrearReciboDePolizaTest);

} // namespace
