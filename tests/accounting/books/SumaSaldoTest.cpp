/*
 * Runs the trial-balance engine over a small year worked out by hand and compares the rows it
 * leaves in the temporary table SumSalTmp, and its totals, with those figures. The calls build on
 * each other: Prepara sets the levels, Calcula adds the sub-account sums of one condition and can
 * be repeated, CalculaNiveles derives the group rows, and CalculaTotales or BorraCeros then work
 * on the finished table. One engine serves a whole test, so its totals and rows carry over from
 * call to call. The last test goes through the window instead.
 */
#include "accounting/books/SumaSaldo.h"
#include "accounting/books/FormSumaSaldo.h"
#include "accounting/core/DCnt.h"
#include "core/Configuracion.h"
#include "core/Moneda.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "support/ContabilidadFixture.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// One row the table should hold. nivSup is the next longer level, and 0 on a sub-account: with 2,
// 3 and 10 marked, 43 has 3, 430 has 10 and 4300000001 has 0. da and ha are the accumulated sums.
struct Esperada
{
    const char *cuenta;
    int nivel, nivSup;
    double d, h, da, ha;
};

class SumaSaldoTest : public test::ContabilidadFixture
{
protected:
    void SetUp() override
    {
        ContabilidadFixture::SetUp();
        // Returning from the base SetUp does not stop this one, so a skip or a fatal failure there
        // has to be checked before anything is written.
        if (IsSkipped() || HasFatalFailure())
            return;
        // A small year: opening, a sale, a second sale, their collection, then the
        // regularisation (5) and the closing (6) entries.
        Entrada(1, 1, Fecha(1, 1), {{"5720000001", 1000, 0}, {"1000000001", 0, 1000}});
        Entrada(2, 2, Fecha(2, 15),
                {{"4300000001", 121, 0}, {"7000000001", 0, 100}, {"4770000001", 0, 21}});
        Entrada(3, 3, Fecha(3, 10),
                {{"4300000002", 60.5, 0}, {"7000000001", 0, 50}, {"4770000001", 0, 10.5}});
        Entrada(4, 4, Fecha(3, 20),
                {{"5720000001", 181.5, 0}, {"4300000001", 0, 121}, {"4300000002", 0, 60.5}});
        Entrada(5, 5, Fecha(12, 31), {{"7000000001", 150, 0}, {"1290000000", 0, 150}});
        Entrada(6, 6, Fecha(12, 31),
                {{"1000000001", 1000, 0},
                 {"1290000000", 150, 0},
                 {"4770000001", 31.5, 0},
                 {"5720000001", 0, 1181.5}});
        // Calcula is given only the number of the year, so entries 5 and 6 are marked in that
        // year's Empresa row; changing the open year in memory is not enough for the engine.
        app().Base().exec(QStringLiteral("UPDATE Empresa SET AR = 5, AC = 6 WHERE Codigo = :c"),
                          {{":c", kAnio}});
    }
    void TearDown() override
    {
        // The engine was built on both databases, so it goes before the base fixture is torn down.
        // This also runs after a skipped SetUp, when the pointer is still null.
        m_motor.reset();
        MonedaPesetas = false;
        ContabilidadFixture::TearDown();
    }

    struct L
    {
        const char *cuenta;
        double d, h;
    };
    // Puts in the lines as given, with no check that they balance; the rounding test with
    // fractions of a cent uses an entry that does not.
    void Entrada(int codigo, int numero, const QDate &fecha, std::initializer_list<L> lineas)
    {
        dbemp().exec(QStringLiteral("INSERT INTO Asi (Codigo, Asiento, Tipo, Fecha, Titulo) "
                                    "VALUES (:c, :n, 'M', :f, 'Prueba')"),
                     {{":c", codigo}, {":n", numero}, {":f", fecha}});
        for (const L &l : lineas)
            dbemp().exec(QStringLiteral("INSERT INTO Asiento (Asiento, Fecha, Cuenta, D, H) "
                                        "VALUES (:a, :f, :c, :d, :h)"),
                         {{":a", codigo},
                          {":f", fecha},
                          {":c", QString::fromLatin1(l.cuenta)},
                          {":d", l.d},
                          {":h", l.h}});
    }

    // A fragment to append to an existing WHERE, hence the leading AND; the query must call the
    // lines table m. Both dates are included. The period and the accumulated condition of one call
    // use the same parameter names with different dates.
    static CondicionSql Entre(const QDate &desde, const QDate &hasta)
    {
        return {QStringLiteral("AND m.Fecha>=:desde\nAND m.Fecha<=:hasta"),
                {{":desde", desde}, {":hasta", hasta}}};
    }
    // The level itself is the index, so slot 0 stays false in these tests. A level above 12 would
    // write outside the array, as the index is not checked.
    static std::array<bool, 13> Marcados(std::initializer_list<int> niveles)
    {
        std::array<bool, 13> n{};
        for (int k : niveles)
            n[k] = true;
        return n;
    }

    // Callers read the columns by position, so a new one belongs at the end. Sorting by code as
    // text puts each group just before its own accounts: 43, 430, 4300000001.
    db::ResultSet Tabla()
    {
        return app().DBTemp().select(
            QStringLiteral("SELECT Cuenta, Nivel, NivSup, D, H, DA, HA, ND, NH, A, P, Titulo "
                           "FROM SumSalTmp ORDER BY Cuenta"));
    }
    void ExpectFilas(const std::vector<Esperada> &esperadas)
    {
        const db::ResultSet t = Tabla();
        QStringList cuentas;
        for (const auto &f : t.rows)
            cuentas << f[0].toString();
        QStringList quiere;
        for (const Esperada &e : esperadas)
            quiere << QString::fromLatin1(e.cuenta);
        // The accounts must match before the amounts are compared, since the loop uses the same
        // index in both lists. A failure here leaves only this function; the calling test goes on.
        ASSERT_EQ(cuentas, quiere);
        for (int i = 0; i < t.rows.size(); ++i) {
            const Esperada &e = esperadas[i];
            SCOPED_TRACE(e.cuenta);
            EXPECT_EQ(t.rows[i][1].toInt(), e.nivel);
            EXPECT_EQ(t.rows[i][2].toInt(), e.nivSup);
            EXPECT_EQ(t.money(i, 3), Euros(e.d));
            EXPECT_EQ(t.money(i, 4), Euros(e.h));
            EXPECT_EQ(t.money(i, 5), Euros(e.da));
            EXPECT_EQ(t.money(i, 6), Euros(e.ha));
            // These two columns hold the same difference with opposite signs.
            EXPECT_EQ(t.money(i, 9), Euros(e.d - e.h));
            EXPECT_EQ(t.money(i, 10), Euros(e.h - e.d));
        }
    }
    std::unique_ptr<TSumaSaldo> m_motor;
    // Built on first use, when SetUp has the databases ready, and then shared by the calls of the
    // test.
    TSumaSaldo &Motor()
    {
        if (!m_motor)
            m_motor = std::make_unique<TSumaSaldo>(app().Base(), app().DBTemp());
        return *m_motor;
    }
};

TEST_P(SumaSaldoTest, MarzoConAcumuladoYNiveles)
{
    Motor().Prepara(nullptr, 10, Marcados({2, 3, 10, 11, 12}), false);
    Motor().Calcula(kAnio, Entre(Fecha(3, 1), Fecha(3, 31)), Entre(Fecha(1, 1), Fecha(3, 31)),
                    false, false);
    Motor().CalculaNiveles();
    Motor().CalculaTotales();
    // By hand: March moves 430, 477, 572, 700; the accumulated figures run from 1 January,
    // so 100, which moved only in January, is listed with nothing in the period.
    ExpectFilas({
        {"10", 2, 3, 0, 0, 0, 1000},
        {"100", 3, 10, 0, 0, 0, 1000},
        {"1000000001", 10, 0, 0, 0, 0, 1000},
        {"43", 2, 3, 60.5, 181.5, 181.5, 181.5},
        {"430", 3, 10, 60.5, 181.5, 181.5, 181.5},
        {"4300000001", 10, 0, 0, 121, 121, 121},
        {"4300000002", 10, 0, 60.5, 60.5, 60.5, 60.5},
        {"47", 2, 3, 0, 10.5, 0, 31.5},
        {"477", 3, 10, 0, 10.5, 0, 31.5},
        {"4770000001", 10, 0, 0, 10.5, 0, 31.5},
        {"57", 2, 3, 181.5, 0, 1181.5, 0},
        {"572", 3, 10, 181.5, 0, 1181.5, 0},
        {"5720000001", 10, 0, 181.5, 0, 1181.5, 0},
        {"70", 2, 3, 0, 50, 0, 150},
        {"700", 3, 10, 0, 50, 0, 150},
        {"7000000001", 10, 0, 0, 50, 0, 150},
    });
    // Each line counts once in the totals, although it also shows in the rows of levels 2 and 3:
    // 60.5 + 181.5 = 242.
    EXPECT_EQ(Motor().TotalD, Euros(242));
    EXPECT_EQ(Motor().TotalH, Euros(242));
    EXPECT_EQ(Motor().TotalDA, Euros(1363));
    EXPECT_EQ(Motor().TotalHA, Euros(1363));
    EXPECT_EQ(Motor().TotalND, Euros(0));
    // Titles come from the year's chart; a sub-account missing from it has none.
    const db::ResultSet t = Tabla();
    EXPECT_EQ(t.rows[4][11].toString(), CampoCuenta("430", "Titulo").toString());
    EXPECT_FALSE(t.rows[4][11].toString().isEmpty());
    EXPECT_EQ(t.rows[5][11].toString(), QString());

    // Rows with accumulated figures only go; the rest stay.
    Motor().BorraCeros();
    const db::ResultSet b = Tabla();
    // Three of the 16 rows go: 10, 100 and 1000000001. 4300000002 stays although its 60.5 on each
    // side cancel out, because what counts is movement and not balance.
    ASSERT_EQ(b.rows.size(), 13);
    EXPECT_EQ(b.rows[0][0].toString(), QStringLiteral("43"));
}

TEST_P(SumaSaldoTest, AnioSinRegularizacionNiCierreYSinSubcuentas)
{
    Motor().Prepara(nullptr, 10, Marcados({3}), true);
    // An empty period condition takes the whole year, while an empty accumulated one leaves those
    // columns at zero. Prepara's last argument is true here; in the whole-year test that follows
    // it is false, and entries 5 and 6 count.
    Motor().Calcula(kAnio, {}, {}, false, false);
    Motor().CalculaNiveles();
    Motor().CalculaTotales();
    // Entries 5 and 6 are left out (129 never moves otherwise); the opening counts. The
    // sub-account rows make the totals and are then removed.
    ExpectFilas({
        {"100", 3, 10, 0, 1000, 0, 0},
        {"430", 3, 10, 181.5, 181.5, 0, 0},
        {"477", 3, 10, 0, 31.5, 0, 0},
        {"572", 3, 10, 1181.5, 0, 0, 0},
        {"700", 3, 10, 0, 150, 0, 0},
    });
    EXPECT_EQ(Motor().TotalD, Euros(1363));
    EXPECT_EQ(Motor().TotalH, Euros(1363));
}

TEST_P(SumaSaldoTest, AnioEnteroSoloSubcuentas)
{
    Motor().Prepara(nullptr, 10, Marcados({10}), false);
    Motor().Calcula(kAnio, {}, {}, false, false);
    Motor().CalculaNiveles();
    Motor().CalculaTotales();
    ExpectFilas({
        {"1000000001", 10, 0, 1000, 1000, 0, 0},
        {"1290000000", 10, 0, 150, 150, 0, 0},
        {"4300000001", 10, 0, 121, 121, 0, 0},
        {"4300000002", 10, 0, 60.5, 60.5, 0, 0},
        {"4770000001", 10, 0, 31.5, 31.5, 0, 0},
        {"5720000001", 10, 0, 1181.5, 1181.5, 0, 0},
        {"7000000001", 10, 0, 150, 150, 0, 0},
    });
    // The 1363 of entries 1 to 4 plus 150 and 1181.5 from entries 5 and 6.
    EXPECT_EQ(Motor().TotalD, Euros(2694.5));
    EXPECT_EQ(Motor().TotalH, Euros(2694.5));
}

TEST_P(SumaSaldoTest, PeriodoSinLineasDejaLaTablaVacia)
{
    Motor().Prepara(nullptr, 10, Marcados({1, 2, 3, 10}), false);
    Motor().Calcula(kAnio, Entre(Fecha(6, 1), Fecha(6, 30)), Entre(Fecha(1, 1), Fecha(6, 30)),
                    false, false);
    Motor().CalculaNiveles();
    Motor().CalculaTotales();
    // The accumulated range does hold entries 1 to 4, yet without a line in the period nothing is
    // listed. The two steps after Calcula have to cope with an empty table.
    EXPECT_TRUE(Tabla().rows.isEmpty());
    EXPECT_EQ(Motor().TotalD, Money());
    EXPECT_EQ(Motor().TotalDA, Money());
}

TEST_P(SumaSaldoTest, ColumnasDeComparacionYBorraCeros)
{
    Motor().Prepara(nullptr, 10, Marcados({3, 10}), false);
    // With its last argument true, Calcula fills the comparison columns. The second call adds
    // March to the same table without wiping February, so an account moved in both months ends up
    // in one row.
    Motor().Calcula(kAnio, Entre(Fecha(2, 1), Fecha(2, 28)), {}, false, true);
    Motor().Calcula(kAnio, Entre(Fecha(3, 1), Fecha(3, 31)), {}, false, false);
    Motor().CalculaNiveles();
    Motor().BorraCeros();
    const db::ResultSet t = Tabla();
    QMap<QString, QVector<Money>> filas;
    for (int i = 0; i < t.rows.size(); ++i)
        filas[t.rows[i][0].toString()] = {t.money(i, 3), t.money(i, 4), t.money(i, 7),
                                          t.money(i, 8)};
    // February only in the comparison columns, March only in the period ones.
    EXPECT_EQ(filas.value("4300000001"),
              (QVector<Money>{Euros(0), Euros(121), Euros(121), Euros(0)}));
    EXPECT_EQ(filas.value("700"), (QVector<Money>{Euros(0), Euros(50), Euros(0), Euros(100)}));
    EXPECT_TRUE(filas.contains("572"));
    EXPECT_FALSE(filas.contains("100")); // January only: removed as without movement
}

TEST_P(SumaSaldoTest, PesetasRedondeanCadaLinea)
{
    Entrada(7, 7, Fecha(4, 1),
            {{"6290000001", 0.01, 0}, {"6290000001", 0.01, 0}, {"6290000002", 0, 0.02}});
    // Set before the engine runs, because the lines are converted while they are being summed.
    // TearDown puts the flag back.
    MonedaPesetas = true;
    Motor().Prepara(nullptr, 10, Marcados({10}), false);
    Motor().Calcula(kAnio, Entre(Fecha(4, 1), Fecha(4, 1)), {}, false, false);
    Motor().CalculaNiveles();
    const db::ResultSet t = Tabla();
    // Adding first and converting afterwards would turn 0.02 euros into 3.33 pesetas and give 3,
    // not 4.
    ASSERT_EQ(t.rows.size(), 2);
    EXPECT_EQ(t.money(0, 3), Money::fromInt(4)); // two lines of 1.66 pesetas, 2 each
    EXPECT_EQ(t.money(1, 4), Money::fromInt(3)); // one line of 3.33 pesetas
    Motor().CalculaTotales();
    EXPECT_EQ(Motor().TotalD, Money::fromInt(4));
    EXPECT_EQ(Motor().TotalH, Money::fromInt(3));
    // After CalculaTotales the totals are still in pesetas but the amounts in the table are in
    // euros, so peseta rows have to be read before that call.
    EXPECT_EQ(Tabla().money(0, 3), MonedaAEuros(Money::fromInt(4), true));
}

TEST_P(SumaSaldoTest, EurosRedondeanCadaLineaConFraccionesDeCentimo)
{
    // Half a cent twice: each line rounds to a cent before it is added (0.02, not 0.01),
    // while the whole-cent accounts of the same query keep their plain sums.
    Entrada(7, 7, Fecha(4, 1),
            {{"6290000001", 0.005, 0},
             {"6290000001", 0.005, 0},
             {"6290000002", 0, 0.01},
             {"6290000003", 0, 0.01},
             {"5720000001", 1234.56, 0}});
    Motor().Prepara(nullptr, 10, Marcados({10}), false);
    Motor().Calcula(kAnio, Entre(Fecha(4, 1), Fecha(4, 1)), {}, false, false);
    Motor().CalculaNiveles();
    const db::ResultSet t = Tabla();
    // By code, row 0 is 5720000001 and row 1 is 6290000001, the account with the two half cents.
    ASSERT_EQ(t.rows.size(), 4);
    EXPECT_EQ(t.money(0, 3), Euros(1234.56));
    EXPECT_EQ(t.money(1, 3), Euros(0.02));
    EXPECT_EQ(t.money(2, 4), Euros(0.01));
}

TEST_P(SumaSaldoTest, EjercicioInexistente)
{
    Motor().Prepara(nullptr, 10, Marcados({10}), false);
    // A year that does not exist raises an error even when it is asked for only as the comparison.
    EXPECT_THROW(Motor().Calcula(kAnio - 1, {}, {}, false, true), db::Error);
}

// The window's result shows an account's long title whole in its column.
TEST_P(SumaSaldoTest, VentanaConElTituloEntero)
{
    const QString largo = QStringLiteral("HACIENDA PÚBLICA, ACREEDORA POR RETENCIONES PRACTICADAS");
    // This changes a row that must already be in the chart; with no such row the title would stay
    // empty and the test would fail.
    dbemp().exec(QStringLiteral("UPDATE Cuenta SET Titulo = :t WHERE Cuenta = '4770000001'"),
                 {{":t", largo}});
    TFormSumaSaldo f;
    f.show();
    TFormSumSalSeleccion sel(&f);
    f.Calcula(sel);
    ASSERT_TRUE(f.Bal().Active());
    ASSERT_TRUE(f.Bal().Locate(QStringLiteral("Cuenta"), QStringLiteral("4770000001")));
    EXPECT_EQ(f.Bal().FieldByName(QStringLiteral("TItulo")).AsString(), largo);
    // Column 1 is the title. Its width must cover the text in the grid's own font plus 6 pixels.
    EXPECT_GE(f.DBGrid->columnWidth(1), f.DBGrid->fontMetrics().horizontalAdvance(largo) + 6);
}

TRAMONTA_APP_TEST_SUITE(SumaSaldoTest);

} // namespace
