// The sub-agent and collector settlement engine on a fixture where the party is a receipt's
// sub-agent, its collector or both: building, totals, the check, settling with its "SSL"
// entry, reversing, deleting and the collection lines with their "SSP" entries.

#include "settlements/LiqSubagente.h"
#include "accounting/core/DCnt.h"
#include "core/Configuracion.h"
#include "core/Moneda.h"
#include "platform/db/Errors.h"
#include "support/LiquidacionFixture.h"
#include "support/Lotes.h"

#include <gtest/gtest.h>

namespace {

using test::eur;

// The settlements under test are all for kSub. kOtro owns rows that must be left alone, or shares
// a receipt with kSub so that only one of its sides may be touched.
constexpr int kSub = 7;
constexpr int kOtro = 8;

// Each test inserts rows with the helpers below, drives TLiqSubagente through Crea, Prel and
// CalculaLiquidacion, and then settles, reverses or deletes. Results are read back from the tables
// as well as from the returned values, because the marks on Recibo, SinPag and Entrega matter as
// much as the totals.
class LiqSubagenteTest : public test::LiquidacionFixture
{
protected:
    void SetUp() override
    {
        test::LiquidacionFixture::SetUp();
        // The base SetUp can skip or fail, and a return inside it leaves only that function.
        // Without this check the lines below would go on to use an application that may not be
        // ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        Subagente(kSub, "Luis Colaborador");
        Subagente(kOtro, "Otro Colaborador");
        liq = std::make_unique<TLiqSubagente>(app().Base());
    }

    // Filled by position, so the order of the fields matters: the sub-agent side's commission and
    // withholding come first, then the collector's, then the two flags and the amount collected. A
    // receipt without a collector passes cob 0 and an empty sitC and can stop after irS.
    struct R
    {
        int codigo;
        int sub, cob;
        QString sitS, sitC;
        double total, comS, irS, comC = 0, irC = 0;
        bool cobCia = false, cobBan = false;
        double cobrado = 0;
    };
    // The percentages are derived from the amounts, so a test states only amounts: receipt 4, with
    // 30 and 6 on 300, gets PorS 10 and PorC 2. A total of zero gives 0 rather than a division by
    // zero. The two sides carry different situation dates, 1 and 3 February, which lets tests tell
    // which side was used.
    void recibo(const R &r)
    {
        d->inserta("Recibo", {{"Codigo", r.codigo},
                              {"Poliza", 1},
                              {"Compania", 12},
                              {"Tomador", 1},
                              {"SubAgente", r.sub},
                              {"Cobrador", r.cob},
                              {"RecCia", QStringLiteral("RC-%1").arg(r.codigo)},
                              {"Efecto", QDate(2025, 1, 15)},
                              {"Total", r.total},
                              {"PorS", r.total > 0 ? 100.0 * r.comS / r.total : 0.0},
                              {"ComS", r.comS},
                              {"IRS", r.irS},
                              {"SitS", r.sitS},
                              {"FSitS", QDate(2025, 2, 1)},
                              {"PorC", r.total > 0 ? 100.0 * r.comC / r.total : 0.0},
                              {"ComC", r.comC},
                              {"IRC", r.irC},
                              {"SitC", r.sitC},
                              {"FSitC", QDate(2025, 2, 3)},
                              {"CobCia", r.cobCia},
                              {"CobBan", r.cobBan},
                              {"Cobrado", r.cobrado},
                              {"Entrega", 0.0}});
    }
    // Inserts the claim along with its payment, so every payment in fixture() has a claim number
    // of its own. The sub-agent is stored on the claim, not on the payment.
    void pago(int codigo, int siniestro, int sub, double importe, bool abonar = true)
    {
        d->inserta("Siniestr", {{"Codigo", siniestro},
                                {"Compania", 12},
                                {"SubAgente", sub},
                                {"Poliza", 1},
                                {"Tomador", 1},
                                {"SinCia", QStringLiteral("S-%1").arg(siniestro)}});
        d->inserta("SinPag", {{"Codigo", codigo},
                              {"Siniestro", siniestro},
                              {"Concepto", "Reparación"},
                              {"Importe", importe},
                              {"Abonar", abonar},
                              {"SitS", "P"},
                              {"FecS", QDate(2025, 2, 10)}});
    }
    // Liq 0 means that no settlement has taken the payment yet, and recibo 0 that it is not tied
    // to a receipt. Veri starts true so that a later change to it by the engine can be seen.
    void entrega(int codigo, double importe, int recibo = 0, int sub = kSub)
    {
        d->inserta("Entrega", {{"Codigo", codigo},
                               {"Fecha", QDate(2025, 2, 5)},
                               {"Concepto", "Entrega"},
                               {"Importe", importe},
                               {"Subagente", sub},
                               {"Recibo", recibo},
                               {"Cliente", 1},
                               {"Veri", true},
                               {"Liq", 0}});
    }

    // The party as sub-agent (through the bank, by the insurer, at the office), as collector
    // of another's receipt, as both; cancelled receipts on either side; claim payments to
    // credit and not; payments on account with and without receipt; and what is not its.
    void fixture()
    {
        recibo({1, kSub, 0, "C", "", 250, 25, 3.75});                        // office, no collector
        recibo({2, kSub, 0, "C", "", 500, 50, 7.5, 0, 0, false, true, 500}); // bank
        recibo({3, kOtro, kSub, "C", "C", 1000, 100, 15, 20, 3});            // its collector
        recibo({4, kSub, kSub, "C", "C", 300, 30, 4.5, 6, 0.9});             // both
        recibo({5, kSub, 0, "C", "", 200, 20, 3, 0, 0, true});               // by the insurer
        recibo({6, kSub, 0, "A", "", 150, 0, 0});                            // cancelled, sub-agent
        recibo({7, kOtro, kSub, "A", "A", 80, 0, 0});                        // cancelled, collector
        recibo({8, kSub, 0, "P", "", 700, 70, 0});                           // pending
        recibo({9, kOtro, kOtro, "C", "C", 600, 60, 0});                     // another party's
        pago(1, 1, kSub, 120);
        pago(2, 2, kSub, 90, false); // not to be credited
        pago(3, 3, kOtro, 60);
        entrega(1, 100);
        entrega(2, 40, 4);
        entrega(3, 30, 0, kOtro);
    }

    // Reads the stored column again at each call, so a check made after a settle or a reversal
    // sees what was written and not an earlier value.
    QString lado(int recibo, const char *campo)
    {
        return d->lee("Recibo", recibo, campo).toString();
    }
    QDate fecha(int recibo, const char *campo) { return d->lee("Recibo", recibo, campo).toDate(); }
    // The party's own subaccount under a prefix. Expected entry lines use it for every account
    // except CtaRboFactura and the bank, which are compared as they are.
    QString cta(const QString &prefijo) { return cnt().SubcuentaTercero(prefijo, kSub); }

    // Built with the default criteria and totalled.
    int construida()
    {
        fixture();
        const int l = liq->Crea(kSub, Fecha(3, 1));
        liq->Prel(l, {});
        liq->CalculaLiquidacion(l);
        return l;
    }

    // Created in SetUp because it needs the open database; it stays null when the base SetUp skips
    // or fails.
    std::unique_ptr<TLiqSubagente> liq;
};

TEST_P(LiqSubagenteTest, BuildsThePartysSidesAndTotalsByHand)
{
    fixture();
    const int l = liq->Crea(kSub, Fecha(3, 1));
    QStringList pasos;
    liq->Prel(l, {}, [&](const QString &m) { pasos << m; });
    // The order is part of the contract: everything taken earlier is released before anything is
    // taken again, which is what lets Prel be repeated on the same settlement.
    EXPECT_EQ(pasos, QStringList({"Excluyendo recibos cobrados.", "Excluyendo recibos anulados.",
                                  "Excluyendo pagos de siniestros.", "Excluyendo entregas.",
                                  "Incluyendo recibos cobrados.", "Incluyendo recibos anulados.",
                                  "Incluyendo pagos de siniestros.", "Incluyendo entregas."}));
    const TotalesLiquidacion t = liq->CalculaLiquidacion(l);
    // Receipt 1 is collected but has no collector, bank or insurer behind it, so automatic
    // building passes over it.
    EXPECT_EQ(t.NC, 4); // 2, 3, 4, 5: the office receipt only by hand
    // The premium of the bank's, the collector's and the both-sides receipt.
    EXPECT_EQ(t.CTot, eur(1800));
    EXPECT_EQ(t.CCom, eur(126)); // 50 + 20 (collector side) + 36 (both sides) + 20
    // 7.50 + 3 + 5.40 + 3, where the 5.40 is both sides of receipt 4: 4.50 + 0.90.
    EXPECT_EQ(t.CIr, eur(18.9));
    EXPECT_EQ(t.Cobrado, eur(500));
    EXPECT_EQ(t.NA, 2);
    // Receipt 7 counts and receipt 6, with its 150, does not, although both are among the two rows
    // of NA.
    EXPECT_EQ(t.ATot, eur(80)); // only the one the party collects
    EXPECT_EQ(t.NS, 1);
    EXPECT_EQ(t.STot, eur(120));
    // Payments on account 1 and 2: 100 + 40.
    EXPECT_EQ(t.Descuento, eur(140));
    // The 80 of cancelled receipts has no part in this sum; it shows up only in the entry, on both
    // sides.
    EXPECT_EQ(t.Liquidar(), eur(932.9)); // 1800 - 126 + 18.9 - 120 - 140 - 500
    // CalculaLiquidacion must also store what it returns, so the header is read back and compared
    // with the same figures.
    const CabeceraLiquidacion c = liq->Lee(l);
    EXPECT_EQ(c.Totales.Cobrado, eur(500));
    EXPECT_EQ(c.Totales.Liquidar(), eur(932.9));

    // Each row carries the party's own commission.
    const auto com = [&](int recibo) {
        return app()
            .Base()
            .select(QStringLiteral("SELECT Com, Ir, Por FROM SubLiqCo WHERE Recibo = :r"),
                    {{QStringLiteral(":r"), recibo}})
            .rows.value(0);
    };
    // Receipt 3 carries 100 for its sub-agent as well, but that belongs to kOtro; the row takes
    // only the collector's 20.
    EXPECT_DOUBLE_EQ(com(3).value(0).toDouble(), 20);
    EXPECT_DOUBLE_EQ(com(4).value(0).toDouble(), 36);
    EXPECT_DOUBLE_EQ(com(4).value(1).toDouble(), 5.4);
    // 36 on 300 is 12 per cent, the sum of the 10 of one side and the 2 of the other.
    EXPECT_DOUBLE_EQ(com(4).value(2).toDouble(), 12);
    EXPECT_EQ(d->lee("Entrega", 1, "Liq").toInt(), l);
    EXPECT_EQ(d->lee("Entrega", 3, "Liq").toInt(), 0);

    // Built again, the same rows.
    liq->Prel(l, {});
    // The counts equal those of the first building, so a repeat neither duplicates rows nor loses
    // those that the settlement itself already held.
    EXPECT_EQ(filas("SubLiqCo", l), 4);
    EXPECT_EQ(filas("SubLiqAn", l), 2);
    EXPECT_EQ(filas("SubLiqRB", l), 1);
}

// Liquido is called as a static function, with no database rows. When the party holds the premium
// the result is 1000 - 20 + 3 = 983; when the bank, the insurer or the office holds it, only -20 +
// 3 = -17 remains. In the last case the insurer's flag outweighs the party being the collector.
TEST_P(LiqSubagenteTest, NetAmountOfACollectedRow)
{
    struct Caso
    {
        bool cobCia, cobBan;
        int sub, cob;
        double liquido;
    } casos[] = {
        {false, false, kOtro, kSub, 983}, // the party collects: premium less commission
        {false, false, kSub, kSub, 983},  // sub-agent and collector the same
        {false, true, kSub, 0, -17},      // bank: only commission and withholding
        {false, false, kSub, 0, -17},     // office without collector
        {true, false, kSub, kSub, -17},   // insurer
    };
    for (const Caso &k : casos)
        EXPECT_EQ(TLiqSubagente::Liquido(eur(1000), eur(20), eur(3), k.cobCia, k.cobBan, k.sub,
                                         k.cob, kSub),
                  eur(k.liquido));
}

TEST_P(LiqSubagenteTest, PesetaTotalsAreStoredInEurosAtCents)
{
    // Each amount rounded to whole pesetas; the sum, back in euros, comes in thousandths.
    recibo({2, kSub, 0, "C", "", 100.01, 10.01, 1.51, 0, 0, false, true, 100.01});
    recibo({3, kOtro, kSub, "C", "C", 200.03, 0, 0, 20.03, 3.01});
    // A global switch, so it is put back before the header is read: Lee and the comparisons then
    // run in euros, and so do later tests.
    MonedaPesetas = true;
    const int l = liq->Crea(kSub, Fecha(3, 1));
    liq->Prel(l, {});
    // The premiums 100.01 and 200.03 are 16640 and 33282 whole pesetas. Their sum, 49922, is
    // 300.037 euros, which has to end as 300.04.
    const TotalesLiquidacion t = liq->CalculaLiquidacion(l);
    MonedaPesetas = false;
    const CabeceraLiquidacion c = liq->Lee(l);
    for (const Money &m :
         {c.Totales.CTot, c.Totales.CCom, c.Totales.CIr, c.Totales.Cobrado, t.CTot}) {
        // Rounding an amount that is already at cents changes nothing, so equality shows that no
        // thousandths were left. The check against zero keeps an empty settlement from passing.
        EXPECT_EQ(m, RedondeaCentimos(m));
        EXPECT_NE(m, eur(0));
    }
    // The returned total and the stored one must agree, or the figure shown after calculating
    // would differ from the one read later.
    EXPECT_EQ(c.Totales.CTot, t.CTot);
}

TEST_P(LiqSubagenteTest, SelectionCriteriaNarrowWhatIsTaken)
{
    fixture();
    const int l = liq->Crea(kSub, Fecha(3, 1));
    // Each case changes the default criteria, which give 4, 2, 1 and 2. With the bank only,
    // receipt 2 is left; with the collector only, 3 and 4. Under soloAnticiposIncluidos payment 2
    // stays because its receipt 4 is included, while payment 1, with no receipt, drops out. A
    // limit of 2 February drops receipts 3 and 7, dated by their collector side, and the claim
    // payment of the 10th, but not the payments on account dated the 5th.
    struct Caso
    {
        const char *nombre;
        std::function<void(CriteriosLiquidacion &)> pon;
        int nc, na, ns, entregas;
    } casos[] = {
        {"bank only", [](auto &c) { c.cobrador = c.cobradoCia = false; }, 1, 2, 1, 2},
        {"collector only", [](auto &c) { c.remesaBanco = c.cobradoCia = false; }, 2, 2, 1, 2},
        {"no receipt option",
         [](auto &c) { c.cobrador = c.remesaBanco = c.cobradoCia = c.anulados = false; }, 0, 0, 1,
         2},
        {"only payments of included receipts", [](auto &c) { c.soloAnticiposIncluidos = true; }, 4,
         2, 1, 1},
        // Sub-agent side dated 1 February, collector side 3 February.
        {"situation up to 2 February", [](auto &c) { c.hasta = QDate(2025, 2, 2); }, 3, 1, 0, 2},
        {"situation up to the sub-agent side's day", [](auto &c) { c.hasta = QDate(2025, 2, 1); },
         3, 1, 0, 2},
        {"effect from February",
         [](auto &c) {
             c.porEfecto = true;
             c.desde = QDate(2025, 2, 1);
         },
         0, 0, 1, 2},
        {"only paid claims", [](auto &c) { c.soloPagados = true; }, 4, 2, 0, 2},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nombre);
        // Fresh criteria for each case on the same settlement. The cases therefore also show that
        // a wide selection after a narrow one gets back the rows released before.
        CriteriosLiquidacion c;
        k.pon(c);
        liq->Prel(l, c);
        EXPECT_EQ(filas("SubLiqCo", l), k.nc);
        EXPECT_EQ(filas("SubLiqAn", l), k.na);
        EXPECT_EQ(filas("SubLiqRB", l), k.ns);
        EXPECT_EQ(filas("Entrega", l), k.entregas);
    }
}

TEST_P(LiqSubagenteTest, ManualInclusionFollowsThePartysRules)
{
    fixture();
    const int l = liq->Crea(kSub, Fecha(3, 1));
    const int otra = liq->Crea(kSub, Fecha(3, 1));
    // Payment on account 1 is tied to another settlement first, which is what makes its inclusion
    // in l fail below.
    ASSERT_EQ(liq->IncluyeAnticipo(otra, 1), QString());
    // The cases share one settlement and run in order. A repeated inclusion is refused only
    // because the line before it succeeded, so the cases cannot be reordered. An empty message
    // means that the row was included.
    struct Caso
    {
        std::function<QString()> incluye;
        const char *mensaje;
    } casos[] = {
        {[&] { return liq->IncluyeCobrado(l, 9); },
         "Elija Recibos del Sub/Agente o Cobrador a liquidar."},
        {[&] { return liq->IncluyeCobrado(l, 8); }, "Recibo seleccionado no esta cobrado."},
        {[&] { return liq->IncluyeCobrado(l, 1); }, ""}, // the office receipt, by hand
        {[&] { return liq->IncluyeCobrado(l, 1); },
         "Recibo seleccionado ya está incluido en liquidación."},
        {[&] { return liq->IncluyeAnulado(l, 1); }, "Recibo seleccionado no esta anulado."},
        {[&] { return liq->IncluyeAnulado(l, 7); }, ""},
        {[&] { return liq->IncluyePago(l, 3); },
         "Elija Pagos de Siniestros del Sub/Agente a liquidar."},
        {[&] { return liq->IncluyePago(l, 2); },
         "Seleccione Pagos de Siniestros pendientes de recobrar."},
        {[&] { return liq->IncluyePago(l, 1); }, ""},
        {[&] { return liq->IncluyePago(l, 1); },
         "Pago seleccionado ya está incluido en liquidación."},
        {[&] { return liq->IncluyeAnticipo(l, 1); }, "Entrega utlizada."},
        {[&] { return liq->IncluyeAnticipo(l, 3); },
         "Entrega no pertenece al subagente o cobrador."},
        {[&] { return liq->IncluyeAnticipo(l, 2); }, ""},
    };
    int i = 0;
    for (const Caso &k : casos) {
        // The index identifies the failing case, since several cases share the empty message.
        SCOPED_TRACE(i++);
        EXPECT_EQ(k.incluye(), QString::fromUtf8(k.mensaje));
    }
    // CalculaLiquidacion is not called in this test, so the totals have to be up to date after
    // manual inclusions alone.
    const CabeceraLiquidacion c = liq->Lee(l);
    EXPECT_EQ(c.Totales.NC, 1);
    EXPECT_EQ(c.Totales.CTot, eur(0));             // the office receipt keeps its premium out
    // Payment on account 2 counts even though its receipt 4 is not in this settlement; the tie to
    // a receipt does not limit inclusion by hand.
    EXPECT_EQ(c.Totales.Liquidar(), eur(-181.25)); // - 25 + 3.75 - 120 - 40
}

TEST_P(LiqSubagenteTest, SettlingMarksThePartysSidesAndPostsTheEntry)
{
    const int l = construida();
    // Starts at the opposite of the expected value, so the test fails if the check does not write
    // to it.
    bool errores = true;
    liq->VerificaLiquidacion(l, &errores);
    EXPECT_FALSE(errores);
    // A false result means settled; a true one means refused, as later tests use it.
    ASSERT_FALSE(liq->Liquida(l, cnt()));
    const CabeceraLiquidacion c = liq->Lee(l);
    EXPECT_EQ(c.Sit, "T");
    EXPECT_EQ(c.FeLiq, Fecha(3, 1));

    EXPECT_EQ(lado(2, "SitS"), "L");
    EXPECT_EQ(fecha(2, "FSitS"), Fecha(3, 1));
    // The old situation date moves to FecS when FSitS takes the settlement's date. Reversing
    // depends on this copy to restore the date.
    EXPECT_EQ(fecha(2, "FecS"), QDate(2025, 2, 1));
    EXPECT_EQ(lado(3, "SitC"), "L"); // the collector side of another's receipt
    // Receipt 3's sub-agent side belongs to kOtro and must stay collected, so that it can still be
    // settled with that party.
    EXPECT_EQ(lado(3, "SitS"), "C");
    EXPECT_EQ(fecha(3, "FecC"), QDate(2025, 2, 3));
    EXPECT_EQ(lado(4, "SitS"), "L"); // both sides of its own receipt
    EXPECT_EQ(lado(4, "SitC"), "L");
    // Cancelled sides go from A to B, while collected ones go from C to L. The separate marks let
    // a reversal return each side to its own earlier situation.
    EXPECT_EQ(lado(6, "SitS"), "B");
    EXPECT_EQ(lado(7, "SitC"), "B");
    EXPECT_EQ(lado(7, "SitS"), "A");
    EXPECT_EQ(lado(1, "SitS"), "C"); // not in the settlement
    EXPECT_EQ(d->lee("SinPag", 1, "SitS").toString(), "L");

    const auto &k = cnt().Cuentas;
    const auto a = Asiento("SSL", l);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->titulo, "Liquidación Sub/agente o cobrador");
    // Both columns add up to 1898.90. The 80 of cancelled receipts is debited on its own line and
    // is also inside the 1880 credited, 1800 + 80, so it leaves the 932.90 unchanged.
    compruebaLineas("SSL", l,
                    {{k.CtaRboFactura, "Anulados", 80, 0},
                     {cta(k.CtaSubComision), "Comisiones", 126, 0},
                     {cta(k.CtaSubEntrega), "Entregas a cuenta", 140, 0},
                     {cta(k.CtaSubRemesa), "Cobrado por banco", 500, 0},
                     {cta(k.CtaSubSiniestro), "Pagos de siniestros", 120, 0},
                     {cta(k.CtaSubLiquida), "Liquidación", 932.9, 0},
                     {cta(k.CtaSubFactura), "Recibos cobrados y anulados", 0, 1880},
                     {cta(k.CtaSubRetencion), "Retenciones", 0, 18.9}});
    ExpectTodosCuadran();

    // A second building of the party finds nothing of what was settled.
    const int m = liq->Crea(kSub, Fecha(3, 2));
    liq->Prel(m, {});
    EXPECT_EQ(filas("SubLiqCo", m), 0);
    EXPECT_EQ(filas("SubLiqAn", m), 0);
}

TEST_P(LiqSubagenteTest, ANegativeOrZeroAmountToSettle)
{
    // One payment on account and nothing else gives a total below zero.
    entrega(1, 100);
    const int l = liq->Crea(kSub, Fecha(4, 2));
    liq->Prel(l, {});
    EXPECT_EQ(liq->CalculaLiquidacion(l).Liquidar(), eur(-100));
    ASSERT_FALSE(liq->Liquida(l, cnt()));
    const auto &k = cnt().Cuentas;
    // The settlement line moves to the credit side with a positive 100 instead of being a negative
    // debit, and concepts with no amount get no line.
    compruebaLineas("SSL", l,
                    {{cta(k.CtaSubEntrega), "Entregas a cuenta", 100, 0},
                     {cta(k.CtaSubLiquida), "Liquidación", 0, 100}});

    // Only a receipt collected by the insurer with neither commission nor withholding: no
    // amount, no entry.
    recibo({5, kSub, 0, "C", "", 200, 0, 0, 0, 0, true});
    // The payment on account already belongs to the first settlement, so this one holds only
    // receipt 5.
    const int m = liq->Crea(kSub, Fecha(4, 3));
    liq->Prel(m, {});
    liq->CalculaLiquidacion(m);
    ASSERT_FALSE(liq->Liquida(m, cnt()));
    // Having no entry does not stop the settling: the header still reaches T.
    EXPECT_EQ(liq->Lee(m).Sit, "T");
    EXPECT_EQ(CuentaAsientos("SSL", m), 0);
    ExpectTodosCuadran();
}

TEST_P(LiqSubagenteTest, ReversingUndoesBothSidesAndTheEntryAndSettlesAgain)
{
    const int l = construida();
    ASSERT_FALSE(liq->Liquida(l, cnt()));
    // Moves the header on to situation C directly in the table, so the reversal is tested from
    // there and has to bring it back to P.
    app().Base().exec(QStringLiteral("UPDATE SubLiq SET Sit = 'C' WHERE Codigo = :c"),
                      {{QStringLiteral(":c"), l}});
    ASSERT_FALSE(liq->Invierte(l, cnt()));
    EXPECT_EQ(liq->Lee(l).Sit, "P");
    // Each tuple is a receipt, the letter of the side, and the situation and date expected on it.
    // Receipt 4 appears twice because both of its sides were settled.
    for (const auto &[r, campo, sit, fsit] :
         {std::tuple{2, "S", "C", QDate(2025, 2, 1)}, std::tuple{3, "C", "C", QDate(2025, 2, 3)},
          std::tuple{4, "S", "C", QDate(2025, 2, 1)}, std::tuple{4, "C", "C", QDate(2025, 2, 3)},
          std::tuple{6, "S", "A", QDate(2025, 2, 1)}, std::tuple{7, "C", "A", QDate(2025, 2, 3)}}) {
        SCOPED_TRACE(r);
        EXPECT_EQ(lado(r, (QByteArray("Sit") + campo).constData()), sit);
        EXPECT_EQ(fecha(r, (QByteArray("FSit") + campo).constData()), fsit);
        // The saved date must be cleared once it has been restored, or an unsettled side would
        // look as if it still had one to go back to.
        EXPECT_TRUE(d->lee("Recibo", r, (QByteArray("Fec") + campo).constData()).isNull());
    }
    EXPECT_EQ(d->lee("SinPag", 1, "SitS").toString(), "P");
    EXPECT_EQ(CuentaAsientos("SSL", l), 0);
    // The settlement keeps its rows after a reversal, which is why it can be settled again below
    // without Prel.
    EXPECT_EQ(d->lee("Entrega", 1, "Liq").toInt(), l);

    ASSERT_FALSE(liq->Liquida(l, cnt()));
    EXPECT_EQ(lado(4, "SitC"), "L");
    // Exactly one entry: settling again replaces what the reversal removed and does not add a
    // second.
    EXPECT_EQ(CuentaAsientos("SSL", l), 1);
    ExpectTodosCuadran();

    // A closed year refuses the reversal before anything changes.
    PonSituacion(kAnio, "C");
    EXPECT_TRUE(liq->Invierte(l, cnt()));
    EXPECT_EQ(liq->Lee(l).Sit, "T");
    EXPECT_EQ(lado(2, "SitS"), "L");
}

TEST_P(LiqSubagenteTest, ASettleInterruptedHalfWayLeavesNoMarks)
{
    const int l = construida();
    // Makes an update of Recibo fail part of the way through the settling.
    test::FallaAlActualizar(app().Base(), QStringLiteral("Recibo"), 4);
    EXPECT_THROW(liq->Liquida(l, cnt()), db::SqlError);
    // The error leaves Liquida as an exception, so its transaction must already have ended. One
    // left open would hold the partial marks and take in the statements that follow.
    EXPECT_FALSE(app().Base().inTransaction());
    EXPECT_EQ(liq->Lee(l).Sit, "P");
    EXPECT_EQ(lado(2, "SitS"), "C");
    // Receipt 2 must show neither the new mark nor a saved date, so the undoing covers both
    // columns.
    EXPECT_TRUE(d->lee("Recibo", 2, "FecS").isNull());
    EXPECT_EQ(lado(3, "SitC"), "C");
    EXPECT_EQ(d->lee("SinPag", 1, "SitS").toString(), "P");
    EXPECT_EQ(CuentaAsientos("SSL", l), 0);
    ExpectTodosCuadran();
}

TEST_P(LiqSubagenteTest, ASideChangedAfterTheCheckStopsTheSettling)
{
    const int l = construida();
    // The check passes here, which proves that the refusal below comes from Liquida looking at the
    // receipts again and not from an earlier error.
    bool errores = true;
    liq->VerificaLiquidacion(l, &errores);
    ASSERT_FALSE(errores);
    // Between the check and the settling another workstation takes the collection of
    // receipt 2 back and settles the collector side of receipt 3 elsewhere: refused, naming
    // them, nothing written.
    app().Base().exec(QStringLiteral("UPDATE Recibo SET SitS = 'P' WHERE Codigo = 2"));
    app().Base().exec(QStringLiteral("UPDATE Recibo SET SitC = 'L', FSitC = :f WHERE Codigo = 3"),
                      {{QStringLiteral(":f"), QDate(2025, 2, 20)}});
    EXPECT_TRUE(liq->Liquida(l, cnt()));
    ASSERT_FALSE(Textos().isEmpty());
    // One message names all the receipts affected, so the user can take them out in one go.
    EXPECT_TRUE(Textos().last().contains(QStringLiteral("\nRecibos nº 2, 3.\n")))
        << Textos().last().toStdString();
    EXPECT_EQ(liq->Lee(l).Sit, "P");
    // Receipt 4 was still in order, but the settling is all or nothing.
    EXPECT_EQ(lado(4, "SitS"), "C");
    EXPECT_EQ(CuentaAsientos("SSL", l), 0);

    // Without them, the rest settles.
    for (int r : {2, 3})
        liq->Excluye(l, PaginaLiquidacion::Cobrados,
                     app()
                         .Base()
                         .scalar(QStringLiteral("SELECT Codigo FROM SubLiqCo WHERE Liq = :l AND "
                                                "Recibo = :r"),
                                 {{QStringLiteral(":l"), l}, {QStringLiteral(":r"), r}})
                         .toInt());
    // Excluye takes the Codigo of the row in SubLiqCo, not the receipt's number, hence the query
    // that looks it up for each receipt.
    ASSERT_FALSE(liq->Liquida(l, cnt()));
    EXPECT_EQ(lado(2, "SitS"), "P");
    EXPECT_TRUE(d->lee("Recibo", 2, "FecS").isNull());
    // The date written by the other settlement survives, and no FecC is saved, because an excluded
    // side is not touched.
    EXPECT_EQ(fecha(3, "FSitC"), QDate(2025, 2, 20));
    EXPECT_TRUE(d->lee("Recibo", 3, "FecC").isNull());
    EXPECT_EQ(lado(4, "SitS"), "L"); // the rest as usual
    EXPECT_EQ(lado(4, "SitC"), "L");

    // Reversing leaves the side that was not settled as it is.
    app().Base().exec(QStringLiteral("UPDATE SubLiq SET Sit = 'C' WHERE Codigo = :c"),
                      {{QStringLiteral(":c"), l}});
    ASSERT_FALSE(liq->Invierte(l, cnt()));
    EXPECT_EQ(lado(2, "SitS"), "P");
    EXPECT_EQ(lado(4, "SitC"), "C");
}

TEST_P(LiqSubagenteTest, TheCheckReportsWhatChangedAndRefreshesTheRest)
{
    const int l = construida();
    // Receipt 3 settled meanwhile on the collector side; receipt 2 changed total; receipt 5
    // given to another sub-agent; the claim payment settled elsewhere.
    app().Base().exec(QStringLiteral("UPDATE Recibo SET SitC = 'L' WHERE Codigo = 3"));
    // Receipt 4 follows the failing receipt 3 in its section, so this change shows whether the
    // refreshing goes on past an error.
    app().Base().exec(QStringLiteral("UPDATE Recibo SET Total = 555, Entrega = 40 WHERE Codigo = "
                                     "4"));
    app().Base().exec(QStringLiteral("UPDATE Recibo SET SubAgente = :o WHERE Codigo = 7"),
                      {{QStringLiteral(":o"), 99}});
    // This is the change that takes receipt 7 from the party, whose only tie to it was as
    // collector; its sub-agent was already someone else.
    app().Base().exec(QStringLiteral("UPDATE Recibo SET Cobrador = :o WHERE Codigo = 7"),
                      {{QStringLiteral(":o"), 99}});
    app().Base().exec(QStringLiteral("UPDATE SinPag SET SitS = 'L' WHERE Codigo = 1"));
    bool errores = false;
    const QStringList lineas = liq->VerificaLiquidacion(l, &errores);
    EXPECT_TRUE(errores);
    // An error ends its own section but not the check: the later sections are still examined, and
    // each one with an error gets its heading.
    EXPECT_EQ(lineas,
              QStringList({"- Cobrados --------------------------------",
                           "ERROR: Recibo Nº 3 no cobrado.",
                           "- Anulados --------------------------------",
                           "ERROR: Recibo Nº 7 no pertenecen al sub/agente o cobrador.",
                           "- Siniestros --------------------------------",
                           "ERROR: Siniestro Nº 1, Pago Nº 1 no está pendiente de liquidar."}));
    // Rows before the first error of their section are refreshed; after it, not.
    EXPECT_EQ(app().Base().scalar("SELECT Total FROM SubLiqCo WHERE Recibo = 4").toDouble(), 300);

    // Each error is removed in its own way: the situation restored, the row dropped from the
    // settlement, the payment made pending again.
    app().Base().exec(QStringLiteral("UPDATE Recibo SET SitC = 'C' WHERE Codigo = 3"));
    app().Base().exec(QStringLiteral("DELETE FROM SubLiqAn WHERE Recibo = 7"));
    app().Base().exec(QStringLiteral("UPDATE SinPag SET SitS = 'P' WHERE Codigo = 1"));
    liq->VerificaLiquidacion(l, &errores);
    EXPECT_FALSE(errores);
    EXPECT_EQ(app().Base().scalar("SELECT Total FROM SubLiqCo WHERE Recibo = 4").toDouble(), 555);
    EXPECT_EQ(app().Base().scalar("SELECT Entrega FROM SubLiqCo WHERE Recibo = 4").toDouble(), 40);
    // The commission stays at 36 because the receipt's ComS and ComC did not change. It is taken
    // from those amounts and not worked out again as 12 per cent of the new 555, which would be
    // 66.60.
    EXPECT_EQ(app().Base().scalar("SELECT Com FROM SubLiqCo WHERE Recibo = 4").toDouble(), 36);
}

TEST_P(LiqSubagenteTest, CollectionLinesPostTheirEntriesAndDeletingFollowsItsRules)
{
    const int l = construida();
    const QString parte = cta(cnt().Cuentas.CtaSubLiquida);
    // Codigo 0 stands for a new line. GuardaLinea writes the assigned number back into the object,
    // along with the full account in place of the short "572-1", so the same object can be saved
    // again or deleted.
    LineaLiquidacion cobro{0,        l,       Fecha(3, 5), "Cobro sub/agante o cobrador",
                           eur(900), "572-1", "R"};
    ASSERT_FALSE(liq->GuardaLinea(cobro, cnt()));
    EXPECT_EQ(cobro.Cuenta, kBanco);
    compruebaLineas("SSP", cobro.Codigo,
                    {{kBanco, "Cobro sub/agante o cobrador", 900, 0},
                     {parte, "Cobro sub/agante o cobrador", 0, 900}});
    // A negative amount swaps the two accounts and is posted as a positive 50.
    LineaLiquidacion pago{0, l, Fecha(3, 6), "Devolución", eur(-50), kBanco, "R"};
    ASSERT_FALSE(liq->GuardaLinea(pago, cnt()));
    compruebaLineas("SSP", pago.Codigo,
                    {{parte, "Devolución", 50, 0}, {kBanco, "Devolución", 0, 50}});
    EXPECT_EQ(liq->Lee(l).Totales.Importe, eur(850));
    // Saving the same line as pending withdraws its entry and takes its -50 out of the collected
    // amount, which goes from 850 back to 900.
    pago.Sit = "P";
    ASSERT_FALSE(liq->GuardaLinea(pago, cnt()));
    EXPECT_EQ(CuentaAsientos("SSP", pago.Codigo), 0);
    EXPECT_EQ(liq->Lee(l).Totales.Importe, eur(900));
    ExpectTodosCuadran();

    // The lines have to go first, each taking its entry with it; deleting the settlement before
    // them would leave collections posted with nothing behind them.
    EXPECT_EQ(liq->MotivoNoEliminar(l),
              QStringLiteral("Imposible eliminar. Liquidación tiene cobros."));
    ASSERT_FALSE(liq->EliminaLinea(cobro.Codigo, cnt()));
    ASSERT_FALSE(liq->EliminaLinea(pago.Codigo, cnt()));
    EXPECT_EQ(CuentaAsientos("SSP", cobro.Codigo), 0);
    EXPECT_EQ(liq->MotivoNoEliminar(l), QString());
    liq->Elimina(l);
    EXPECT_FALSE(liq->Existe(l));
    EXPECT_EQ(filas("SubLiqCo", l), 0);
    // Deleting releases the payment on account instead of removing it: Liq returns to 0, so
    // another settlement can take it, and Veri is cleared.
    EXPECT_EQ(d->lee("Entrega", 1, "Liq").toInt(), 0);
    EXPECT_FALSE(d->lee("Entrega", 1, "Veri").toBool());
    // This settlement was never settled, so the receipt's mark has to be the one it started with.
    EXPECT_EQ(lado(2, "SitS"), "C");
}

// TEST_P bodies run only for a suite that has been instantiated, so a new fixture of this kind
// needs a line like this one as well.
TRAMONTA_APP_TEST_SUITE(LiqSubagenteTest);

} // namespace
