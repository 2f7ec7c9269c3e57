// A policy in force billed now: the receipt and its invoice entries towards the insurer and
// the sub-agent are one unit of work; a refused posting keeps the receipt without entries.

#include "accounting/core/DCnt.h"
#include "receipts/MotorRecibo.h"
#include "support/ContabilidadFixture.h"
#include "support/DatosRecibos.h"

#include <gtest/gtest.h>

namespace {

using test::eur;

// Bills policies through the receipt engine against test accounting books and checks what is left
// in both afterwards. SetUp stores the insurer, the sub-agent and a product with its commission;
// each test adds a policy, bills it and reads back the receipt, its SRC and SRS entries and the
// messages shown. Two outcomes of trouble are kept apart: a refusal gives a message and a receipt
// number, while an exception must leave neither receipt nor entries.
constexpr int kMediador = 1;
constexpr int kCia = 12;
constexpr int kSub = 5;

class ContabilizaReciboTest : public test::ContabilidadFixture
{
protected:
    void SetUp() override
    {
        test::ContabilidadFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that call, so it is tested
        // here before more data is created.
        if (IsSkipped() || HasFatalFailure())
            return;
        CodigoMediador = kMediador;
        MonedaPesetas = false;
        d = std::make_unique<test::DatosRecibos>();
        d->subagente({.codigo = kMediador, .nombre = "Oficina"});
        Compania(kCia, "Aseguradora Norte");
        Subagente(kSub, "Luis Pérez");
        ramo = d->producto({.compania = kCia, .pnt = "P"});
        // Commission of 10 per cent: on the 300 premium it gives the 30 expected in ComA, so the
        // tax is left out of the base.
        d->comisionPrima(ramo, 1, {10});
    }

    // Premium 300 plus tax 30 gives the 330 that compruebaAsiento expects. Passing a code that
    // SetUp did not create makes a policy whose party is unknown.
    int poliza(int compania = kCia, int subagente = kSub)
    {
        return d->poliza({.compania = compania,
                          .ramo = ramo,
                          .tomador = d->cliente(),
                          .subAgente = subagente,
                          .prima = eur(300),
                          .impuesto = eur(30)});
    }

    // The billing date is handed to the engine, so a test can choose the accounting year it posts
    // to.
    int crea(int pol, const QDate &hoy = Fecha(3, 15))
    {
        MotorRecibo m(app().Base());
        m.codigoMediador = kMediador;
        m.pesetas = false;
        m.hoy = hoy;
        return m.CreaRecibo(pol);
    }

    int recibos() { return app().CuentaRegistrosDonde("Recibo", {}); }

    // The entry of a receipt: two balanced lines of the receipt's total.
    void compruebaAsiento(const QString &td, int recibo, const QString &titulo, int anio = kAnio)
    {
        SCOPED_TRACE(td.toStdString());
        const auto a = Asiento(td, recibo, anio);
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_TRUE(a.has_value());
        EXPECT_EQ(a->titulo, titulo);
        ASSERT_EQ(a->lineas.size(), 2u);
        // Both sides are summed, so the check does not depend on which line carries the debit.
        Money debe, haber;
        for (const auto &l : a->lineas) {
            debe += l.d;
            haber += l.h;
        }
        EXPECT_EQ(debe, eur(330));
        EXPECT_EQ(haber, eur(330));
    }

    std::unique_ptr<test::DatosRecibos> d;
    int ramo = 0;
};

TEST_P(ContabilizaReciboTest, FacturarAhoraCreaElReciboConSusAsientos)
{
    // The receipt is charged today: the books of today's year.
    const int anio = QDate::currentDate().year();
    // Without books for the year the posting would be refused, as the 2019 case below shows.
    if (anio != kAnio)
        CreaEjercicio(anio);
    const int pol = poliza();
    // The answer must be queued before the call that asks the question.
    respuestas = {ui::Yes};
    const int rec = FacturaReciboAhora(pol);
    ASSERT_NE(rec, 0);
    EXPECT_EQ(d->lee("Recibo", rec, "SitA").toString(), "P");
    EXPECT_EQ(d->lee("Recibo", rec, "SitS").toString(), "P");
    EXPECT_DOUBLE_EQ(d->lee("Recibo", rec, "ComA").toDouble(), 30);
    compruebaAsiento("SRC", rec, "Fra. Rbo. Compañía", anio);
    compruebaAsiento("SRS", rec, "Fra. Rbo. Sub/Agente", anio);
    ExpectTodosCuadran(anio);
    EXPECT_EQ(Textos(), QStringList{"Póliza vigente no tiene recibos. ¿Facturar recibo ahora?"});
}

TEST_P(ContabilizaReciboTest, PosteoRechazadoGuardaElReciboSinAsientos)
{
    // Each row breaks one condition. In the last one the insurer is valid, so its SRC count of 0
    // shows that one refused party keeps out both entries.
    struct Caso
    {
        const char *nombre;
        int compania, subagente;
        QDate hoy;
        const char *mensaje;
    } casos[] = {
        {"ejercicio que no existe", kCia, kSub, QDate(2019, 5, 1), "no existe"},
        {"compañía sin subcuenta posible", 99, kSub, Fecha(3, 15), "Imposible añadir subcuenta"},
        {"subagente sin subcuenta posible", kCia, 77, Fecha(3, 15), "Imposible añadir subcuenta"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // Cleared so that the last message belongs to this case; receipts do pile up, hence the
        // count taken before billing.
        mensajes.clear();
        const int antes = recibos();
        const int pol = poliza(c.compania, c.subagente);
        const int rec = crea(pol, c.hoy);
        ASSERT_NE(rec, 0);
        EXPECT_EQ(recibos(), antes + 1);
        EXPECT_EQ(d->lee("Recibo", rec, "Poliza").toInt(), pol);
        EXPECT_EQ(CuentaAsientos("SRC", rec), 0);
        EXPECT_EQ(CuentaAsientos("SRS", rec), 0);
        ASSERT_FALSE(Textos().isEmpty());
        EXPECT_TRUE(Textos().last().contains(c.mensaje)) << Textos().last().toStdString();
        EXPECT_FALSE(cnt().ApuntesPendientes());
    }
    EXPECT_EQ(Cabeceras(), 0);
    ExpectTodosCuadran();
}

TEST_P(ContabilizaReciboTest, EjercicioCerradoGuardaElReciboSinAsientos)
{
    // Here the year exists but is closed, so the refusal has its own message.
    PonSituacion(kAnio, "C");
    const int rec = crea(poliza());
    ASSERT_NE(rec, 0);
    EXPECT_EQ(Cabeceras(), 0);
    ASSERT_FALSE(Textos().isEmpty());
    EXPECT_TRUE(Textos().last().contains("Cerrado"));
}

TEST_P(ContabilizaReciboTest, UnFalloDelPosteoNoDejaNiReciboNiAsientos)
{
    // The receipt invoice account is gone from the chart: writing the entry fails.
    Libros().exec("DELETE FROM Cuenta WHERE Cuenta = :c", {{":c", cnt().Cuentas.CtaRboFactura}});
    const int pol = poliza();
    // The two premiums add up to the policy's 300 and become the two RecPri rows counted at the
    // end.
    d->primaPoliza(pol, 1, eur(200));
    d->primaPoliza(pol, 2, eur(100));
    EXPECT_ANY_THROW(crea(pol));
    EXPECT_EQ(recibos(), 0);
    EXPECT_EQ(app().CuentaRegistrosDonde("RecPri", {}), 0);
    EXPECT_EQ(Cabeceras(), 0);
    EXPECT_FALSE(cnt().ApuntesPendientes());
    // The next receipt goes through once the account is back.
    Libros().exec("INSERT INTO Cuenta (Cuenta, Titulo, Aux) VALUES (:c, 'Recibos', 1)",
                  {{":c", cnt().Cuentas.CtaRboFactura}});
    const int rec = crea(pol);
    // Number 1 shows that the failed attempt used up no receipt number.
    EXPECT_EQ(rec, 1);
    compruebaAsiento("SRC", rec, "Fra. Rbo. Compañía");
    EXPECT_EQ(app().CuentaRegistros("RecPri", "Recibo", rec), 2);
}

TEST_P(ContabilizaReciboTest, UnFalloAlGuardarElReciboDeshaceSusAsientos)
{
    const int pol = poliza();
    // These premiums give the receipt RecPri rows to write, which is the step that fails.
    d->primaPoliza(pol, 1, eur(200));
    d->primaPoliza(pol, 2, eur(100));
    // The entries are posted, then the premium rows cannot be written.
    app().Base().dropTable("RecPri");
    EXPECT_ANY_THROW(crea(pol));
    EXPECT_EQ(recibos(), 0);
    EXPECT_EQ(Cabeceras(), 0);
    EXPECT_EQ(Lineas(), 0);
    EXPECT_FALSE(cnt().ApuntesPendientes());
    ExpectTodosCuadran();
}

TEST_P(ContabilizaReciboTest, CobroCompaniaNoTieneAsientos)
{
    const int pol = d->poliza(
        {.compania = kCia, .ramo = ramo, .subAgente = kSub, .prima = eur(300), .cobCia = true});
    const int rec = crea(pol);
    ASSERT_NE(rec, 0);
    EXPECT_EQ(Cabeceras(), 0);
    // No message either: with cobCia set, the lack of entries is the normal result and not a
    // refusal.
    EXPECT_TRUE(Textos().isEmpty());
}

TRAMONTA_APP_TEST_SUITE(ContabilizaReciboTest);

} // namespace
