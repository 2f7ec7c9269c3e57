// The insurer settlement engine on a fixture of receipts, claim payments and advances:
// building, totals, settling with its entry, reversing, deleting and payment lines.

#include "settlements/Liquidacion.h"
#include "accounting/core/DCnt.h"
#include "core/Configuracion.h"
#include "platform/db/Errors.h"
#include "support/LiquidacionFixture.h"
#include "support/Lotes.h"

#include <gtest/gtest.h>
#include <tuple>

namespace {

using test::eur;

// The insurer whose settlements the tests build. R and anticipo() default to it, and pago() files
// its claims under it, so a row belongs to this insurer unless a test says otherwise.
constexpr int kCia = 12;
constexpr int kOtraCia = 13;
// Any receipt, claim or advance carrying this provider must stay out of an insurer settlement,
// even when its insurer is kCia.
constexpr int kProveedor = 5;

// Runs the real engine against real tables. The helpers insert rows directly, without going
// through the engine, and the small readers fetch single fields back, so a test compares stored
// data and not what the engine says it did.
class LiquidacionTest : public test::LiquidacionFixture
{
protected:
    void SetUp() override
    {
        // GoogleTest calls only the most derived SetUp, so the base one has to be called by hand.
        // It provides d and app(), which everything below uses.
        test::LiquidacionFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function. Without this
        // check the inserts below would run on an application that may not have been set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        Compania(kCia, "Aseguradora Norte");
        Compania(kOtraCia, "Aseguradora Sur");
        Proveedor(kProveedor, "Proveedor Uno");
        d->inserta("Poliza", {{"Codigo", 2}, {"Poliza", "POL-2"}, {"Compania", kCia}});
        // TipoLiqCompania() selects the insurer kind of settlement, which is why the tests expect
        // the CiaLiq tables and the insurer accounts.
        liq = std::make_unique<TLiquidacion>(TipoLiqCompania(), app().Base());
    }

    // Filled by position in the tests, as in {1, "C", 1000, 100, 15, false, false, 3}, where the 3
    // is the collector. Reordering the fields, or inserting one in the middle, could shift values
    // into the wrong column and still compile.
    struct R
    {
        int codigo;
        // Situation of the receipt: "C" collected, "A" cancelled, "P" pending. Settling turns "C"
        // into "L" and "A" into "B".
        QString sitA;
        double total, com, ir;
        // With cobrador, these say who collected the receipt. One with both flags false and
        // collector 0, like receipt 4, is not taken by Prel even though its situation is "C".
        bool cobCia = false, cobBan = false;
        int cobrador = 0;
        int proveedor = 0;
        int compania = kCia;
        int poliza = 1;
    };
    void recibo(const R &r)
    {
        // FSitA is the same day for every receipt and FecA is left out, so it starts null. The
        // settling and reversing tests rely on both: they look for 1 February moving into FecA and
        // back. PorA is derived from the amounts, 30 on 300 giving 10, with a guard for a zero
        // total.
        d->inserta("Recibo", {{"Codigo", r.codigo},
                              {"Poliza", r.poliza},
                              {"Compania", r.compania},
                              {"Proveedor", r.proveedor},
                              {"Tomador", 1},
                              {"Cobrador", r.cobrador},
                              {"RecCia", QStringLiteral("RC-%1").arg(r.codigo)},
                              {"Total", r.total},
                              {"PorA", r.total > 0 ? 100.0 * r.com / r.total : 0.0},
                              {"ComA", r.com},
                              {"IRA", r.ir},
                              {"SitA", r.sitA},
                              {"FSitA", QDate(2025, 2, 1)},
                              {"CobCia", r.cobCia},
                              {"CobBan", r.cobBan},
                              {"Anticipo", 0.0}});
    }
    void pago(int codigo, int siniestro, double importe, int proveedor = 0)
    {
        // Each call creates the claim along with its payment, so siniestro must be a code not used
        // before in the test. The provider is stored on the claim, not on the payment, and the
        // engine has to look there to refuse it.
        d->inserta("Siniestr", {{"Codigo", siniestro},
                                {"Compania", kCia},
                                {"Proveedor", proveedor},
                                {"Poliza", 1},
                                {"Tomador", 1},
                                {"SinCia", QStringLiteral("S-%1").arg(siniestro)}});
        // The payment starts as "P", pending to be recovered, and becomes "L" once settled. Its
        // date, 10 February, is later than that of the receipts, which matters for the cases that
        // filter by date.
        d->inserta("SinPag", {{"Codigo", codigo},
                              {"Siniestro", siniestro},
                              {"Concepto", "Reparación"},
                              {"Importe", importe},
                              {"Recobrar", true},
                              {"SitA", "P"},
                              {"FecA", QDate(2025, 2, 10)}});
    }
    void anticipo(int codigo, double importe, int recibo = 0, int compania = kCia,
                  int proveedor = 0)
    {
        // Liq is 0 while the advance is free and holds the settlement's code once taken; there is
        // no separate row for it in the settlement. Recibo 0 means the advance is not tied to a
        // receipt.
        d->inserta("Anticipo", {{"Codigo", codigo},
                                {"Fecha", QDate(2025, 2, 5)},
                                {"Concepto", "Anticipo"},
                                {"Importe", importe},
                                {"Compania", compania},
                                {"Proveedor", proveedor},
                                {"Recibo", recibo},
                                {"Liq", 0}});
    }

    // Collected (one by the collector, one through the bank, one by the insurer itself),
    // cancelled (one of them collected by the insurer), a claim payment and two advances;
    // and what an insurer settlement never takes.
    void fixture()
    {
        // The expected totals come from these three: premium 1000 + 500 = 1500, leaving out the
        // 300 the insurer collected itself, commission 100 + 50 + 30 = 180, and withholding 15 +
        // 7.5 + 4.5 = 27. Changing an amount here means working out the totals and entry lines of
        // several tests again.
        recibo({1, "C", 1000, 100, 15, false, false, 3});
        recibo({2, "C", 500, 50, 7.5, false, true});
        recibo({3, "C", 300, 30, 4.5, true, false});
        recibo({4, "C", 250, 25, 0});                               // neither collector nor bank
        recibo({5, "A", 200, 0, 0});                                // cancelled
        recibo({6, "A", 80, 0, 0, true});                           // cancelled, insurer collected
        recibo({7, "C", 400, 40, 0, false, false, 3, kProveedor});  // a provider's
        recibo({8, "C", 600, 60, 0, false, false, 3, 0, kOtraCia}); // another insurer's
        recibo({9, "P", 700, 70, 0, false, false, 3});              // pending
        pago(1, 1, 120);
        pago(2, 2, 90, kProveedor); // the claim's provider settles it
        anticipo(1, 100);
        // Tied to receipt 4, which the settlement does not take. The advance is still taken by
        // default and drops out only with soloAnticiposIncluidos.
        anticipo(2, 40, 4);
    }

    QString sitA(int recibo) { return d->lee("Recibo", recibo, "SitA").toString(); }
    QDate fSitA(int recibo) { return d->lee("Recibo", recibo, "FSitA").toDate(); }
    // Returned as a QVariant so that tests can tell a null date, meaning not settled, from a
    // stored one.
    QVariant fecA(int recibo) { return d->lee("Recibo", recibo, "FecA"); }
    QString sitPago(int pago) { return d->lee("SinPag", pago, "SitA").toString(); }
    QString cta(const QString &prefijo, int codigo = kCia)
    {
        // Gives the insurer's own sub-account under an account prefix. Expected entry lines go
        // through it, so they follow the numbering rule of the accounting code and do not repeat
        // it.
        return cnt().SubcuentaTercero(prefijo, codigo);
    }

    // The fixture's settlement built, totalled and checked without errors.
    int comprobada()
    {
        fixture();
        const int l = liq->Crea(kCia, Fecha(3, 1));
        liq->Prel(l, {});
        liq->CalculaLiquidacion(l);
        // Starts as true so that the check below also fails if VerificaLiquidacion never writes
        // the flag.
        bool errores = true;
        liq->VerificaLiquidacion(l, &errores);
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_FALSE(errores);
        return l;
    }

    std::unique_ptr<TLiquidacion> liq;
};

TEST_P(LiquidacionTest, NumbersNewSettlementsAndCopiesThePaymentMethod)
{
    // Set before the first Crea, because the payment method is copied from the insurer into the
    // settlement's header when it is created.
    app().Base().exec(QStringLiteral("UPDATE Compania SET Pago = 4 WHERE Codigo = :c"),
                      {{QStringLiteral(":c"), kCia}});
    EXPECT_EQ(liq->Crea(kCia, Fecha(3, 1)), 1);
    // A number given by the caller is used as it is, and the next automatic one follows the
    // highest: 1, then 7 by hand, then 8. Asking for 7 again hits the key and throws.
    EXPECT_EQ(liq->Crea(kCia, Fecha(3, 1), 7), 7);
    EXPECT_EQ(liq->Crea(kCia, Fecha(3, 1)), 8);
    const CabeceraLiquidacion c = liq->Lee(8);
    EXPECT_EQ(c.Sit, "P");
    EXPECT_EQ(c.Pago, 4);
    EXPECT_EQ(c.Fecha, Fecha(3, 1));
    EXPECT_THROW(liq->Crea(kCia, Fecha(3, 1), 7), db::KeyViolation);
}

TEST_P(LiquidacionTest, BuildsFromTheReceiptsClaimPaymentsAndAdvancesAndTotals)
{
    fixture();
    const int l = liq->Crea(kCia, Fecha(3, 1));
    QStringList pasos;
    liq->Prel(l, {}, [&](const QString &m) { pasos << m; });
    // One progress message per step of Prel under the default criteria. A step added to or removed
    // from the build changes this number.
    EXPECT_EQ(pasos.size(), 8);
    const TotalesLiquidacion t = liq->CalculaLiquidacion(l);
    EXPECT_EQ(t.NC, 3);
    EXPECT_EQ(t.CTot, eur(1500)); // the insurer's own collection counts no premium
    EXPECT_EQ(t.CCom, eur(180));
    EXPECT_EQ(t.CIr, eur(27));
    EXPECT_EQ(t.NA, 2);
    // Receipt 6 counts in NA but its 80 does not count in ATot, since the insurer had collected
    // it. Only the 200 of receipt 5 is added.
    EXPECT_EQ(t.ATot, eur(200));
    EXPECT_EQ(t.NS, 1);
    EXPECT_EQ(t.STot, eur(120));
    EXPECT_EQ(t.Descuento, eur(140));
    // 1500 premium - 180 commission + 27 withholding - 120 claims - 140 advances = 1087. The
    // cancelled 200 does not take part; in the entry it is both debited and credited.
    EXPECT_EQ(t.Liquidar(), eur(1087));
    EXPECT_EQ(d->lee("Anticipo", 1, "Liq").toInt(), l);
    EXPECT_EQ(d->lee("Anticipo", 2, "Liq").toInt(), l);
    // Stored as computed; the pending balance and the payments complete it.
    CabeceraLiquidacion c = liq->Lee(l);
    EXPECT_EQ(c.Totales.CTot, eur(1500));
    // Changes only the copy read above, to exercise the arithmetic: Total is 1087 + 13 = 1100, and
    // Saldo is that less the 600 paid, 500.
    c.Totales.SalPdt = eur(13);
    c.Totales.Importe = eur(600);
    EXPECT_EQ(c.Totales.Total(), eur(1100));
    EXPECT_EQ(c.Totales.Saldo(), eur(500));

    // A second build takes nothing twice.
    liq->Prel(l, {});
    EXPECT_EQ(filas("CiaLiqCo", l), 3);
    // Without excluding first, nothing is added again either.
    CriteriosLiquidacion sin;
    // These flags are on by default and make Prel empty the settlement before filling it. With
    // them off, the rows already there must be recognised so that they are not added a second
    // time.
    sin.excluirCobrados = sin.excluirAnulados = sin.excluirSiniestros = sin.excluirAnticipos =
        false;
    liq->Prel(l, sin);
    EXPECT_EQ(filas("CiaLiqCo", l), 3);
    EXPECT_EQ(filas("CiaLiqAn", l), 2);
    EXPECT_EQ(filas("CiaLiqRB", l), 1);
}

TEST_P(LiquidacionTest, SelectionCriteriaNarrowWhatIsTaken)
{
    fixture();
    const int l = liq->Crea(kCia, Fecha(3, 1));
    struct Caso
    {
        const char *nombre;
        std::function<void(CriteriosLiquidacion &)> pon;
        // Expected rows of collected receipts (CiaLiqCo), cancelled ones (CiaLiqAn) and claim
        // payments (CiaLiqRB), then advances tied to the settlement. CiaLiqAn holds the cancelled
        // receipts, not the advances.
        int nc, na, ns, anticipos;
    } casos[] = {
        {"bank only", [](auto &c) { c.cobrador = c.cobradoCia = false; }, 1, 2, 1, 2},
        {"insurer only", [](auto &c) { c.cobrador = c.remesaBanco = false; }, 1, 2, 1, 2},
        {"no cancelled, claims or advances",
         [](auto &c) { c.anulados = c.siniestros = c.anticipos = false; }, 3, 0, 0, 0},
        {"advances of included receipts", [](auto &c) { c.soloAnticiposIncluidos = true; }, 3, 2, 1,
         1},
        {"situation dates up to January", [](auto &c) { c.hasta = QDate(2025, 1, 31); }, 0, 0, 0,
         2},
        {"effect dates from January",
         [](auto &c) {
             // The receipts inserted here have no effect date, so this filter leaves none of them,
             // while the claim payment and the advances are still taken. In the case before,
             // advances dated 5 February also pass a limit of 31 January: the date range does not
             // apply to them.
             c.porEfecto = true;
             c.desde = QDate(2025, 1, 1);
         },
         0, 0, 1, 2},
        {"only paid claims", [](auto &c) { c.soloPagados = true; }, 3, 2, 0, 2},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nombre);
        CriteriosLiquidacion c;
        k.pon(c);
        // All cases share one settlement. Each build first drops what the previous case left, also
        // for kinds it does not select: the third case expects no advances although the second had
        // tied two.
        liq->Prel(l, c);
        EXPECT_EQ(filas("CiaLiqCo", l), k.nc);
        EXPECT_EQ(filas("CiaLiqAn", l), k.na);
        EXPECT_EQ(filas("CiaLiqRB", l), k.ns);
        EXPECT_EQ(filas("Anticipo", l), k.anticipos);
    }
}

TEST_P(LiquidacionTest, ManualInclusionRefusesWhatIsNotTheInsurers)
{
    fixture();
    recibo({10, "A", 50, 0, 0});
    anticipo(3, 10, 0, kCia, kProveedor);
    anticipo(4, 10, 0, kOtraCia);
    const int l = liq->Crea(kCia, Fecha(3, 1));
    const int otra = liq->Crea(kCia, Fecha(3, 1));
    // Ties advance 1 to the other settlement, so that including it in the first one is refused
    // below as already used. An empty string means the item was included.
    ASSERT_EQ(liq->IncluyeAnticipo(otra, 1), QString());

    struct Caso
    {
        // The calls are kept as functions so that they run one by one in the loop. The order
        // counts: receipt 1 and payment 1 are accepted the first time and refused the second
        // because of it.
        std::function<QString()> incluye;
        const char *mensaje;
    } casos[] = {
        {[&] { return liq->IncluyeCobrado(l, 7); }, "Recibo seleccionado tiene proveedor."},
        {[&] { return liq->IncluyeCobrado(l, 8); }, "Elija Recibos de la Compañía a liquidar."},
        {[&] { return liq->IncluyeCobrado(l, 9); }, "Recibo seleccionado no esta cobrado."},
        {[&] { return liq->IncluyeCobrado(l, 1); }, ""},
        {[&] { return liq->IncluyeCobrado(l, 1); },
         "Recibo seleccionado ya está incluido en liquidación."},
        {[&] { return liq->IncluyeAnulado(l, 1); }, "Recibo seleccionado no esta anulado."},
        {[&] { return liq->IncluyeAnulado(l, 10); }, ""},
        {[&] { return liq->IncluyePago(l, 2); }, "Pago seleccionado tiene proveedor."},
        {[&] { return liq->IncluyePago(l, 1); }, ""},
        {[&] { return liq->IncluyePago(l, 1); },
         "Pago seleccionado ya está incluido en liquidación."},
        {[&] { return liq->IncluyeAnticipo(l, 1); }, "Anticipo utlizado."},
        {[&] { return liq->IncluyeAnticipo(l, 3); }, "Anticipo seleccionado tiene proveedor."},
        {[&] { return liq->IncluyeAnticipo(l, 4); }, "Anticipo no pertenece a compañía."},
        {[&] { return liq->IncluyeAnticipo(l, 2); }, ""},
    };
    int i = 0;
    for (const Caso &k : casos) {
        SCOPED_TRACE(i++);
        EXPECT_EQ(k.incluye(), QString::fromUtf8(k.mensaje));
    }
    // Each inclusion recomputed the totals.
    const CabeceraLiquidacion c = liq->Lee(l);
    EXPECT_EQ(c.Totales.NC, 1);
    // Only receipt 10 was accepted as cancelled, so 50. The discount is 40, from advance 2 alone,
    // since advance 1 belongs to the other settlement.
    EXPECT_EQ(c.Totales.ATot, eur(50));
    EXPECT_EQ(c.Totales.STot, eur(120));
    EXPECT_EQ(c.Totales.Descuento, eur(40));

    // A settled claim payment is no longer pending.
    app().Base().exec(QStringLiteral("UPDATE SinPag SET SitA = 'L' WHERE Codigo = 1"));
    EXPECT_EQ(liq->IncluyePago(otra, 1),
              QStringLiteral("Seleccione Pagos de Siniestros pendientes de recobrar."));
}

TEST_P(LiquidacionTest, SettlingMarksTheItemsAndPostsTheEntry)
{
    const int l = comprobada();
    // Liquida returns false when it has settled and true when it refuses. A locked record or a
    // database error leaves it as an exception instead.
    ASSERT_FALSE(liq->Liquida(l, cnt()));
    const CabeceraLiquidacion c = liq->Lee(l);
    EXPECT_EQ(c.Sit, "T");
    EXPECT_EQ(c.FeLiq, Fecha(3, 1)); // the creation date when none was given
    // Settling stamps FSitA with the settlement date and keeps the previous one, 1 February, in
    // FecA. Invierte needs that saved date to put the receipt back as it was.
    for (int r : {1, 2, 3}) {
        EXPECT_EQ(sitA(r), "L");
        EXPECT_EQ(fSitA(r), Fecha(3, 1));
        EXPECT_EQ(fecA(r).toDate(), QDate(2025, 2, 1));
    }
    EXPECT_EQ(sitA(5), "B");
    EXPECT_EQ(sitA(4), "C"); // not in the settlement
    EXPECT_EQ(sitPago(1), "L");
    EXPECT_EQ(sitPago(2), "P");

    const auto &k = cnt().Cuentas;
    // Settlement entries are filed under "SCL" with the settlement's code, and payment entries
    // under "SCP" with the code of the payment line.
    const auto a = Asiento("SCL", l);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->titulo, "Liquidación Compañía");
    EXPECT_EQ(a->fecha, Fecha(3, 1));
    // Both sides add up to 1727: 1700 + 27 against 140 + 1087 + 180 + 200 + 120. The 1700 is the
    // 1500 collected plus the 200 cancelled, which the line on CtaRboFactura takes out again. That
    // account is used as it is, not per insurer.
    compruebaLineas("SCL", l,
                    {{cta(k.CtaCiaFactura), "Recibos cobrados y anulados", 1700, 0},
                     {cta(k.CtaCiaRetencion), "Retenciones", 27, 0},
                     {cta(k.CtaCiaAnticipo), "Anticipos", 0, 140},
                     {cta(k.CtaCiaLiquida), "Liquidación", 0, 1087},
                     {cta(k.CtaCiaComision), "Comisiones", 0, 180},
                     {k.CtaRboFactura, "Anulados", 0, 200},
                     {cta(k.CtaCiaSiniestro), "Pagos de siniestros", 0, 120}});
    EXPECT_EQ(CampoCuenta(cta(k.CtaCiaLiquida), "Titulo").toString(), "Aseguradora Norte");
    ExpectTodosCuadran();

    // A settled settlement takes no rows and cannot be settled again.
    EXPECT_EQ(liq->IncluyeCobrado(l, 4),
              QStringLiteral("Imposible continuar. Liquidación no está abierta."));
    EXPECT_TRUE(liq->Liquida(l, cnt()));
    EXPECT_EQ(CuentaAsientos("SCL", l), 1);
}

TEST_P(LiquidacionTest, AnItemChangedAfterTheCheckStopsTheSettling)
{
    const int l = comprobada();
    // Another workstation takes a collection and a claim payment back meanwhile: the
    // settlement's totals count them, so it is refused, naming them, and nothing is written.
    app().Base().exec(QStringLiteral("UPDATE Recibo SET SitA = 'P' WHERE Codigo = 2"));
    app().Base().exec(QStringLiteral("UPDATE SinPag SET SitA = 'X' WHERE Codigo = 1"));
    EXPECT_TRUE(liq->Liquida(l, cnt()));
    // Must be an ASSERT, because last() may not be called on an empty list.
    ASSERT_FALSE(Textos().isEmpty());
    EXPECT_EQ(Textos().last(),
              QStringLiteral("Imposible liquidar. La liquidación tiene elementos que ya no están "
                             "pendientes de liquidar (liquidados en otra liquidación o cambiados "
                             "en otro puesto):\nRecibos nº 2.\nPagos de siniestros nº 1.\n"
                             "Exclúyalos de la liquidación y vuelva a liquidar."));
    // The refusal covers the whole settlement: receipts 1 and 5, which had not changed, also keep
    // their situation.
    EXPECT_EQ(liq->Lee(l).Sit, "P");
    EXPECT_EQ(sitA(2), "P");
    EXPECT_TRUE(fecA(2).isNull());
    EXPECT_EQ(sitPago(1), "X");
    EXPECT_EQ(sitA(1), "C");
    EXPECT_EQ(sitA(5), "A");
    EXPECT_EQ(CuentaAsientos("SCL", l), 0);
    EXPECT_FALSE(cnt().ApuntesPendientes());

    // Excluded, the rest settles.
    for (const auto &[pagina, tabla, campo, item] :
         {std::tuple{PaginaLiquidacion::Cobrados, "CiaLiqCo", "Recibo", 2},
          std::tuple{PaginaLiquidacion::Siniestros, "CiaLiqRB", "Pago", 1}})
        liq->Excluye(l, pagina,
                     app()
                         .Base()
                         .scalar(QStringLiteral("SELECT Codigo FROM %1 WHERE Liq = :l AND %2 = :i")
                                     .arg(QString::fromLatin1(tabla), QString::fromLatin1(campo)),
                                 {{QStringLiteral(":l"), l}, {QStringLiteral(":i"), item}})
                         .toInt());
    // Excluye takes the code of the row inside the settlement, not that of the receipt or payment,
    // hence the lookup above. Receipt 2 then stays "P", as the other workstation left it.
    ASSERT_FALSE(liq->Liquida(l, cnt()));
    EXPECT_EQ(sitA(1), "L");
    EXPECT_EQ(sitA(5), "B");
    EXPECT_EQ(sitA(2), "P");
    ExpectTodosCuadran();
}

TEST_P(LiquidacionTest, ANegativeAmountToSettleDebitsTheSettlementAccount)
{
    recibo({3, "C", 300, 30, 4.5, true, false});
    anticipo(1, 100);
    const int l = liq->Crea(kCia, Fecha(4, 2));
    liq->Prel(l, {});
    const TotalesLiquidacion t = liq->CalculaLiquidacion(l);
    // With only a receipt the insurer collected there is no premium to hand over: 0 - 30
    // commission + 4.5 withholding - 100 advance = -125.5.
    EXPECT_EQ(t.Liquidar(), eur(-125.5));
    ASSERT_FALSE(liq->Liquida(l, cnt()));
    const auto &k = cnt().Cuentas;
    // The amount goes to the debit side as a positive figure, and both sides add up to 130.
    // Concepts with a zero amount, such as the premium, get no line.
    compruebaLineas("SCL", l,
                    {{cta(k.CtaCiaRetencion), "Retenciones", 4.5, 0},
                     {cta(k.CtaCiaAnticipo), "Anticipos", 0, 100},
                     {cta(k.CtaCiaLiquida), "Liquidación", 125.5, 0},
                     {cta(k.CtaCiaComision), "Comisiones", 0, 30}});
    ExpectTodosCuadran();
}

TEST_P(LiquidacionTest, ReversingUndoesTheMarksAndTheEntryAndSettlesAgain)
{
    fixture();
    const int l = liq->Crea(kCia, Fecha(3, 1));
    liq->Prel(l, {});
    liq->CalculaLiquidacion(l);
    ASSERT_FALSE(liq->Liquida(l, cnt()));
    // Reversing is tried from situation "C" and not from the "T" that Liquida leaves, so Invierte
    // must accept it and still return the settlement to "P".
    app().Base().exec(QStringLiteral("UPDATE CiaLiq SET Sit = 'C' WHERE Codigo = :c"),
                      {{QStringLiteral(":c"), l}});

    ASSERT_FALSE(liq->Invierte(l, cnt()));
    EXPECT_EQ(liq->Lee(l).Sit, "P");
    EXPECT_EQ(liq->Lee(l).FeLiq, Fecha(3, 1)); // kept
    EXPECT_EQ(sitA(1), "C");
    EXPECT_EQ(fSitA(1), QDate(2025, 2, 1));
    EXPECT_TRUE(fecA(1).isNull());
    EXPECT_EQ(sitA(5), "A");
    EXPECT_EQ(sitPago(1), "P");
    EXPECT_EQ(CuentaAsientos("SCL", l), 0);
    EXPECT_EQ(d->lee("Anticipo", 1, "Liq").toInt(), l); // advances stay
    ExpectTodosCuadran();

    ASSERT_FALSE(liq->Liquida(l, cnt()));
    EXPECT_EQ(sitA(1), "L");
    // The saved date is again the original one, so settling, reversing and settling again loses
    // nothing.
    EXPECT_EQ(fecA(1).toDate(), QDate(2025, 2, 1));
    EXPECT_EQ(CuentaAsientos("SCL", l), 1);
    ExpectTodosCuadran();
}

TEST_P(LiquidacionTest, ASettleThatFailsHalfWayLeavesNoMarks)
{
    // An insurer without its record: its sub-accounts cannot be made, after the receipts
    // were already marked inside the unit.
    recibo({1, "C", 1000, 100, 15, false, false, 3, 0, 99});
    recibo({5, "A", 200, 0, 0, false, false, 0, 0, 99});
    // Insurer 99 has receipts but no row in Compania, so the build and the totals work and the
    // failure comes only when posting.
    const int l = liq->Crea(99, Fecha(3, 1));
    liq->Prel(l, {});
    liq->CalculaLiquidacion(l);
    EXPECT_TRUE(liq->Liquida(l, cnt()));
    EXPECT_TRUE(Textos().contains(QStringLiteral("Liquidación NO contabilizada.")));
    EXPECT_EQ(liq->Lee(l).Sit, "P");
    // The settlement date, too, is undone with the rest of the unit and does not stay behind on a
    // settlement that is still open.
    EXPECT_FALSE(liq->Lee(l).FeLiq.isValid());
    EXPECT_EQ(sitA(1), "C");
    EXPECT_EQ(sitA(5), "A");
    EXPECT_TRUE(fecA(1).isNull());
    EXPECT_EQ(CuentaAsientos("SCL", l), 0);

    // A closed year refuses before anything is written.
    PonSituacion(kAnio, "C");
    const int m = liq->Crea(kCia, Fecha(3, 1));
    recibo({2, "C", 500, 50, 7.5, false, true});
    liq->Prel(m, {});
    liq->CalculaLiquidacion(m);
    EXPECT_TRUE(liq->Liquida(m, cnt()));
    EXPECT_EQ(sitA(2), "C");
    EXPECT_EQ(liq->Lee(m).Sit, "P");
}

TEST_P(LiquidacionTest, AnItemAnotherWorkstationHoldsStopsTheSettling)
{
    fixture();
    const int l = liq->Crea(kCia, Fecha(3, 1));
    liq->Prel(l, {});
    liq->CalculaLiquidacion(l);
    // A second connection to the same database under another name and user, which is how another
    // workstation looks to the engine.
    db::Database otro(QStringLiteral("DBSEG_OTRO_PUESTO"));
    otro.open(m_env->location());
    otro.setUserName(QStringLiteral("luis"));

    // Another workstation has a receipt, then a claim payment, of the settlement open: the
    // settling stops with its name and leaves nothing marked or posted.
    for (const auto &[tabla, codigo] : {std::pair{"Recibo", 2}, std::pair{"SinPag", 1}}) {
        SCOPED_TRACE(tabla);
        otro.lockRecord(QString::fromLatin1(tabla), QString::number(codigo));
        try {
            liq->Liquida(l, cnt());
            ADD_FAILURE() << "settled an item another workstation holds";
        } catch (const db::RecordLocked &e) {
            // The exception carries the name of the user holding the record, so the message can
            // say who has it.
            EXPECT_EQ(e.user(), QStringLiteral("luis"));
        }
        // Released before the next round; otherwise the settling would stop at the receipt again
        // and the claim payment's lock would never be tested.
        otro.unlockRecord(QString::fromLatin1(tabla), QString::number(codigo));
        EXPECT_EQ(liq->Lee(l).Sit, "P");
        for (int r : {1, 2, 3})
            EXPECT_EQ(sitA(r), "C");
        EXPECT_EQ(sitA(5), "A");
        EXPECT_EQ(sitPago(1), "P");
        EXPECT_EQ(CuentaAsientos("SCL", l), 0);
        EXPECT_FALSE(cnt().ApuntesPendientes());
    }

    // Released, it settles; its own locks are gone once it has committed.
    ASSERT_FALSE(liq->Liquida(l, cnt()));
    EXPECT_EQ(sitA(2), "L");
    EXPECT_EQ(sitPago(1), "L");
    // These two calls are the check themselves: an exception from either, because the settling
    // still held the record, fails the test.
    otro.lockRecord(QStringLiteral("Recibo"), QStringLiteral("2"));
    otro.lockRecord(QStringLiteral("SinPag"), QStringLiteral("1"));
    ExpectTodosCuadran();
}

TEST_P(LiquidacionTest, ASettleFailingInTheMiddleOfAPageLeavesEverythingAsBefore)
{
    fixture();
    const int l = liq->Crea(kCia, Fecha(3, 1));
    liq->Prel(l, {});
    liq->CalculaLiquidacion(l);
    // The second receipt of the page cannot be written: the first one was, inside the unit.
    test::FallaAlActualizar(app().Base(), QStringLiteral("Recibo"), 2);
    EXPECT_THROW(liq->Liquida(l, cnt()), db::SqlError);
    // The unit must be closed when the exception gets out; a transaction left open would swallow
    // whatever the caller did next.
    EXPECT_FALSE(app().Base().inTransaction());
    EXPECT_EQ(liq->Lee(l).Sit, "P");
    for (int r : {1, 2, 3}) {
        EXPECT_EQ(sitA(r), "C");
        EXPECT_EQ(fSitA(r), QDate(2025, 2, 1));
        EXPECT_TRUE(fecA(r).isNull());
    }
    EXPECT_EQ(sitA(5), "A");
    EXPECT_EQ(sitPago(1), "P");
    EXPECT_EQ(CuentaAsientos("SCL", l), 0);
    ExpectTodosCuadran();
}

TEST_P(LiquidacionTest, VerificationReportsReceiptsThatChangedAndKeepsTheirRows)
{
    fixture();
    const int l = liq->Crea(kCia, Fecha(3, 1));
    liq->Prel(l, {});
    // Receipt 1 goes to another insurer and also changes its total, but only the insurer is
    // reported. A changed total alone, as in receipt 2, is not an error.
    app().Base().exec(QStringLiteral("UPDATE Recibo SET Compania = :c, Total = 999 WHERE Codigo "
                                     "= 1"),
                      {{QStringLiteral(":c"), kOtraCia}});
    app().Base().exec(QStringLiteral("UPDATE Recibo SET Total = 555 WHERE Codigo = 2"));
    app().Base().exec(QStringLiteral("DELETE FROM SinPag WHERE Codigo = 1"));
    // Starts as false, the reverse of comprobada(), so that a true can only come from the
    // verification.
    bool errores = false;
    const QStringList lineas = liq->VerificaLiquidacion(l, &errores);
    EXPECT_TRUE(errores);
    // Each section prints its heading even when it has nothing to report, as the cancelled one
    // does here.
    EXPECT_EQ(lineas, QStringList({"- Cobrados --------------------------------",
                                   "ERROR: Recibo Nº 1 no pertenecen a la compañía.",
                                   "- Anulados --------------------------------",
                                   "- Siniestros --------------------------------",
                                   "ERROR: Siniestro Nº 1, Pago Nº 1 no encontrado."}));
    // After the first error of a section no row of it is refreshed.
    EXPECT_EQ(app().Base().scalar("SELECT Total FROM CiaLiqCo WHERE Recibo = 2").toDouble(), 500);
}

TEST_P(LiquidacionTest, DeletingFollowsItsRules)
{
    fixture();
    const int l = liq->Crea(kCia, Fecha(3, 1));
    liq->Prel(l, {});
    // A document linked to the settlement blocks the deletion. MotivoNoEliminar returns the
    // reason, or an empty string when the settlement can be deleted, and the test clears the
    // obstacles one at a time.
    d->inserta("tblDocumento", {{"IDDocumento", 1}, {"IDEnlace", l}, {"IDDocumentoEnlace", 11}});
    EXPECT_TRUE(liq->MotivoNoEliminar(l).startsWith(
        QStringLiteral("Operación cancelada. La liquidación seleccionada está relacionada")));
    app().Base().exec(QStringLiteral("DELETE FROM tblDocumento"));
    // The line is pending ("P") and has no entry, yet it is enough to block the deletion.
    // GuardaLinea replaces the 0 in Codigo with the new code, which EliminaLinea needs afterwards.
    LineaLiquidacion linea{0, l, Fecha(3, 5), "Pago compañía", eur(10), kBanco, "P"};
    ASSERT_FALSE(liq->GuardaLinea(linea, cnt()));
    EXPECT_EQ(liq->MotivoNoEliminar(l),
              QStringLiteral("Imposible eliminar. Liquidación tiene pagos."));
    ASSERT_FALSE(liq->EliminaLinea(linea.Codigo, cnt()));
    app().Base().exec(QStringLiteral("UPDATE CiaLiq SET Sit = 'T' WHERE Codigo = :c"),
                      {{QStringLiteral(":c"), l}});
    EXPECT_EQ(liq->MotivoNoEliminar(l),
              QStringLiteral("Sólo se pueden eliminar liquidacíones abiertas."));
    app().Base().exec(QStringLiteral("UPDATE CiaLiq SET Sit = 'P' WHERE Codigo = :c"),
                      {{QStringLiteral(":c"), l}});

    EXPECT_EQ(liq->MotivoNoEliminar(l), QString());
    liq->Elimina(l);
    EXPECT_FALSE(liq->Existe(l));
    EXPECT_EQ(filas("CiaLiqCo", l), 0);
    EXPECT_EQ(filas("CiaLiqAn", l), 0);
    EXPECT_EQ(filas("CiaLiqRB", l), 0);
    // The advances are set free so that another settlement can take them. The receipts need no
    // undoing, since an open settlement has not marked them.
    EXPECT_EQ(d->lee("Anticipo", 1, "Liq").toInt(), 0);
    EXPECT_EQ(sitA(1), "C");
}

TEST_P(LiquidacionTest, PaymentLinesPostTheirOwnEntries)
{
    const int l = liq->Crea(kCia, Fecha(3, 1));
    // The insurer's settlement account, the same one Liquida credits. Paying 1087 debits it and so
    // clears what settling the fixture would leave there.
    const QString parte = cta(cnt().Cuentas.CtaCiaLiquida);

    LineaLiquidacion pago{0, l, Fecha(3, 5), "Pago compañía", eur(1087), "572-1", "R"};
    ASSERT_FALSE(liq->GuardaLinea(pago, cnt()));
    // GuardaLinea also writes the completed account back into the caller's line, not only into the
    // table.
    EXPECT_EQ(pago.Cuenta, kBanco); // the "-" filled with zeros
    compruebaLineas("SCP", pago.Codigo,
                    {{parte, "Pago compañía", 1087, 0}, {kBanco, "Pago compañía", 0, 1087}});
    EXPECT_EQ(Asiento("SCP", pago.Codigo)->titulo, "Pago compañía");

    LineaLiquidacion cobro{0, l, Fecha(3, 6), "Devolución", eur(-300), kBanco, "R"};
    ASSERT_FALSE(liq->GuardaLinea(cobro, cnt()));
    // A negative amount is money coming back: the sides change places and the figure is posted as
    // a positive 300.
    compruebaLineas("SCP", cobro.Codigo,
                    {{kBanco, "Devolución", 300, 0}, {parte, "Devolución", 0, 300}});
    // Only lines in situation "R" count as paid: 1087 - 300 = 787. When the first goes back to "P"
    // the sum is -300, and deleting the second leaves 0.
    EXPECT_EQ(liq->Lee(l).Totales.Importe, eur(787));

    // Saved again: still one entry; made pending: none, and no longer counted.
    ASSERT_FALSE(liq->GuardaLinea(pago, cnt()));
    EXPECT_EQ(CuentaAsientos("SCP", pago.Codigo), 1);
    pago.Sit = "P";
    ASSERT_FALSE(liq->GuardaLinea(pago, cnt()));
    EXPECT_EQ(CuentaAsientos("SCP", pago.Codigo), 0);
    EXPECT_EQ(liq->Lee(l).Totales.Importe, eur(-300));
    // Rebuilding replaces the line's entry, so there must still be exactly one.
    ASSERT_FALSE(liq->RehaceAsiento(cobro.Codigo, cnt()));
    EXPECT_EQ(CuentaAsientos("SCP", cobro.Codigo), 1);
    ASSERT_FALSE(liq->EliminaLinea(cobro.Codigo, cnt()));
    EXPECT_EQ(CuentaAsientos("SCP", cobro.Codigo), 0);
    EXPECT_EQ(liq->Lee(l).Totales.Importe, eur(0));
    ExpectTodosCuadran();

    // Bad lines are refused with their message and write nothing.
    struct Caso
    {
        // Each case has a single thing wrong, so the message expected does not depend on the order
        // in which GuardaLinea checks the fields.
        Money importe;
        QString cuenta;
        QDate fecha;
        const char *mensaje;
    } casos[] = {
        {eur(0), kBanco, Fecha(3, 5), "Importe incorrecto"},
        {eur(5), "", Fecha(3, 5), "Cuenta incorrecta"},
        {eur(5), "5729999999", Fecha(3, 5), "Subcuenta 5729999999 no existe."},
        {eur(5), kBanco, QDate(2019, 1, 1), "No se puede abrir el ejercicio."},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.mensaje);
        LineaLiquidacion m{0, l, k.fecha, "X", k.importe, k.cuenta, "R"};
        try {
            // A bad line is refused with an exception, unlike the settling, which returns true.
            // ADD_FAILURE catches the case where nothing is thrown.
            liq->GuardaLinea(m, cnt());
            ADD_FAILURE() << "accepted";
        } catch (const db::Error &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(k.mensaje));
        }
    }
    // The one row left is the first payment, still stored as pending; the refund was deleted and
    // none of the bad lines got in.
    EXPECT_EQ(filas("CiaLiqTe", l), 1);
}

// Tests written with TEST_P run only once their suite is instantiated with parameters, so without
// this line none of the above would be executed.
TRAMONTA_APP_TEST_SUITE(LiquidacionTest);

} // namespace
