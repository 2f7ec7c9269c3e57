// The receipt generation window: selection by insurer, a run with its closing message, and
// the policies that failed listed again.

#include "receipts/FormGenRecibo.h"
#include "accounting/core/DCnt.h"
#include "core/Acciones.h"
#include "core/Configuracion.h"
#include "core/FormMedidor.h"
#include "platform/db/Database.h"
#include "receipts/GeneraRecibos.h"
#include "support/ContabilidadFixture.h"
#include "support/DatosRecibos.h"
#include "support/Puestos.h"
#include "support/VentanasTest.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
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

// Both workstations list the same policies; the other one generates those of one insurer
// before "&Gen." is pressed here: they are not generated twice, and the closing message says
// how many this workstation generated.
TEST_P(FormGenReciboTest, LasQueOtroPuestoGeneraNoSeGeneranDosVeces)
{
    const int norte = poliza(12, "N-1");
    const int sur = poliza(13, "S-1");
    const int otraSur = poliza(13, "S-2");
    TFormGenRecibo f;
    f.Hoy = Fecha(3, 15);
    ASSERT_EQ(f.Selecciona(), 3);
    test::EnPuestos(m_env->location(), {[&](db::Database &base, TDCnt *cnt) {
                        GeneraRecibos g(base);
                        g.contabilidad = cnt;
                        g.hoy = Fecha(3, 15);
                        EXPECT_EQ(g.Ejecuta(13).generados, 2);
                    }});
    f.Genera();
    ASSERT_FALSE(Textos().isEmpty());
    EXPECT_EQ(Textos().last(), "Recibos generados.\nGenerados en este puesto: 1. Los demás los "
                               "generó otro usuario.");
    for (int pol : {norte, sur, otraSur})
        EXPECT_EQ(app().CuentaRegistros("Recibo", "Poliza", pol), 1) << pol;
    EXPECT_EQ(CuentaAsientos("SRC", 3), 1);
    EXPECT_EQ(CuentaAsientos("SRC", 4), 0);
    ExpectTodosCuadran();
}

// "&Gen." while another workstation holds the receipts: the run is refused at its start,
// nothing is stored, and its progress box closes with it; a later run generates, and its box
// closes too.
TEST_P(FormGenReciboTest, UnaGeneracionRehusadaCierraSuProgreso)
{
    // The refusal comes once the waits for the other workstation's lock run out: short ones.
    app().Base().setLockTimeout(300);
    poliza(12, "N-1");
    TFormGenRecibo f;
    f.Hoy = Fecha(3, 15);
    ASSERT_EQ(f.Selecciona(), 1);
    f.show();
    const auto progresos = [] {
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            n += qobject_cast<TFormMed *>(w) && w->isVisible();
        return n;
    };
    db::Location otra = m_env->location();
    otra.lockTimeoutMs = 200;
    db::Database puesto(QStringLiteral("DBOTROPUESTO"));
    puesto.open(otra);
    {
        db::Transaction t(puesto);
        if (GetParam() == db::Dialect::PostgreSQL)
            puesto.exec("LOCK TABLE Recibo IN EXCLUSIVE MODE");
        else
            puesto.exec("UPDATE Compania SET Compania = Compania WHERE Codigo = 12");
        mensajes.clear();
        f.BGen->click();
        test::espera();
        EXPECT_EQ(progresos(), 0);
    }
    ASSERT_FALSE(Textos().isEmpty());
    EXPECT_TRUE(Textos().join("\n").contains("ocupada por otro usuario"))
        << Textos().join(" | ").toStdString();
    EXPECT_EQ(app().CuentaRegistrosDonde("Recibo", {}), 0);

    f.BGen->click();
    test::espera();
    EXPECT_EQ(progresos(), 0);
    EXPECT_EQ(Textos().last(), "Recibos generados.");
    EXPECT_EQ(app().CuentaRegistrosDonde("Recibo", {}), 1);
}

TRAMONTA_APP_TEST_SUITE(FormGenReciboTest);

} // namespace
