// The global process of the collections batch over a consulted set, the consultation's
// exclusions, the policy's cancellation date and the re-invoicing of a returned receipt.

#include "receipts/ProcesoCobAnu.h"
#include "core/DApp.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "receipts/CicloCobAnu.h"
#include "support/AppTest.h"
#include "support/DatosRecibos.h"
#include "support/Lotes.h"

#include <gtest/gtest.h>

namespace {

using test::eur;

// Fixture with a single policy on which the receipts made by recibo() hang, so cancelling with
// policies acts on one shared row. recibo() sets up a state, consulta() runs the real query, and
// sits() sums up the result as three letters.
class ProcesoCobAnuTest : public test::AppTest
{
protected:
    void SetUp() override
    {
        test::AppTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so going on would
        // build data without a working application.
        if (IsSkipped() || HasFatalFailure())
            return;
        d = std::make_unique<test::DatosRecibos>();
        cia = d->compania({.liqDia = 30});
        pol = d->poliza({.poliza = "P-1",
                         .compania = cia,
                         .tomador = d->cliente("Ana Ruiz"),
                         .prima = eur(100)});
    }

    // A receipt of the policy with its three sides given ("" empty) and extra fields.
    int recibo(const QString &a, const QString &s, const QString &c, const QVariantMap &mas = {})
    {
        const int r = d->recibo({.poliza = pol, .sitA = a, .prima = eur(100)});
        QVariantMap m = mas;
        // Inserted after copying the extra fields, so the arguments win over the same keys in mas.
        // An empty letter is stored as null. As these two are present in every call, the SET list
        // below cannot be empty.
        m.insert("SitS", s.isEmpty() ? QVariant() : QVariant(s));
        m.insert("SitC", c.isEmpty() ? QVariant() : QVariant(c));
        QStringList sets;
        db::Params p;
        for (auto it = m.begin(); it != m.end(); ++it) {
            // The key serves both as column and as parameter name, so the keys of mas must be
            // exact column names of Recibo.
            sets << it.key() + " = :" + it.key();
            p.push_back({it.key(), it.value()});
        }
        p.push_back({"cod", r});
        app().Base().exec("UPDATE Recibo SET " + sets.join(", ") + " WHERE Codigo = :cod", p);
        return r;
    }
    // Gives the insurer, sub-agent and collector letters in that order, with a dash for an empty
    // or null side: a receipt settled with the insurer and pending with the sub-agent reads "LP-".
    QString sits(int r)
    {
        QString t;
        for (const char *c : {"SitA", "SitS", "SitC"}) {
            const QString s = d->lee("Recibo", r, c).toString();
            t += s.isEmpty() ? "-" : s;
        }
        return t;
    }
    // Goes through the same criteria and SQL builders as the application. With no argument the
    // criteria are empty, which leaves the fixed exclusions alone at work.
    QVector<int> consulta(const QStringList &lineas = LineasConsultaCobAnu({}))
    {
        QVector<int> r;
        for (const auto &row : app().Base().select(SqlConsultaGlobalCobAnu(lineas)).rows)
            r << row.value(0).toInt();
        return r;
    }

    std::unique_ptr<test::DatosRecibos> d;
    int cia = 0, pol = 0;
};

TEST_P(ProcesoCobAnuTest, LaConsultaDejaFueraLoLiquidadoYLoCobradoEnParte)
{
    const int abierto = recibo("P", "P", "");
    const int soloCia = recibo("C", "", "");
    const int soloSub = recibo("", "P", "P");
    recibo("L", "P", "");                       // settled with the insurer
    recibo("P", "B", "");                       // cancelled and settled
    recibo("P", "P", "L");                      // settled collector
    recibo("P", "P", "", {{"Anticipo", 10.0}}); // advance
    recibo("P", "P", "", {{"Entrega", 5.0}});   // payment on account
    recibo("P", "P", "", {{"Cobrado", 5.0}});   // collected in a remittance
    recibo("P", "P", "", {{"CobBan", true}});   // the bank collects it
    // The bank's collection excludes a receipt unless the insurer's mark is set too, which is why
    // this one stays and the one above does not.
    const int ambos = recibo("P", "P", "", {{"CobBan", true}, {"CobCia", true}});
    d->recibo({.poliza = 999}); // without a policy
    // Compared as an ordered list, so the query must also return the receipts in the order they
    // were created.
    EXPECT_EQ(consulta(), QVector<int>({abierto, soloCia, soloSub, ambos}));

    CriteriosConsultaCobAnu c;
    // The criteria narrow the set on top of the exclusions: of the four left, one has "C" on the
    // insurer's side.
    c.sitA = "C";
    EXPECT_EQ(consulta(LineasConsultaCobAnu(c)), QVector<int>({soloCia}));
}

TEST_P(ProcesoCobAnuTest, SubagenteEnCualquieraDeSusLados)
{
    const int sub = d->subagente();
    const int otro = d->subagente();
    const int comoSub = recibo("P", "C", "", {{"SubAgente", sub}, {"Cobrador", otro}});
    // Here the sub-agent asked for is the collector. It matches through SitC, although its SitS is
    // "P".
    const int comoCob = recibo("P", "P", "C", {{"SubAgente", otro}, {"Cobrador", sub}});
    recibo("P", "P", "C", {{"SubAgente", otro}, {"Cobrador", otro}});
    // Has the right sub-agent on both sides but no "C". Together with the row above, it shows that
    // person and situation must match on the same side.
    recibo("P", "P", "P", {{"SubAgente", sub}, {"Cobrador", sub}});
    CriteriosConsultaCobAnu c;
    c.subagente = sub;
    c.sitS = "C";
    EXPECT_EQ(consulta(LineasConsultaCobAnu(c)), QVector<int>({comoSub, comoCob}));
}

TEST_P(ProcesoCobAnuTest, CambiaCadaLadoEnUsoConSuFecha)
{
    // Three different charge dates, so that going back to pending shows whether each receipt gets
    // its own.
    const int r1 = recibo("P", "P", "P", {{"FecCargo", QDate(2024, 2, 1)}});
    const int r2 = recibo("C", "", "", {{"FecCargo", QDate(2024, 3, 1)}, {"MotivoAnula", 3}});
    const int r3 = recibo("", "A", "", {{"FecCargo", QDate(2024, 4, 1)}});
    ProcesoCobAnu p(app().Base());
    const QDate f(2024, 9, 15);

    // The set is queried again before every change, since the situation of the receipts has moved
    // on since the last one.
    ResultadoCobAnu res = p.Procesa(consulta(), CambioCobAnu::Cobrado, f, 0, false);
    EXPECT_EQ(res.procesados, 3);
    EXPECT_TRUE(res.omitidos.isEmpty());
    EXPECT_EQ(sits(r1), "CCC");
    // An empty side stays empty: the change reaches just the sides in use, and the date of an
    // unused one remains null.
    EXPECT_EQ(sits(r2), "C--");
    EXPECT_EQ(sits(r3), "-C-");
    EXPECT_EQ(d->lee("Recibo", r1, "FSitA").toDate(), f); // the insurer side too
    EXPECT_EQ(d->lee("Recibo", r1, "FSitC").toDate(), f);
    EXPECT_TRUE(d->lee("Recibo", r2, "FSitS").isNull());
    // Collecting clears the cancellation motive that the receipt carried, 3 in this case.
    EXPECT_EQ(d->lee("Recibo", r2, "MotivoAnula").toInt(), 0);

    res = p.Procesa(consulta(), CambioCobAnu::Pendiente, f, 0, false);
    EXPECT_EQ(sits(r1), "PPP");
    // Going back to pending takes the receipt's own charge date and not the f passed in the call.
    EXPECT_EQ(d->lee("Recibo", r1, "FSitS").toDate(), QDate(2024, 2, 1));
    EXPECT_EQ(d->lee("Recibo", r3, "FSitS").toDate(), QDate(2024, 4, 1));

    // Cancelling with the policies: the policy takes the date and the motive.
    int pasos = 0;
    // The callback gets the receipts done and the total, and must return true for the process to
    // go on.
    p.avance = [&](int hechos, int total) {
        EXPECT_EQ(total, 3);
        pasos = hechos;
        return true;
    };
    res = p.Procesa(consulta(), CambioCobAnu::Anulado, f, 6, true);
    EXPECT_EQ(pasos, 3);
    EXPECT_EQ(sits(r1), "AAA");
    EXPECT_EQ(d->lee("Recibo", r2, "MotivoAnula").toInt(), 6);
    EXPECT_EQ(d->lee("Poliza", pol, "Sit").toString(), "A");
    EXPECT_EQ(d->lee("Poliza", pol, "FecBaja").toDate(), f);
    EXPECT_EQ(d->lee("Poliza", pol, "MotivoAnula").toInt(), 6);
}

TEST_P(ProcesoCobAnuTest, OmiteLoBloqueadoYLoQueCambioDesdeLaConsulta)
{
    const int libre = recibo("P", "P", "");
    const int bloqueado = recibo("P", "P", "");
    const int liquidado = recibo("P", "P", "");
    const int anticipado = recibo("P", "P", "");
    const int borrado = recibo("P", "P", "");
    // Taken before the changes below, so the process works from a list that is already out of
    // date.
    const QVector<int> consultados = consulta();
    ASSERT_EQ(consultados.size(), 5);

    // Meanwhile: a workstation edits one, the settlement takes another, an advance a third,
    // and one is deleted.
    db::Database otro("DBSEG_OTRO");
    otro.open(m_env->location());
    otro.setUserName("maria");
    otro.lockRecord("Recibo", QString::number(bloqueado));
    // Written directly and with no lock, so the process can notice it just by reading the receipt
    // again.
    app().Base().exec("UPDATE Recibo SET SitA = 'L' WHERE Codigo = :c", {{"c", liquidado}});
    app().Base().exec("UPDATE Recibo SET Anticipo = 20 WHERE Codigo = :c", {{"c", anticipado}});
    app().Base().exec("DELETE FROM Recibo WHERE Codigo = :c", {{"c", borrado}});

    ProcesoCobAnu p(app().Base());
    const ResultadoCobAnu res =
        p.Procesa(consultados, CambioCobAnu::Cobrado, QDate(2024, 9, 1), 0, false);
    EXPECT_EQ(res.procesados, 1);
    EXPECT_EQ(sits(libre), "CC-");
    EXPECT_EQ(sits(bloqueado), "PP-");
    EXPECT_EQ(sits(liquidado), "LP-");
    EXPECT_EQ(sits(anticipado), "PP-");
    // Five were consulted, one processed and three reported. The deleted receipt is passed over
    // without an entry. The reports follow the order of the list.
    ASSERT_EQ(res.omitidos.size(), 3);
    EXPECT_EQ(res.omitidos[0].recibo, bloqueado);
    EXPECT_EQ(res.omitidos[0].motivo, "Registro ya bloqueado por: maria");
    EXPECT_EQ(res.omitidos[1].recibo, liquidado);
    EXPECT_EQ(res.omitidos[2].recibo, anticipado);
    EXPECT_EQ(res.omitidos[2].motivo, "Recibo modificado desde la consulta.");

    // A policy open elsewhere keeps the cancellation of its receipt from happening.
    otro.unlockRecord("Recibo", QString::number(bloqueado));
    otro.lockRecord("Poliza", QString::number(pol));
    // The receipt itself is free, but it cannot be cancelled with its policy while that is locked,
    // so neither is touched and the receipt keeps its "CC-".
    const ResultadoCobAnu anula =
        p.Procesa({libre}, CambioCobAnu::Anulado, QDate(2024, 9, 1), 3, true);
    EXPECT_EQ(anula.procesados, 0);
    ASSERT_EQ(anula.omitidos.size(), 1);
    EXPECT_EQ(anula.omitidos[0].motivo, "Póliza en uso por: maria");
    EXPECT_EQ(sits(libre), "CC-");
    EXPECT_EQ(d->lee("Poliza", pol, "Sit").toString(), "V");
}

TEST_P(ProcesoCobAnuTest, UnaPaginaQueFallaALaMitadQuedaComoEstaba)
{
    QVector<int> r;
    for (int i = 0; i < 5; ++i)
        r << recibo("P", "P", "");
    // Makes the update of the third receipt fail, with two before it and two after. It works
    // through a trigger that is dropped by name further down, where PostgreSQL also needs the
    // table.
    test::FallaAlActualizar(app().Base(), QStringLiteral("Recibo"), r[2]);
    ProcesoCobAnu p(app().Base());
    EXPECT_THROW(p.Procesa(r, CambioCobAnu::Anulado, QDate(2024, 9, 15), 6, true), db::SqlError);
    // The error must not leave the transaction open, or the following work on this connection
    // would fall inside it.
    EXPECT_FALSE(app().Base().inTransaction());
    for (int c : r) {
        // The first two receipts had their turn before the failure, so finding them unchanged
        // shows that the page is undone as a whole.
        EXPECT_EQ(sits(c), "PP-");
        EXPECT_EQ(d->lee("Recibo", c, "MotivoAnula").toInt(), 0);
    }
    EXPECT_NE(d->lee("Poliza", pol, "Sit").toString(), "A");
    // Nothing stays locked: the receipts can be processed once the fault is gone.
    app().Base().exec(
        QStringLiteral("DROP TRIGGER falla_recibo_%1%2")
            .arg(r[2])
            .arg(GetParam() == db::Dialect::PostgreSQL ? QStringLiteral(" ON Recibo") : QString()));
    // Uses the same object that threw, so a failed run must leave it fit for another.
    EXPECT_EQ(p.Procesa(r, CambioCobAnu::Cobrado, QDate(2024, 9, 15), 0, false).procesados, 5);
}

TEST_P(ProcesoCobAnuTest, UnReciboCambiadoEntreLecturaYEscrituraSeOmite)
{
    const int r1 = recibo("P", "P", "");
    const int r2 = recibo("P", "P", "");
    const int r3 = recibo("P", "P", "");
    test::OtroPuesto otro(m_env->location());
    // The other workstation's change is timed to come after the page is read and before it is
    // written, when the check made on reading has already passed.
    otro.trasLeerPagina(QStringLiteral("UPDATE Recibo SET Entrega = 5 WHERE Codigo = %1").arg(r2));
    const ResultadoCobAnu res =
        ProcesoCobAnu(app().Base())
            .Procesa({r1, r2, r3}, CambioCobAnu::Cobrado, QDate(2024, 9, 15), 0, false);
    // A conflict drops the one receipt and the rest of the page is still written, unlike a
    // database error, which undoes the page.
    EXPECT_EQ(res.procesados, 2);
    ASSERT_EQ(res.omitidos.size(), 1);
    EXPECT_EQ(res.omitidos[0].recibo, r2);
    EXPECT_EQ(res.omitidos[0].motivo, QStringLiteral("Recibo modificado desde la consulta."));
    EXPECT_EQ(sits(r1), "CC-");
    EXPECT_EQ(sits(r2), "PP-");
    // The other workstation's payment must survive and not be overwritten with the values read
    // earlier.
    EXPECT_EQ(d->lee("Recibo", r2, "Entrega").toDouble(), 5.0);
    EXPECT_EQ(sits(r3), "CC-");
}

TEST_P(ProcesoCobAnuTest, ParadaEntreRecibos)
{
    const int r1 = recibo("P", "", "");
    const int r2 = recibo("P", "", "");
    ProcesoCobAnu p(app().Base());
    // Asks to stop at the first call. That comes once the first receipt is done, so it stays
    // changed and the second is not started: stopping does not undo.
    p.avance = [](int, int) { return false; };
    const ResultadoCobAnu res =
        p.Procesa({r1, r2}, CambioCobAnu::Cobrado, QDate(2024, 1, 2), 0, false);
    EXPECT_TRUE(res.cancelado);
    EXPECT_EQ(sits(r1), "C--");
    EXPECT_EQ(sits(r2), "P--");
}

TEST_P(ProcesoCobAnuTest, FechaBajaPoliza)
{
    ProcesoCobAnu p(app().Base());
    const int anulado = recibo("A", "A", "");
    // With no other receipt on the policy there is no paid period to go by, so the policy's start
    // date is returned.
    EXPECT_EQ(p.FechaBajaPoliza(pol, anulado), QDate(2024, 1, 1)); // FecAlta
    recibo("C", "P", "", {{"Vto", QDate(2025, 1, 1)}});
    recibo("P", "L", "", {{"Vto", QDate(2026, 1, 1)}});
    recibo("P", "P", "", {{"Vto", QDate(2027, 1, 1)}});
    // The latest expiry among the receipts with a side collected or settled. The one of 2027 is
    // pending on both sides and does not count; that of 2026 does, through the sub-agent's "L"
    // alone.
    EXPECT_EQ(p.FechaBajaPoliza(pol, anulado), QDate(2026, 1, 1));
}

TEST_P(ProcesoCobAnuTest, RefacturaUnReciboDevuelto)
{
    // Fills the fields that must be negated, copied or cleared with non-default values, so that
    // one left unhandled shows in the checks below.
    const int dev = recibo("L", "L", "",
                           {{"CobCia", true},
                            {"ComA", 12.5},
                            {"IRA", 1.88},
                            {"ComS", 4.0},
                            {"IRS", 0.6},
                            {"Total", 110.0},
                            {"Impuesto", 10.0},
                            {"FecA", QDate(2024, 2, 1)},
                            {"FecS", QDate(2024, 2, 2)},
                            {"Anticipo", 3.0},
                            {"ForPago", "T"},
                            {"ExcluirCobertura", true}});
    ProcesoCobAnu p(app().Base());
    p.hoy = QDate(2024, 10, 5);
    const ProcesoCobAnu::Refacturado r = p.FacturaDevuelto(dev, true);
    // The refund is written before the new collection, so it takes the first free code and the new
    // receipt the next.
    EXPECT_EQ(r.devolucion, dev + 1);
    EXPECT_EQ(r.nuevo, dev + 2);
    auto lee = [&](int c, const char *f) { return d->lee("Recibo", c, f); };

    // The refund is created as already collected and the new receipt as pending, though the
    // original was settled. The collector's side, empty in the original, stays empty in both.
    EXPECT_EQ(sits(r.devolucion), "CC-");
    EXPECT_EQ(sits(r.nuevo), "PP-");
    // What both copies share: payment form "U", today's dates on the sides in use, and no
    // settlement dates or advance carried over from the original.
    for (int c : {r.devolucion, r.nuevo}) {
        EXPECT_EQ(lee(c, "ForPago").toString(), "U");
        EXPECT_EQ(lee(c, "FecCargo").toDate(), p.hoy);
        EXPECT_EQ(lee(c, "FSitA").toDate(), p.hoy);
        EXPECT_EQ(lee(c, "FSitS").toDate(), p.hoy);
        EXPECT_TRUE(lee(c, "FSitC").isNull());
        EXPECT_TRUE(lee(c, "FecA").isNull());
        EXPECT_TRUE(lee(c, "FecS").isNull());
        EXPECT_EQ(lee(c, "Anticipo").toDouble(), 0);
        EXPECT_EQ(lee(c, "Poliza").toInt(), pol);
        EXPECT_TRUE(lee(c, "CobCia").toBool());
    }
    // The refund is the original with its amounts turned negative, commissions and withholdings
    // included, so the two cancel out.
    EXPECT_DOUBLE_EQ(lee(r.devolucion, "Prima").toDouble(), -100);
    EXPECT_DOUBLE_EQ(lee(r.devolucion, "Total").toDouble(), -110);
    EXPECT_DOUBLE_EQ(lee(r.devolucion, "Impuesto").toDouble(), -10);
    EXPECT_DOUBLE_EQ(lee(r.devolucion, "ComA").toDouble(), -12.5);
    EXPECT_DOUBLE_EQ(lee(r.devolucion, "IRA").toDouble(), -1.88);
    EXPECT_DOUBLE_EQ(lee(r.devolucion, "IRS").toDouble(), -0.6);
    // The mark goes to the new receipt but not to the refund.
    EXPECT_FALSE(lee(r.devolucion, "ExcluirCobertura").toBool());
    EXPECT_DOUBLE_EQ(lee(r.nuevo, "Total").toDouble(), 110);
    EXPECT_DOUBLE_EQ(lee(r.nuevo, "ComS").toDouble(), 4);
    EXPECT_TRUE(lee(r.nuevo, "ExcluirCobertura").toBool());
    // The returned receipt is left as it was; no entries are written.
    EXPECT_EQ(sits(dev), "LL-");
    EXPECT_EQ(lee(dev, "ForPago").toString(), "T");

    // Only the refund when no new collection is asked.
    const ProcesoCobAnu::Refacturado solo = p.FacturaDevuelto(dev, false);
    // The same receipt can be refunded again. With no new collection just one row is written, and
    // the code for it comes back as 0.
    EXPECT_EQ(solo.devolucion, dev + 3);
    EXPECT_EQ(solo.nuevo, 0);
}

TEST_P(ProcesoCobAnuTest, RefacturarExigeCobroCompania)
{
    const int r = recibo("C", "C", "");
    ProcesoCobAnu p(app().Base());
    // Returns the error's text, or an empty string when nothing is thrown, so a refusal that fails
    // to happen shows up as a text mismatch.
    const auto mensaje = [&](int codigo) {
        try {
            p.FacturaDevuelto(codigo, true);
        } catch (const db::Error &e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_EQ(mensaje(r), "Opción disponible sólo para recibos de cobro compañía.");
    EXPECT_EQ(mensaje(r + 100), "Imposible duplicar. Recibo no encontrado.");
    // One row before and after: both refusals come before anything is written.
    EXPECT_EQ(app().Base().scalar("SELECT COUNT(*) FROM Recibo").toInt(), 1);
}

TRAMONTA_APP_TEST_SUITE(ProcesoCobAnuTest);

} // namespace
