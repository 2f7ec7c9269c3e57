// Payments on account and advances: the "SEN" and "SAN" entries, the receipt dialogs that move
// the receipt's amounts and situations with the entry in one unit of work, their guards, the
// window's numbering, edit guards and filters, the amount in words and the printed reports.

#include "accounting/core/DCnt.h"
#include "core/Acciones.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Letras.h"
#include "core/Permisos.h"
#include "core/Registros.h"
#include "platform/db/Table.h"
#include "platform/report/PreparedReport.h"
#include "platform/ui/DBGrid.h"
#include "receipts/FormAnticipo.h"
#include "receipts/FormEntrega.h"
#include "receipts/FormRecibo.h"
#include "receipts/QREntregas.h"
#include "settlements/LiqSubagente.h"
#include "support/ContabilidadFixture.h"
#include "support/DatosRecibos.h"
#include "support/TecleoRejilla.h"
#include "support/VentanasTest.h"
#include "ui/FormImprimir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

const QString kCaja = QStringLiteral("5720000001");

class EntregaTest : public test::ContabilidadFixture
{
protected:
    void SetUp() override
    {
        ContabilidadFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        test::permisos(kPermisoTotal, {35, 60, 61, 128, 129});
        d = std::make_unique<test::DatosRecibos>();
        Compania(12, "Aseguradora Norte");
        Proveedor(3, "Correduría Sur");
        Subagente(5, "Luis Pérez");
        Subagente(6, "Marta Cobra");
        DApp->Base().exec("UPDATE Compania SET LiqDia = 30 WHERE Codigo = 12");
        tomador = d->cliente("GARCÍA LÓPEZ, ANA");
        const int ramo = d->producto({.compania = 12});
        pol = d->poliza({.compania = 12,
                         .ramo = ramo,
                         .tomador = tomador,
                         .subAgente = 5,
                         .cobrador = 6,
                         .prima = test::eur(300)});
        CuentaTesCaj = kCaja;
    }
    void TearDown() override
    {
        CuentaTesCaj.clear();
        ContabilidadFixture::TearDown();
    }
    // A pending receipt of the policy with its total and situations.
    int recibo(double total, const QString &sitS = "P", const QString &sitC = "P")
    {
        const int r = d->recibo({.poliza = pol, .total = test::eur(total)});
        DApp->Base().exec(
            "UPDATE Recibo SET SitA = 'P', SitS = :s, SitC = :c, Cobrado = 0, "
            "Entrega = 0, Anticipo = 0, Efecto = :e WHERE Codigo = :r",
            {{"s", sitS}, {"c", sitC}, {"e", QDate::currentDate().addDays(-10)}, {"r", r}});
        return r;
    }
    QVariant lee(const char *tabla, int codigo, const char *c)
    {
        return d->lee(QString::fromLatin1(tabla), codigo, QString::fromLatin1(c));
    }
    // A payment of the receipt through its dialog; its number, 0 when refused.
    int entrega(int rec, double importe, int existente = 0)
    {
        TFormDialogoEntrega dlg;
        if (existente) {
            EXPECT_TRUE(dlg.Abre(existente));
            dlg.Mas->Edit();
        } else {
            dlg.Nuevo();
            dlg.Mas->FieldByName("Recibo").SetAsInteger(rec);
            dlg.Mas->FieldByName("Subagente").SetAsInteger(6);
            dlg.Mas->FieldByName("Cliente").SetAsInteger(tomador);
            dlg.Mas->FieldByName("Fecha").SetAsDate(Fecha(3, 1));
            dlg.Mas->FieldByName("Concepto").SetAsString("Entrega del cobrador");
        }
        dlg.Mas->FieldByName("Importe").SetAsMoney(test::eur(importe));
        return dlg.Guardar() ? dlg.Codigo() : 0;
    }
    int anticipo(int rec, double importe, int existente = 0, int proveedor = 0)
    {
        TFormDialogoAnticipo dlg;
        if (existente) {
            EXPECT_TRUE(dlg.Abre(existente));
            dlg.Mas->Edit();
        } else {
            dlg.Nuevo();
            dlg.Mas->FieldByName("Recibo").SetAsInteger(rec);
            if (proveedor)
                dlg.Mas->FieldByName("Proveedor").SetAsInteger(proveedor);
            dlg.Mas->FieldByName("Fecha").SetAsDate(Fecha(3, 1));
        }
        dlg.Mas->FieldByName("Importe").SetAsMoney(test::eur(importe));
        return dlg.Guardar() ? dlg.Codigo() : 0;
    }
    QString ultimo() const { return mensajes.empty() ? QString() : mensajes.back().text; }

    std::unique_ptr<test::DatosRecibos> d;
    int tomador = 0, pol = 0;
};

TEST_P(EntregaTest, AsientosSenYSanConSusPartesYSignos)
{
    struct Caso
    {
        int sub, cob;
        double importe;
        const char *titulo;
        int parte;
    };
    const Caso casos[] = {{5, 5, 100, "Entrega Sub/Agente", 5},
                          {5, 6, 100, "Entrega Cobrador", 6},
                          {5, 0, -40, "Entrega Sub/Agente", 5}};
    int n = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.titulo);
        ++n;
        ASSERT_FALSE(cnt().ContabilizaEntrega(n, c.sub, c.cob, Fecha(3, 1), "Pago",
                                              Euros(c.importe), kCaja));
        cnt().ConfirmaApuntes();
        auto a = Asiento("SEN", n);
        ASSERT_TRUE(a.has_value());
        EXPECT_EQ(a->titulo, c.titulo);
        ASSERT_EQ(a->lineas.size(), 2u);
        const QString parte = cnt().SubcuentaTercero(cnt().Cuentas.CtaSubEntrega, c.parte);
        const bool positivo = c.importe > 0;
        EXPECT_EQ(a->lineas[0].cuenta, positivo ? kCaja : parte);
        EXPECT_EQ(a->lineas[1].cuenta, positivo ? parte : kCaja);
        EXPECT_EQ(a->lineas[0].d, Euros(std::abs(c.importe)));
        EXPECT_EQ(a->lineas[0].concepto, "Pago");
    }
    // Rewritten in place: the entry keeps its number; 0 removes it.
    const int numero = Asiento("SEN", 1)->numero;
    ASSERT_FALSE(cnt().ContabilizaEntrega(1, 5, 5, Fecha(3, 2), "Pago", Euros(70), kCaja));
    cnt().ConfirmaApuntes();
    EXPECT_EQ(Asiento("SEN", 1)->numero, numero);
    EXPECT_EQ(Asiento("SEN", 1)->lineas[1].h, Euros(70));
    ASSERT_FALSE(cnt().ContabilizaEntrega(1, 5, 5, Fecha(3, 2), "Pago", Money(), kCaja));
    cnt().ConfirmaApuntes();
    EXPECT_EQ(CuentaAsientos("SEN", 1), 0);

    // Advances: the provider wins over the insurer; the party is debited.
    ASSERT_FALSE(cnt().ContabilizaAnticipo(1, 12, 3, Fecha(3, 1), Euros(50), kCaja));
    ASSERT_FALSE(cnt().ContabilizaAnticipo(2, 12, 0, Fecha(3, 1), Euros(-20), kCaja));
    cnt().ConfirmaApuntes();
    auto p = Asiento("SAN", 1);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->titulo, "Anticipo proveedor");
    EXPECT_EQ(p->lineas[0].cuenta, cnt().SubcuentaTercero(cnt().Cuentas.CtaProAnticipo, 3));
    EXPECT_EQ(p->lineas[0].concepto, "Anticipo proveedor");
    EXPECT_EQ(p->lineas[1].cuenta, kCaja);
    auto c = Asiento("SAN", 2);
    EXPECT_EQ(c->titulo, QString::fromUtf8("Anticipo compañía"));
    EXPECT_EQ(c->lineas[0].cuenta, kCaja);
    EXPECT_EQ(c->lineas[1].cuenta, cnt().SubcuentaTercero(cnt().Cuentas.CtaCiaAnticipo, 12));
    EXPECT_EQ(c->lineas[1].h, Euros(20));
    ExpectTodosCuadran();
}

TEST_P(EntregaTest, EntregaDelReciboMueveImporteYSituaciones)
{
    const int r = recibo(300);
    // One cent short leaves every side pending.
    const int e1 = entrega(r, 299.99);
    ASSERT_NE(e1, 0) << ultimo().toStdString();
    EXPECT_EQ(lee("Recibo", r, "SitS").toString(), "P");
    EXPECT_NEAR(lee("Recibo", r, "Entrega").toDouble(), 299.99, 1e-9);
    // The cent that completes it collects every side; the insurer's after its days.
    const int e2 = entrega(r, 0.01);
    ASSERT_NE(e2, 0);
    EXPECT_EQ(e2, e1 + 1);
    for (const char *s : {"SitA", "SitS", "SitC"})
        EXPECT_EQ(lee("Recibo", r, s).toString(), "C") << s;
    EXPECT_EQ(lee("Recibo", r, "FSitA").toDate(), QDate::currentDate().addDays(20));
    EXPECT_EQ(lee("Recibo", r, "FSitS").toDate(), QDate::currentDate());
    // Lowering a payment lowers the paid amount and never returns a side to pending.
    respuestas = {ui::Yes}; // "Recibo cobrado. ¿Continuar?"
    ASSERT_NE(entrega(r, 199.99, e1), 0);
    EXPECT_EQ(mensajes.back().text, QString::fromUtf8("Recibo cobrado. ¿Continuar?"));
    EXPECT_NEAR(lee("Recibo", r, "Entrega").toDouble(), 200.00, 1e-9);
    EXPECT_EQ(lee("Recibo", r, "SitS").toString(), "C");
    // Its entry, credited to the receipt's collector (not the sub-agent).
    auto a = Asiento("SEN", e1);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->titulo, "Entrega Cobrador");
    EXPECT_EQ(a->lineas[1].cuenta, cnt().SubcuentaTercero(cnt().Cuentas.CtaSubEntrega, 6));
    EXPECT_EQ(a->lineas[1].h, Euros(199.99));
    ExpectTodosCuadran();
    // A No keeps everything as it was.
    respuestas = {ui::No};
    EXPECT_EQ(entrega(r, 10), 0);
    EXPECT_NEAR(lee("Recibo", r, "Entrega").toDouble(), 200.00, 1e-9);
}

TEST_P(EntregaTest, GuardasDelDialogoDeEntrega)
{
    struct Caso
    {
        const char *sitS, *sitC, *mensaje;
    };
    const Caso casos[] = {{"L", "P", "Recibo Liquidado."},
                          {"P", "A", "Recibo Anulado."},
                          {"B", "P", "Recibo es Baja."}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.mensaje);
        const int r = recibo(100, c.sitS, c.sitC);
        EXPECT_EQ(entrega(r, 10), 0);
        EXPECT_EQ(ultimo(), QString::fromUtf8(c.mensaje));
        EXPECT_NEAR(lee("Recibo", r, "Entrega").toDouble(), 0, 1e-9);
    }
    // A receipt that is gone refuses the payment instead of posting it without a party.
    EXPECT_EQ(entrega(999, 10), 0);
    EXPECT_EQ(ultimo(), "Recibo 999 no existe.");
    // Zero is refused before anything is posted; the typed number is replaced.
    const int r = recibo(100);
    EXPECT_EQ(entrega(r, 0), 0);
    EXPECT_EQ(ultimo(), "Importe incorrecto. Valor no puede ser 0");
    EXPECT_EQ(CuentaFilas("Entrega"), 0);
    EXPECT_EQ(Cabeceras(), 0);
    TFormDialogoEntrega dlg;
    dlg.Nuevo();
    dlg.Mas->FieldByName("Codigo").SetAsInteger(40);
    dlg.Mas->FieldByName("Concepto").SetAsString("Entrega");
    dlg.Mas->FieldByName("Fecha").SetAsDate(Fecha(3, 1));
    dlg.Mas->FieldByName("Recibo").SetAsInteger(r);
    dlg.Mas->FieldByName("Importe").SetAsMoney(Euros(5));
    ASSERT_TRUE(dlg.Guardar());
    EXPECT_EQ(dlg.Codigo(), 1);
    // A settled payment is frozen.
    DApp->Base().exec("UPDATE Entrega SET Liq = 3");
    TFormDialogoEntrega otro;
    ASSERT_TRUE(otro.Abre(1));
    EXPECT_THROW(otro.Mas->Edit(), db::Error);
}

TEST_P(EntregaTest, AnticiposConSuTopeYSinTocarSituaciones)
{
    const int r = recibo(300);
    const int a1 = anticipo(r, 200);
    ASSERT_NE(a1, 0);
    EXPECT_EQ(anticipo(r, 100.01), 0);
    EXPECT_EQ(ultimo(), "Anticipos superan importe Total del recibo.");
    const int a2 = anticipo(r, 100);
    ASSERT_NE(a2, 0);
    EXPECT_NEAR(lee("Recibo", r, "Anticipo").toDouble(), 300, 1e-9);
    EXPECT_EQ(lee("Recibo", r, "SitA").toString(), "P");
    // Raising an advance counts only the difference.
    const int r2 = recibo(300);
    const int a3 = anticipo(r2, 200);
    ASSERT_NE(anticipo(r2, 300, a3), 0);
    EXPECT_NEAR(lee("Recibo", r2, "Anticipo").toDouble(), 300, 1e-9);
    EXPECT_EQ(Asiento("SAN", a3)->lineas[0].d, Euros(300));
    // The parties come from the receipt: a provider's receipt posts to the provider.
    DApp->Base().exec("UPDATE Recibo SET Proveedor = 3, SitA = 'C' WHERE Codigo = :r", {{"r", r}});
    respuestas = {ui::Yes};
    DApp->Base().exec("UPDATE Recibo SET Anticipo = 0 WHERE Codigo = :r", {{"r", r}});
    const int a4 = anticipo(r, 10);
    ASSERT_NE(a4, 0);
    EXPECT_EQ(Asiento("SAN", a4)->titulo, "Anticipo proveedor");
    EXPECT_EQ(lee("Recibo", r, "SitA").toString(), "C");
    DApp->Base().exec("UPDATE Recibo SET SitA = 'L' WHERE Codigo = :r", {{"r", r}});
    EXPECT_EQ(anticipo(r, 1), 0);
    EXPECT_EQ(ultimo(), "Recibo liquidado.");
    ExpectTodosCuadran();
}

// A row typed in the grid of payments on account or of advances and left by Tab out of its
// last cell or by a click on another row is saved as "&Arch." saves it, with its number and its
// entry, and without "archivada"; a row the save refuses stays, and nothing of it is written;
// an amount changed and left so moves its entry. The sub-agent's settlement deducts the
// payments saved, and nothing else.
TEST_P(EntregaTest, FilaDejadaEnLaRejillaSeGuardaComoAlArchivar)
{
    struct Caso
    {
        bool anticipo;
        test::Salida salida; // Tab out of the last cell, or Enter and a click on another row
    };
    const Caso casos[] = {{false, test::Salida::Tab},
                          {false, test::Salida::Intro},
                          {true, test::Salida::Tab},
                          {true, test::Salida::Intro}};
    for (const Caso &c : casos) {
        const char *tabla = c.anticipo ? "Anticipo" : "Entrega";
        const char *td = c.anticipo ? "SAN" : "SEN";
        SCOPED_TRACE(std::string(tabla) + (c.salida == test::Salida::Tab ? " Tab" : " clic"));
        DApp->Base().exec(QStringLiteral("DELETE FROM %1").arg(tabla));
        std::unique_ptr<TFormMovimientoCaja> w;
        if (c.anticipo)
            w = std::make_unique<TFormAnticipo>();
        else
            w = std::make_unique<TFormEntrega>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->Prepara();
        w->resize(1400, 900);
        w->show();
        test::espera();
        ui::DBGrid &g = *w->DBGridMas;
        const auto parte = [&] {
            w->Mas->FieldByName(c.anticipo ? "Compania" : "Subagente")
                .SetAsInteger(c.anticipo ? 12 : 5);
        };
        const auto fila = [&](const QString &importe) {
            const QString fecha = Fecha(3, 1).toString("dd/MM/yyyy");
            return test::TecleaCelda(g, "Fecha", fecha) &&
                   test::TecleaCelda(g, "Importe", importe) &&
                   test::TecleaCelda(g, "Cuenta", "572-1", test::Apertura::F2, c.salida);
        };
        const auto sale = [&] {
            if (c.salida == test::Salida::Intro)
                test::ClicEnFila(g, g.currentIndex().row() == 0 ? 1 : 0);
        };
        // One saved with "&Arch.".
        w->BitBtnNuevo->click();
        parte();
        ASSERT_TRUE(fila("40"));
        if (w->Mas->Editing())
            w->BitBtnArchivar->click();
        ASSERT_EQ(w->Mas->State(), db::DatasetState::Browse) << ultimo().toStdString();
        const int primero = w->CodigoActual();
        ASSERT_GT(primero, 0);

        // A new one left by Tab or a click: numbered and posted, nothing said.
        const size_t dichos = mensajes.size();
        w->BitBtnNuevo->click();
        parte();
        ASSERT_TRUE(fila("25"));
        sale();
        ASSERT_EQ(w->Mas->State(), db::DatasetState::Browse) << ultimo().toStdString();
        EXPECT_EQ(mensajes.size(), dichos) << ultimo().toStdString();
        QList<int> codigos;
        for (const auto &r :
             DApp->Base()
                 .select(QStringLiteral("SELECT Codigo FROM %1 ORDER BY Codigo").arg(tabla))
                 .rows)
            codigos << r.value(0).toInt();
        ASSERT_EQ(codigos, (QList<int>{primero, primero + 1}));
        const auto importeAsiento = [&](int codigo) {
            const auto a = Asiento(td, codigo);
            return a && !a->lineas.empty() ? a->lineas[0].d + a->lineas[0].h : Money();
        };
        EXPECT_EQ(importeAsiento(primero + 1), Euros(25));
        // "&Arch." with nothing pending says nothing.
        w->BitBtnArchivar->click();
        EXPECT_EQ(mensajes.size(), dichos);

        // Refused (no party): the row stays in the grid, nothing written.
        w->BitBtnNuevo->click();
        ASSERT_TRUE(fila("30"));
        sale();
        EXPECT_EQ(w->Mas->State(), db::DatasetState::Insert);
        EXPECT_EQ(ultimo(),
                  c.anticipo ? "Falta introducir Compañía o Proveedor" : "Falta Sub/agente.");
        EXPECT_EQ(CuentaFilas(tabla), 2);
        w->BitBtnEliminar->click();
        ASSERT_EQ(w->Mas->State(), db::DatasetState::Browse);

        // An amount changed on the row just added and left: its entry follows it.
        ASSERT_TRUE(w->Posiciona(primero + 1));
        ASSERT_TRUE(test::TecleaCelda(g, "Importe", "70", test::Apertura::F2, test::Salida::Intro));
        test::ClicEnFila(g, g.currentIndex().row() == 0 ? 1 : 0);
        ASSERT_EQ(w->Mas->State(), db::DatasetState::Browse) << ultimo().toStdString();
        EXPECT_EQ(d->lee(tabla, primero + 1, "Importe").toDouble(), 70);
        EXPECT_EQ(importeAsiento(primero + 1), Euros(70));
        EXPECT_EQ(CuentaAsientos(td, 0), 0);

        if (!c.anticipo) {
            // The settlement deducts the two payments saved: 40 + 70.
            TLiqSubagente liq(DApp->Base());
            const int l = liq.Crea(5, Fecha(3, 31));
            liq.Prel(l, {});
            EXPECT_EQ(liq.CalculaLiquidacion(l).Descuento, Euros(110));
            DApp->Base().exec("DELETE FROM SubLiq");
            DApp->Base().exec("UPDATE Entrega SET Liq = 0");
        }
        w->close();
    }
    ExpectTodosCuadran();
}

// The grid of payments on account or of advances: its only row, new, is saved when left by
// Tab out of its last cell. A new row typed above stored ones and left by a click on another
// row is saved and sorts to its place; the window then stands on the row clicked, highlighted
// there. A new row dropped and a row deleted leave the highlight on the current record.
TEST_P(EntregaTest, LaFilaPulsadaEsLaResaltadaYLaActual)
{
    for (const bool esAnticipo : {false, true}) {
        const char *tabla = esAnticipo ? "Anticipo" : "Entrega";
        SCOPED_TRACE(tabla);
        DApp->Base().exec(QStringLiteral("DELETE FROM %1").arg(tabla));
        std::unique_ptr<TFormMovimientoCaja> w;
        if (esAnticipo)
            w = std::make_unique<TFormAnticipo>();
        else
            w = std::make_unique<TFormEntrega>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->Prepara();
        w->resize(1400, 900);
        w->show();
        test::espera();
        ui::DBGrid &g = *w->DBGridMas;
        const auto nueva = [&](const QString &importe, test::Salida salida) {
            w->BitBtnNuevo->click();
            w->Mas->FieldByName(esAnticipo ? "Compania" : "Subagente")
                .SetAsInteger(esAnticipo ? 12 : 5);
            const QString fecha = Fecha(3, 1).toString("dd/MM/yyyy");
            return test::TecleaCelda(g, "Fecha", fecha) &&
                   test::TecleaCelda(g, "Importe", importe) &&
                   test::TecleaCelda(g, "Cuenta", "572-1", test::Apertura::F2, salida);
        };
        // The only row, left by Tab.
        ASSERT_TRUE(nueva("10", test::Salida::Tab));
        EXPECT_EQ(w->Mas->State(), db::DatasetState::Browse) << ultimo().toStdString();
        EXPECT_EQ(CuentaFilas(tabla), 1);
        for (const char *importe : {"20", "30"}) {
            ASSERT_TRUE(nueva(QString::fromLatin1(importe), test::Salida::Intro));
            w->BitBtnArchivar->click();
            ASSERT_EQ(w->Mas->State(), db::DatasetState::Browse) << ultimo().toStdString();
        }
        ASSERT_EQ(g.model()->rowCount(), 3);
        const int primero = w->CodigoActual() - 2;
        // A new row above the first, saved by a click on the second stored row.
        test::ClicEnFila(g, 0);
        ASSERT_TRUE(nueva("40", test::Salida::Intro));
        ASSERT_EQ(w->Mas->State(), db::DatasetState::Insert);
        ASSERT_EQ(g.currentIndex().row(), 0);
        test::ClicEnFila(g, 2);
        ASSERT_EQ(w->Mas->State(), db::DatasetState::Browse) << ultimo().toStdString();
        EXPECT_EQ(CuentaFilas(tabla), 4);
        EXPECT_EQ(w->CodigoActual(), primero + 1);
        EXPECT_TRUE(test::ResaltadaEsLaActual(g));
        // A new row dropped untouched by a click below it; then a row deleted.
        w->BitBtnNuevo->click();
        ASSERT_EQ(w->Mas->State(), db::DatasetState::Insert);
        test::ClicEnFila(g, 3);
        EXPECT_EQ(w->Mas->State(), db::DatasetState::Browse);
        EXPECT_EQ(w->CodigoActual(), primero + 2);
        EXPECT_TRUE(test::ResaltadaEsLaActual(g));
        respuestas = {ui::Yes};
        w->BitBtnEliminar->click();
        EXPECT_EQ(CuentaFilas(tabla), 3);
        EXPECT_TRUE(test::ResaltadaEsLaActual(g));
        w->close();
    }
}

class VentanaEntregaTest : public EntregaTest
{
protected:
    void SetUp() override
    {
        EntregaTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        f = std::make_unique<TFormEntrega>();
        f->Prepara();
    }
    void TearDown() override
    {
        f.reset();
        EntregaTest::TearDown();
    }
    bool nueva(const QString &codigo, double importe, int sub = 5)
    {
        f->Nuevo();
        if (!codigo.isEmpty())
            f->Mas->FieldByName("Codigo").SetAsInteger(codigo.toInt());
        f->Mas->FieldByName("Subagente").SetAsInteger(sub);
        f->Mas->FieldByName("Fecha").SetAsDate(Fecha(3, 1));
        f->Mas->FieldByName("Importe").SetAsMoney(Euros(importe));
        return f->Archivar();
    }
    std::unique_ptr<TFormEntrega> f;
};

TEST_P(VentanaEntregaTest, NumeracionGuardasYFiltros)
{
    ASSERT_TRUE(nueva("7", 50));
    EXPECT_EQ(f->CodigoActual(), 7);
    EXPECT_EQ(ultimo(), "Entrega archivada.");
    ASSERT_TRUE(nueva("", 20));
    EXPECT_EQ(f->CodigoActual(), 8);
    EXPECT_EQ(Asiento("SEN", 8)->titulo, "Entrega Sub/Agente");
    // A duplicate typed number is refused by the key, and nothing of it is posted.
    EXPECT_FALSE(nueva("7", 30));
    f->Mas->Cancel();
    EXPECT_EQ(Asiento("SEN", 7)->lineas[0].d, Euros(50));
    // The row just added is corrected without the modify right; the window's own checks.
    f->Mas->Edit();
    f->Mas->FieldByName("Subagente").SetAsInteger(0);
    EXPECT_FALSE(f->Archivar());
    EXPECT_EQ(ultimo(), "Falta Sub/agente.");
    f->Mas->Cancel();
    // A payment of a receipt or in a settlement is not changed here.
    DApp->Base().exec("UPDATE Entrega SET Recibo = 4 WHERE Codigo = 7");
    DApp->Base().exec("UPDATE Entrega SET Liq = 2 WHERE Codigo = 8");
    f->Mas->Refresh();
    ASSERT_TRUE(f->Posiciona(7));
    EXPECT_THROW(f->Mas->Edit(), db::Error);
    ASSERT_TRUE(f->Posiciona(8));
    EXPECT_FALSE(f->Eliminar());
    EXPECT_EQ(ultimo(), QString::fromUtf8("Imposible eliminar. Entrega incluida en liquidación."));
    EXPECT_FALSE(f->Posiciona(99));
    EXPECT_EQ(ultimo(), "Entrega no existe");

    // Filters of whole numbers only; the settlement box in three states.
    f->EditCodD->setText("7 OR 1=1");
    f->EditRecibo->setText("4");
    f->CheckBoxLiq->setCheckState(Qt::Unchecked);
    f->AplicarFiltro();
    EXPECT_EQ(f->Filtro, "Codigo<>0 And Recibo=4 And Liq = 0");
    EXPECT_EQ(f->Mas->RecordCount(), 1);
    f->CheckBoxLiq->setCheckState(Qt::Checked);
    f->AplicarFiltro();
    EXPECT_EQ(ultimo(), "No se han encontrado Entregas.");
    EXPECT_TRUE(f->Filtro.isEmpty());
    EXPECT_FALSE(f->Mas->Filtered());
    f->QuitarFiltro();
    EXPECT_EQ(f->CheckBoxLiq->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(f->TextoFiltro(), "Codigo<>0");

    // A free payment is deleted with its entry.
    DApp->Base().exec("UPDATE Entrega SET Liq = 0, Recibo = 0");
    f->Mas->Refresh();
    ASSERT_TRUE(f->Posiciona(8));
    respuestas = {ui::Yes};
    ASSERT_TRUE(f->Eliminar());
    EXPECT_EQ(CuentaAsientos("SEN", 8), 0);
    EXPECT_EQ(CuentaFilas("Entrega"), 1);
    ExpectTodosCuadran();
}

TEST(ImporteEnLetras, CentimosEnterosYSigno)
{
    struct Caso
    {
        double importe;
        const char *texto;
    };
    const Caso casos[] = {
        {1234.29, "mil doscientas treinta y cuatro con veintinueve"},
        {0.57, "cero con cincuenta y siete"},
        {10.58, "diez con cincuenta y ocho"},
        {1234.00, "mil doscientas treinta y cuatro"},
        {-5.5, "menos cinco con cincuenta"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(ImporteEnLetras(Money::fromDouble(c.importe)), QString::fromUtf8(c.texto))
            << c.importe;
}

TEST_P(EntregaTest, ComprobantesYListadosEnPdf)
{
    const int r = recibo(300);
    ASSERT_NE(entrega(r, 1234.56), 0);
    DApp->Base().exec("INSERT INTO Anticipo (Codigo, Fecha, Concepto, Importe, Compania, "
                      "Proveedor, Recibo, Liq, Cuenta) VALUES (1, :f, 'Anticipo', 80.5, 0, 3, 0, "
                      "0, :c)",
                      {{"f", Fecha(3, 1)}, {"c", kCaja}});
    auto texto = [](report::Report &rep) {
        rep.prepare();
        return rep.prepared() ? rep.prepared()->trace() : QString();
    };
    TQREntFic ficha(QStringLiteral("Codigo=1"));
    const QString t = texto(ficha);
    EXPECT_TRUE(
        t.contains(QString::fromUtf8("mil doscientas treinta y cuatro con cincuenta y seis")));
    EXPECT_TRUE(t.contains(QString::fromUtf8("GARCÍA LÓPEZ, ANA")));
    EXPECT_TRUE(t.contains(QStringLiteral("POL-1")));
    EXPECT_TRUE(t.contains(QStringLiteral("Firma")));
    TQREntLis lista({}, QStringLiteral("Codigo"), LeyendaEntregas(1));
    const QString tl = texto(lista);
    EXPECT_TRUE(tl.contains(QStringLiteral("Marta Cobra")));
    EXPECT_TRUE(tl.contains(QStringLiteral("Rbo.: %1").arg(r)));
    TQRAntFic ant(QStringLiteral("Codigo=1"));
    const QString ta = texto(ant);
    EXPECT_TRUE(ta.contains(QStringLiteral("Proveedor")));
    EXPECT_TRUE(ta.contains(QString::fromUtf8("Correduría Sur")));
    EXPECT_TRUE(ta.contains(QStringLiteral("ochenta con cincuenta")));

    // Through the print dialog: the current record or every record of the filter, to PDF.
    TFormDocImprimir dlg(
        nullptr, QString::fromUtf8("Anticipos · Imprimir"),
        {{QStringLiteral("Nº Anticipo"), QStringLiteral("Codigo")}}, 1, QString(),
        [](bool l, const QString &fi, const QString &o) -> std::unique_ptr<report::Report> {
            if (l)
                return std::make_unique<TQRAntLis>(fi, o);
            return std::make_unique<TQRAntFic>(fi, o);
        });
    const QString pdf = dirDatos() + QStringLiteral("/anticipo.pdf");
    dlg.ComboDestino->setCurrentText(DestinoArchivoPdf());
    ASSERT_TRUE(dlg.ComboDestino->currentText() == DestinoArchivoPdf());
    ASSERT_TRUE(ImprimeInforme(
        &dlg, *dlg.CreaInforme(), false, dlg.ComboDestino,
        [&](QWidget *, const QString &) { return pdf; }, [] {}));
    EXPECT_TRUE(test::textoPdf(pdf).contains(QString::fromUtf8("Correduría Sur")));
}

TRAMONTA_APP_TEST_SUITE(EntregaTest);
TRAMONTA_APP_TEST_SUITE(VentanaEntregaTest);

} // namespace

namespace {

TEST(EntregaAperturas, RegistradasEnMenuDiarioYRecibo)
{
    for (const char *a : {"ActionEntrega", "ActionAnticipo", "ActionFacAgente"})
        EXPECT_TRUE(AbridorDe(QString::fromLatin1(a))) << a;
    for (const char *td : {"SEN", "SAN"})
        EXPECT_TRUE(DocumentosOrigen::Registrado(QString::fromLatin1(td))) << td;
    for (const char *s : {"ActionEntregaNueva", "ActionEntregaAbrir", "ActionEntregaImprimir",
                          "ActionAnticipoNuevo", "ActionAnticipoAbrir", "ActionAnticipoImprimir"})
        EXPECT_TRUE(ServicioDeRecibo(QString::fromLatin1(s))) << s;
}

} // namespace
