// Closing a window, or the program, while the job of one of the receipt windows runs (see
// support/CierreDuranteTrabajo.h): the window stays until the job ends, the job ends whole,
// and the user is told.

#include "support/CierreDuranteTrabajo.h"
#include "platform/db/Table.h"
#include "platform/ui/Modal.h"
#include "receipts/FormRecBanSeleccion.h"
#include "receipts/FormRecBanco.h"
#include "support/DatosRemesas.h"
#include "support/VentanasTest.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class CierreDuranteTrabajoTest : public test::RemesaFixture
{
public:
    using test::RemesaFixture::Cargos;
    using test::RemesaFixture::Euros;
    using test::RemesaFixture::ReciboBanco;
    using test::RemesaFixture::Remesa;

    void SetUp() override
    {
        test::RemesaFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        std::vector<int> areas;
        for (int i = 1; i <= 160; ++i)
            areas.push_back(i);
        test::permisos(-1, areas);
    }

    int remesa = 0;
    bool recibos = false;
};

const test::CasoCierre<CierreDuranteTrabajoTest> kCasos[] = {
    {"la selección de recibos de una remesa", "Remesa recibos banco", "ActionRemBanco", nullptr,
     [](CierreDuranteTrabajoTest &t, QWidget &w) -> QAbstractButton * {
         auto &f = static_cast<TFormRecBanco &>(w);
         // Two receipts, made once: a new remittance on each run selects them both. The
         // selection's first step lets the close through.
         if (!t.recibos) {
             t.ReciboBanco({.total = CierreDuranteTrabajoTest::Euros(100)});
             t.ReciboBanco({.total = CierreDuranteTrabajoTest::Euros(40)});
             t.recibos = true;
         }
         t.remesa = t.Remesa(kSepaCore);
         f.Hoy = QDate(2025, 3, 8);
         f.Mas->Refresh();
         if (!f.Posiciona(t.remesa))
             return nullptr;
         ui::setModalHook([](QDialog &d) {
             if (auto *s = qobject_cast<TFormRecBanSeleccion *>(&d))
                 s->BAceptar->click();
         });
         return f.BSeleccionar;
     },
     [](CierreDuranteTrabajoTest &t, QWidget &) { return int(t.Cargos(t.remesa).size()); }, 2,
     [](QWidget &w) { return test::Botones{static_cast<TFormRecBanco &>(w).BCerrar}; }},
};

TEST_P(CierreDuranteTrabajoTest, LaVentanaSigueHastaQueTerminaYElUsuarioLoSabe)
{
    test::PruebaCierres(*this, kCasos, respuestas, mensajes);
}

TRAMONTA_APP_TEST_SUITE(CierreDuranteTrabajoTest);

} // namespace
