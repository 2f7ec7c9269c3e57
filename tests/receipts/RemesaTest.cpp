// The remittance rules without the window: which receipts may be charged, the collection
// pass, excluding and changing charges, the selection, the SEPA sequence types and the
// bank's answer on a charge with its return entry.

#include "receipts/Remesa.h"
#include "accounting/core/DCnt.h"
#include "core/DApp.h"
#include "support/DatosRemesas.h"

#include <gtest/gtest.h>

namespace {

using test::ReciboBancoPrueba;

// Fixture for the remittance rules. The helpers read one stored column at a time with a new query,
// so an assertion sees what a rule wrote to the database and not what an object still holds in
// memory.
class RemesaTest : public test::RemesaFixture
{
protected:
    // Gives a new TRemesa on each call, so no state passes from one rule to the next except
    // through the database. The fixed hoy, 20 March 2025, keeps results that depend on the current
    // day the same on every run.
    TRemesa reglas()
    {
        TRemesa r(app().Base(), &cnt());
        r.hoy = QDate(2025, 3, 20);
        return r;
    }
    QVariant recibo(int r, const char *campo)
    {
        return Campo("Recibo", "Codigo", r, QString::fromLatin1(campo));
    }
    QVariant cargo(int c, const char *campo)
    {
        return Campo("RecBanD", "Codigo", c, QString::fromLatin1(campo));
    }
    // Goes through Money so that amounts are compared as Money and not as raw doubles.
    Money cobrado(int r) { return Money::fromDouble(recibo(r, "Cobrado").toDouble()); }
};

// Each case spoils one condition of a receipt and expects the message for that condition. A valid
// receipt is then charged, and at the end the remittance itself is closed to changes.
TEST_P(RemesaTest, IncludeRefusesWhatCannotBeCharged)
{
    // One remittance serves all the cases: a refusal must leave it without charges, which is
    // checked once after the loop.
    const int rb = Remesa(kSepaCore);
    struct Caso
    {
        const char *nombre;
        ReciboBancoPrueba recibo;
        // A change made by SQL once the receipt exists, for conditions the case does not set
        // through the receipt's own fields. It gets the receipt's code.
        std::function<void(int)> despues;
        const char *mensaje;
    };
    // The text is captured by value because the returned function is called later, when the
    // argument of this call is gone.
    auto sql = [this](const QString &s) {
        return [this, s](int r) { app().Base().exec(s, {{QStringLiteral(":c"), r}}); };
    };
    const std::vector<Caso> casos{
        {"otro tipo",
         {.tipo = kSepaB2B},
         {},
         "Mandato bancario asignado en póliza no es válido para esta remesa."},
        {"cancelado",
         {.cancelado = true},
         {},
         "Mandato bancario asignado en póliza está cancelado."},
        {"sin saldo",
         {},
         sql(QStringLiteral("UPDATE Recibo SET Cobrado = Total WHERE Codigo = :c")),
         "Recibo no tiene saldo pendiente."},
        {"no pendiente",
         {},
         sql(QStringLiteral("UPDATE Recibo SET SitS = 'C' WHERE Codigo = :c")),
         "Recibo NO está pendiente."},
        {"cobro compañía",
         {.cobCia = true},
         {},
         "Recibo cobro compañía no se puede incluir en remesa de banco."},
        {"no banco", {.cobBan = false}, {}, "Recibo no es cobro remesa banco."},
        {"sin mandato",
         {},
         sql(QStringLiteral("UPDATE Poliza SET IDClienteMandato = 0 WHERE Codigo = "
                            "(SELECT Poliza FROM Recibo WHERE Codigo = :c)")),
         "No se puede incluir este recibo en remesa."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // A new receipt for each case, so the change made for one cannot cause the refusal of the
        // next.
        const int r = ReciboBanco(c.recibo);
        // Cases without a later change hold an empty std::function, and calling that would throw.
        if (c.despues)
            c.despues(r);
        // Incluye answers with the reason for the refusal, or with an empty string when the charge
        // was added. Comparing the whole text shows that the intended condition refused the
        // receipt and not another one.
        EXPECT_EQ(reglas().Incluye(rb, r), QString::fromUtf8(c.mensaje));
    }
    EXPECT_TRUE(Cargos(rb).isEmpty());

    const int ok = ReciboBanco({.total = Euros(80)});
    // A payment on account lowers what can be charged: 80 less 30 leaves a charge of 50.
    app().Base().exec(QStringLiteral("UPDATE Recibo SET Entrega = 30 WHERE Codigo = :c"),
                      {{QStringLiteral(":c"), ok}});
    EXPECT_EQ(reglas().Incluye(rb, ok), QString());
    ASSERT_EQ(Cargos(rb).size(), 1);
    EXPECT_EQ(cargo(Cargos(rb)[0], "Importe").toDouble(), 50.0);
    // A new charge starts pending, whatever is collected later by the collection pass.
    EXPECT_EQ(cargo(Cargos(rb)[0], "Sit").toString(), QStringLiteral("P"));
    EXPECT_EQ(cargo(Cargos(rb)[0], "IDClienteMandato").toInt(), MandatoDe(ok));

    // Sent (E) and finished (T) remittances refuse both adding and removing. The receipt offered
    // is new and chargeable, so only the remittance's state can refuse it.
    for (const char *sit : {"E", "T"}) {
        app().Base().exec(
            QStringLiteral("UPDATE RecBan SET Sit = :s WHERE Codigo = :c"),
            {{QStringLiteral(":s"), QString::fromLatin1(sit)}, {QStringLiteral(":c"), rb}});
        const QString m = reglas().Incluye(rb, ReciboBanco());
        EXPECT_EQ(m, QString::fromUtf8(
                         sit[0] == 'E' ? "Remesa enviada al cobro. No se pueden incluir recibos."
                                       : "Remesa terminada. No se pueden incluir recibos."));
        // The charge added above is still there in both rounds, because each exclusion is refused.
        EXPECT_EQ(reglas().Excluye(Cargos(rb)[0]),
                  QString::fromUtf8(sit[0] == 'E'
                                        ? "Remesa enviada al cobro. No se pueden excluir recibos."
                                        : "Remesa terminada. No se pueden excluir recibos."));
    }
}

// Five charges on four receipts go through one collection pass: a full one, a partial one, two on
// the same receipt and one larger than the balance left.
TEST_P(RemesaTest, CollectionPassCollectsOnceAndSkipsWhatNoLongerFits)
{
    // With LiqDia at 30 the insurer's side is dated 30 days after the effect date: 1 March plus 30
    // days is 31 March.
    app().Base().exec(QStringLiteral("UPDATE Compania SET LiqDia = 30 WHERE Codigo = :c"),
                      {{QStringLiteral(":c"), kCia}});
    const int rb = Remesa(kSepaCore);
    const int entero = ReciboBanco({.total = Euros(100)});
    const int parcial = ReciboBanco({.total = Euros(100)});
    const int doble = ReciboBanco({.total = Euros(60)});
    const int menguado = ReciboBanco({.total = Euros(70)});
    // The receipt in doble goes in twice without refusal: a pending charge does not lower the
    // balance, only its collection does.
    for (int r : {entero, parcial, doble, doble, menguado})
        ASSERT_EQ(reglas().Incluye(rb, r), QString());
    // The checks below rely on charges being listed in the order they were included: c[0] entero,
    // c[1] parcial, c[2] and c[3] doble, c[4] menguado.
    QList<int> c = Cargos(rb);
    ASSERT_EQ(reglas().ModificaImporte(c[1], QStringLiteral("40")), QString());
    // A payment on account after the charge was added leaves less than the charge.
    app().Base().exec(QStringLiteral("UPDATE Recibo SET Entrega = 10 WHERE Codigo = :c"),
                      {{QStringLiteral(":c"), menguado}});

    reglas().PasoCobro(rb);

    EXPECT_EQ(recibo(entero, "SitS").toString(), QStringLiteral("C"));
    // The client's side takes 10 March and not the 20 March set in hoy.
    EXPECT_EQ(recibo(entero, "FSitS").toDate(), QDate(2025, 3, 10));
    EXPECT_EQ(recibo(entero, "SitA").toString(), QStringLiteral("C"));
    EXPECT_EQ(recibo(entero, "FSitA").toDate(), QDate(2025, 3, 31)); // effect + LiqDia, after today
    EXPECT_EQ(cobrado(entero), Euros(100));
    EXPECT_EQ(cargo(c[0], "Sit").toString(), QStringLiteral("C"));

    // The charge of 40 is collected in full, but 60 of the 100 are still owed, so the receipt
    // stays pending while its charge does not.
    EXPECT_EQ(recibo(parcial, "SitS").toString(), QStringLiteral("P"));
    EXPECT_EQ(cobrado(parcial), Euros(40));
    EXPECT_EQ(cargo(c[1], "Sit").toString(), QStringLiteral("C"));

    // The first charge uses up the balance of 60. The second finds nothing left and stays pending,
    // so the receipt is not collected twice.
    EXPECT_EQ(cobrado(doble), Euros(60));
    EXPECT_EQ(cargo(c[2], "Sit").toString(), QStringLiteral("C"));
    EXPECT_EQ(cargo(c[3], "Sit").toString(), QStringLiteral("P"));

    // The balance is 70 less 10, that is 60, below the charge of 70. The charge is skipped whole
    // and not collected in part.
    EXPECT_EQ(cobrado(menguado), Money());
    EXPECT_EQ(cargo(c[4], "Sit").toString(), QStringLiteral("P"));
    // The two skipped charges, c[3] and c[4], keep the remittance from being finished.
    EXPECT_EQ(reglas().CompruebaTerminar(rb),
              QString::fromUtf8("No se puede terminar remesa, existen recibos pendientes."));
    // A remittance without charges is refused too, with a message of its own.
    EXPECT_EQ(reglas().CompruebaTerminar(Remesa(kSepaCore)),
              QString::fromUtf8("No se puede terminar remesa, no se han incluido recibos."));

    const TotalesRemesa t = reglas().Totales(rb);
    // Charges are counted, not receipts: the receipt charged twice counts as two.
    EXPECT_EQ(t.numero, 5);
    // The total takes in pending charges as well, 330 in all, while the collected part is 100 + 40
    // + 60 = 200.
    EXPECT_EQ(t.total, Euros(100 + 40 + 60 + 60 + 70));
    EXPECT_EQ(t.cobrado, Euros(200));
    EXPECT_EQ(t.devuelto, Money());

    // Excluding a collected charge gives its amount back and the charge date to the sides.
    ASSERT_EQ(reglas().Excluye(c[0]), QString());
    EXPECT_EQ(cobrado(entero), Money());
    EXPECT_EQ(recibo(entero, "SitS").toString(), QStringLiteral("P"));
    EXPECT_EQ(recibo(entero, "FSitS").toDate(), QDate(2025, 3, 1));
    EXPECT_EQ(recibo(entero, "SitA").toString(), QStringLiteral("P"));
    EXPECT_EQ(Cargos(rb).size(), 4);
}

// A single charge goes through all the cases, so queda is the amount stored after each one. The
// refused texts come first and must leave the 100 untouched.
TEST_P(RemesaTest, ChangedAmountMustBeAPositiveAmountWithinTheBalance)
{
    const int rb = Remesa(kSepaCore);
    ASSERT_EQ(reglas().Incluye(rb, ReciboBanco({.total = Euros(100)})), QString());
    const int c = Cargos(rb)[0];
    // Amounts are typed with a decimal comma. The order matters: the last case raises the charge
    // from 99.5 back to 100, which shows that the limit is the receipt's balance and not the
    // charge's present amount.
    const struct
    {
        const char *texto, *mensaje;
        double queda;
    } casos[] = {
        {"abc", "Importe no válido.", 100},
        {"100,01", "Importe no puede ser mayor que el saldo pendiente.", 100},
        {"0", "Importe debe ser mayor que cero.", 100},
        {"-5", "Importe debe ser mayor que cero.", 100},
        {"99,5", "", 99.5},
        {"100", "", 100},
    };
    for (const auto &k : casos) {
        SCOPED_TRACE(k.texto);
        EXPECT_EQ(reglas().ModificaImporte(c, QString::fromLatin1(k.texto)),
                  QString::fromUtf8(k.mensaje));
        EXPECT_EQ(cargo(c, "Importe").toDouble(), k.queda);
    }
}

// Receipts of several kinds are created once and then selected into one remittance after another
// with different criteria. A receipt can be selected again because nothing here is collected.
TEST_P(RemesaTest, SelectionAddsPendingBalancesByTheBoundCriteria)
{
    const int rb = Remesa(kSepaCore);
    const int produccion = ReciboBanco({.total = Euros(10)});
    const int cartera = ReciboBanco({.total = Euros(20), .tipRec = QStringLiteral("C")});
    const int extorno = ReciboBanco({.total = Euros(30), .tipRec = QStringLiteral("E")});
    const int pagado = ReciboBanco({.total = Euros(40)});
    // Only the collected amount changes, not the receipt's state, so the selection still reads
    // this receipt and the balance check then leaves it out.
    app().Base().exec(QStringLiteral("UPDATE Recibo SET Cobrado = 40 WHERE Codigo = :c"),
                      {{QStringLiteral(":c"), pagado}});
    const int otroTipo = ReciboBanco({.tipo = kSepaB2B});
    const int otraEntidad = ReciboBanco({.total = Euros(50)});
    // The entity belongs to the policy, so it is changed there and reached through the receipt.
    app().Base().exec(
        QStringLiteral("UPDATE Poliza SET Entidad = 49 WHERE Codigo = (SELECT Poliza FROM Recibo "
                       "WHERE Codigo = :c)"),
        {{QStringLiteral(":c"), otraEntidad}});
    Q_UNUSED(extorno);
    Q_UNUSED(otroTipo);

    auto recibos = [&](int remesa) {
        QList<int> l;
        for (int c : Cargos(remesa))
            l << cargo(c, "Recibo").toInt();
        // Sorted so that the comparison does not depend on the order in which the selection added
        // them. The expected lists are in order of creation, so they count on codes that rise.
        std::sort(l.begin(), l.end());
        return l;
    };
    int pasos = 0;
    // The result is the number of charges added, while the callback runs for each receipt read:
    // four read, three added. The receipt of type E and the one with the other mandate type are
    // not read at all.
    EXPECT_EQ(reglas().AnadeSeleccion(rb, CondicionRecibosRemesa({}), [&](int, int) { ++pasos; }),
              3);
    EXPECT_EQ(recibos(rb), (QList<int>{produccion, cartera, otraEntidad}));
    EXPECT_EQ(pasos, 4); // the receipt without balance is read too

    const int rb2 = Remesa(kSepaCore);
    // With production and supplements switched off, just the receipt of type C is left.
    EXPECT_EQ(reglas().AnadeSeleccion(
                  rb2, CondicionRecibosRemesa({.produccion = false, .suplementos = false})),
              1);
    EXPECT_EQ(recibos(rb2), QList<int>{cartera});

    const int rb3 = Remesa(kSepaCore);
    // The entity is typed with leading zeros and still matches the 49 stored on the policy.
    EXPECT_EQ(
        reglas().AnadeSeleccion(rb3, CondicionRecibosRemesa({.entidad = QStringLiteral("0049")})),
        1);
    EXPECT_EQ(recibos(rb3), QList<int>{otraEntidad});

    // Text typed into the entity never reaches the statement as SQL.
    const int rb4 = Remesa(kSepaCore);
    // The answer is -1, not 0, when the criteria find no receipt. The remittance stays empty, so
    // the same one can be used for the next two selections.
    EXPECT_EQ(reglas().AnadeSeleccion(
                  rb4, CondicionRecibosRemesa({.entidad = QStringLiteral("1' OR '1'='1")})),
              -1);
    EXPECT_EQ(
        reglas().AnadeSeleccion(rb4, CondicionRecibosRemesa({.efectoDesde = QDate(2026, 1, 1)})),
        -1);
    // The upper date is inclusive: the receipts take effect on 1 March itself and are still found.
    EXPECT_EQ(
        reglas().AnadeSeleccion(
            rb4, CondicionRecibosRemesa({.compania = kCia, .efectoHasta = QDate(2025, 3, 1)})),
        3);
}

// The sequence type of a charge depends on the mandate's own setting and on the charges it has
// already had, in the same remittance or in an earlier one.
TEST_P(RemesaTest, SequenceTypesFollowEachMandateAcrossRemittances)
{
    const int rb = Remesa(kSepaCore);
    const int r1 = ReciboBanco({.tipoPago = 2});
    const int m = MandatoDe(r1);
    // Shares the mandate of r1, so one remittance holds two charges of the same mandate: the first
    // gets 2 and the second 3.
    const int r2 = ReciboBanco({.mandato = m});
    const int unico = ReciboBanco({.tipoPago = 1});
    const int sinTipo = ReciboBanco({.tipoPago = 0});
    for (int r : {r1, r2, unico, sinTipo})
        ASSERT_EQ(reglas().Incluye(rb, r), QString());
    reglas().AsignaTiposSecuencia(rb);
    QList<int> c = Cargos(rb);
    EXPECT_EQ(cargo(c[0], "PagoMandato").toInt(), 2); // FRST
    EXPECT_EQ(cargo(c[1], "PagoMandato").toInt(), 3); // RCUR
    EXPECT_EQ(cargo(c[2], "PagoMandato").toInt(), 1); // OOFF
    EXPECT_EQ(cargo(c[3], "PagoMandato").toInt(), 0); // nothing to give

    // A later remittance of the same mandates.
    const int rb2 = Remesa(kSepaCore);
    // The first remittance was never collected, yet this charge gets 3: having been given a type
    // there is enough for the mandate to count as used.
    const int r3 = ReciboBanco({.mandato = m});
    // A mandate of type 1 keeps 1 on a second use and does not move on to 3.
    const int unico2 = ReciboBanco({.mandato = MandatoDe(unico)});
    ASSERT_EQ(reglas().Incluye(rb2, r3), QString());
    ASSERT_EQ(reglas().Incluye(rb2, unico2), QString());
    reglas().AsignaTiposSecuencia(rb2);
    c = Cargos(rb2);
    EXPECT_EQ(cargo(c[0], "PagoMandato").toInt(), 3);
    EXPECT_EQ(cargo(c[1], "PagoMandato").toInt(), 1);
    EXPECT_EQ(reglas().SiguienteTipoSecuencia(m, 2), 3);
    EXPECT_EQ(TextoPagoMandato(2), QStringLiteral("Primero"));

    // Norma 19 remittances have none.
    const int n19 = Remesa(kNorma19);
    // The receipt must have the remittance's own type, otherwise Incluye would refuse it.
    ASSERT_EQ(reglas().Incluye(n19, ReciboBanco({.tipo = kNorma19})), QString());
    reglas().AsignaTiposSecuencia(n19);
    EXPECT_EQ(cargo(Cargos(n19)[0], "PagoMandato").toInt(), 0);
}

// Takes one charge from collected to returned, changes the return's costs and collects it again. A
// second charge is returned without ever having been collected, and is then excluded.
TEST_P(RemesaTest, ReturnedChargeUndoesTheCollectionAndPostsItsEntry)
{
    const int rb = Remesa(kSepaCore);
    const int r = ReciboBanco({.total = Euros(60)});
    ASSERT_EQ(reglas().Incluye(rb, r), QString());
    const int c = Cargos(rb)[0];
    reglas().PasoCobro(rb);
    ASSERT_EQ(recibo(r, "SitS").toString(), QStringLiteral("C"));

    // CambiaEstadoCargo answers true when it changed something. The last two arguments are the
    // return date and the bank's charges for it.
    ASSERT_TRUE(reglas().CambiaEstadoCargo(c, QStringLiteral("D"), QDate(2025, 4, 2), Euros(3)));
    EXPECT_EQ(cargo(c, "Sit").toString(), QStringLiteral("D"));
    EXPECT_EQ(cargo(c, "FecDev").toDate(), QDate(2025, 4, 2));
    EXPECT_EQ(cobrado(r), Money());
    EXPECT_EQ(recibo(r, "SitS").toString(), QStringLiteral("P"));
    EXPECT_EQ(recibo(r, "FSitS").toDate(), QDate(2025, 3, 1)); // back to the effect date
    EXPECT_EQ(recibo(r, "SitA").toString(), QStringLiteral("P"));
    // The entry is found by the charge's code and not the receipt's, so each returned charge has
    // its own.
    auto a = Asiento("SDB", c);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->lineas.size(), 3u);
    EXPECT_EQ(a->lineas[0].concepto, QStringLiteral("Rbo nº %1").arg(r));
    // The last line carries the returned amount plus the bank's charges: 60 + 3 = 63.
    EXPECT_EQ(a->lineas[2].h, Euros(63));

    // Only the return's charges changed: stored, and the entry follows.
    ASSERT_TRUE(reglas().CambiaEstadoCargo(c, QStringLiteral("D"), QDate(2025, 4, 2), Euros(5)));
    EXPECT_EQ(Asiento("SDB", c)->lineas[2].h, Euros(65));
    // The same state, date and charges once more: there is nothing to change, so the answer is
    // false.
    EXPECT_FALSE(reglas().CambiaEstadoCargo(c, QStringLiteral("D"), QDate(2025, 4, 2), Euros(5)));
    // A returned charge stays in the remittance's total, beside its returned amount.
    const TotalesRemesa t = reglas().Totales(rb);
    EXPECT_EQ(t.numero, 1);
    EXPECT_EQ(t.total, Euros(60));
    EXPECT_EQ(t.cobrado, Money());
    EXPECT_EQ(t.devuelto, Euros(60));

    // Collected after all: the amount counts again and the entry goes.
    ASSERT_TRUE(reglas().CambiaEstadoCargo(c, QStringLiteral("C"), QDate(2025, 4, 2), Money()));
    EXPECT_EQ(cobrado(r), Euros(60));
    EXPECT_EQ(recibo(r, "SitS").toString(), QStringLiteral("C"));
    // The date is again the 10 March that collection gives, not the 2 April passed in the call,
    // and the return date is cleared.
    EXPECT_EQ(recibo(r, "FSitS").toDate(), QDate(2025, 3, 10));
    EXPECT_TRUE(cargo(c, "FecDev").isNull());
    EXPECT_EQ(CuentaAsientos("SDB", c), 0);
    ExpectTodosCuadran();

    // A pending charge returned keeps the receipt's collected amount.
    const int r2 = ReciboBanco({.total = Euros(20)});
    ASSERT_EQ(reglas().Incluye(rb, r2), QString());
    // The first charge is still in the remittance, so the new one comes second.
    const int c2 = Cargos(rb)[1];
    ASSERT_TRUE(reglas().CambiaEstadoCargo(c2, QStringLiteral("D"), QDate(), Money()));
    EXPECT_EQ(cargo(c2, "FecDev").toDate(), QDate(2025, 3, 20)); // today when none is given
    // Nothing had been collected, so nothing may be taken off: subtracting the 20 here would leave
    // the receipt at -20.
    EXPECT_EQ(cobrado(r2), Money());
    // The return has no bank charges but still needs its entry.
    EXPECT_EQ(CuentaAsientos("SDB", c2), 1);

    // Excluding a returned charge takes its entry away.
    ASSERT_EQ(reglas().Excluye(c2), QString());
    EXPECT_EQ(CuentaAsientos("SDB", c2), 0);
    ExpectTodosCuadran();
}

// ExcluyeTodos works charge by charge and does not restore those already removed when a later one
// is refused.
TEST_P(RemesaTest, ExcludeAllStopsAtACollectedChargeWhoseReceiptIsNot)
{
    const int rb = Remesa(kSepaCore);
    const int r1 = ReciboBanco();
    const int r2 = ReciboBanco();
    ASSERT_EQ(reglas().Incluye(rb, r1), QString());
    ASSERT_EQ(reglas().Incluye(rb, r2), QString());
    reglas().PasoCobro(rb);
    // Changes the receipt behind its charge's back: the charge still says collected while the
    // receipt no longer does, so the collection cannot be undone.
    app().Base().exec(QStringLiteral("UPDATE Recibo SET SitS = 'L' WHERE Codigo = :c"),
                      {{QStringLiteral(":c"), r2}});
    // The message names the receipt that stopped the run.
    EXPECT_EQ(reglas().ExcluyeTodos(rb),
              QString::fromUtf8("Recibo nº %1 no está cobrado.").arg(r2));
    EXPECT_EQ(Cargos(rb).size(), 1); // the first one stays removed
    EXPECT_EQ(cobrado(r1), Money());
    EXPECT_EQ(reglas().ExcluyeTodos(Remesa(kSepaCore)),
              QStringLiteral("No se han seleccionado recibos."));
}

TRAMONTA_APP_TEST_SUITE(RemesaTest);

} // namespace
