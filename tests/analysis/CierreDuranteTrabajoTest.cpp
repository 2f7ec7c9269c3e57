// Closing the annualising of premiums and capitals while it runs (see
// support/CierreDuranteTrabajo.h): a modal dialog, closed by its close box and by Escape; it
// stays until the rebuild ends, the rebuild ends whole, and the user is told. The dialog
// closes itself at the end of its run.

#include "support/CierreDuranteTrabajo.h"
#include "analysis/FormDlgAnuPriCapital.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "platform/db/Database.h"
#include "support/AppTest.h"
#include "support/DatosRecibos.h"

#include <QPushButton>
#include <gtest/gtest.h>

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
        // One policy with one quarterly receipt of the broker's own office.
        CodigoMediador = 1;
        test::DatosRecibos d;
        base().exec(QStringLiteral("DELETE FROM Subagent"));
        d.inserta("Subagent", {{"Codigo", 1}, {"Subagente", "Oficina"}, {"Tipo", "E"}});
        d.inserta("Poliza", {{"Codigo", 1}, {"Poliza", "P1"}, {"FecAlta", QDate(2020, 3, 1)}});
        d.inserta("Recibo", {{"Codigo", 1},
                             {"Poliza", 1},
                             {"TipRec", "C"},
                             {"ForPago", "T"},
                             {"Emision", 1},
                             {"Subagente", 1},
                             {"CobCia", false},
                             {"SitA", "P"},
                             {"Efecto", QDate(2020, 3, 1)},
                             {"Total", 25.0},
                             {"Prima", 25.0},
                             {"Bonifica", 0.0},
                             {"Consorcio", 0.0},
                             {"Impuesto", 0.0},
                             {"RecExt", 0.0},
                             {"ComA", 2.5}});
    }
    db::Database &base() { return DApp->Base(); }
    int filas()
    {
        return base()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM tblPolizaAnual WHERE IDPoliza = 1 AND "
                                   "Ejercicio = 2020"))
            .toInt();
    }
};

const test::CasoCierre<CierreDuranteTrabajoTest> kCasos[] = {
    {"la anualización de primas y capitales", "Actualizar anualidades de primas y capitales",
     nullptr,
     [](CierreDuranteTrabajoTest &) -> std::unique_ptr<QDialog> {
         return std::make_unique<TFormDlgAnuPriCapital>();
     },
     [](CierreDuranteTrabajoTest &t, QWidget &w) -> QAbstractButton * {
         // Emptied before each run: the run makes the policy's row again.
         t.base().exec(QStringLiteral("DELETE FROM tblPolizaAnual"));
         t.respuestas = {ui::Yes}; // "¿Iniciar proceso?"
         return static_cast<TFormDlgAnuPriCapital &>(w).buttonActualizar;
     },
     [](CierreDuranteTrabajoTest &t, QWidget &) { return t.filas(); }, 1,
     [](QWidget &w) {
         return test::Botones{static_cast<TFormDlgAnuPriCapital &>(w).ButtonCerrar};
     }},
};

TEST_P(CierreDuranteTrabajoTest, LaVentanaSigueHastaQueTerminaYElUsuarioLoSabe)
{
    test::PruebaCierres(*this, kCasos, respuestas, mensajes);
}

TRAMONTA_APP_TEST_SUITE(CierreDuranteTrabajoTest);

} // namespace
