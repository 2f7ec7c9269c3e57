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
#include "support/PaginasRejilla.h"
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

// An invoice's rows show each receipt's insurer number, holder, charge date and net amount
// on every page read; a page costs no statement per row. A receipt gone shows nothing and
// nets 0, a holder gone shows no name; a receipt added is looked up at once.
TEST_P(RecFacturacionTest, FilasConLosDatosDeSuReciboEnCadaPagina)
{
    db::Transaction datos(DApp->Base()); // the fixture's rows in one commit
    auto &b = DApp->Base();
    b.exec("INSERT INTO RecFac (Codigo, Fecha, Sub) VALUES (1, :f, :s)",
           {{"f", QDate(2025, 3, 31)}, {"s", sub}});
    struct Fila
    {
        int recibo;
        bool existe, tomador, cobBan;
    };
    std::vector<Fila> filas;
    const int n = 130;
    for (int i = 0; i < n; ++i) {
        Fila f{recibo(QDate(2025, 1, 1).addDays(i), i % 5 == 1), i % 7 != 3, i % 4 != 2,
               i % 5 == 1};
        b.exec("UPDATE Recibo SET RecCia = :rc, Cobrador = :c WHERE Codigo = :r",
               {{"rc", QStringLiteral("RC-%1").arg(i)},
                {"c", i % 3 == 0 ? sub : cob},
                {"r", f.recibo}});
        b.exec("INSERT INTO RecFacD (RecFac, Recibo, Poliza, Tomador, Total, Com, Ret) "
               "VALUES (1, :r, :p, :t, 500, 50, 7.5)",
               {{"r", f.recibo}, {"p", pol}, {"t", f.tomador ? tomador : 9999}});
        filas.push_back(f);
    }
    const int nuevo = recibo({2025, 6, 1}); // added in the window below
    for (const Fila &f : filas)             // after all, so that no number is given again
        if (!f.existe)
            b.exec("DELETE FROM Recibo WHERE Codigo = :r", {{"r", f.recibo}});
    datos.commit();
    TFormRecFacturacion f;
    f.resize(980, 620);
    f.show();
    test::espera();
    ASSERT_EQ(f.CodigoActual(), 1);
    {
        test::CuentaSentencias c(b);
        ASSERT_EQ(test::LeeHastaElFinal(*f.DBGridDet), n);
        EXPECT_LT(c.total, 10) << "una sentencia por fila";
    }
    int i = 0;
    for (f.Det->First(); !f.Det->Eof(); f.Det->Next(), ++i) {
        const Fila &x = filas[size_t(i)];
        SCOPED_TRACE(i);
        EXPECT_EQ(test::Celda(*f.DBGridDet, i, 0), QString::number(x.recibo));
        EXPECT_EQ(test::Celda(*f.DBGridDet, i, 1), x.existe ? QStringLiteral("RC-%1").arg(i) : "");
        EXPECT_EQ(test::Celda(*f.DBGridDet, i, 2), x.tomador ? "GARCÍA LÓPEZ, ANA" : "");
        EXPECT_EQ(f.Det->FieldByName("FecCargo").AsDate(),
                  x.existe ? QDate(2025, 1, 1).addDays(i) : QDate());
        EXPECT_EQ(f.Det->FieldByName("Liquido").AsMoney(),
                  !x.existe ? Money()
                            : LiquidoRecFac(eur(500), eur(50), eur(7.5), false, x.cobBan, sub,
                                            i % 3 == 0 ? sub : cob, sub));
    }
    EXPECT_EQ(i, n);

    ASSERT_TRUE(f.Incluir(nuevo));
    EXPECT_EQ(f.Det->FieldByName("Recibo").AsInteger(), nuevo);
    EXPECT_EQ(f.Det->FieldByName("RecCia").AsString(), "");
    EXPECT_EQ(f.Det->FieldByName("lTom").AsString(), "GARCÍA LÓPEZ, ANA");
    EXPECT_EQ(f.Det->FieldByName("FecCargo").AsDate(), QDate(2025, 6, 1));
    EXPECT_EQ(f.Det->FieldByName("Liquido").AsMoney(), eur(-42.5)); // the collector collects
    respuestas = {ui::No};
    EXPECT_TRUE(f.PreguntaGuardar());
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
