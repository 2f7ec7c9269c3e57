// Claim payments: the two sides' situations, the "SPS" entry of each variant written with
// the payment, a settled side left alone, and the delete rules.

#include "FixtureSiniestros.h"

#include "accounting/core/DCnt.h"
#include "claims/FormSiniestro.h"
#include "claims/FormSiniestroPago.h"
#include "platform/db/Query.h"
#include "platform/ui/Action.h"
#include "platform/ui/MdiHelpers.h"
#include "platform/ui/DBCheckBox.h"

#include <QDir>
#include <QMainWindow>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

using test::espera;

class FormSiniestroPagoTest : public test::SiniestrosFixture
{
protected:
    // A new payment of the claim in its window, filled as the user would.
    TFormSiniestroPago *nuevo(int siniestro, bool recobrar, bool abonar, double importe = 120)
    {
        NuevoPagoSiniestro(siniestro);
        espera();
        auto *f = ultima<TFormSiniestroPago>();
        if (!f)
            return nullptr;
        EXPECT_EQ(f->windowTitle(), "Pago de siniestro (Nuevo)");
        EXPECT_EQ(f->Mas->FieldByName("SitA").AsString(), "N");
        f->Mas->FieldByName("FecPago").SetAsDate(Fecha(3, 10));
        f->Mas->FieldByName("Concepto").SetAsString("Reparación");
        f->Mas->FieldByName("Importe").SetAsMoney(Euros(importe));
        f->Mas->FieldByName("Cuenta").SetAsString("5720000001");
        f->Mas->FieldByName("Recobrar").SetAsBoolean(recobrar);
        f->Mas->FieldByName("Abonar").SetAsBoolean(abonar);
        return f;
    }
    QString subcuenta(const QString &prefijo, int codigo)
    {
        return cnt().SubcuentaTercero(prefijo, codigo);
    }
};

TEST_P(FormSiniestroPagoTest, SituacionesDeLosLados)
{
    const int s = siniestro(polA);
    // Either order of the two boxes leaves both sides pending.
    for (bool recobrarPrimero : {true, false}) {
        SCOPED_TRACE(recobrarPrimero);
        TFormSiniestroPago *f = nuevo(s, false, false);
        ASSERT_TRUE(f);
        for (const char *c : recobrarPrimero ? std::vector<const char *>{"Recobrar", "Abonar"}
                                             : std::vector<const char *>{"Abonar", "Recobrar"})
            f->Mas->FieldByName(c).SetAsBoolean(true);
        EXPECT_EQ(f->Mas->FieldByName("SitA").AsString(), "P");
        EXPECT_EQ(f->Mas->FieldByName("SitS").AsString(), "P");
        f->Mas->FieldByName("Recobrar").SetAsBoolean(false);
        EXPECT_EQ(f->Mas->FieldByName("SitA").AsString(), "N");
        EXPECT_EQ(f->Mas->FieldByName("SitS").AsString(), "P");
        f->Mas->Cancel();
        espera();
    }
    // A settled side keeps its situation and its box is locked.
    EXPECT_EQ(TFormSiniestroPago::SituacionLado("L", false), "L");
    EXPECT_EQ(TFormSiniestroPago::SituacionLado("L", true), "L");
    const qint64 p = d->inserta("SinPag", {{"Siniestro", s},
                                           {"Concepto", "Grúa"},
                                           {"Importe", 10.0},
                                           {"FecPago", Fecha(3, 1)},
                                           {"Recobrar", true},
                                           {"SitA", "P"},
                                           {"Abonar", true},
                                           {"SitS", "L"}});
    AbrePagoSiniestro(int(p));
    espera();
    auto *f = ultima<TFormSiniestroPago>();
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->CheckAbonar->isEnabled());
    EXPECT_TRUE(f->CheckRecobrar->isEnabled());
    f->Mas->Edit();
    f->Mas->FieldByName("Recobrar").SetAsBoolean(false);
    EXPECT_EQ(f->Mas->FieldByName("SitS").AsString(), "L");
    f->Mas->Cancel();
}

// A payment made from the claim's "Pagos" tab and saved in its own window shows at once in the
// claim: its count in the tab's caption and its row in the tab's list, with no "Actualizar";
// deleted from its window, it goes from both as well.
TEST_P(FormSiniestroPagoTest, LaPestanaDelSiniestroSigueAlPago)
{
    const int s = siniestro(polA);
    TFormSiniestro *sin = abre(s);
    ASSERT_TRUE(sin);
    const auto pestana = [&] {
        return sin->PageControlDet->tabText(sin->PageControlDet->indexOf(sin->TabSheetPagos));
    };
    sin->PageControlDet->setCurrentWidget(sin->TabSheetPagos);
    espera();
    EXPECT_EQ(pestana(), "&4 Pagos (0)");
    sin->findChild<ui::Action *>("ActionPagoNuevo")->execute();
    espera();
    auto *f = ultima<TFormSiniestroPago>();
    ASSERT_TRUE(f);
    f->Mas->FieldByName("FecPago").SetAsDate(Fecha(3, 10));
    f->Mas->FieldByName("Concepto").SetAsString("Reparación");
    f->Mas->FieldByName("Importe").SetAsMoney(Euros(120));
    f->Mas->FieldByName("Cuenta").SetAsString("5720000001");
    ASSERT_TRUE(f->Guardar());
    espera();
    if (GetParam() == db::Dialect::SQLite) {
        ui::bringToFront(ui::mdiSubWindowOf(sin));
        m_main->resize(1400, 900);
        espera();
        QDir().mkpath(QStringLiteral(TRAMONTA_BINARY_DIR "/shots/1400x900"));
        m_main->grab().save(QStringLiteral(TRAMONTA_BINARY_DIR "/shots/1400x900/siniestro-pagos.png"));
    }
    EXPECT_EQ(pestana(), "&4 Pagos (1)");
    EXPECT_TRUE(sin->qPag->Active());
    EXPECT_EQ(sin->qPag->RecordCount(), 1);
    respuestas = {ui::Yes};
    ASSERT_TRUE(f->Eliminar());
    espera();
    EXPECT_EQ(pestana(), "&4 Pagos (0)");
    EXPECT_EQ(sin->qPag->RecordCount(), 0);
}

TEST_P(FormSiniestroPagoTest, AsientosDeLasDosVariantes)
{
    const int s = siniestro(polA);
    // To reclaim only: it needs the paying account.
    TFormSiniestroPago *f = nuevo(s, true, false);
    ASSERT_TRUE(f);
    f->Mas->FieldByName("Cuenta").Clear();
    EXPECT_FALSE(f->Guardar());
    EXPECT_EQ(ultimo(), "Falta indicar Cuenta contable.");
    f->Mas->FieldByName("Cuenta").SetAsString("5720000001");
    ASSERT_TRUE(f->Guardar());
    const int p1 = f->CodigoRegistro();
    EXPECT_EQ(f->objectName(), QStringLiteral("FormSiniestroPagoId%1").arg(p1));
    auto a = Asiento("SPS", p1);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->titulo, "Reparación");
    EXPECT_EQ(a->fecha, Fecha(3, 10));
    ASSERT_EQ(a->lineas.size(), 2u);
    EXPECT_EQ(a->lineas[0].cuenta, subcuenta(cnt().Cuentas.CtaCiaSiniestro, cia));
    EXPECT_EQ(a->lineas[0].d, Euros(120));
    EXPECT_EQ(a->lineas[1].cuenta, "5720000001");
    EXPECT_EQ(a->lineas[1].h, Euros(120));
    EXPECT_EQ(a->lineas[0].doc, QStringLiteral("SPS%1").arg(p1).left(8));

    // To reclaim and to credit: saved without an account, the sub-agent credited.
    TFormSiniestroPago *g = nuevo(s, true, true, 80);
    ASSERT_TRUE(g);
    ASSERT_TRUE(g->Guardar());
    const int p2 = g->CodigoRegistro();
    EXPECT_TRUE(lee("SinPag", p2, "Cuenta").isNull());
    a = Asiento("SPS", p2);
    ASSERT_TRUE(a.has_value());
    ASSERT_EQ(a->lineas.size(), 2u);
    EXPECT_EQ(a->lineas[0].cuenta, subcuenta(cnt().Cuentas.CtaCiaSiniestro, cia));
    EXPECT_EQ(a->lineas[1].cuenta, subcuenta(cnt().Cuentas.CtaSubSiniestro, sub));
    EXPECT_EQ(a->lineas[1].h, Euros(80));

    // A provider's claim is reclaimed from the provider when the insurer is 0.
    Proveedor(3, "Grúas del Sur");
    ASSERT_FALSE(
        cnt().ContabilizaPagoSiniestro(77, 0, 3, Fecha(4, 1), "5720000001", "x", Euros(5)));
    cnt().ConfirmaApuntes();
    EXPECT_EQ(Asiento("SPS", 77)->lineas[0].cuenta, subcuenta(cnt().Cuentas.CtaProSiniestro, 3));
    ExpectTodosCuadran();

    // Not reclaimed any more: the next save removes its entry; a zero amount posts none.
    g->Mas->Edit();
    g->Mas->FieldByName("Recobrar").SetAsBoolean(false);
    ASSERT_TRUE(g->Guardar());
    EXPECT_EQ(CuentaAsientos("SPS", p2), 0);
    f->Mas->Edit();
    f->Mas->FieldByName("Importe").SetAsMoney(Money());
    ASSERT_TRUE(f->Guardar());
    EXPECT_EQ(CuentaAsientos("SPS", p1), 0);
}

TEST_P(FormSiniestroPagoTest, AsientoRechazadoConservaElPago)
{
    const int s = siniestro(polA);
    // The year of the payment is closed: it cannot be posted, the payment is kept.
    PonSituacion(kAnio, "C");
    TFormSiniestroPago *f = nuevo(s, true, false);
    ASSERT_TRUE(f);
    mensajes.clear();
    ASSERT_TRUE(f->Guardar());
    EXPECT_EQ(ultimo(), "Pago de siniestro NO contabilizado.");
    const int p = f->CodigoRegistro();
    EXPECT_EQ(lee("SinPag", p, "Concepto").toString(), "Reparación");
    EXPECT_EQ(CuentaAsientos("SPS", p), 0);
    // Its old entry cannot be removed in a closed year: an edit is not saved.
    PonSituacion(kAnio, "A");
    f->Mas->Edit();
    f->Mas->FieldByName("Concepto").SetAsString("Otra");
    ASSERT_TRUE(f->Guardar());
    EXPECT_EQ(CuentaAsientos("SPS", p), 1);
    PonSituacion(kAnio, "C");
    f->Mas->Edit();
    f->Mas->FieldByName("Concepto").SetAsString("Tercera");
    EXPECT_FALSE(f->Guardar());
    EXPECT_EQ(lee("SinPag", p, "Concepto").toString(), "Otra");
    f->Mas->Cancel();
}

TEST_P(FormSiniestroPagoTest, EliminarPago)
{
    const int s = siniestro(polA);
    DApp->Base().exec("UPDATE Siniestr SET Proveedor = 3 WHERE Codigo = :s", {{"s", s}});
    struct Caso
    {
        const char *sitA, *sitS;
        const char *mensaje;
    };
    for (const Caso &c :
         {Caso{"L", "N", "Pago liquidado a proveedor, no puede ser eliminado."},
          Caso{"P", "L", "Pago liquidado a colaborador, no puede ser eliminado."}}) {
        const qint64 p = d->inserta("SinPag", {{"Siniestro", s},
                                               {"Concepto", "x"},
                                               {"FecPago", Fecha(3, 1)},
                                               {"SitA", c.sitA},
                                               {"SitS", c.sitS}});
        EXPECT_FALSE(EliminaPagoSiniestro(int(p)));
        EXPECT_EQ(ultimo(), QString::fromUtf8(c.mensaje));
    }
    // A communication keeps it; without one, its entry goes with it.
    TFormSiniestroPago *f = nuevo(s, true, false);
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->Guardar());
    const int p = f->CodigoRegistro();
    ASSERT_EQ(CuentaAsientos("SPS", p), 1);
    test::comunicado(1, "SinPag", p);
    EXPECT_FALSE(f->Eliminar());
    EXPECT_EQ(ultimo(), "Operación cancelada. El Pago de siniestro seleccionado está relacionado "
                        "con registros en:\r\r\t· Registro de comunicados.\r\rPara eliminar el "
                        "registro seleccionado, tendrá que eliminar primero los registros "
                        "relacionados.");
    DApp->Base().exec("DELETE FROM RegCom");
    respuestas = {ui::Yes};
    EXPECT_TRUE(f->Eliminar());
    espera();
    EXPECT_EQ(ultimo(), "Pago de siniestro eliminado.");
    EXPECT_EQ(DApp->CuentaRegistros("SinPag", "Codigo", p), 0);
    EXPECT_EQ(CuentaAsientos("SPS", p), 0);
    ExpectTodosCuadran();
}

TRAMONTA_APP_TEST_SUITE(FormSiniestroPagoTest);

} // namespace
