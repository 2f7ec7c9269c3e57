// The receipt generation window: selection by insurer, a run with its closing message, and
// the policies that failed listed again.

#include "receipts/FormGenRecibo.h"
#include "accounting/core/DCnt.h"
#include "core/Acciones.h"
#include "core/Configuracion.h"
#include "support/ContabilidadFixture.h"
#include "support/DatosRecibos.h"

#include <QComboBox>
#include <QLabel>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

using test::eur;

class FormGenReciboTest : public test::ContabilidadFixture
{
protected:
    void SetUp() override
    {
        test::ContabilidadFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        CodigoMediador = 1;
        MonedaPesetas = false;
        d = std::make_unique<test::DatosRecibos>();
        d->subagente({.codigo = 1, .nombre = "Oficina"});
        Compania(12, "Aseguradora Norte");
        Compania(13, "Aseguradora Sur");
        Subagente(5, "Luis Pérez");
        ramo = d->producto({.compania = 12, .pnt = "P"});
        d->comisionPrima(ramo, 1, {10});
    }

    int poliza(int compania, const QString &numero)
    {
        const int pol = d->poliza({.poliza = numero,
                                   .compania = compania,
                                   .ramo = ramo,
                                   .tomador = d->cliente("Marta López"),
                                   .subAgente = 5,
                                   .fecAlta = Fecha(1, 1),
                                   .prima = eur(300)});
        app().Base().exec("UPDATE Poliza SET GenRec = :g WHERE Codigo = :c",
                          {{":g", true}, {":c", pol}});
        return pol;
    }

    std::unique_ptr<test::DatosRecibos> d;
    int ramo = 0;
};

TEST_P(FormGenReciboTest, SeleccionaYGenera)
{
    EXPECT_TRUE(AbridorDe("ActionGenerar"));
    poliza(12, "N-1");
    poliza(12, "N-2");
    const int mala = poliza(99, "X-1"); // an insurer that does not exist: no sub-account
    TFormGenRecibo f;
    f.Hoy = Fecha(3, 15);
    EXPECT_EQ(f.windowTitle(), "Generar Recibos de Producción y Cartera");
    EXPECT_EQ(f.Selecciona(), 3);
    EXPECT_EQ(f.LabelNum->text(), "3");
    f.ComboCia->setCurrentIndex(f.ComboCia->findText("Aseguradora Norte"));
    EXPECT_EQ(f.Selecciona(), 2);
    f.show();
    f.grab().save(
        QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
        "_FormGenRecibo.png");
    f.Genera();
    EXPECT_EQ(app().CuentaRegistrosDonde("Recibo", {}), 2);
    ASSERT_FALSE(Textos().isEmpty());
    EXPECT_EQ(Textos().last(), "Recibos generados.");
    EXPECT_EQ(f.LabelNum->text(), "0");

    // All insurers: the failing one stays listed with the error.
    f.ComboCia->setCurrentIndex(0);
    EXPECT_EQ(f.Selecciona(), 1);
    f.Genera();
    EXPECT_TRUE(Textos().last().startsWith(
        "Algunos recibos no han sido generados, vuelva a intentarlo de nuevo.\nPóliza " +
        QString::number(mala) + ": "))
        << Textos().last().toStdString();
    EXPECT_EQ(f.Grid->rowCount(), 1);
    EXPECT_EQ(f.Grid->item(0, 0)->text().toInt(), mala);
    EXPECT_EQ(app().CuentaRegistrosDonde("Recibo", {}), 2);
}

TRAMONTA_APP_TEST_SUITE(FormGenReciboTest);

} // namespace
