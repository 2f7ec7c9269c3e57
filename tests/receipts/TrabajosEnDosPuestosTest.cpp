// Two workstations running one job at once on the same data do nothing twice that one would
// not: a remittance's selection charges each receipt once, a notice's selection lists each
// receipt once, and the global collection or cancellation changes each receipt once; the
// counts of the two runs add up to the receipts.

#include "core/DApp.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "receipts/AvisoCobro.h"
#include "receipts/CicloCobAnu.h"
#include "receipts/ProcesoCobAnu.h"
#include "receipts/Remesa.h"
#include "support/AppTest.h"
#include "support/DatosRecibos.h"
#include "support/DatosRemesas.h"
#include "support/Puestos.h"

#include <gtest/gtest.h>

namespace {

// Enough rounds for the two runs to meet in every way they can.
constexpr int kVueltas = 5;

// Runs a count whose statement takes a single code, bound as :c.
int cuenta(db::Database &b, const QString &sql, int codigo)
{
    return b.scalar(sql, {{QStringLiteral(":c"), codigo}}).toInt();
}

class RemesaEnDosPuestosTest : public test::RemesaFixture
{
};

// Two workstations select into the same remittance at once. One must add all the receipts, and the
// other must add none and learn why.
TEST_P(RemesaEnDosPuestosTest, LaSeleccionCargaCadaReciboUnaVez)
{
    constexpr int kRecibos = 10;
    for (int i = 0; i < kRecibos; ++i)
        ReciboBanco({.total = Euros(100)});
    for (int vuelta = 0; vuelta < kVueltas; ++vuelta) {
        // A new remittance for each round, because one that already has charges refuses another
        // selection. The receipts can be reused since they are never collected.
        const int rb = Remesa(kSepaCore);
        // Each run writes only to the slot of its own number, so the two share no variable for
        // their results.
        int anadidos[2] = {0, 0};
        QString bloqueadaPor[2];
        test::EnPuestos(m_env->location(), 2, [&](db::Database &b, int n) {
            // Finding the remittance locked is one of the two valid outcomes for the run that
            // comes second, so the exception is kept as a result and does not fail the test.
            try {
                anadidos[n] = TRemesa(b, nullptr).AnadeSeleccion(rb, CondicionRecibosRemesa({}));
            } catch (const db::RecordLocked &e) {
                bloqueadaPor[n] = e.user();
            }
        });
        EXPECT_EQ(cuenta(app().Base(), "SELECT COUNT(*) FROM RecBanD WHERE RecBan = :c", rb),
                  kRecibos)
            << vuelta;
        // The plain count alone would accept one receipt charged twice and another left out; with
        // the distinct count equal too, each is there once.
        EXPECT_EQ(cuenta(app().Base(),
                         "SELECT COUNT(DISTINCT Recibo) FROM RecBanD WHERE RecBan = :c", rb),
                  kRecibos);
        // One selected them all; the other was told who was selecting, or found them there.
        const int quien = anadidos[0] == kRecibos ? 0 : 1;
        // If neither run added all ten, quien is 1 by default and this check fails.
        EXPECT_EQ(anadidos[quien], kRecibos) << vuelta;
        const int otro = 1 - quien;
        // Runs are numbered from 0 and workstation names from 1: when run 0 selected, run 1 must
        // have been told puesto1.
        if (bloqueadaPor[otro].isEmpty())
            EXPECT_EQ(anadidos[otro], TRemesa::kYaTieneCargos) << vuelta;
        else
            EXPECT_EQ(bloqueadaPor[otro], QStringLiteral("puesto%1").arg(quien + 1));
    }
}

TRAMONTA_APP_TEST_SUITE(RemesaEnDosPuestosTest);

// Fixture with one policy that all the receipts of a test hang from.
class ReciboEnDosPuestosTest : public test::AppTest
{
protected:
    void SetUp() override
    {
        test::AppTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before any data is written.
        if (IsSkipped() || HasFatalFailure())
            return;
        d = std::make_unique<test::DatosRecibos>();
        pol = d->poliza({.compania = d->compania(),
                         .tomador = d->cliente("Ana Ruiz"),
                         .prima = test::eur(100)});
    }
    // Held by pointer so that it is built after the base fixture is ready.
    std::unique_ptr<test::DatosRecibos> d;
    int pol = 0;
};

// Here both runs report every receipt, as the result counts what the selection found and not what
// it inserted. The rows in AviCobDe show that each was written once.
TEST_P(ReciboEnDosPuestosTest, LaSeleccionDeUnAvisoIncluyeCadaReciboUnaVez)
{
    constexpr int kRecibos = 150;
    for (int i = 0; i < kRecibos; ++i)
        d->recibo({.poliza = pol});
    for (int aviso = 1; aviso <= kVueltas; ++aviso) {
        app().Base().exec("INSERT INTO AviCob (Codigo, Fecha, Sit) VALUES (:c, :f, 'P')",
                          {{":c", aviso}, {":f", QDate(2025, 3, 1)}});
        int hallados[2] = {0, 0};
        test::EnPuestos(m_env->location(), 2, [&](db::Database &b, int n) {
            hallados[n] = AnadeRecibosAviso(b, aviso, CondicionRecibosAviso({}));
        });
        EXPECT_EQ(hallados[0], kRecibos);
        EXPECT_EQ(hallados[1], kRecibos);
        EXPECT_EQ(cuenta(app().Base(), "SELECT COUNT(*) FROM AviCobDe WHERE Aviso = :c", aviso),
                  kRecibos)
            << aviso;
        EXPECT_EQ(cuenta(app().Base(),
                         "SELECT COUNT(DISTINCT Recibo) FROM AviCobDe WHERE Aviso = :c", aviso),
                  kRecibos);
    }
}

// Both runs get the same list, read before either starts, so each receipt is offered twice and
// must be changed by one run alone.
TEST_P(ReciboEnDosPuestosTest, CobrarOAnularDesdeDosPuestosCambiaCadaReciboUnaVez)
{
    constexpr int kRecibos = 40;
    for (int i = 0; i < kRecibos; ++i) {
        const int r = d->recibo({.poliza = pol});
        app().Base().exec("UPDATE Recibo SET SitS = 'P' WHERE Codigo = :c", {{":c", r}});
    }
    for (const CambioCobAnu cambio : {CambioCobAnu::Cobrado, CambioCobAnu::Anulado}) {
        for (int vuelta = 0; vuelta < kVueltas; ++vuelta) {
            // Puts receipts and policies back to their starting state, so that each round offers
            // all the receipts again whatever the last one did.
            app().Base().exec("UPDATE Recibo SET SitA = 'P', SitS = 'P', MotivoAnula = 0");
            app().Base().exec("UPDATE Poliza SET Sit = 'V', FecBaja = NULL, MotivoAnula = 0");
            // What each workstation's consultation showed.
            QVector<ReciboConsultadoCobAnu> consultados;
            const db::ResultSet rs =
                app().Base().select(SqlConsultaGlobalCobAnu(LineasConsultaCobAnu({})));
            // The values are taken by position, so they depend on the column order of the
            // consultation's statement.
            for (const auto &f : rs.rows)
                consultados.push_back({f.value(0).toInt(), f.value(5).toString(),
                                       f.value(6).toString(), f.value(7).toString()});
            ASSERT_EQ(consultados.size(), kRecibos);
            ResultadoCobAnu res[2];
            test::EnPuestos(m_env->location(), 2, [&](db::Database &b, int n) {
                // The date differs by run, 1 or 2 September, so the two would not write the same
                // values.
                res[n] = ProcesoCobAnu(b).ProcesaConsultados(consultados, cambio,
                                                             QDate(2024, 9, 1 + n), 3, true);
            });
            // A sum above 40 would mean a receipt changed twice, and one below it a receipt
            // neither run changed.
            EXPECT_EQ(res[0].procesados + res[1].procesados, kRecibos) << vuelta;
            // What one did not do, it lists.
            for (const ResultadoCobAnu &r : res)
                EXPECT_EQ(r.procesados + r.omitidos.size(), kRecibos) << vuelta;
        }
    }
}

TRAMONTA_APP_TEST_SUITE(ReciboEnDosPuestosTest);

} // namespace
