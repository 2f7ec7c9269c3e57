// Closing the index regeneration while it runs (see support/CierreDuranteTrabajo.h): a modal
// dialog, closed by its close box and by Escape; it stays until the rebuild ends, the rebuild
// ends whole, and the user is told.

#include "support/CierreDuranteTrabajo.h"
#include "BaseEnIni.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "platform/db/Database.h"
#include "support/AppTest.h"
#include "upgrade/FormAppIndice.h"

#include <QPushButton>
#include <gtest/gtest.h>
#include <optional>

namespace {

class CierreDuranteTrabajoTest : public test::AppTest
{
public:
    using test::AppTest::respuestas;

    void SetUp() override
    {
        test::AppTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ApuntaIniABase(ArchivoConfiguracion(), base().location());
    }
    void TearDown() override
    {
        reabre();
        test::AppTest::TearDown();
    }
    db::Database &base() { return DApp->Base(); }
    // As the rebuild's callers do, the program's own session is closed while the window shows.
    void cierra()
    {
        m_ubicacion = base().location();
        base().close();
    }
    void reabre()
    {
        if (!base().isOpen() && m_ubicacion)
            base().open(*m_ubicacion);
    }
    // The index dropped before the run, made again by it.
    int rehecho()
    {
        reabre();
        return base().indexNames(QStringLiteral("Poliza"))
                       .contains(QStringLiteral("poliza_tomador"))
                   ? 1
                   : 0;
    }

private:
    std::optional<db::Location> m_ubicacion;
};

const test::CasoCierre<CierreDuranteTrabajoTest> kCasos[] = {
    {"la regeneración de índices", "Regenerar índices", nullptr,
     [](CierreDuranteTrabajoTest &) -> std::unique_ptr<QDialog> {
         return std::make_unique<TFormAppIndice>();
     },
     [](CierreDuranteTrabajoTest &t, QWidget &w) -> QAbstractButton * {
         t.base().dropIndex(QStringLiteral("Poliza"), QStringLiteral("Tomador"));
         t.cierra();
         return static_cast<TFormAppIndice &>(w).BitBtnInd;
     },
     [](CierreDuranteTrabajoTest &t, QWidget &) { return t.rehecho(); }, 1,
     [](QWidget &w) { return test::Botones{static_cast<TFormAppIndice &>(w).BitBtnCer}; }},
};

TEST_P(CierreDuranteTrabajoTest, LaVentanaSigueHastaQueTerminaYElUsuarioLoSabe)
{
    test::PruebaCierres(*this, kCasos, respuestas, mensajes);
}

TRAMONTA_APP_TEST_SUITE(CierreDuranteTrabajoTest);

} // namespace
