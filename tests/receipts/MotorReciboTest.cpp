// The receipt engine: policy year and billing type, the insurer-side commission in its three
// shapes, the sub-agent and collector sides, withholdings and the writing of the receipt.

#include "receipts/MotorRecibo.h"
#include "core/DApp.h"
#include "support/AppTest.h"
#include "support/DatosRecibos.h"

#include <gtest/gtest.h>

namespace {

using test::eur;

// The office's code does two jobs here: it is the sub-agent row created in SetUp and the
// codigoMediador given to the engine. The two must stay equal, or the cases named "la oficina"
// would be handled as an ordinary sub-agent.
constexpr int kMediador = 1;
// Fixed and handed to the engine as hoy, so the expected situation and charge dates do not depend
// on the day the suite runs.
const QDate kHoy(2026, 3, 15);
const QDate kAlta(2020, 1, 1);

// Fixture with one insurer, one product on base "P", one client and the office. Its helpers supply
// these to a policy that leaves them out, so each test states just the values it is about.
class MotorReciboTest : public test::AppTest
{
protected:
    void SetUp() override
    {
        test::AppTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be checked again
        // here before the data is built.
        if (IsSkipped())
            return;
        d = std::make_unique<test::DatosRecibos>();
        d->subagente({.codigo = kMediador, .nombre = "Oficina"});
        // These 15 % are the withholding behind the ira figures below, unless the policy names a
        // provider of its own.
        cia = d->compania({.retencion = 15});
        ramo = d->producto({.compania = cia, .pnt = "P"});
        tomador = d->cliente();
    }

    // Builds a new engine per call with its settings given by hand, so a test that changes one, as
    // the peseta one does, leaves no trace in the others.
    MotorRecibo motor()
    {
        MotorRecibo m(DApp->Base());
        m.codigoMediador = kMediador;
        m.pesetas = false;
        m.hoy = kHoy;
        return m;
    }

    ReciboNuevo prepara(int poliza)
    {
        std::optional<ReciboNuevo> r = motor().Prepara(poliza);
        // EXPECT and not ASSERT, because the fatal macros need a function that returns void. With
        // no receipt the default ReciboNuevo is returned, so the caller's checks fail without
        // reading an empty optional.
        EXPECT_TRUE(r.has_value());
        return r ? *r : ReciboNuevo{};
    }

    // A policy of the fixture's product; the test names what matters.
    int poliza(test::PolizaPrueba p)
    {
        // Zero means "not given" for these four codes. A test that wants a missing product or
        // sub-agent must therefore use a non-zero code that does not exist, such as 4242 or 777.
        if (!p.compania)
            p.compania = cia;
        if (!p.ramo)
            p.ramo = ramo;
        if (!p.tomador)
            p.tomador = tomador;
        if (!p.subAgente)
            p.subAgente = kMediador;
        return d->poliza(p);
    }

    std::unique_ptr<test::DatosRecibos> d;
    int cia = 0, ramo = 0, tomador = 0;
};

TEST_P(MotorReciboTest, AnualidadYTipoDeFacturacion)
{
    // Column n holds n %, so on a premium of 1000 the commission tells which column was read:
    // 30.00 means the third.
    d->comisionPrima(ramo, 1, {1, 2, 3, 4, 5, 6, 7, 8});
    struct Caso
    {
        // Days from the policy's start to the receipt's effect. The second year already applies at
        // 340 days, before the anniversary, while 334 still counts as the first. Day 3000 is year
        // 9, past the eight columns, and stays on the last one. An effect before the start counts
        // as year 1.
        int dias;
        int emision;
        const char *tipRec;
        const char *comA; // the year's column on a premium of 1000
    } casos[] = {{0, 1, "P", "10.00"},    {200, 1, "P", "10.00"}, {334, 1, "P", "10.00"},
                 {340, 2, "C", "20.00"},  {365, 2, "C", "20.00"}, {700, 3, "C", "30.00"},
                 {3000, 9, "C", "80.00"}, {-30, 1, "P", "10.00"}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.dias);
        const int pol =
            poliza({.fecAlta = kAlta, .efeRecibo = kAlta.addDays(c.dias), .prima = eur(1000)});
        const ReciboNuevo r = prepara(pol);
        EXPECT_EQ(r.emision, c.emision);
        // Year 1 gives "P" and the later years "C", as the policy has no receipts yet.
        EXPECT_EQ(r.tipRec, c.tipRec);
        EXPECT_EQ(r.forPago, "A");
        EXPECT_EQ(r.comA.toString(), c.comA);
    }
}

TEST_P(MotorReciboTest, UnaPolizaConRecibosFacturaUnSuplemento)
{
    const int pol = poliza({.forPago = "T", .prima = eur(100)});
    // This earlier receipt is what turns the next one into a supplement. The type becomes "S" and
    // the policy's own "T" payment form gives way to "U".
    d->recibo({.poliza = pol});
    const ReciboNuevo r = prepara(pol);
    EXPECT_EQ(r.tipRec, "S");
    EXPECT_EQ(r.forPago, "U");
}

TEST_P(MotorReciboTest, ComisionFijadaEnLaPoliza)
{
    d->comisionPrima(ramo, 1, {50}); // not used: the policy's commission wins
    // The fixed 9 euros of the product are not added when the policy carries its own commission:
    // the expected amount stays at 120.00 and not 129.00.
    const int ramoN = d->producto({.compania = cia, .pnt = "N", .fijPol = eur(9)});
    struct Caso
    {
        const char *nombre;
        Money comision, prima, bonifica;
        const char *comA;
        // The percentage is worked back from the amount: 120 / (1000 - 200) is 15 %. When the
        // bonus cancels the premium, 100 - 100 leaves nothing to divide by, so the percentage is 0
        // and the 50.00 are kept.
        double porA;
    } casos[] = {
        {"sobre la prima neta", eur(120), eur(1000), eur(-200), "120.00", 15},
        {"base 0", eur(50), eur(100), eur(-100), "50.00", 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        const int pol = poliza(
            {.ramo = ramoN, .prima = c.prima, .bonifica = c.bonifica, .comision = c.comision});
        const ReciboNuevo r = prepara(pol);
        EXPECT_EQ(r.ca, "N");
        EXPECT_EQ(r.comA.toString(), c.comA);
        EXPECT_DOUBLE_EQ(r.porA, c.porA);
        EXPECT_TRUE(r.primas.isEmpty());
    }
}

TEST_P(MotorReciboTest, ComisionFijadaSinBaseTomaLaPrimaNeta)
{
    // CA "T" on a total of 0 falls back to the premium with its bonus.
    const int ramoT = d->producto({.compania = cia, .pnt = "T"});
    const int pol =
        poliza({.ramo = ramoT, .prima = eur(400), .total = eur(0), .comision = eur(40)});
    const ReciboNuevo r = prepara(pol);
    // 40 on the premium of 400 is 10 %; the total of 0 given above could not serve as divisor.
    EXPECT_DOUBLE_EQ(r.porA, 10);
}

// With a single premium line the engine does not look up the line's own premium number. The line
// is of premium 3, which has a row at 99 %, yet the 10 % of premium 7 applies because that row was
// added first.
TEST_P(MotorReciboTest, UnaPartidaDePrimaUsaLaPrimeraFilaDelProducto)
{
    const int ramoF = d->producto({.compania = cia, .pnt = "P", .fijPol = eur(5)});
    d->comisionPrima(ramoF, 7, {10});
    d->comisionPrima(ramoF, 3, {99}); // a later row of the product is not the first
    const int pol = poliza({.ramo = ramoF, .prima = eur(300), .total = eur(330)});
    d->primaPoliza(pol, 3, eur(300));
    const ReciboNuevo r = prepara(pol);
    EXPECT_DOUBLE_EQ(r.porA, 10);
    // 10 % of 300 is 30.00, plus the product's fixed 5.00. The total of 330 plays no part with
    // base "P".
    EXPECT_EQ(r.comA.toString(), "35.00");
    // A lone line is not copied to the receipt's own lines; these appear from two lines on.
    EXPECT_TRUE(r.primas.isEmpty());
    EXPECT_DOUBLE_EQ(r.retA, 15);
    // The withholding is taken on the whole commission, fixed part included: 15 % of 35.00 is
    // 5.25.
    EXPECT_EQ(r.ira.toString(), "5.25");
}

TEST_P(MotorReciboTest, ProductoSinFilasDejaLaComisionACero)
{
    const int pol = poliza({.prima = eur(300)});
    const ReciboNuevo r = prepara(pol);
    EXPECT_TRUE(r.comA.isZero());
    EXPECT_DOUBLE_EQ(r.porA, 0);
    // A commission of zero does not close the insurer's side: it is still opened as pending with
    // today's date.
    EXPECT_EQ(r.sitA, "P");
    EXPECT_EQ(r.fSitA, kHoy);
}

TEST_P(MotorReciboTest, RedondeoAlCentimo)
{
    // 10 % of 200.25 is 20.025: half a cent rounds away from zero.
    d->comisionPrima(ramo, 1, {10});
    const int pol = poliza({.prima = eur(200.25)});
    const ReciboNuevo r = prepara(pol);
    // Four decimals are asked for so that a remainder below the cent would show up in the
    // comparison.
    EXPECT_EQ(r.comA.toString(4), "20.0300");
    // 15 % of 20.03 is 3.0045.
    EXPECT_EQ(r.ira.toString(4), "3.0000");
}

TEST_P(MotorReciboTest, EnPesetasLaComisionSeCalculaEnPesetas)
{
    // 200.25 euros are 33319 pesetas; 10 % is 3332 pesetas, stored as 20.025 euros (cut to
    // thousandths), where the euro arithmetic gives 20.03.
    d->comisionPrima(ramo, 1, {10});
    const int pol = poliza({.prima = eur(200.25)});
    MotorRecibo m = motor();
    // Set on a local engine because prepara() builds its own with pesetas off.
    m.pesetas = true;
    const std::optional<ReciboNuevo> r = m.Prepara(pol);
    // Fatal on purpose, as the next line reads through the optional.
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->comA.toString(4), "20.0250");
}

// With several lines, each takes the percentage of its own premium number on its amount plus
// bonus, and the product's fixed 5 is added once. The receipt's percentage is the plain average
// over the number of lines, not the commission divided by the premium.
TEST_P(MotorReciboTest, VariasPartidasConLaRegladelDivisor)
{
    const int ramoF = d->producto({.compania = cia, .pnt = "T", .fijPol = eur(5)});
    d->comisionPrima(ramoF, 1, {10});
    d->comisionPrima(ramoF, 2, {20});
    d->comisionPrima(ramoF, 3, {30});
    struct Item
    {
        int prima;
        double importe, bonifica;
    };
    struct Caso
    {
        const char *nombre;
        QVector<Item> items;
        const char *comA;
        double porA;
    } casos[] = {
        {"tres partidas, una a cero", {{1, 100, 0}, {2, 200, 0}, {3, 0, 0}}, "55.00", 20},
        {"una partida sin fila en el producto", {{1, 100, 0}, {9, 200, 0}}, "15.00", 5},
        {"bonificación de la partida", {{1, 100, -50}, {2, 200, 0}}, "50.00", 15},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // The total of 999 matches none of the lines, so a commission taken from it in place of
        // the lines would be noticed.
        const int pol = poliza({.ramo = ramoF, .prima = eur(300), .total = eur(999)});
        for (const Item &i : c.items)
            d->primaPoliza(pol, i.prima, eur(i.importe), eur(i.bonifica));
        const ReciboNuevo r = prepara(pol);
        EXPECT_EQ(r.comA.toString(), c.comA);
        EXPECT_DOUBLE_EQ(r.porA, c.porA);
        // Guards the indexing below. Being fatal, it also ends the cases still to come.
        ASSERT_EQ(r.primas.size(), c.items.size());
        for (int i = 0; i < c.items.size(); ++i) {
            EXPECT_EQ(r.primas[i].prima, c.items[i].prima);
            EXPECT_EQ(r.primas[i].importe, eur(c.items[i].importe));
            EXPECT_EQ(r.primas[i].bonifica, eur(c.items[i].bonifica));
        }
    }
}

TEST_P(MotorReciboTest, RetencionDelProveedorODeLaCompania)
{
    d->comisionPrima(ramo, 1, {10});
    const int prov = d->proveedor({.retencion = 19});
    struct Caso
    {
        const char *nombre;
        int proveedor;
        double retA;
        const char *ira;
    } casos[] = {{"compañía", 0, 15, "15.00"},
                 {"proveedor", prov, 19, "19.00"},
                 {"proveedor que no existe", 999, 0, "0.00"}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        const int pol = poliza({.proveedor = c.proveedor, .prima = eur(1000)});
        const ReciboNuevo r = prepara(pol);
        EXPECT_DOUBLE_EQ(r.retA, c.retA);
        EXPECT_EQ(r.ira.toString(), c.ira);
    }
}

TEST_P(MotorReciboTest, LadoDelSubagente)
{
    d->comisionPrima(ramo, 1, {10});
    // A sub-agent of type "F" takes a share of the insurer's commission, here 100.00: 30 % in the
    // first year and 20 % afterwards.
    const int fijo =
        d->subagente({.comision = "F", .ret = 15, .comisionPro = 30, .comisionCar = 20});
    // Type "G" takes its percentage from the product's row for the group, one column per year.
    // Group 4 has such a row and group 8 has none, which separates a missing row from a missing
    // sub-agent.
    const int grupo = d->subagente({.comision = "G", .gruCom = 4, .ret = 7});
    const int sinFila = d->subagente({.comision = "G", .gruCom = 8, .ret = 7});
    d->comisionGrupo({.ramo = ramo, .gruCom = 4, .pnct = "T", .anos = {5, 3}});
    struct Caso
    {
        const char *nombre;
        int subagente;
        int dias;
        const char *cs;
        double porS;
        const char *comS, *irs;
    } casos[] = {
        {"fijo, primer año", fijo, 0, "C", 30, "30.00", "4.50"},
        {"fijo, cartera", fijo, 400, "C", 20, "20.00", "3.00"},
        {"por grupo, primer año", grupo, 0, "T", 5, "55.00", "3.85"},
        {"por grupo, segundo año", grupo, 400, "T", 3, "33.00", "2.31"},
        {"grupo sin fila en el producto", sinFila, 0, "", 0, "0.00", "0.00"},
        {"la oficina", kMediador, 0, "", 0, "0.00", "0.00"},
        {"subagente que no existe", 777, 0, "", 0, "0.00", "0.00"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        const int pol = poliza({.subAgente = c.subagente,
                                .fecAlta = kAlta,
                                .efeRecibo = kAlta.addDays(c.dias),
                                .prima = eur(1000),
                                .total = eur(1100)});
        const ReciboNuevo r = prepara(pol);
        EXPECT_EQ(r.cs, c.cs);
        EXPECT_DOUBLE_EQ(r.porS, c.porS);
        EXPECT_EQ(r.comS.toString(), c.comS);
        EXPECT_EQ(r.irs.toString(), c.irs);
        // The side is opened as pending in every case here, even for the office, an unknown
        // sub-agent or a group with no row, where the amounts are zero.
        EXPECT_EQ(r.sitS, "P");
        EXPECT_EQ(r.fSitS, kHoy);
    }
}

TEST_P(MotorReciboTest, LadoDelCobrador)
{
    const int sub = d->subagente({.gruCom = 1});
    const int subCob = d->subagente({.gruCom = 2, .ret = 10});
    const int cob = d->subagente({.gruCom = 3, .ret = 10});
    const int cobSinFila = d->subagente({.gruCom = 9});
    d->comisionGrupo({.ramo = ramo, .gruCom = 1, .anos = {0}});
    // The flag matters when the sub-agent collects for himself: group 2 has it and earns the 2 %.
    // Group 3 below earns its 3 % without the flag, because there the collector is someone else.
    d->comisionGrupo({.ramo = ramo, .gruCom = 2, .anos = {0}, .apliComCob = true, .comCob = 2});
    d->comisionGrupo({.ramo = ramo,
                      .gruCom = 3,
                      .anos = {0},
                      .comCob = 3,
                      .minCob = eur(6),
                      .maxCob = eur(200)});
    struct Caso
    {
        const char *nombre;
        int subagente, cobrador;
        double total;
        const char *sitC;
        double porC;
        const char *comC, *irc;
    } casos[] = {
        {"sin cobrador", sub, 0, 1000, "", 0, "0.00", "0.00"},
        {"el subagente, sin comisión de cobro", sub, sub, 1000, "", 0, "0.00", "0.00"},
        {"el subagente con comisión de cobro", subCob, subCob, 1000, "P", 2, "20.00", "2.00"},
        {"la oficina", sub, kMediador, 1000, "", 0, "0.00", "0.00"},
        {"otro cobrador", sub, cob, 1000, "P", 3, "30.00", "3.00"},
        {"tope máximo", sub, cob, 10000, "P", 3, "200.00", "20.00"},
        {"mínimo", sub, cob, 100, "P", 3, "6.00", "0.60"},
        {"cobrador sin fila en el producto", sub, cobSinFila, 1000, "P", 0, "0.00", "0.00"},
        {"cobrador que no existe", sub, 888, 1000, "P", 0, "0.00", "0.00"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        const int pol =
            poliza({.subAgente = c.subagente, .cobrador = c.cobrador, .prima = eur(c.total)});
        const ReciboNuevo r = prepara(pol);
        EXPECT_EQ(r.sitC, c.sitC);
        EXPECT_DOUBLE_EQ(r.porC, c.porC);
        EXPECT_EQ(r.comC.toString(), c.comC);
        EXPECT_EQ(r.irc.toString(), c.irc);
        // The date goes with the side: an empty situation must have no date.
        EXPECT_EQ(r.fSitC, r.sitC.isEmpty() ? QDate() : kHoy);
    }
}

TEST_P(MotorReciboTest, LadosSegunLaPoliza)
{
    d->comisionPrima(ramo, 1, {10});
    const int sub = d->subagente({.gruCom = 1});
    const int cob = d->subagente({.gruCom = 1});
    // The group's percentages act on the premium and not on the insurer's commission. That is why
    // recibo "S", which leaves the insurer's side at 0.00, still gives 50.00 and 10.00.
    d->comisionGrupo({.ramo = ramo, .gruCom = 1, .anos = {5}, .comCob = 1});
    struct Caso
    {
        const char *recibo;
        const char *sitA, *sitS, *sitC;
        // The policy's letter decides which sides are opened: "T" the three of them, "A" the
        // insurer's, "S" the sub-agent's and the collector's, and an empty one none. A side that
        // is not opened has neither situation nor amount.
        const char *comA, *comS, *comC;
    } casos[] = {{"T", "P", "P", "P", "100.00", "50.00", "10.00"},
                 {"A", "P", "", "", "100.00", "0.00", "0.00"},
                 {"S", "", "P", "P", "0.00", "50.00", "10.00"},
                 {"", "", "", "", "0.00", "0.00", "0.00"}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.recibo);
        const int pol =
            poliza({.subAgente = sub, .cobrador = cob, .recibo = c.recibo, .prima = eur(1000)});
        const ReciboNuevo r = prepara(pol);
        EXPECT_EQ(r.sitA, c.sitA);
        EXPECT_EQ(r.sitS, c.sitS);
        EXPECT_EQ(r.sitC, c.sitC);
        EXPECT_EQ(r.comA.toString(), c.comA);
        EXPECT_EQ(r.comS.toString(), c.comS);
        EXPECT_EQ(r.comC.toString(), c.comC);
        EXPECT_EQ(r.ca, "P"); // the product's base, whatever sides are open
    }
}

TEST_P(MotorReciboTest, SinPolizaOSinProductoNoSeEscribeNada)
{
    const int sinProducto = poliza({.ramo = 4242});
    EXPECT_EQ(motor().CreaRecibo(9999), 0);
    EXPECT_EQ(motor().CreaRecibo(sinProducto), 0);
    // No filter, so the whole table is counted: neither refusal may leave a row behind.
    EXPECT_EQ(DApp->CuentaRegistrosDonde("Recibo", {}), 0);
}

TEST_P(MotorReciboTest, GuardaElReciboConSusPartidas)
{
    d->comisionPrima(ramo, 1, {10});
    d->comisionPrima(ramo, 2, {20});
    const int otro = d->poliza({.poliza = "OTRA", .compania = cia, .ramo = ramo});
    // Receipt 41 fixes the numbering, so the new one must be 42. It belongs to another policy and
    // must not make the new receipt a supplement, hence the "C" expected below.
    d->recibo({.codigo = 41, .poliza = otro});
    const int insp = 3;
    const int pol = poliza({.inspector = insp,
                            .forPago = "S",
                            .fecAlta = kAlta,
                            .efeRecibo = {2024, 7, 1},
                            .vtoRecibo = {2025, 1, 1},
                            .recCia = "R-77",
                            .prima = eur(100),
                            .bonifica = eur(-10),
                            .consorcio = eur(1),
                            .impuesto = eur(2),
                            .recExt = eur(3),
                            .cobBan = true});
    d->primaPoliza(pol, 1, eur(60));
    d->primaPoliza(pol, 2, eur(40), eur(-10));
    const int codigo = motor().CreaRecibo(pol);
    EXPECT_EQ(codigo, 42);
    // Reads the stored row back, so these checks cover the writing and not just the object
    // prepared in memory.
    auto campo = [&](const char *c) { return d->lee("Recibo", codigo, c); };
    EXPECT_EQ(campo("Poliza").toInt(), pol);
    EXPECT_EQ(campo("Tomador").toInt(), tomador);
    EXPECT_EQ(campo("Inspector").toInt(), insp);
    EXPECT_EQ(campo("Compania").toInt(), cia);
    EXPECT_EQ(campo("RecCia").toString(), "R-77");
    EXPECT_EQ(campo("Efecto").toDate(), QDate(2024, 7, 1));
    EXPECT_EQ(campo("Vto").toDate(), QDate(2025, 1, 1));
    EXPECT_EQ(campo("FecCargo").toDate(), kHoy);
    EXPECT_EQ(campo("ForPago").toString(), "S");
    EXPECT_EQ(campo("TipRec").toString(), "C");
    // From January 2020 to July 2024 four full years have passed, so this is the fifth.
    EXPECT_EQ(campo("Emision").toInt(), 5);
    EXPECT_DOUBLE_EQ(campo("Prima").toDouble(), 100);
    EXPECT_DOUBLE_EQ(campo("Bonifica").toDouble(), -10);
    // 100 of premium - 10 of bonus + 1 + 2 + 3 of surcharges and taxes.
    EXPECT_DOUBLE_EQ(campo("Total").toDouble(), 96);
    EXPECT_TRUE(campo("CobBan").toBool());
    EXPECT_FALSE(campo("CobCia").toBool());
    EXPECT_FALSE(campo("ExcluirCobertura").toBool());
    EXPECT_DOUBLE_EQ(campo("Cobrado").toDouble(), 0);
    // The second line pays 20 % on 40 - 10, which equals the 10 % on 60 of the first.
    EXPECT_DOUBLE_EQ(campo("ComA").toDouble(), 12); // 6.00 + 6.00
    EXPECT_DOUBLE_EQ(campo("PorA").toDouble(), 15);
    EXPECT_EQ(campo("SitA").toString(), "P");
    EXPECT_EQ(campo("FSitA").toDate(), kHoy);
    EXPECT_FALSE(campo("SitC").isValid() && !campo("SitC").isNull()); // empty is stored null
    EXPECT_FALSE(campo("FSitC").isValid() && !campo("FSitC").isNull());
    const db::ResultSet filas = DApp->Base().select(
        "SELECT Prima, Importe, Bonifica FROM RecPri WHERE Recibo = :r ORDER BY Codigo",
        {{"r", codigo}});
    ASSERT_EQ(filas.rows.size(), 2);
    EXPECT_EQ(filas.rows[1][0].toInt(), 2);
    EXPECT_DOUBLE_EQ(filas.rows[1][1].toDouble(), 40);
    EXPECT_DOUBLE_EQ(filas.rows[1][2].toDouble(), -10);
}

TEST_P(MotorReciboTest, UnFalloNoDejaNiReciboNiPartidas)
{
    const int pol = poliza({.prima = eur(100)});
    // Two lines are needed: a single one is not copied to the receipt, so the missing table would
    // not be touched and nothing would fail.
    d->primaPoliza(pol, 1, eur(60));
    d->primaPoliza(pol, 2, eur(40));
    // The premium rows cannot be written: the receipt written before them goes too.
    DApp->Base().dropTable("RecPri");
    // The error must reach the caller; a return of 0 is kept for a policy or product that is not
    // found.
    EXPECT_ANY_THROW(motor().CreaRecibo(pol));
    EXPECT_EQ(DApp->CuentaRegistrosDonde("Recibo", {}), 0);
}

TEST_P(MotorReciboTest, TDAppCreaReciboConLaConfiguracion)
{
    // This path takes its settings from these globals and its date from the system clock, unlike
    // motor(), which is given the three of them.
    CodigoMediador = kMediador;
    MonedaPesetas = false;
    const int pol = poliza({.prima = eur(100)});
    const int codigo = DApp->CreaRecibo(pol);
    EXPECT_EQ(codigo, 1);
    EXPECT_EQ(d->lee("Recibo", codigo, "FecCargo").toDate(), QDate::currentDate());
}

// The question is put just for a policy in situation "V" that has no receipts yet. In the other
// cases the function returns 0 without asking, even though a Yes is waiting as the answer.
TEST_P(MotorReciboTest, FacturarReciboAhora)
{
    const QString pregunta = "Póliza vigente no tiene recibos. ¿Facturar recibo ahora?";
    struct Caso
    {
        const char *nombre;
        const char *sit;
        bool conRecibo;
        int respuesta;
        bool pregunta, crea;
    } casos[] = {
        {"vigente, sí", "V", false, ui::Yes, true, true},
        {"vigente, no", "V", false, ui::No, true, false},
        {"vigente con recibos", "V", true, ui::Yes, false, false},
        {"propuesta", "P", false, ui::Yes, false, false},
        {"anulada", "A", false, ui::Yes, false, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        const int pol = poliza({.sit = c.sit, .prima = eur(100)});
        if (c.conRecibo)
            d->recibo({.poliza = pol});
        // Counted beforehand because one case starts with a receipt, so what is compared is the
        // increase.
        const int antes = DApp->CuentaRegistros("Recibo", "Poliza", pol);
        // Messages pile up in the fixture across the loop, so they are cleared to count those of
        // this case alone.
        mensajes.clear();
        respuestas = {c.respuesta};
        const int codigo = FacturaReciboAhora(pol);
        ASSERT_EQ(mensajes.size(), c.pregunta ? 1u : 0u);
        if (c.pregunta)
            EXPECT_EQ(mensajes[0].text, pregunta);
        EXPECT_EQ(codigo != 0, c.crea);
        EXPECT_EQ(DApp->CuentaRegistros("Recibo", "Poliza", pol), antes + (c.crea ? 1 : 0));
        if (c.crea)
            EXPECT_EQ(d->lee("Recibo", codigo, "TipRec").toString(), "P");
    }
}

TRAMONTA_APP_TEST_SUITE(MotorReciboTest);

} // namespace
