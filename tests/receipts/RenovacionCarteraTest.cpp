// The automatic portfolio renewal run by two workstations at once over the same selection:
// each policy's period is moved once, by one of them.

#include "receipts/RenovacionCartera.h"
#include "core/DApp.h"
#include "support/AppTest.h"
#include "support/DatosRecibos.h"
#include "support/Puestos.h"

#include <gtest/gtest.h>

namespace {

class RenovacionCarteraTest : public test::AppTest
{
};

TEST_P(RenovacionCarteraTest, DosPuestosALaVezRenuevanCadaPolizaUnaVez)
{
    // Both read the same selection and renew together; a few rounds, so that the two runs
    // meet at different points.
    constexpr int kPolizas = 40, kRondas = 3;
    test::DatosRecibos d;
    const QDate vto(2025, 8, 31), renovado(2026, 2, 28);
    for (int ronda = 1; ronda <= kRondas; ++ronda) {
        SCOPED_TRACE(ronda);
        QVector<PolizaCartera> seleccion;
        for (int i = 0; i < kPolizas; ++i)
            seleccion.push_back({d.poliza({.poliza = QString("R%1-%2").arg(ronda).arg(i),
                                           .forPago = "S",
                                           .efeRecibo = vto.addMonths(-6),
                                           .vtoRecibo = vto,
                                           .recCia = "RC"}),
                                 vto, QChar('S')});
        ResultadoCartera res[2];
        auto renueva = [&](int n) {
            return
                [&, n](db::Database &base, TDCnt *) { res[n] = IntroAutoCartera(base, seleccion); };
        };
        test::EnPuestos(m_env->location(), {renueva(0), renueva(1)}, false);
        EXPECT_EQ(res[0].renovadas + res[1].renovadas, kPolizas);
        for (const ResultadoCartera &r : res)
            EXPECT_EQ(r.renovadas + r.ajenas, kPolizas);
        const int total = ronda * kPolizas;
        EXPECT_EQ(app().CuentaRegistrosDonde("Poliza",
                                             "WHERE EfeRecibo = :e AND VtoRecibo = :v AND "
                                             "GenRec = :g AND RecCia IS NULL",
                                             {{":e", vto}, {":v", renovado}, {":g", true}}),
                  total);
    }
}

TRAMONTA_APP_TEST_SUITE(RenovacionCarteraTest);

} // namespace
