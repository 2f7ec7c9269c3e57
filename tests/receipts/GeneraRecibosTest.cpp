// The batch generation of receipts: one receipt per marked policy with its entries, committed
// with the clearing of its mark; a failing policy keeps its mark; a second run adds nothing;
// a stopped run goes on where it stopped; two workstations generating at once make each
// receipt once.

#include "receipts/GeneraRecibos.h"
#include "accounting/core/DCnt.h"
#include "support/ContabilidadFixture.h"
#include "support/DatosRecibos.h"
#include "support/Puestos.h"

#include <gtest/gtest.h>

namespace {

using test::eur;

// The UPDATE statements in SetUp write codes 5 to 8 as literals, so changing one of these
// constants means changing its statement too.
constexpr int kMediador = 1;
constexpr int kCia = 12;
constexpr int kSubG = 5; // paid by group
constexpr int kSubF = 6; // fixed percentages
constexpr int kSubN = 7; // no commission
constexpr int kCob = 8;  // collector of group 3

// Each test starts from one insurer, two products and four subagents with different commission
// rules, marks policies through poliza(), runs the batch through genera() and then reads the
// receipts and their entries back from the databases. The expected figures in the tests follow
// from the percentages set in SetUp, so a change there shifts them throughout.
class GeneraRecibosTest : public test::ContabilidadFixture
{
protected:
    void SetUp() override
    {
        test::ContabilidadFixture::SetUp();
        // A skip or fatal failure in the base SetUp returns here normally instead of ending this
        // method, so it has to be checked before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        CodigoMediador = kMediador;
        MonedaPesetas = false;
        d = std::make_unique<test::DatosRecibos>();
        d->subagente({.codigo = kMediador, .nombre = "Oficina"});
        Compania(kCia, "Aseguradora Norte");
        Subagente(kSubG, "Luis Pérez");
        Subagente(kSubF, "Ana Gil");
        Subagente(kSubN, "Eva Ruiz");
        Subagente(kCob, "Juan Cobrador");
        // Group 1 takes its percentages from the comisionGrupo row below. The 15 is the retention
        // on the subagent's commission: 15 % of 17.50 is 2.625, expected as 2.63.
        app().Base().exec(
            "UPDATE Subagent SET Comision = 'G', GruCom = 1, Ret = 15 WHERE Codigo = 5");
        // In the first year this subagent gets 20 % of the agency's commission: 7 out of 35, less
        // a 7 % retention of 0.49.
        app().Base().exec("UPDATE Subagent SET Comision = 'F', ComisionPro = 20, ComisionCar = 10, "
                          "Ret = 7 WHERE Codigo = 6");
        app().Base().exec("UPDATE Subagent SET Comision = 'N', Ret = 19 WHERE Codigo = 7");
        app().Base().exec("UPDATE Subagent SET GruCom = 3, Ret = 15 WHERE Codigo = 8");
        // The fixed 5 € is added to the percentage: a premium of 300 gives 30 + 5 = 35. It is left
        // out when the policy has premium items or an agreed commission.
        ramo = d->producto({.compania = kCia, .pnt = "P", .fijPol = eur(5)});
        // Item 1 pays 10 % in the first year and 8 % in the second. Its percentage also applies to
        // a policy without premium items, as the first two cases of the table show.
        d->comisionPrima(ramo, 1, {10, 8});
        d->comisionPrima(ramo, 2, {20});
        // Percentages of the agency's commission by year: 50 % of 35 is 17.50 in the first, 40 %
        // of 29 is 11.60 in the second.
        d->comisionGrupo({.ramo = ramo, .gruCom = 1, .pnct = "C", .anos = {50, 40}});
        d->comisionGrupo({.ramo = ramo, .gruCom = 2, .pnct = "P", .anos = {3}});
        // The collector's 2 % is taken on the receipt's total with tax, not on the premium: 2 % of
        // 330 is 6.60.
        d->comisionGrupo({.ramo = ramo, .gruCom = 3, .pnct = "P", .anos = {0}, .comCob = 2});
        // No commission rows are added for this product, so its receipts earn just the fixed 7 €.
        sinFilas = d->producto({.compania = kCia, .pnt = "P", .fijPol = eur(7)});
    }

    // Fills in whatever the test left unset, saves the policy and marks it for generation,
    // returning its code. With the defaults the receipt totals 330: a premium of 300 plus 30 of
    // tax. A zero counts as unset, so a policy with no product, insurer, premium or tax can't be
    // asked for through here.
    int poliza(test::PolizaPrueba p)
    {
        if (!p.compania)
            p.compania = kCia;
        if (!p.ramo)
            p.ramo = ramo;
        if (!p.subAgente)
            p.subAgente = kSubG;
        p.tomador = d->cliente();
        if (p.prima.isZero())
            p.prima = eur(300);
        if (p.impuesto.isZero())
            p.impuesto = eur(30);
        if (!p.efeRecibo.isValid())
            p.efeRecibo = Fecha(1, 1);
        // 1 January 2024 is treated as not given and replaced by the fixture's own 1 January;
        // another date, such as the 2023 one of the second-year case, is kept.
        if (!p.fecAlta.isValid() || p.fecAlta == QDate(2024, 1, 1))
            p.fecAlta = Fecha(1, 1);
        const int pol = d->poliza(p);
        app().Base().exec("UPDATE Poliza SET GenRec = :g WHERE Codigo = :c",
                          {{":g", true}, {":c", pol}});
        return pol;
    }

    // Runs the batch on a new GeneraRecibos each time, so whatever a second run knows about the
    // first comes from the database. The date is fixed at 15 March to keep results independent of
    // the day the tests run. avance gets the number of policies done and stops the run by
    // returning false; left empty, the run goes to the end.
    GeneraRecibos::Resultado genera(int compania = 0, std::function<bool(int, int)> avance = {})
    {
        GeneraRecibos g(app().Base());
        g.codigoMediador = kMediador;
        g.pesetas = false;
        g.hoy = Fecha(3, 15);
        g.avance = std::move(avance);
        return g.Ejecuta(compania);
    }

    int recibos() { return app().CuentaRegistrosDonde("Recibo", {}); }
    // Gives 0 when the policy has no receipt, since a null scalar converts to 0; the tests use
    // that to check that a failed policy left none.
    int reciboDe(int pol)
    {
        return app()
            .Base()
            .scalar("SELECT Codigo FROM Recibo WHERE Poliza = :p", {{":p", pol}})
            .toInt();
    }
    bool marcada(int pol) { return d->lee("Poliza", pol, "GenRec").toBool(); }
    // Goes through Money so that amounts are compared in exact cents rather than as doubles.
    Money importe(int pol, const char *c) { return Money::fromDouble(campo(pol, c).toDouble()); }

    // Writing the premium rows of a policy's receipt, the last write of its unit (after its
    // mark, receipt and entries), fails until quitaFallo().
    void fallaAlFinal(int pol)
    {
        // Both triggers find the policy through the receipt the new row points to, so they depend
        // on that receipt having been written earlier in the same unit. A policy without premium
        // items writes no such rows and would not fail: call primaPoliza for it first.
        if (GetParam() == db::Dialect::SQLite) {
            app().Base().exec(QStringLiteral("CREATE TRIGGER falla_final BEFORE INSERT ON RecPri "
                                             "WHEN (SELECT Poliza FROM Recibo WHERE Codigo = "
                                             "NEW.Recibo) = %1 BEGIN SELECT RAISE(ABORT, "
                                             "'primas imposibles'); END")
                                  .arg(pol));
            return;
        }
        app().Base().exec(QStringLiteral("CREATE FUNCTION falla_final() RETURNS trigger LANGUAGE "
                                         "plpgsql AS $$ BEGIN IF (SELECT Poliza FROM Recibo WHERE "
                                         "Codigo = NEW.Recibo) = %1 THEN RAISE EXCEPTION "
                                         "'primas imposibles'; END IF; RETURN NEW; END $$")
                              .arg(pol));
        app().Base().exec("CREATE TRIGGER falla_final BEFORE INSERT ON RecPri FOR EACH ROW "
                          "EXECUTE FUNCTION falla_final()");
    }
    void quitaFallo()
    {
        // PostgreSQL names a trigger together with its table, SQLite by itself. The PostgreSQL
        // function stays behind, so fallaAlFinal can be called once per database.
        app().Base().exec(GetParam() == db::Dialect::SQLite
                              ? QStringLiteral("DROP TRIGGER falla_final")
                              : QStringLiteral("DROP TRIGGER falla_final ON RecPri"));
    }
    // Looks the receipt up by policy on each call, so it is meant for policies that already have
    // one.
    QVariant campo(int pol, const char *c) { return d->lee("Recibo", reciboDe(pol), c); }

    std::unique_ptr<test::DatosRecibos> d;
    // Product codes given out in SetUp: ramo has commission rows, sinFilas has none.
    int ramo = 0, sinFilas = 0;
};

// One run over all the cases together, so each receipt is also shown to be unaffected by the
// different rules of its neighbours. Every case keeps the 300 + 30 of poliza(), which is why the
// entry totals are the same for all.
TEST_P(GeneraRecibosTest, UnReciboPorPolizaConSusComisionesYAsientos)
{
    struct Caso
    {
        const char *nombre;
        test::PolizaPrueba pol;
        int items; // premium items 1 (200 €) and 2 (100 €) when 2
        const char *tipRec;
        // Expected values: the agency's percentage and commission, then the subagent's commission
        // type, percentage, amount and retention, then the states for subagent and collector, and
        // last the collector's commission. With two items, 10 % of 200 and 20 % of 100 make 40,
        // while the percentage is the plain average of 10 and 20, 15. An agreed commission of 60
        // is turned back into a percentage of the premium: 60 of 300 is 20.
        double porA;
        double comA;
        const char *cs;
        double porS, comS, irs;
        const char *sitS, *sitC;
        double comC;
    } casos[] = {
        {"primer año, grupo del subagente",
         {.poliza = "G1"},
         0,
         "P",
         10,
         35,
         "C",
         50,
         17.5,
         2.63,
         "P",
         "",
         0},
        {"segundo año, columna A2",
         {.poliza = "G2", .fecAlta = QDate(2023, 6, 1)},
         0,
         "C",
         8,
         29,
         "C",
         40,
         11.6,
         1.74,
         "P",
         "",
         0},
        {"subagente de porcentajes fijos",
         {.poliza = "F", .subAgente = kSubF},
         0,
         "P",
         10,
         35,
         "C",
         20,
         7,
         0.49,
         "P",
         "",
         0},
        {"subagente sin comisión",
         {.poliza = "N", .subAgente = kSubN},
         0,
         "P",
         10,
         35,
         "",
         0,
         0,
         0,
         "P",
         "",
         0},
        {"producto sin filas: el fijo",
         {.poliza = "S", .ramo = 0},
         0,
         "P",
         0,
         7,
         "",
         0,
         0,
         0,
         "P",
         "",
         0},
        {"dos primas: media y sin fijo",
         {.poliza = "D"},
         2,
         "P",
         15,
         40,
         "C",
         50,
         20,
         3,
         "P",
         "",
         0},
        {"comisión pactada",
         {.poliza = "K", .comision = eur(60)},
         0,
         "P",
         20,
         60,
         "C",
         50,
         30,
         4.5,
         "P",
         "",
         0},
        {"sólo compañía", {.poliza = "A", .recibo = "A"}, 0, "P", 10, 35, "", 0, 0, 0, "", "", 0},
        {"cobrador propio",
         {.poliza = "C", .cobrador = kCob},
         0,
         "P",
         10,
         35,
         "C",
         50,
         17.5,
         2.63,
         "P",
         "P",
         6.6},
        {"cobrador con cobro banco",
         {.poliza = "B", .cobrador = kCob, .cobBan = true},
         0,
         "P",
         10,
         35,
         "C",
         50,
         17.5,
         2.63,
         "P",
         "",
         0},
    };
    QVector<int> polizas;
    for (Caso &c : casos) {
        // The product is picked by the start of the case's name; if the case were renamed,
        // poliza() would replace its zero with the ordinary product and the fixed 7 € would no
        // longer be what is tested.
        if (QString(c.nombre).startsWith("producto sin filas"))
            c.pol.ramo = sinFilas;
        const int pol = poliza(c.pol);
        if (c.items == 2) {
            d->primaPoliza(pol, 1, eur(200));
            d->primaPoliza(pol, 2, eur(100));
        }
        // Kept in the order of casos, since the checks below pair the two by index.
        polizas.push_back(pol);
    }
    const auto res = genera();
    EXPECT_EQ(res.generados, int(std::size(casos)));
    EXPECT_TRUE(res.fallos.isEmpty());
    EXPECT_EQ(recibos(), int(std::size(casos)));
    for (size_t i = 0; i < std::size(casos); ++i) {
        const Caso &c = casos[i];
        const int pol = polizas[int(i)];
        SCOPED_TRACE(c.nombre);
        const int rec = reciboDe(pol);
        ASSERT_NE(rec, 0);
        EXPECT_FALSE(marcada(pol));
        EXPECT_EQ(campo(pol, "TipRec").toString(), c.tipRec);
        EXPECT_DOUBLE_EQ(campo(pol, "PorA").toDouble(), c.porA);
        EXPECT_DOUBLE_EQ(campo(pol, "ComA").toDouble(), c.comA);
        EXPECT_EQ(campo(pol, "CS").toString(), c.cs);
        EXPECT_DOUBLE_EQ(campo(pol, "PorS").toDouble(), c.porS);
        EXPECT_DOUBLE_EQ(campo(pol, "ComS").toDouble(), c.comS);
        EXPECT_DOUBLE_EQ(campo(pol, "IRS").toDouble(), c.irs);
        EXPECT_EQ(campo(pol, "SitS").toString(), c.sitS);
        EXPECT_EQ(campo(pol, "SitC").toString(), c.sitC);
        EXPECT_DOUBLE_EQ(campo(pol, "ComC").toDouble(), c.comC);
        EXPECT_EQ(app().CuentaRegistros("RecPri", "Recibo", rec), c.items);
        // The SRC entry is found by receipt code. Its lines must add up to the full receipt, 300 +
        // 30, on both sides; comparing each side with 330 catches an entry that balances at the
        // wrong amount.
        const auto a = Asiento("SRC", rec);
        ASSERT_TRUE(a.has_value());
        Money debe, haber;
        for (const auto &l : a->lineas) {
            debe += l.d;
            haber += l.h;
        }
        EXPECT_EQ(debe, eur(330));
        EXPECT_EQ(haber, eur(330));
        // An SRS entry is expected for every case, including those where the subagent earns
        // nothing.
        EXPECT_EQ(CuentaAsientos("SRS", rec), 1);
    }
    ExpectTodosCuadran();
}

// The failing policy sits between two good ones, so the test shows both that earlier work is kept
// and that the run carries on afterwards.
TEST_P(GeneraRecibosTest, UnaPolizaQueFallaQuedaMarcadaYLasOtrasSeGeneran)
{
    const int a = poliza({.poliza = "A"});
    // Insurer 99 is not created in the fixture, so the failure comes from the accounting side
    // rather than from the receipt's own data.
    const int mala = poliza({.poliza = "M", .compania = 99}); // no sub-account possible
    const int b = poliza({.poliza = "B"});
    auto res = genera();
    EXPECT_EQ(res.generados, 2);
    ASSERT_EQ(res.fallos.size(), 1);
    EXPECT_EQ(res.fallos[0].poliza, mala);
    EXPECT_FALSE(res.fallos[0].motivo.isEmpty());
    EXPECT_TRUE(marcada(mala));
    EXPECT_EQ(reciboDe(mala), 0);
    EXPECT_FALSE(marcada(a));
    EXPECT_FALSE(marcada(b));
    EXPECT_FALSE(cnt().ApuntesPendientes());
    ExpectTodosCuadran();

    // A second run retries only the failed one, and creates nothing new for the others.
    res = genera();
    // total counts the policies selected, not the receipts made: the two good policies have lost
    // their marks and are no longer picked up.
    EXPECT_EQ(res.total, 1);
    EXPECT_EQ(res.generados, 0);
    EXPECT_EQ(recibos(), 2);
    // Once its insurer exists, it goes through.
    app().Base().exec("UPDATE Poliza SET Compania = :c WHERE Codigo = :p",
                      {{":c", kCia}, {":p", mala}});
    res = genera();
    EXPECT_EQ(res.generados, 1);
    EXPECT_FALSE(marcada(mala));
    EXPECT_EQ(recibos(), 3);
    // With no marks left the run selects nothing, and the count of receipts must stay at 3.
    EXPECT_EQ(genera().total, 0);
    EXPECT_EQ(recibos(), 3);
}

// Here the failure comes from the database after most of the unit has been written, so mark,
// receipt and entries must all be undone together, in the accounting books as well as in the
// receipts.
TEST_P(GeneraRecibosTest, UnaPolizaQueFallaAMitadNoDejaNadaSuyo)
{
    const int a = poliza({.poliza = "A"});
    const int mala = poliza({.poliza = "M"});
    d->primaPoliza(mala, 1, eur(200));
    d->primaPoliza(mala, 2, eur(100));
    const int b = poliza({.poliza = "B"});
    // Its mark, receipt and entries are written before its premium rows fail.
    fallaAlFinal(mala);
    auto res = genera();
    EXPECT_EQ(res.generados, 2);
    ASSERT_EQ(res.fallos.size(), 1);
    EXPECT_EQ(res.fallos[0].poliza, mala);
    EXPECT_TRUE(marcada(mala));
    EXPECT_EQ(reciboDe(mala), 0);
    EXPECT_EQ(recibos(), 2);
    // Neither good policy has premium items, so any row here would belong to the failed one.
    EXPECT_EQ(app().CuentaRegistrosDonde("RecPri", {}), 0);
    // The others took the codes in turn, each with its own entries only.
    EXPECT_EQ(reciboDe(a), 1);
    // The failed policy's code is free again after its rollback, so the next policy takes 2
    // instead of leaving a gap.
    EXPECT_EQ(reciboDe(b), 2);
    EXPECT_EQ(CuentaAsientos("SRC", 1), 1);
    EXPECT_EQ(CuentaAsientos("SRC", 2), 1);
    const int cabeceras = Cabeceras();
    EXPECT_FALSE(cnt().ApuntesPendientes());
    ExpectTodosCuadran();

    // Once its premium rows can be written it goes through, whole.
    quitaFallo();
    res = genera();
    EXPECT_EQ(res.generados, 1);
    EXPECT_FALSE(marcada(mala));
    EXPECT_EQ(reciboDe(mala), 3);
    EXPECT_EQ(app().CuentaRegistrosDonde("RecPri", {}), 2);
    // Two receipts account for the headers counted before, so a third adds half as many again:
    // with two headers per receipt, 4 become 6. A header left over from the failed attempt would
    // break the proportion.
    EXPECT_EQ(Cabeceras(), cabeceras * 3 / 2);
    ExpectTodosCuadran();
}

TEST_P(GeneraRecibosTest, LaUltimaPolizaQueFallaNoDejaSuUnidadAbierta)
{
    // On SQLite a refused statement leaves the transaction usable: a unit not rolled back
    // would show only in what the run leaves open, with no later policy to close it.
    const int a = poliza({.poliza = "A"});
    const int mala = poliza({.poliza = "M"});
    d->primaPoliza(mala, 1, eur(200));
    d->primaPoliza(mala, 2, eur(100));
    fallaAlFinal(mala);
    auto res = genera();
    EXPECT_EQ(res.generados, 1);
    ASSERT_EQ(res.fallos.size(), 1);
    EXPECT_EQ(res.fallos[0].poliza, mala);
    EXPECT_TRUE(marcada(mala));
    EXPECT_EQ(reciboDe(mala), 0);
    EXPECT_EQ(reciboDe(a), 1);
    EXPECT_EQ(app().CuentaRegistrosDonde("RecPri", {}), 0);
    EXPECT_FALSE(cnt().ApuntesPendientes());
    // The direct check that the run ended its last unit; the row counts above could look right
    // from inside a transaction that was still open.
    EXPECT_FALSE(app().Base().inTransaction());
    EXPECT_EQ(CuentaAsientos("SRC", 1), 1);
    // 2 is the code the failed policy would have taken, so an entry under it would be a leftover.
    // The retry below then uses that same code.
    EXPECT_EQ(CuentaAsientos("SRC", 2), 0);
    ExpectTodosCuadran();

    quitaFallo();
    res = genera();
    EXPECT_EQ(res.generados, 1);
    EXPECT_EQ(reciboDe(mala), 2);
    EXPECT_EQ(app().CuentaRegistrosDonde("RecPri", {}), 2);
    ExpectTodosCuadran();
}

// Amounts that end exactly on half a cent must round up. Values such as 35.025 have no exact
// binary form, so a calculation in plain doubles could land just below the half and lose the cent.
TEST_P(GeneraRecibosTest, UnMedioCentimoDeComisionSubeAlCentimo)
{
    // 10 % of 300,25 is 30,025; with the product's fixed 5 € the commission is 35,025. The
    // collector's 2 % of the total 330,25 is 6,605.
    const int una = poliza({.poliza = "U", .cobrador = kCob, .prima = eur(300.25)});
    // By premium items: 10 % of 100,25 and 20 % of 100 make 30,025.
    const int dos = poliza({.poliza = "D", .prima = eur(200.25)});
    d->primaPoliza(dos, 1, eur(100.25));
    d->primaPoliza(dos, 2, eur(100));
    EXPECT_EQ(genera().generados, 2);
    EXPECT_EQ(importe(una, "ComA"), eur(35.03));
    EXPECT_EQ(importe(una, "ComC"), eur(6.61));
    EXPECT_EQ(importe(dos, "ComA"), eur(30.03));
}

// A refusal from the accounting module must end up in the list of failures without opening a
// message box, because a box would hold up the rest of the batch.
TEST_P(GeneraRecibosTest, LosRechazosDeLaContabilidadSeListanAlFinalSinCajas)
{
    poliza({.poliza = "A"});
    const int mala = poliza({.poliza = "M", .compania = 99}); // no sub-account possible
    poliza({.poliza = "B"});
    // Drops anything recorded while preparing the data, so that what is found afterwards comes
    // from the run.
    mensajes.clear();
    const auto res = genera();
    EXPECT_TRUE(mensajes.empty()) << "a box stopped the batch: "
                                  << mensajes.front().text.toStdString();
    EXPECT_EQ(res.generados, 2);
    ASSERT_EQ(res.fallos.size(), 1);
    EXPECT_EQ(res.fallos[0].poliza, mala);
    // The posting module's own reason, not a generic one.
    EXPECT_TRUE(res.fallos[0].motivo.startsWith(QStringLiteral("Imposible añadir subcuenta")))
        << res.fallos[0].motivo.toStdString();

    // Outside the batch the module shows its boxes again.
    EXPECT_FALSE(cnt().Silencioso);
    // The same missing insurer, posted directly. The call returns true when the posting is
    // refused, so true is the expected result here.
    EXPECT_TRUE(
        cnt().ContabilizaRecibo(9999, 99, 0, kSubG, 0, Fecha(3, 15), Euros(10), false, false));
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_TRUE(mensajes[0].text.startsWith(QStringLiteral("Imposible añadir subcuenta")));
}

// The insurer filter and the stop are tested together: five marked policies, four of one insurer
// and one of another that must keep its mark throughout.
TEST_P(GeneraRecibosTest, UnaCompaniaYUnaEjecucionDetenidaSeReanuda)
{
    const int otraCia = 13;
    Compania(otraCia, "Aseguradora Sur");
    QVector<int> pols;
    for (int i = 0; i < 4; ++i)
        pols.push_back(poliza({.poliza = QString("P%1").arg(i)}));
    const int otra = poliza({.poliza = "O", .compania = otraCia});

    GeneraRecibos g(app().Base());
    // Compares the order as well as the contents: the selection follows the order in which the
    // policies were created. Without an insurer it takes in all five.
    EXPECT_EQ(g.Seleccion(kCia), pols);
    EXPECT_EQ(g.Seleccion().size(), 5);

    // Stopped after the second policy: two done, the rest still marked.
    auto res = genera(kCia, [](int hechos, int) { return hechos < 2; });
    EXPECT_TRUE(res.cancelado);
    EXPECT_EQ(res.generados, 2);
    EXPECT_EQ(recibos(), 2);
    EXPECT_FALSE(cnt().ApuntesPendientes());
    EXPECT_TRUE(marcada(pols[2]));
    EXPECT_TRUE(marcada(otra));

    // Nothing is passed on from the stopped run: the remaining marks alone say what is left, so
    // two more receipts complete the four.
    res = genera(kCia);
    EXPECT_FALSE(res.cancelado);
    EXPECT_EQ(res.generados, 2);
    for (int p : pols)
        EXPECT_FALSE(marcada(p));
    EXPECT_TRUE(marcada(otra));
    EXPECT_EQ(recibos(), 4);
    // Codes follow one another.
    EXPECT_EQ(app().Base().scalar("SELECT MAX (Codigo) FROM Recibo").toInt(), 4);
    ExpectTodosCuadran();
}

TEST_P(GeneraRecibosTest, UnCodigoTomadoPorOtroPuestoNoHaceFallarLaPoliza)
{
    const int a = poliza({.poliza = "A"});
    const int b = poliza({.poliza = "B"});
    const int c = poliza({.poliza = "C"});
    // After the first policy another workstation saves a receipt with the next code.
    const int otra = d->poliza({.poliza = "X",
                                .compania = kCia,
                                .ramo = ramo,
                                .tomador = d->cliente(),
                                .subAgente = kSubG,
                                .prima = eur(100)});
    // The progress call falls between two units, which makes it the place to slip in the other
    // receipt. Returning true each time keeps the run going.
    auto res = genera(0, [&](int hechos, int) {
        if (hechos == 1)
            app().Base().exec("INSERT INTO Recibo (Codigo, Poliza) VALUES (2, :p)", {{":p", otra}});
        return true;
    });
    EXPECT_EQ(res.generados, 3);
    EXPECT_TRUE(res.fallos.isEmpty()) << res.fallos.value(0).motivo.toStdString();
    EXPECT_EQ(reciboDe(a), 1);
    // Code 2 was taken in the meantime, so this policy moves to 3 and the next to 4. The clash is
    // settled within the run and is not reported as a failure.
    EXPECT_EQ(reciboDe(b), 3);
    EXPECT_EQ(reciboDe(c), 4);
    for (int pol : {a, b, c})
        EXPECT_FALSE(marcada(pol));
    // The receipt that clashed left no entries behind; the one saved has its own.
    EXPECT_EQ(CuentaAsientos("SRC", 2), 0);
    EXPECT_EQ(CuentaAsientos("SRC", 3), 1);
    EXPECT_EQ(CuentaAsientos("SRS", 4), 1);
    EXPECT_FALSE(cnt().ApuntesPendientes());
    ExpectTodosCuadran();
}

// How the policies are shared out between the two runs depends on timing, so the test checks their
// sum and the final state of both databases, not what each one did.
TEST_P(GeneraRecibosTest, DosPuestosALaVezGeneranCadaReciboUnaVez)
{
    // Both select the same marked policies and generate together; a few rounds, so that the
    // two runs meet at different points.
    constexpr int kPolizas = 40, kRondas = 3;
    for (int ronda = 1; ronda <= kRondas; ++ronda) {
        SCOPED_TRACE(ronda);
        for (int i = 0; i < kPolizas; ++i)
            poliza({.poliza = QString("R%1-%2").arg(ronda).arg(i)});
        GeneraRecibos::Resultado res[2];
        // Builds the work for one workstation, using the database and accounting object handed to
        // it rather than those of app(). n is captured by value because it is a parameter of the
        // outer lambda and is gone once that returns; each run writes its own element of res, so
        // the two don't share a result.
        auto genera = [&](int n) {
            return [&, n](db::Database &base, TDCnt *cnt) {
                GeneraRecibos g(base);
                g.contabilidad = cnt;
                g.codigoMediador = kMediador;
                g.pesetas = false;
                g.hoy = Fecha(3, 15);
                res[n] = g.Ejecuta();
            };
        };
        test::EnPuestos(m_env->location(), {genera(0), genera(1)});
        for (const auto &r : res)
            EXPECT_TRUE(r.fallos.isEmpty()) << r.fallos.value(0).motivo.toStdString();
        // A policy seen by both runs must be counted by just one of them, and finding it already
        // done must not count as a failure.
        EXPECT_EQ(res[0].generados + res[1].generados, kPolizas);
        EXPECT_EQ(app().CuentaRegistros("Poliza", "GenRec", true), 0);
        // Receipts pile up over the rounds: 40, 80, then 120.
        const int total = ronda * kPolizas;
        EXPECT_EQ(recibos(), total);
        EXPECT_EQ(app().Base().scalar("SELECT COUNT(DISTINCT Poliza) FROM Recibo").toInt(), total);
        // The plain count together with the distinct one shows a single SRC entry per receipt; a
        // duplicate would raise the first above the second.
        EXPECT_EQ(Libros().scalar("SELECT COUNT(*) FROM Asi WHERE TD = 'SRC'").toInt(), total);
        EXPECT_EQ(Libros().scalar("SELECT COUNT(DISTINCT ND) FROM Asi WHERE TD = 'SRC'").toInt(),
                  total);
    }
    ExpectTodosCuadran();
}

// GoogleTest runs TEST_P bodies only for an instantiated suite; the parameter is the database
// dialect that GetParam() returns in the trigger helpers.
TRAMONTA_APP_TEST_SUITE(GeneraRecibosTest);

} // namespace
