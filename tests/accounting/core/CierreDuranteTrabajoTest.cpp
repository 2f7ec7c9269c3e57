// Closing a window while the job of one of the accounting tools runs (see
// support/CierreDuranteTrabajo.h): each is a modal dialog, closed by its close box and by
// Escape; the dialog stays until the job ends, the job ends whole, and the user is told.

#include "support/CierreDuranteTrabajo.h"
#include "accounting/core/DCnt.h"
#include "accounting/core/FormDlgEjercicio.h"
#include "accounting/core/FormRenAsiento.h"
#include "core/DApp.h"
#include "platform/ui/Modal.h"
#include "support/ContabilidadFixture.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class CierreDuranteTrabajoTest : public test::ContabilidadFixture
{
public:
    using test::ContabilidadFixture::Debe;
    using test::ContabilidadFixture::Fecha;
    using test::ContabilidadFixture::kAnio;
    using test::ContabilidadFixture::Libros;
    using test::ContabilidadFixture::respuestas;

    void SetUp() override
    {
        test::ContabilidadFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Two entries out of date order, one line each: the tools' first step lets the close
        // through.
        Entrada(7, Fecha(1, 5), "5700000001", 10);
        Entrada(3, Fecha(3, 2), "5720000001", 0, 4);
    }
    void Entrada(int numero, const QDate &fecha, const QString &cuenta, double d = 0, double h = 0)
    {
        db::Database &b = Libros();
        b.exec("INSERT INTO Asi (Asiento, Tipo, Fecha, Titulo) VALUES (:n, 'N', :f, :t)",
               {{":n", numero}, {":f", fecha}, {":t", QString::number(numero)}});
        b.exec("INSERT INTO Asiento (Asiento, Fecha, Cuenta, Concepto, D, H) VALUES (:a, :f, :c, "
               "'x', :d, :h)",
               {{":a", b.lastInsertId()}, {":f", fecha}, {":c", cuenta}, {":d", d}, {":h", h}});
    }
    // The entries numbered by date from 2, as the renumbering leaves them.
    int renumeradas()
    {
        return Libros()
            .scalar("SELECT COUNT(*) FROM Asi WHERE (Titulo = '7' AND Asiento = 2) OR "
                    "(Titulo = '3' AND Asiento = 3)")
            .toInt();
    }
    // The months whose totals the lines give again.
    int saldos()
    {
        return (Debe("5700000001", 1) == Euros(10) ? 1 : 0) +
               (Haber("5720000001", 3) == Euros(4) ? 1 : 0);
    }
    using test::ContabilidadFixture::Euros;
    using test::ContabilidadFixture::Haber;
};

const test::CasoCierre<CierreDuranteTrabajoTest> kCasos[] = {
    {"la renumeración de asientos", "Renumerar asientos", nullptr,
     [](CierreDuranteTrabajoTest &) -> std::unique_ptr<QDialog> {
         return std::make_unique<TFormRenAsiento>();
     },
     [](CierreDuranteTrabajoTest &t, QWidget &w) -> QAbstractButton * {
         t.Libros().exec("UPDATE Asi SET Asiento = Asiento + 100");
         return static_cast<TFormRenAsiento &>(w).ButtonEjecutar;
     },
     [](CierreDuranteTrabajoTest &t, QWidget &) { return t.renumeradas(); }, 2,
     [](QWidget &w) { return test::Botones{static_cast<TFormRenAsiento &>(w).ButtonCerrar}; }},
    {"la actualización de saldos", "Actualizar saldos de cuentas", nullptr,
     [](CierreDuranteTrabajoTest &) -> std::unique_ptr<QDialog> {
         return std::make_unique<TFormCtaActSaldo>();
     },
     [](CierreDuranteTrabajoTest &t, QWidget &w) -> QAbstractButton * {
         t.Libros().exec("UPDATE Cuenta SET D1 = 999, H3 = 5");
         return static_cast<TFormCtaActSaldo &>(w).ButtonEjecutar;
     },
     [](CierreDuranteTrabajoTest &t, QWidget &) { return t.saldos(); }, 2,
     [](QWidget &w) { return test::Botones{static_cast<TFormCtaActSaldo &>(w).ButtonCerrar}; }},
    {"el cierre del ejercicio", "Ejercicios contables", nullptr,
     [](CierreDuranteTrabajoTest &) -> std::unique_ptr<QDialog> {
         return std::make_unique<TFormDlgEjercicio>(DApp->Base());
     },
     [](CierreDuranteTrabajoTest &t, QWidget &w) -> QAbstractButton * {
         auto &f = static_cast<TFormDlgEjercicio &>(w);
         f.Selecciona(CierreDuranteTrabajoTest::kAnio);
         // Closed by the run before: reversed.
         t.respuestas = {ui::Yes}; // "¿Invertir cierre del ejercicio?"
         f.InvertirCierre();
         t.respuestas.clear();
         if (!f.Selecciona(CierreDuranteTrabajoTest::kAnio))
             return nullptr;
         ui::setModalHook([](QDialog &d) { dynamic_cast<TFormDlgEjercicioCierre &>(d).accept(); });
         return f.ButtonCierre;
     },
     [](CierreDuranteTrabajoTest &, QWidget &w) {
         for (const TFormDlgEjercicio::Fila &f : static_cast<TFormDlgEjercicio &>(w).Filas())
             if (f.ejercicio == CierreDuranteTrabajoTest::kAnio && !f.manual())
                 return f.sit == QLatin1String("C") ? 1 : 0;
         return -1;
     },
     1, [](QWidget &w) { return test::Botones{static_cast<TFormDlgEjercicio &>(w).ButtonCerrar}; }},
};

TEST_P(CierreDuranteTrabajoTest, LaVentanaSigueHastaQueTerminaYElUsuarioLoSabe)
{
    test::PruebaCierres(*this, kCasos, respuestas, mensajes);
}

TRAMONTA_APP_TEST_SUITE(CierreDuranteTrabajoTest);

} // namespace
