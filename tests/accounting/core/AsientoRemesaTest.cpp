// The collection entry of a remittance and the entry of a returned charge: what each side
// carries, that every entry balances, and what is left out.

#include "accounting/core/AsientoRemesa.h"
#include "accounting/core/DCnt.h"
#include "support/DatosRemesas.h"

#include "platform/db/Database.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Posts remittances and returned charges through the accounting module and reads the entries back
// by document type and number, SCB for a collection and SDB for a return. The cargo helper writes
// the charges the posting works from, and subRemesa gives the account expected on the other side
// from the bank. The posting calls return false when they went through and true when refused. A
// successful posting is followed by ConfirmaApuntes before its result is read.
class AsientoRemesaTest : public test::RemesaFixture
{
protected:
    // The state in sit decides whether a charge is posted: "C" and "D" are, "P" is not. The
    // mandate is taken from the receipt, so the receipt must exist first.
    void cargo(int remesa, int recibo, double importe, const char *sit)
    {
        d->inserta(QStringLiteral("RecBanD"), {{"RecBan", remesa},
                                               {"Recibo", recibo},
                                               {"IDClienteMandato", MandatoDe(recibo)},
                                               {"Importe", importe},
                                               {"Sit", QString::fromLatin1(sit)},
                                               {"PagoMandato", 0}});
    }
    // Worked out from the configured root account and kSub, so the expectations follow the
    // configuration instead of a fixed number.
    QString subRemesa() { return cnt().SubcuentaTercero(cnt().Cuentas.CtaSubRemesa, kSub); }
};

TEST_P(AsientoRemesaTest, CollectedAndReturnedChargesAgainstTheBankNetOfCharges)
{
    const int rb = Remesa(4);
    app().Base().exec(QStringLiteral("UPDATE RecBan SET Gasto = 2 WHERE Codigo = :c"),
                      {{QStringLiteral(":c"), rb}});
    const int r1 = ReciboBanco({.total = Euros(100)});
    const int r2 = ReciboBanco({.total = Euros(40)});
    const int r3 = ReciboBanco({.total = Euros(25)});
    cargo(rb, r1, 100, "C");
    cargo(rb, r2, 40, "D");
    cargo(rb, r3, 25, "P"); // not in the bank's movement: neither side

    ASSERT_FALSE(ContabilizaRemesa(cnt(), rb));
    cnt().ConfirmaApuntes();
    const auto a = Asiento("SCB", rb);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->titulo, QStringLiteral("Remesa banco %1").arg(rb));
    EXPECT_EQ(a->fecha, QDate(2025, 3, 10));
    // One line for the bank, one for the charges and one per posted charge: 1 + 1 + 2. It is an
    // ASSERT because the checks below index into the lines.
    ASSERT_EQ(a->lineas.size(), 4u);
    EXPECT_EQ(a->lineas[0].cuenta, QString::fromLatin1(kBanco));
    EXPECT_EQ(a->lineas[0].concepto, QStringLiteral("Recibos cobrados"));
    // 100 + 40 collected, less 2 of charges, gives 138. With the 2 on the next line the debits
    // reach 140, the same as the two credits. Counting the "P" charge of 25 would have given 163.
    EXPECT_EQ(a->lineas[0].d, Euros(138));
    EXPECT_EQ(a->lineas[1].cuenta, QStringLiteral("6260000001"));
    EXPECT_EQ(a->lineas[1].concepto, QStringLiteral("Gatos"));
    EXPECT_EQ(a->lineas[1].d, Euros(2));
    EXPECT_EQ(a->lineas[2].cuenta, subRemesa());
    EXPECT_EQ(a->lineas[2].concepto, QStringLiteral("Rbo. Nº%1").arg(r1));
    EXPECT_EQ(a->lineas[2].h, Euros(100));
    // The "D" charge is credited here just like the collected one; its return is the business of
    // the separate SDB entry.
    EXPECT_EQ(a->lineas[3].h, Euros(40));
    // The reference is the type and number cut to 8 characters: remittance 12 gives SCB12, and
    // 123456 would give SCB12345.
    for (const auto &l : a->lineas)
        EXPECT_EQ(l.doc, QStringLiteral("SCB%1").arg(rb).left(8));
    // The charges account carries the title of the bank it belongs to.
    EXPECT_EQ(CampoCuenta(QStringLiteral("6260000001"), QStringLiteral("Titulo")),
              CampoCuenta(QString::fromLatin1(kBanco), QStringLiteral("Titulo")));
    ExpectTodosCuadran();

    // Posting again replaces the entry.
    ASSERT_FALSE(ContabilizaRemesa(cnt(), rb));
    cnt().ConfirmaApuntes();
    EXPECT_EQ(CuentaAsientos("SCB", rb), 1);
    ExpectTodosCuadran();
}

// A remittance of thousands of charges: its entry (a line per charge) is written and taken
// back whole, however many values its statements bind, and the balances follow.
TEST_P(AsientoRemesaTest, EntryOfThousandsOfChargesIsPostedAndTakenBack)
{
    const int rb = Remesa(4);
    const int r1 = ReciboBanco({.total = Euros(1)});
    // One statement makes the 6000 rows: the recursion starts at 1 and adds a row while i is below
    // 6000, so the last is 6000. They all share one receipt and amount to 1 each.
    app().Base().exec(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                       "WHERE i < 6000) INSERT INTO RecBanD (RecBan, Recibo, IDClienteMandato, "
                       "Importe, Sit, PagoMandato) SELECT :rb, :r, :m, 1, 'C', 0 FROM n"),
        {{QStringLiteral(":rb"), rb},
         {QStringLiteral(":r"), r1},
         {QStringLiteral(":m"), MandatoDe(r1)}});
    ASSERT_FALSE(ContabilizaRemesa(cnt(), rb));
    cnt().ConfirmaApuntes();
    const auto a = Asiento("SCB", rb);
    ASSERT_TRUE(a.has_value());
    // 6000 credits and a single bank line. No charges were set on this remittance, so there is no
    // line for them.
    EXPECT_EQ(a->lineas.size(), 6001u);
    // D3 and H3 are the debit and credit totals of month 3, where the entry of 10 March falls.
    EXPECT_EQ(CampoCuenta(QString::fromLatin1(kBanco), QStringLiteral("D3")).toDouble(), 6000.0);
    EXPECT_EQ(CampoCuenta(subRemesa(), QStringLiteral("H3")).toDouble(), 6000.0);
    ExpectTodosCuadran();

    ASSERT_FALSE(cnt().EliminaAsientoDocumento(QStringLiteral("SCB"), rb, QDate(2025, 3, 10)));
    cnt().ConfirmaApuntes();
    EXPECT_FALSE(Asiento("SCB", rb).has_value());
    // Deleting the lines is not enough: the monthly totals stored in the accounts must come back
    // down too.
    EXPECT_EQ(CampoCuenta(QString::fromLatin1(kBanco), QStringLiteral("D3")).toDouble(), 0.0);
    EXPECT_EQ(CampoCuenta(subRemesa(), QStringLiteral("H3")).toDouble(), 0.0);
}

// A save posts inside its unit of work, which may be dated in any year whose books exist,
// however long since those books were last opened (20/03/2024 with 2025 working, 05/01/2027
// in December); a year without books gets its message and nothing is written.
TEST_P(AsientoRemesaTest, PostingsInsideASaveReachAnyYearWhoseBooksExist)
{
    // Books are made for 2024 and 2027 only; 2023 is left without any for the refusal at the end.
    CreaEjercicio(2024);
    CreaEjercicio(2027);
    const int rb = Remesa(4, QDate(2024, 3, 20));
    const int r1 = ReciboBanco({.total = Euros(100)});
    cargo(rb, r1, 100, "C");
    const QString banco = QString::fromLatin1(kBanco);
    // One posting to try: its name, which is also written as the remittance's title, the date it
    // is posted on, the call, and the document type and number its entry is found under.
    struct Caso
    {
        const char *nombre;
        QDate fecha;
        std::function<bool(const QDate &)> contabiliza;
        const char *td;
        int nd;
    };
    // The dates alternate between 2024 and 2027, so both directions from the working year are
    // tried twice. The remittance is dated 2024 but posted with an explicit 2027 date, and that is
    // the year its entry is looked for in.
    const Caso casos[] = {
        {"recibo", QDate(2024, 3, 20),
         [&](const QDate &f) {
             return cnt().ContabilizaRecibo(r1, kCia, 0, kSub, 0, f, Euros(100), false, true);
         },
         "SRC", r1},
        {"remesa", QDate(2027, 1, 5),
         [&](const QDate &f) { return ContabilizaRemesa(cnt(), rb, f, banco, Money()); }, "SCB",
         rb},
        {"liquidación", QDate(2024, 3, 20),
         [&](const QDate &f) {
             // 100 against 10 + 90, so the entry balances.
             return cnt().ContabilizaLiqCompania(7, kCia, f, Euros(100), Money(), Money(),
                                                 Euros(10), Money(), Euros(90), Money());
         },
         "SCL", 7},
        {"pago", QDate(2027, 1, 5),
         [&](const QDate &f) {
             return cnt().ContabilizaTesLiqCompania(8, kCia, f, QStringLiteral("Pago"), banco,
                                                    Euros(90));
         },
         "SCP", 8},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // The working year's books are the open ones, as between two saves.
        ASSERT_FALSE(cnt().ActivaEjercicioFecha(false, Fecha(1, 1)));
        {
            // Opened before the posting, so that the change of year happens inside the unit of
            // work, after a write of its own.
            db::Transaction t(app().Base());
            app().Base().exec(
                QStringLiteral("UPDATE RecBan SET Titulo = :t WHERE Codigo = :c"),
                {{QStringLiteral(":t"), QString::fromUtf8(c.nombre)}, {QStringLiteral(":c"), rb}});
            ASSERT_FALSE(c.contabiliza(c.fecha)) << Textos().join(QLatin1Char('\n')).toStdString();
            // Confirmed before the commit, so that the entry and the title are saved together.
            cnt().ConfirmaApuntes();
            t.commit();
        }
        EXPECT_EQ(CuentaAsientos(QString::fromLatin1(c.td), c.nd, c.fecha.year()), 1);
        ExpectTodosCuadran(c.fecha.year());
    }
    // The title of the last case shows that its unit was committed, and is the value the refused
    // save below must leave in place.
    EXPECT_EQ(Campo("RecBan", "Codigo", rb, "Titulo").toString(), QStringLiteral("pago"));

    // A year without books: the message, and the save's own write goes with the unit.
    ASSERT_FALSE(cnt().ActivaEjercicioFecha(false, Fecha(1, 1)));
    {
        // This unit is never committed, so leaving the block undoes the update to 'x'.
        db::Transaction t(app().Base());
        app().Base().exec(QStringLiteral("UPDATE RecBan SET Titulo = 'x' WHERE Codigo = :c"),
                          {{QStringLiteral(":c"), rb}});
        EXPECT_TRUE(cnt().ContabilizaRecibo(r1, kCia, 0, kSub, 0, QDate(2023, 6, 1), Euros(100),
                                            false, true));
    }
    EXPECT_EQ(Textos().last(), QStringLiteral("Ejercicio contable 2023 no existe."));
    EXPECT_EQ(Campo("RecBan", "Codigo", rb, "Titulo").toString(), QStringLiteral("pago"));
}

TEST_P(AsientoRemesaTest, NothingCollectedOrMissingRemittancePostsNothing)
{
    const int rb = Remesa(4);
    cargo(rb, ReciboBanco(), 100, "P");
    // Having nothing to post is not a refusal: the call returns false and no entry is written.
    EXPECT_FALSE(ContabilizaRemesa(cnt(), rb));
    cnt().ConfirmaApuntes();
    EXPECT_EQ(CuentaAsientos("SCB", rb), 0);
    // A remittance that does not exist returns true, yet adds no message, as the next check shows.
    EXPECT_TRUE(ContabilizaRemesa(cnt(), 999));
    EXPECT_TRUE(Textos().isEmpty());
}

TEST_P(AsientoRemesaTest, ReturnedChargeDebitsSubAgentAndChargesCreditsTheBank)
{
    ASSERT_FALSE(ContabilizaRemesaDevuelta(cnt(), 7, kSub, QStringLiteral("Rbo nº 3"),
                                           QString::fromLatin1(kBanco), QDate(2025, 4, 2),
                                           Euros(60), Euros(3)));
    cnt().ConfirmaApuntes();
    const auto a = Asiento("SDB", 7);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->titulo, QStringLiteral("Remesa recibos banco - Devuelto"));
    ASSERT_EQ(a->lineas.size(), 3u);
    EXPECT_EQ(a->lineas[0].cuenta, subRemesa());
    EXPECT_EQ(a->lineas[0].d, Euros(60));
    EXPECT_EQ(a->lineas[1].cuenta, QStringLiteral("6260000001"));
    EXPECT_EQ(a->lineas[1].d, Euros(3));
    EXPECT_EQ(a->lineas[2].cuenta, QString::fromLatin1(kBanco));
    // The returned 60 plus 3 of charges leave the bank: 60 + 3 = 63, equal to the two debits. The
    // sides are the reverse of a collection's.
    EXPECT_EQ(a->lineas[2].h, Euros(63));
    for (const auto &l : a->lineas)
        EXPECT_EQ(l.concepto, QStringLiteral("Rbo nº 3"));
    ExpectTodosCuadran();

    // A return of nothing takes the entry away.
    ASSERT_FALSE(ContabilizaRemesaDevuelta(cnt(), 7, kSub, QStringLiteral("Rbo nº 3"),
                                           QString::fromLatin1(kBanco), QDate(2025, 4, 2), Money(),
                                           Money()));
    cnt().ConfirmaApuntes();
    // Posting document 7 again with zero amounts removes its entry and does not leave one with
    // empty lines.
    EXPECT_EQ(CuentaAsientos("SDB", 7), 0);
}

TEST_P(AsientoRemesaTest, ClosedYearRefusesWithItsMessage)
{
    const int rb = Remesa(4);
    cargo(rb, ReciboBanco(), 100, "C");
    // The year is closed only after the remittance and its charge are in place, so the posting is
    // what meets the closed year.
    PonSituacion(kAnio, QStringLiteral("C"));
    EXPECT_TRUE(ContabilizaRemesa(cnt(), rb));
    EXPECT_EQ(CuentaAsientos("SCB", rb), 0);
    // Stops here if there is no message, since last() must not be called on an empty list.
    ASSERT_FALSE(Textos().isEmpty());
    EXPECT_TRUE(Textos().last().contains(QStringLiteral("Cerrado")));
}

TRAMONTA_APP_TEST_SUITE(AsientoRemesaTest);

} // namespace
