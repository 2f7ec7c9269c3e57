// Closing the accounting check while it runs (see support/CierreDuranteTrabajo.h): a modal
// dialog, closed by its close box and by Escape; it stays until the check ends, the check
// ends whole, and the user is told.

#include "support/CierreDuranteTrabajo.h"
#include "accounting/books/FormComContabilidad.h"
#include "accounting/core/DCnt.h"
#include "core/DApp.h"
#include "platform/db/Database.h"
#include "platform/ui/Modal.h"
#include "support/ContabilidadFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class CierreDuranteTrabajoTest : public test::ContabilidadFixture
{
public:
    using test::ContabilidadFixture::CuentaAsientos;
    using test::ContabilidadFixture::kAnio;
    using test::ContabilidadFixture::respuestas;

    void SetUp() override
    {
        test::ContabilidadFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Compania(12, QStringLiteral("Aseguradora Norte"));
        Subagente(5, QStringLiteral("Luis Pérez"));
    }
    // A receipt never posted: the check posts it.
    void ReciboSinAsiento(int codigo)
    {
        app().Base().exec("INSERT INTO Recibo (Codigo, Compania, Proveedor, SubAgente, Cobrador, "
                          "Efecto, FecCargo, Total, CobBan, CobCia) VALUES (:c, 12, 0, 5, 0, :f, "
                          ":f, 100, :no, :no)",
                          {{":c", codigo}, {":f", Fecha(3, 1)}, {":no", false}});
    }

    int recibo = 0;
};

const test::CasoCierre<CierreDuranteTrabajoTest> kCasos[] = {
    {"la comprobación de gestión y contabilidad", "Comprobar gestión y contabilidad", nullptr,
     [](CierreDuranteTrabajoTest &) -> std::unique_ptr<QDialog> {
         return std::make_unique<TFormComContabilidad>();
     },
     [](CierreDuranteTrabajoTest &t, QWidget &w) -> QAbstractButton * {
         auto &f = static_cast<TFormComContabilidad &>(w);
         // One receipt without its entry on each run: the check has it to post.
         t.ReciboSinAsiento(++t.recibo);
         f.EditEjercicio->setText(QString::number(CierreDuranteTrabajoTest::kAnio));
         ui::setModalHook([](QDialog &) {}); // the report, read
         return f.ButtonVerificar;
     },
     [](CierreDuranteTrabajoTest &t, QWidget &) { return t.CuentaAsientos("SRC", t.recibo); }, 1,
     [](QWidget &w) { return test::Botones{static_cast<TFormComContabilidad &>(w).ButtonCerrar}; }},
};

TEST_P(CierreDuranteTrabajoTest, LaVentanaSigueHastaQueTerminaYElUsuarioLoSabe)
{
    test::PruebaCierres(*this, kCasos, respuestas, mensajes);
}

TRAMONTA_APP_TEST_SUITE(CierreDuranteTrabajoTest);

} // namespace
