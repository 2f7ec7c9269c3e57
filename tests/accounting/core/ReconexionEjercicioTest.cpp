// "Cerrar ejercicio" cut by a stop of the PostgreSQL server: one failure, one box in the
// program's words, nothing of the closing kept, and the closing runs to its end once the
// server is back.
#include "accounting/core/DCnt.h"
#include "accounting/core/FormDlgEjercicio.h"
#include "core/Configuracion.h"
#include "core/FormMedidor.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/Modal.h"
#include "support/ContabilidadFixture.h"
#include "support/ServidorPostgres.h"
#include "support/VentanasTest.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace {

class ReconexionEjercicioTest : public test::ConServidorPropio<test::ContabilidadFixture>
{
protected:
    void TearDown() override
    {
        ui::setModalHook(nullptr);
        ConServidorPropio::TearDown();
    }
};

TEST_P(ReconexionEjercicioTest, UnCierreCortadoDaUnaSolaCaja)
{
    TFormDlgEjercicio w(app().Base());
    w.Selecciona(kAnio);
    ui::setModalHook([](QDialog &d) { dynamic_cast<TFormDlgEjercicioCierre &>(d).accept(); });
    cnt().VentanasAbiertas = 0;
    mensajes.clear();

    // The server stops once the closing has started (its progress window shows).
    bool detenido = false;
    QTimer vigia;
    vigia.setInterval(0);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (detenido || !FormMed || !FormMed->isVisible())
            return;
        detenido = true;
        ASSERT_TRUE(servidor().detiene());
    });
    vigia.start();
    // "Cerrar ejercicio" clicked as the program delivers it: what leaves it reaches the handler.
    TAplicacion::Entrega([&w] {
        w.CerrarEjercicio();
        return true;
    });
    test::espera();
    vigia.stop();
    ASSERT_TRUE(detenido);
    const QStringList vistas = Textos();
    ASSERT_EQ(vistas.size(), 1) << vistas.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(vistas[0].startsWith(QStringLiteral("Se ha perdido la conexión con el servidor "
                                                    "de datos.")))
        << vistas[0].toStdString();

    // The window closed while the server is still stopped: the posting module waits for it
    // quietly, no second box.
    TAplicacion::Entrega([&w] {
        w.reject();
        return true;
    });
    test::espera();
    EXPECT_EQ(Textos(), vistas);

    // With the server back, the closing runs again to its end.
    ASSERT_TRUE(servidor().arranca());
    mensajes.clear();
    w.Selecciona(kAnio);
    w.CerrarEjercicio();
    EXPECT_EQ(Textos(), QStringList{QStringLiteral("Ejercicio cerrado.")});
    EXPECT_EQ(EjercicioActual, kAnio + 1);
}

INSTANTIATE_TEST_SUITE_P(Db, ReconexionEjercicioTest, ::testing::Values(db::Dialect::PostgreSQL),
                         ::test::dialectName);

} // namespace
