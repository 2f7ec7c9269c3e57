// Invoices of receipts to sub-agents and collectors: the net amount of each row, the party's
// side, adding receipts one by one and by charge date (never twice), the totals, saving and
// deleting the invoice with its rows, and the printed invoice and list.

#include "core/DApp.h"
#include "core/Permisos.h"
#include "core/Registros.h"
#include "platform/db/Table.h"
#include "platform/report/PreparedReport.h"
#include "receipts/FormRecFacturacion.h"
#include "receipts/QRRecFac.h"
#include "support/AppTest.h"
#include "support/DatosRecibos.h"
#include "support/VentanasTest.h"

#include <gtest/gtest.h>

namespace {

using test::eur;

TEST(LiquidoRecFac, QuienTieneLaPrima)
{
    struct Caso
    {
        const char *que;
        bool cobCia, cobBan;
        int sub, cob, parte;
        double liquido;
    };
    const Caso casos[] = {
        {"cobrado por el propio sub/agente", false, false, 5, 5, 5, 457.50},
        {"la parte es el cobrador", false, false, 5, 6, 6, 457.50},
        {"cobrado por banco", false, true, 5, 5, 5, -42.50},
        {"cobrado por la compañía", true, false, 5, 5, 5, -42.50},
        {"la parte es sub/agente y cobra otro", false, false, 5, 6, 5, -42.50},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(
            LiquidoRecFac(eur(500), eur(50), eur(7.5), c.cobCia, c.cobBan, c.sub, c.cob, c.parte),
            eur(c.liquido))
            << c.que;
}

class RecFacturacionTest : public test::AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        test::permisos(kPermisoTotal, {22, 35, 44});
        d = std::make_unique<test::DatosRecibos>();
        const int cia = d->compania({.nombre = "Aseguradora Norte"});
        const int ramo = d->producto({.compania = cia});
        sub = d->subagente({.nombre = "Luis Pérez"});
        cob = d->subagente({.nombre = "Marta Cobra"});
        otro = d->subagente({.nombre = "Otro Sub"});
        tomador = d->cliente("GARCÍA LÓPEZ, ANA");
        pol = d->poliza({.compania = cia,
                         .ramo = ramo,
                         .tomador = tomador,
                         .subAgente = sub,
                         .cobrador = cob,
                         .prima = eur(500)});
    }
    int recibo(QDate cargo, bool cobBan = false)
    {
        const int r = d->recibo({.poliza = pol, .total = eur(500)});
        DApp->Base().exec("UPDATE Recibo SET ComS = 50, IRS = 7.5, ComC = 20, IRC = 3, "
                          "FecCargo = :f, CobBan = :b, CobCia = :n WHERE Codigo = :r",
                          {{"f", cargo}, {"b", cobBan}, {"n", false}, {"r", r}});
        return r;
    }
    QString ultimo() const { return mensajes.empty() ? QString() : mensajes.back().text; }

    std::unique_ptr<test::DatosRecibos> d;
    int sub = 0, cob = 0, otro = 0, tomador = 0, pol = 0;
};

TEST_P(RecFacturacionTest, FilasTotalesYGuardado)
{
    const int r1 = recibo({2025, 3, 5});
    const int r2 = recibo({2025, 3, 20}, true);
    const int r3 = recibo({2025, 5, 1});
    // The collector side for a party that is the receipt's collector.
    auto l = LineaReciboFacturado(DApp->Base(), r1, cob);
    ASSERT_TRUE(l.has_value());
    EXPECT_EQ(l->com, eur(20));
    EXPECT_EQ(l->ret, eur(3));
    EXPECT_FALSE(LineaReciboFacturado(DApp->Base(), r1, otro).has_value());

    TFormRecFacturacion f;
    f.Nuevo();
    f.Mas->FieldByName("Sub").SetAsInteger(sub);
    f.CalculaTotales();
    EXPECT_EQ(f.Mas->FieldByName("NR").AsInteger(), 0);
    EXPECT_EQ(f.Mas->FieldByName("Liquido").AsMoney(), Money());
    // One receipt, then the same one again: never twice.
    ASSERT_TRUE(f.Incluir(r3));
    EXPECT_EQ(CuentaFilas("RecFac"), 0); // stored with its rows when it is saved
    EXPECT_FALSE(f.Incluir(r3));
    // By charge date: March's receipts except the bank-collected one.
    EXPECT_EQ(f.IncluirSeleccion(FiltroFechaCargo("01/03/2025", "31/03/2025")), 1);
    EXPECT_EQ(f.IncluirSeleccion(FiltroFechaCargo("01/01/2025", "")), 0); // r1 and r3 already in
    EXPECT_EQ(f.Mas->FieldByName("NR").AsInteger(), 2);
    EXPECT_EQ(f.Mas->FieldByName("Total").AsMoney(), eur(1000));
    EXPECT_EQ(f.Mas->FieldByName("Com").AsMoney(), eur(100));
    EXPECT_EQ(f.Mas->FieldByName("Liquido").AsMoney(),
              eur(-85)); // another collects: the commission is owed
    // A receipt of another party is refused with its message.
    const int ajeno =
        d->recibo({.poliza = d->poliza({.poliza = "X", .subAgente = otro}), .total = eur(10)});
    EXPECT_FALSE(f.Incluir(ajeno));
    EXPECT_EQ(ultimo(), "Seleccione Recibos del Sub/Agente o Cobrador a Facturar.");
    ASSERT_TRUE(f.Archivar());
    EXPECT_EQ(f.CodigoActual(), 1);
    // The list's party name comes with the header's own row.
    f.Mas->Refresh();
    EXPECT_EQ(f.Mas->FieldByName("lSub").AsString(), "Luis Pérez");
    EXPECT_EQ(CuentaFilas("RecFacD", "RecFac = 1"), 2);
    EXPECT_NEAR(d->lee("RecFac", 1, "Liquido").toDouble(), -85, 1e-9);
    Q_UNUSED(r2);

    // Removing all asks once.
    respuestas = {ui::Yes};
    const size_t antes = mensajes.size();
    f.ExcluirTodos();
    EXPECT_EQ(mensajes.size(), antes + 1);
    EXPECT_EQ(f.Mas->FieldByName("NR").AsInteger(), 0);
    ASSERT_TRUE(f.Archivar());
    EXPECT_EQ(CuentaFilas("RecFacD"), 0);

    // Deleting takes the rows with the header.
    ASSERT_TRUE(f.Incluir(r1));
    ASSERT_TRUE(f.Archivar());
    respuestas = {ui::Yes};
    ASSERT_TRUE(f.Eliminar());
    EXPECT_EQ(CuentaFilas("RecFac"), 0);
    EXPECT_EQ(CuentaFilas("RecFacD"), 0);
}

TEST_P(RecFacturacionTest, FacturaYListadoImpresos)
{
    const int r1 = recibo({2025, 3, 5});
    auto &b = DApp->Base();
    int n = 0;
    for (int parte : {sub, cob, otro}) {
        ++n;
        b.exec("INSERT INTO RecFac (Codigo, Fecha, Sub, NR, Total, Com, Ret, Liquido, Nota) "
               "VALUES (:c, :f, :s, 1, 500, 50, 7.5, 457.5, 'Revisar')",
               {{"c", n}, {"f", QDate(2025, 3, 31)}, {"s", parte}});
    }
    b.exec("INSERT INTO RecFacD (RecFac, Recibo, Poliza, Tomador, Total, Com, Ret) "
           "VALUES (1, :r, :p, :t, 500, 50, 7.5)",
           {{"r", r1}, {"p", pol}, {"t", tomador}});
    auto traza = [](report::Report &r) {
        r.prepare();
        return r.prepared() ? r.prepared()->trace() : QString();
    };
    TQRRecFacFic ficha(QStringLiteral("Codigo=1"));
    const QString t = traza(ficha);
    EXPECT_TRUE(t.contains(QString::fromUtf8("GARCÍA LÓPEZ, ANA")));
    EXPECT_TRUE(t.contains(QString::fromUtf8("Luis Pérez")));
    EXPECT_TRUE(t.contains(QString::fromUtf8("-42,50 €")));
    EXPECT_TRUE(t.contains(QStringLiteral("Revisar")));
    TQRRecFacLis lista;
    const QString tl = traza(lista);
    for (const char *nombre : {"Luis Pérez", "Marta Cobra", "Otro Sub"})
        EXPECT_TRUE(tl.contains(QString::fromUtf8(nombre))) << nombre;
    EXPECT_TRUE(tl.contains(QString::fromUtf8("1.500,00 €")));
}

TRAMONTA_APP_TEST_SUITE(RecFacturacionTest);

} // namespace
