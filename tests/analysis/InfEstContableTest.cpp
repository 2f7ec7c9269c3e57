// The statistical-accounting models of a year and a half-year against figures worked out by
// hand, the proposed year, and the window's run and report.

#include "analysis/InfEstContable.h"
#include "analysis/FormVenInfEstContable.h"
#include "core/DApp.h"
#include "platform/db/Database.h"
#include "platform/report/ReportPrinter.h"
#include "support/AppTest.h"
#include "support/DatosRecibos.h"
#include "support/TextosInforme.h"

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// Checks TInfEstContable, which sums tblPolizaAnual into the model tables of the scratch database.
// SetUp stores one small set of policies and annual rows that every test shares, so a changed
// amount moves the expected figures of several tests. Data goes from policy to product, group and
// official line, and from policy to insurer. genera fills the scratch tables and modelos reads
// them back as text, so genera has to come first. The last two tests work through the window
// instead, up to the printed report.
class InfEstContableTest : public test::AppTest
{
protected:
    void SetUp() override
    {
        test::AppTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Local to SetUp, unlike the rows it stores, which the tests read after it is gone.
        test::DatosRecibos d;
        base().exec(QStringLiteral("DELETE FROM tblRamoDGS"));
        for (const auto &[id, nombre, orden] :
             std::vector<std::tuple<int, QString, int>>{{8, "Incendio", 2},
                                                        {13, "Responsabilidad civil", 1},
                                                        {23, "Vida", 3},
                                                        {24, "Vida ahorro", 4}})
            d.inserta("tblRamoDGS", {{"IDRamoDGS", id}, {"RamoDGS", nombre}, {"Orden", orden}});
        base().exec(QStringLiteral("DELETE FROM Grupo"));
        // Group "99" points to a line with no record in tblRamoDGS, so its premium has no line of
        // its own in the tables by line.
        for (const auto &[grupo, linea] :
             std::vector<std::pair<QString, int>>{{"08", 8}, {"23", 23}, {"24", 24}, {"99", 99}})
            d.inserta("Grupo", {{"Codigo", grupo}, {"Grupo", grupo}, {"IDRamoDGS", linea}});
        for (const auto &[ramo, grupo] : std::vector<std::pair<int, QString>>{
                 {101, "08"}, {102, "23"}, {103, "24"}, {104, "99"}})
            d.inserta("Ramo", {{"Codigo", ramo}, {"Ramo", "Producto"}, {"Grupo", grupo}});
        d.inserta("Compania", {{"Codigo", 1}, {"Compania", "Norte Seguros"}, {"CodDgs", "C0001"}});
        d.inserta("Compania", {{"Codigo", 2}, {"Compania", "Sur Vida"}, {"CodDgs", "C0002"}});
        // Policy 4 came through a provider; insurer 9 has no record.
        const std::tuple<int, int, int, QDate, int> polizas[] = {{1, 1, 101, {2009, 3, 1}, 0},
                                                                 {2, 2, 102, {2010, 2, 1}, 0},
                                                                 {3, 2, 103, {2010, 5, 1}, 0},
                                                                 {4, 1, 101, {2010, 1, 1}, 5},
                                                                 {5, 9, 104, {2008, 1, 1}, 0}};
        // The start date decides what is new production: in 2010 that is policies 2 and 3. Policy
        // 4 also starts then, but its provider keeps it out.
        for (const auto &[cod, cia, ramo, alta, prov] : polizas)
            d.inserta("Poliza", {{"Codigo", cod},
                                 {"Poliza", "P"},
                                 {"Compania", cia},
                                 {"Ramo", ramo},
                                 {"FecAlta", alta},
                                 {"Proveedor", prov}});
        // Stores one annual row. Columns not named in importes are left out of the insert, so each
        // call lists just the parts that matter to it.
        auto fila = [&](int pol, int eje, QDate fecha, const QVariantMap &importes) {
            QVariantMap m = importes;
            m["IDPoliza"] = pol;
            m["Ejercicio"] = eje;
            m["Fecha"] = fecha;
            d.inserta("tblPolizaAnual", m);
        };
        // The bonus of the first row is empty: "Neta" reads it as 0.
        fila(1, 2010, {2010, 3, 1},
             {{"Total", 1000},
              {"Prima", 800},
              {"Comision", 100},
              {"PropiaTotal", 1000},
              {"PropiaPrima", 800},
              {"CobroTotal", 600},
              {"CobroPrima", 500}});
        // Belongs to year 2009 but is dated August, so the first-half run for 2010 takes it and
        // the run for the year does not.
        fila(1, 2009, {2009, 8, 1},
             {{"Total", 200},
              {"Prima", 150},
              {"Bonifica", -10},
              {"Comision", 20},
              {"AuxTotal", 200},
              {"AuxPrima", 150},
              {"AuxBonifica", -10}});
        fila(2, 2010, {2010, 2, 1},
             {{"Total", 300},
              {"Prima", 300},
              {"Comision", 30},
              {"OtroTotal", 300},
              {"OtroPrima", 300}});
        fila(3, 2010, {2010, 5, 1},
             {{"Total", 100},
              {"Prima", 100},
              {"Comision", 10},
              {"PropiaTotal", 100},
              {"PropiaPrima", 100}});
        // Large on purpose: if the provider's policy were counted, the year's 1450 would jump to
        // 6450.
        fila(4, 2010, {2010, 4, 1}, {{"Total", 5000}, {"Prima", 5000}});
        // September falls outside the July to June window. The own part is given for the total
        // only, as the net test never reaches this row.
        fila(5, 2010, {2010, 9, 1}, {{"Total", 50}, {"Prima", 50}, {"PropiaTotal", 50}});
    }
    db::Database &base() { return DApp->Base(); }

    // Rows of a scratch table, each as its values joined by "|", numbers to two decimals.
    QStringList tabla(const QString &sql)
    {
        // Empty values turn into empty text, so an insurer without a record reads "||50.00". Whole
        // numbers keep their form and only doubles get two decimals.
        const db::ResultSet rs = DApp->DBTemp().select(sql);
        QStringList out;
        for (const auto &f : rs.rows) {
            QStringList v;
            for (const QVariant &x : f)
                v << (x.typeId() == QMetaType::Double ? QString::number(x.toDouble(), 'f', 2)
                                                      : x.toString());
            out << v.join(QLatin1Char('|'));
        }
        return out;
    }
    // Joins the four model tables into one list, so that a single comparison covers them all and
    // also catches a row too many or too few.
    QStringList modelos()
    {
        return tabla("SELECT Tipo, NumEnt, Prima, PorVid, PorNVid, Propia, Auxiliar, Corredor, "
                     "CobradoCon, CobradoSin FROM modelo211") +
               tabla("SELECT Clave, Aseguradora, Prima FROM modeloAse") +
               tabla("SELECT IDRamoDGS, Orden, Ramo, TPrima, TPorPri, TComision, PPrima, PPorPri, "
                     "PComision FROM modelo22 ORDER BY Orden") +
               tabla("SELECT IDRamoDGS, Ramo, TPrima, TPorPri, TComision, PPrima, PPorPri, "
                     "PComision FROM modelo23 ORDER BY IDRamoDGS");
    }
    // Each call uses a new engine on the same scratch tables; neta chooses premium plus bonus
    // instead of the total.
    void genera(int y, TInfEstContable::Informacion inf, bool neta = false)
    {
        TInfEstContable(base(), DApp->DBTemp()).GenerarModelos(y, inf, neta);
    }
};

TEST_P(InfEstContableTest, YearModelsAsWorkedOutByHand)
{
    genera(2010, TInfEstContable::Anual);
    const QStringList anual = modelos();
    EXPECT_EQ(anual,
              QStringList({"Volumen total|3|1450.00|27.59|72.41|1150.00|0.00|300.00|600.00|0.00",
                           "Nueva producción|1|400.00|100.00|0.00|100.00|0.00|300.00|0.00|0.00",
                           "C0001|Norte Seguros|1000.00", "C0002|Sur Vida|400.00", "||50.00",
                           "13|1|Responsabilidad civil|0.00|0.00|0.00|0.00|0.00|0.00",
                           "8|2|Incendio|1000.00|95.24|100.00|0.00|0.00|0.00",
                           "23|Vida|300.00|75.00|30.00|300.00|75.00|30.00",
                           "24|Vida ahorro|100.00|25.00|10.00|100.00|25.00|10.00"}));
    // The second half is expected to cover the whole year, as the rows of March to May still
    // count. Equal lists also show that a new run replaces the earlier figures instead of adding
    // to them.
    genera(2010, TInfEstContable::Semestre2);
    EXPECT_EQ(modelos(), anual);
}

TEST_P(InfEstContableTest, FirstHalfTakesJulyToJuneAndNetPremiums)
{
    genera(2010, TInfEstContable::Semestre1, true);
    const QStringList m = modelos();
    ASSERT_GE(m.size(), 2);
    // July 2009 to June 2010 whatever the year: 800 + (150 - 10) + 300 + 100.
    EXPECT_EQ(m[0], "Volumen total|2|1340.00|29.85|70.15|900.00|140.00|300.00|500.00|0.00");
    // Policy 1 started in March 2009, before the window opens, so only policies 2 and 3 are new.
    EXPECT_EQ(m[1], "Nueva producción|1|400.00|100.00|0.00|100.00|0.00|300.00|0.00|0.00");
}

TEST_P(InfEstContableTest, YearWithoutRowsGivesZeroedModels)
{
    // No rows means totals of zero, and the percentages must come out as 0 too although their
    // divisor is zero. The official lines are still listed, while the table of insurers is empty.
    genera(2015, TInfEstContable::Anual);
    EXPECT_EQ(modelos(), QStringList({"Volumen total|0|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00",
                                      "Nueva producción|0|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00",
                                      "13|1|Responsabilidad civil|0.00|0.00|0.00|0.00|0.00|0.00",
                                      "8|2|Incendio|0.00|0.00|0.00|0.00|0.00|0.00",
                                      "23|Vida|0.00|0.00|0.00|0.00|0.00|0.00",
                                      "24|Vida ahorro|0.00|0.00|0.00|0.00|0.00|0.00"}));
}

TEST_P(InfEstContableTest, ProposedYearFollowsIsoWeekForty)
{
    // 29 September 2013 is the Sunday that ends ISO week 39, and the next day opens week 40. Until
    // then the year before is proposed.
    EXPECT_EQ(TInfEstContable::EjercicioPropuesto({2013, 9, 29}), 2012);
    EXPECT_EQ(TInfEstContable::EjercicioPropuesto({2013, 9, 30}), 2013);
    TFormVenInfEstContable f;
    // The date is passed in so that the proposal does not depend on the day of the test. The end
    // of the list does follow today's date.
    f.FormShow({2013, 9, 29});
    EXPECT_EQ(f.ComboBoxEje->currentText(), "2012");
    EXPECT_EQ(f.ComboBoxEje->itemText(f.ComboBoxEje->count() - 1),
              QString::number(QDate::currentDate().year() + 1));
}

TEST_P(InfEstContableTest, WindowRunsAndPrintsTheFourBlocks)
{
    TFormVenInfEstContable f;
    f.resize(1400, 900);
    f.ComboBoxEje->setCurrentText("2010");
    // Printing stays disabled until a run has produced figures.
    EXPECT_FALSE(f.BitBtnPre->isEnabled());
    respuestas = {ui::Yes};
    f.BitBtnAna->click();
    ASSERT_FALSE(mensajes.empty());
    EXPECT_EQ(mensajes.back().text, "Proceso finalizado.");
    EXPECT_TRUE(f.BitBtnPre->isEnabled());
    // Pictures are written only when the variable is set, whatever its value.
    if (qEnvironmentVariableIsSet("TRAMONTA_CAPTURAS"))
        f.grab().save(QStringLiteral("/tmp/infest.png"));
    // The figures expected below are those of total premiums: net ones would give 800 / 850, or
    // 94,12 %, instead of 95,24 %. Entry 1 therefore stands for the total.
    f.ComboBoxPri->setCurrentIndex(1); // a change of choice drops the figures
    EXPECT_FALSE(f.BitBtnPre->isEnabled());
    f.BitBtnAna->click();

    auto r = f.Informe();
    auto paginas = r->prepare();
    const QStringList textos = test::TextosInforme(*paginas);
    // The list is searched for whole entries, so each text must match a complete printed item,
    // with its point for thousands and its decimal comma.
    for (const char *t : {"Modelo 2.1.1. - Cartera de seguros intermediada.", "Norte Seguros",
                          "1.000", "Responsabilidad civil", "95,24 %"})
        EXPECT_TRUE(textos.contains(QString::fromUtf8(t))) << t;
    EXPECT_TRUE(textos.contains(QStringLiteral("Información estadístico contable 2010 Anual")));
    if (qEnvironmentVariableIsSet("TRAMONTA_CAPTURAS"))
        paginas->pageImage(0, 100).save(QStringLiteral("/tmp/infest_informe.png"));
}

TRAMONTA_APP_TEST_SUITE(InfEstContableTest);

} // namespace
