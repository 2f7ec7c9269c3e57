// The provider settlement engine: what sets it apart from the insurer settlement (the
// provider's receipts, claims and advances of any insurer, the insurer filter, its refusals,
// the verification's texts, the "SPL" and "SPP" entries on the provider's sub-accounts and
// the entry posted again).

#include "settlements/LiqProveedor.h"
#include "accounting/core/DCnt.h"
#include "core/Configuracion.h"
#include "support/LiquidacionFixture.h"

#include <gtest/gtest.h>

namespace {

using test::eur;

// Two insurers and two providers are enough for a mix-up of either key to show in a total: the
// settlements under test belong to kPro, and kOtroPro and kOtraCia own the items that must be left
// out or filtered.
constexpr int kCia = 12;
constexpr int kOtraCia = 13;
constexpr int kPro = 5;
constexpr int kOtroPro = 6;

// Gives each test its own engine over a database holding the two insurers and the two providers.
// Receipts, claims and advances are not loaded here: a test that needs them calls fixture() first,
// and PaymentLinesPostSPP does without them.
class LiqProveedorTest : public test::LiquidacionFixture
{
protected:
    void SetUp() override
    {
        test::LiquidacionFixture::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that call, so it has to be
        // asked here before touching a database that may not be ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        Compania(kCia, "Aseguradora Norte");
        Compania(kOtraCia, "Aseguradora Sur");
        Proveedor(kPro, "Proveedor Uno");
        Proveedor(kOtroPro, "Proveedor Dos");
        liq = std::make_unique<TLiqProveedor>(app().Base());
    }

    // The amounts go in as given, with no check that com is the 10 percent of PorA; the totals the
    // tests expect come from these figures. A proveedor of 0 makes the receipt the insurer's own.
    void recibo(int codigo, const char *sitA, double total, double com, double ir, int proveedor,
                int compania = kCia, bool cobCia = false)
    {
        d->inserta("Recibo", {{"Codigo", codigo},
                              {"Poliza", 1},
                              {"Compania", compania},
                              {"Proveedor", proveedor},
                              {"Tomador", 1},
                              {"Cobrador", 3},
                              {"RecCia", QStringLiteral("RC-%1").arg(codigo)},
                              {"Total", total},
                              {"PorA", 10.0},
                              {"ComA", com},
                              {"IRA", ir},
                              {"SitA", QString::fromLatin1(sitA)},
                              {"FSitA", QDate(2025, 2, 1)},
                              {"CobCia", cobCia},
                              {"CobBan", false},
                              {"Anticipo", 0.0}});
    }
    // Claim and payment are inserted under the same code, one payment to each claim, so a single
    // number identifies both in the inclusion calls and in the verification's texts. The provider
    // and the insurer are stored on the claim, not on the payment, which starts pending (P) and
    // marked to be recovered.
    void pago(int codigo, double importe, int proveedor, int compania = kCia)
    {
        d->inserta("Siniestr", {{"Codigo", codigo},
                                {"Compania", compania},
                                {"Proveedor", proveedor},
                                {"Poliza", 1},
                                {"Tomador", 1},
                                // A claim's own number is 18 characters long.
                                {"SinCia", QStringLiteral("SIN-2025-000000%1").arg(codigo)}});
        d->inserta("SinPag", {{"Codigo", codigo},
                              {"Siniestro", codigo},
                              {"Concepto", "Reparación"},
                              {"Importe", importe},
                              {"Recobrar", true},
                              {"SitA", "P"},
                              {"FecA", QDate(2025, 2, 10)}});
    }
    // Liq 0 leaves the advance free. A settlement that takes it writes its own code there, which
    // is how a second settlement finds it used.
    void anticipo(int codigo, double importe, int proveedor, int compania = kCia)
    {
        d->inserta("Anticipo", {{"Codigo", codigo},
                                {"Fecha", QDate(2025, 2, 5)},
                                {"Concepto", "Anticipo"},
                                {"Importe", importe},
                                {"Compania", compania},
                                {"Proveedor", proveedor},
                                {"Recibo", 0},
                                {"Liq", 0}});
    }

    // The provider's business with two insurers, another provider's and an insurer's own.
    void fixture()
    {
        // For kPro this leaves two collected receipts (1 and 2), one annulled (3) and one still
        // pending (6), which no settlement may take. Receipt 4 differs from these in its provider,
        // receipt 5 in having none.
        recibo(1, "C", 1000, 100, 15, kPro);
        recibo(2, "C", 500, 50, 7.5, kPro, kOtraCia);
        recibo(3, "A", 200, 0, 0, kPro);
        recibo(4, "C", 400, 40, 0, kOtroPro);
        recibo(5, "C", 600, 60, 0, 0); // the insurer's, without provider
        recibo(6, "P", 700, 70, 0, kPro);
        pago(1, 120, kPro);
        pago(2, 90, kPro, kOtraCia);
        pago(3, 80, 0);
        anticipo(1, 100, kPro);
        anticipo(2, 30, kPro, kOtraCia);
        anticipo(3, 20, 0);
    }

    // Reads the stored status, so the tests check what the engine wrote to the receipt and not
    // what it holds in memory.
    QString sitA(int recibo) { return d->lee("Recibo", recibo, "SitA").toString(); }
    // The sub-account of kPro under the given account. Accounts not kept by provider, such as
    // CtaRboFactura, are compared without it.
    QString cta(const QString &prefijo) { return cnt().SubcuentaTercero(prefijo, kPro); }

    std::unique_ptr<TLiqProveedor> liq;
};

TEST_P(LiqProveedorTest, TakesTheProvidersItemsOfAnyInsurerOrOfTheFilteredOne)
{
    fixture();
    const int l = liq->Crea(kPro, Fecha(3, 1));
    // Default criteria carry no insurer, so items of both insurers come in: receipts 1 and 2,
    // annulled 3, claims 1 and 2, advances 1 and 2.
    liq->Prel(l, {});
    TotalesLiquidacion t = liq->CalculaLiquidacion(l);
    EXPECT_EQ(t.NC, 2);
    EXPECT_EQ(t.CTot, eur(1500));
    EXPECT_EQ(t.CCom, eur(150));
    EXPECT_EQ(t.CIr, eur(22.5));
    EXPECT_EQ(t.NA, 1);
    EXPECT_EQ(t.NS, 2);
    EXPECT_EQ(t.STot, eur(210));
    EXPECT_EQ(t.Descuento, eur(130));
    // 1500 collected - 150 commission + 22.5 withheld - 210 claims - 130 advances = 1032.5. The
    // annulled receipt adds nothing because its commission is 0.
    EXPECT_EQ(t.Liquidar(), eur(1032.5));
    // The claim number is kept whole.
    EXPECT_EQ(app().Base().scalar("SELECT SinCia FROM ProLiqRB WHERE Pago = 1").toString(),
              QStringLiteral("SIN-2025-0000001"));

    // One insurer only: its receipts, claims and advances.
    CriteriosLiquidacion c;
    c.compania = kOtraCia;
    // Building again replaces the earlier selection instead of adding to it: only receipt 2, claim
    // 2 and the advance of 30 remain. Annulled receipt 3 drops out because it is of kCia.
    liq->Prel(l, c);
    t = liq->CalculaLiquidacion(l);
    EXPECT_EQ(t.NC, 1);
    EXPECT_EQ(t.NA, 0);
    EXPECT_EQ(t.NS, 1);
    EXPECT_EQ(t.Descuento, eur(30));
    // The filter is for the building only: a receipt of another insurer is still taken by hand.
    EXPECT_EQ(liq->IncluyeCobrado(l, 1), QString());

    // The insurer's settlement never takes a provider's item.
    TLiquidacion cia(TipoLiqCompania(), app().Base());
    const int lc = cia.Crea(kCia, Fecha(3, 1));
    cia.Prel(lc, {});
    // Receipt 4 is collected, of this same insurer and in no settlement, and claim payment 1 was
    // freed by the filtered build; both stay out only because they have a provider. That leaves
    // receipt 5, claim payment 3 and advance 3.
    EXPECT_EQ(filas("CiaLiqCo", lc), 1);
    EXPECT_EQ(app().Base().scalar("SELECT Recibo FROM CiaLiqCo").toInt(), 5);
    EXPECT_EQ(filas("CiaLiqRB", lc), 1);
    // Its rows keep 12 characters of the claim's number, cut as a dataset cuts them.
    EXPECT_EQ(app().Base().scalar("SELECT SinCia FROM CiaLiqRB").toString(),
              QStringLiteral("SIN-2025-000"));
    EXPECT_EQ(app().Base().scalar("SELECT Liq FROM Anticipo WHERE Codigo = 3").toInt(), lc);
}

TEST_P(LiqProveedorTest, ManualInclusionRefusesWhatIsNotTheProviders)
{
    fixture();
    const int l = liq->Crea(kPro, Fecha(3, 1));
    const int otra = liq->Crea(kPro, Fecha(3, 1));
    // Advance 2 is given to another settlement of the same provider, so that its refusal below can
    // only come from being used already.
    ASSERT_EQ(liq->IncluyeAnticipo(otra, 2), QString());
    // The list only stores the calls; they run in the loop, in this order, and they share the
    // settlement. Receipt 2 has to be accepted once before its second inclusion can be refused as
    // a duplicate, so cases cannot be reordered freely.
    struct Caso
    {
        std::function<QString()> incluye;
        const char *mensaje;
    } casos[] = {
        {[&] { return liq->IncluyeCobrado(l, 4); }, "Elija Recibos del Proveedor a liquidar."},
        {[&] { return liq->IncluyeCobrado(l, 5); }, "Elija Recibos del Proveedor a liquidar."},
        {[&] { return liq->IncluyeCobrado(l, 6); }, "Recibo seleccionado no esta cobrado."},
        {[&] { return liq->IncluyeCobrado(l, 2); }, ""},
        {[&] { return liq->IncluyeCobrado(l, 2); },
         "Recibo seleccionado ya está incluido en liquidación."},
        {[&] { return liq->IncluyeAnulado(l, 1); }, "Recibo seleccionado no esta anulado."},
        {[&] { return liq->IncluyeAnulado(l, 3); }, ""},
        {[&] { return liq->IncluyePago(l, 3); },
         "Elija Pagos de Siniestros del Proveedor a liquidar."},
        {[&] { return liq->IncluyePago(l, 1); }, ""},
        {[&] { return liq->IncluyeAnticipo(l, 2); }, "Anticipo utlizado."},
        {[&] { return liq->IncluyeAnticipo(l, 3); }, "Anticipo no pertenece a proveedor."},
        {[&] { return liq->IncluyeAnticipo(l, 1); }, ""},
    };
    int i = 0;
    for (const Caso &k : casos) {
        // Names the failing case by its position, counted from 0, since the lambdas have no name
        // to show.
        SCOPED_TRACE(i++);
        EXPECT_EQ(k.incluye(), QString::fromUtf8(k.mensaje));
    }
    // A settled claim payment is no longer pending to recover.
    app().Base().exec(QStringLiteral("UPDATE SinPag SET SitA = 'L' WHERE Codigo = 2"));
    // Payment 2 belongs to kPro, so ownership cannot be the ground for the refusal: only the
    // status changed to L is.
    EXPECT_EQ(liq->IncluyePago(l, 2),
              QStringLiteral("Seleccione Pagos de Siniestros pendientes de recobrar."));
}

TEST_P(LiqProveedorTest, VerificationNamesTheProvider)
{
    fixture();
    const int l = liq->Crea(kPro, Fecha(3, 1));
    liq->Prel(l, {});
    // The owners are changed behind the engine's back, after the items were taken. Receipt 2 and
    // claim 1 keep theirs and must give no line in the report.
    app().Base().exec(QStringLiteral("UPDATE Recibo SET Proveedor = :p WHERE Codigo IN (1, 3)"),
                      {{QStringLiteral(":p"), kOtroPro}});
    app().Base().exec(QStringLiteral("UPDATE Siniestr SET Proveedor = 0 WHERE Codigo = 2"));
    bool errores = false;
    EXPECT_EQ(liq->VerificaLiquidacion(l, &errores),
              QStringList({"- Cobrados --------------------------------",
                           "ERROR: Recibo Nº 1 no pertenece al`proveedor.",
                           "- Anulados --------------------------------",
                           "ERROR: Recibo Nº 3 no pertenece al proveedor.",
                           "- Siniestros --------------------------------",
                           "ERROR: Siniestro Nº 2, Pago Nº 2 no pertenece al proveedor."}));
    EXPECT_TRUE(errores);
}

TEST_P(LiqProveedorTest, SettlesOnTheProvidersAccountsReversesAndPostsAgain)
{
    fixture();
    const int l = liq->Crea(kPro, Fecha(3, 1));
    liq->Prel(l, {});
    liq->CalculaLiquidacion(l);
    // These calls return something that tests false when they succeed, hence ASSERT_FALSE on the
    // way to a settled state.
    ASSERT_FALSE(liq->Liquida(l, cnt()));
    EXPECT_EQ(liq->Lee(l).Sit, "T");
    EXPECT_EQ(sitA(1), "L");
    EXPECT_EQ(sitA(2), "L");
    // An annulled receipt goes from A to B, while collected ones go from C to L, so that reversing
    // can bring each back to its own status.
    EXPECT_EQ(sitA(3), "B");
    EXPECT_EQ(sitA(4), "C");
    EXPECT_EQ(d->lee("SinPag", 2, "SitA").toString(), "L");
    const auto a = Asiento("SPL", l);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->titulo, "Liquidación Proveedor");
    const auto &k = cnt().Cuentas;
    // Debit minus credit, in the order of the entry's lines. 1700 is the 1500 collected plus the
    // 200 annulled, and the 200 comes back on CtaRboFactura; the debits, 1700 + 22.5, equal the
    // credits, 1722.5.
    const std::vector<std::pair<QString, double>> lineas{
        {cta(k.CtaProFactura), 1700},  {cta(k.CtaProRetencion), 22.5},
        {cta(k.CtaProAnticipo), -130}, {cta(k.CtaProLiquida), -1032.5},
        {cta(k.CtaProComision), -150}, {k.CtaRboFactura, -200},
        {cta(k.CtaProSiniestro), -210}};
    // Fatal on purpose: the loop below indexes both lists with the same counter.
    ASSERT_EQ(a->lineas.size(), lineas.size());
    for (size_t i = 0; i < lineas.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a->lineas[i].cuenta, lineas[i].first);
        EXPECT_EQ(a->lineas[i].d - a->lineas[i].h, eur(lineas[i].second));
        EXPECT_EQ(a->lineas[i].doc, QStringLiteral("SPL%1").arg(l));
    }
    EXPECT_EQ(CampoCuenta(cta(k.CtaProLiquida), "Titulo").toString(), "Proveedor Uno");
    EXPECT_EQ(CuentaAsientos("SCL", l), 0);

    // Posted again: one entry, the same; nothing else moves.
    ASSERT_FALSE(liq->ContabilizaDeNuevo(l, cnt()));
    EXPECT_EQ(CuentaAsientos("SPL", l), 1);
    EXPECT_EQ(Asiento("SPL", l)->lineas.size(), lineas.size());
    // An entry lost by hand is posted again.
    ASSERT_FALSE(cnt().EliminaAsientoDocumento("SPL", l, Fecha(3, 1)));
    cnt().ConfirmaApuntes();
    EXPECT_EQ(CuentaAsientos("SPL", l), 0);
    ASSERT_FALSE(liq->ContabilizaDeNuevo(l, cnt()));
    EXPECT_EQ(CuentaAsientos("SPL", l), 1);
    // Neither losing the entry nor posting it again touches the settlement's own status.
    EXPECT_EQ(liq->Lee(l).Sit, "T");
    ExpectTodosCuadran();

    ASSERT_FALSE(liq->Invierte(l, cnt()));
    EXPECT_EQ(sitA(1), "C");
    EXPECT_EQ(sitA(3), "A");
    EXPECT_EQ(d->lee("SinPag", 2, "SitA").toString(), "P");
    EXPECT_EQ(CuentaAsientos("SPL", l), 0);
    // Settled again with no new build or calculation in between: reversing keeps the rows in the
    // settlement and only gives the items their former status.
    ASSERT_FALSE(liq->Liquida(l, cnt()));
    EXPECT_EQ(CuentaAsientos("SPL", l), 1);
    ExpectTodosCuadran();
}

TEST_P(LiqProveedorTest, PaymentLinesPostSPP)
{
    const int l = liq->Crea(kPro, Fecha(3, 1));
    // Code 0 marks a new line; saving it fills in pago.Codigo, which the checks below use to find
    // the entry. Being already R, it is posted by the save itself, and the settlement needs no
    // items for that.
    LineaLiquidacion pago{0, l, Fecha(3, 5), "Pago proveedor", eur(250), kBanco, "R"};
    ASSERT_FALSE(liq->GuardaLinea(pago, cnt()));
    const auto a = Asiento("SPP", pago.Codigo);
    ASSERT_TRUE(a.has_value());
    ASSERT_EQ(a->lineas.size(), 2u);
    EXPECT_EQ(a->lineas[0].cuenta, cta(cnt().Cuentas.CtaProLiquida));
    EXPECT_EQ(a->lineas[0].d, eur(250));
    EXPECT_EQ(a->lineas[1].cuenta, kBanco);
    // Saving the realised line also brings the settlement's payments total up to date, with no
    // separate calculation.
    EXPECT_EQ(liq->Lee(l).Totales.Importe, eur(250));
    EXPECT_EQ(CuentaAsientos("SCP", pago.Codigo), 0);
    // Deleting a realised line takes its entry with it, or the books would keep a payment that no
    // settlement shows.
    ASSERT_FALSE(liq->EliminaLinea(pago.Codigo, cnt()));
    EXPECT_EQ(CuentaAsientos("SPP", pago.Codigo), 0);
    ExpectTodosCuadran();
}

// The bodies written with TEST_P run only once their suite is instantiated with parameters, so a
// new fixture class needs its own line like this one.
TRAMONTA_APP_TEST_SUITE(LiqProveedorTest);

} // namespace
