// The statement engines over designs and journals whose figures are worked out by hand.
#include "accounting/books/Balances.h"
#include "accounting/core/DCnt.h"
#include "core/DApp.h"
#include "core/Ejercicio.h"
#include "support/ContabilidadFixture.h"
#include "support/QtPrint.h"

#include <gtest/gtest.h>

namespace {

// Each case posts entries with Entrada, stores a design with Diseno and reads the computed lines
// back through Evalua, keyed by line code. Journal and design rows are written with plain SQL, so
// a case can use any accounts and formulas it needs without going through the posting code.
class BalancesTest : public test::ContabilidadFixture
{
protected:
    struct L
    {
        const char *cuenta;
        double d, h;
    };
    // Here codigo is the header's key, the entry number and the link from its lines, so entries in
    // the same book need different codes. Nothing checks that the lines balance; the caller's
    // figures must.
    void Entrada(db::Database &libros, int codigo, const QDate &fecha,
                 std::initializer_list<L> lineas)
    {
        libros.exec(QStringLiteral("INSERT INTO Asi (Codigo, Asiento, Tipo, Fecha, Titulo) "
                                   "VALUES (:c, :c, 'N', :f, 'Prueba')"),
                    {{":c", codigo}, {":f", fecha}});
        for (const L &l : lineas)
            libros.exec(QStringLiteral("INSERT INTO Asiento (Asiento, Fecha, Cuenta, D, H) "
                                       "VALUES (:a, :f, :c, :d, :h)"),
                        {{":a", codigo},
                         {":f", fecha},
                         {":c", QString::fromLatin1(l.cuenta)},
                         {":d", l.d},
                         {":h", l.h}});
    }
    void Entrada(int codigo, const QDate &fecha, std::initializer_list<L> lineas)
    {
        Entrada(dbemp(), codigo, fecha, lineas);
    }

    struct D
    {
        const char *grupo, *lado, *formula;
    };
    // A design of its own: one line per item, titled by its code.
    int Diseno(TipoBalance tipo, int idTipo, std::initializer_list<D> lineas)
    {
        // Table and column names depend on the statement type and cannot be bound as parameters,
        // so they are put into the SQL text; the values are bound.
        const TablasBalance &t = Tablas(tipo);
        app().Base().exec(QStringLiteral("INSERT INTO %1 (Titulo, IDTipo, Maestro) VALUES "
                                         "('Prueba', :i, 0)")
                              .arg(t.diseno),
                          {{":i", idTipo}});
        const int codigo = int(app().Base().lastInsertId());
        // Numbering from 1 keeps the lines in the order of the list, which matters to the cases on
        // lines that name earlier or later ones.
        int orden = 0;
        for (const D &l : lineas)
            app().Base().exec(QStringLiteral("INSERT INTO %1 (%2, Orden, Grupo, %3, Titulo, "
                                             "Formula) VALUES (:d, :o, :g, :l, :g, :f)")
                                  .arg(t.lineas, t.enlace, t.lado),
                              {{":d", codigo},
                               {":o", ++orden},
                               {":g", QString::fromLatin1(l.grupo)},
                               {":l", QString::fromLatin1(l.lado)},
                               {":f", QString::fromLatin1(l.formula)}});
        return codigo;
    }

    // Evaluates a design over the working year (and the year before when asked).
    std::map<QString, std::pair<double, double>>
    Evalua(TipoBalance tipo, int idTipo, int diseno, bool desglose = false, bool anterior = false)
    {
        // The engine is chosen by the idTipo passed here, not by the one stored with the design,
        // so one design can be run under several charts. The calls go in this order: prepare the
        // lines, add up the years, then calculate the formulas.
        auto motor = MotorBalance(tipo, idTipo, app().Base(), app().DBTemp());
        motor->Prepara(nullptr, diseno, 10);
        // The codes are compared as text: '6000000001' and '7000000001' fall between '6' and '8',
        // while '4300000001' does not. The alias d belongs to the engine's own query, into which
        // this condition is inserted.
        const CondicionSql cond =
            tipo == TipoBalance::PerdidaGanancia
                ? CondicionSql{QStringLiteral("AND (d.Cuenta > '6' And d.Cuenta < '8')"), {}}
                : CondicionSql{};
        motor->Suma(kAnio, cond, false, false);
        // The last argument sends the sums to the previous year's column, read below as ValorN and
        // returned as the second of each pair.
        if (anterior)
            motor->Suma(kAnio - 1, cond, false, true);
        motor->Calcula(desglose);
        m_resultado = motor->Resultado;
        std::map<QString, std::pair<double, double>> r;
        m_orden.clear();
        for (const auto &f :
             app()
                 .DBTemp()
                 .select(QStringLiteral("SELECT Grupo, Titulo, Valor, ValorN FROM %1 ORDER BY "
                                        "Orden")
                             .arg(motor->TablaNombre()))
                 .rows) {
            // Detail rows all carry the group CTA, so the first word of their title, the account
            // code, is added to keep them apart in the map.
            const QString clave = f[0].toString() == QLatin1String("CTA")
                                      ? QStringLiteral("CTA ") + f[1].toString().section(' ', 0, 0)
                                      : f[0].toString();
            r[clave] = {f[2].toDouble(), f[3].toDouble()};
            m_orden << clave;
        }
        return r;
    }
    // Result and line order of the latest Evalua call; the next call replaces both.
    Money m_resultado;
    // Keeps the order of the rows, which the map loses by sorting its keys.
    QStringList m_orden;
};

TEST_P(BalancesTest, CuentasDeActivoYPasivoConSusSignos)
{
    Entrada(1, Fecha(1, 10), {{"2800000001", 1000, 0}, {"5720000001", 0, 1000}});
    Entrada(2, Fecha(2, 10), {{"5720000001", 400, 0}, {"2810000001", 0, 400}});
    Entrada(3, Fecha(3, 10), {{"5530000001", 50, 0}, {"5720000001", 0, 50}});
    const int d = Diseno(TipoBalance::Situacion, 1,
                         {{"AA01", "A", "(280, 281)"},
                          {"PA01", "P", "280,281"},
                          {"AA02", "A", "553"},
                          {"PA02", "P", "553"},
                          {"AA03", "A", "AA04"}, // names a line below it
                          {"AA04", "A", "2800000001"},
                          {"AA05", "A", "AA01"},        // names a line above it
                          {"AA06", "A", "570,43000"}}); // nothing moved / never resolves
    auto r = Evalua(TipoBalance::Situacion, 1, d);
    // Debits of 1000 on 280 less credits of 400 on 281 leave 600 in debit. The asset line shows
    // debit minus credit and the liability line the reverse.
    EXPECT_EQ(r["AA01"].first, 600);
    EXPECT_EQ(r["PA01"].first, -600);
    EXPECT_EQ(r["AA02"].first, 50);
    EXPECT_EQ(r.count("PA02"), 0u); // 0 in both columns: dropped by the PGC 1990 engine
    // AA03 takes the 1000 of AA04, further down. AA05 names AA01, further up, and comes out as 0
    // instead of 600, so this engine drops it.
    EXPECT_EQ(r["AA03"].first, 1000);
    EXPECT_EQ(r.count("AA05"), 0u);
    EXPECT_EQ(r.count("AA06"), 0u);

    // 553 in credit: the liability line takes it. The 2008 engine keeps zero lines.
    Entrada(4, Fecha(4, 10), {{"5720000001", 100, 0}, {"5530000001", 0, 100}});
    // 553 now has 50 in debit and 100 in credit, a net credit of 50.
    r = Evalua(TipoBalance::Situacion, 1, d);
    EXPECT_EQ(r.count("AA02"), 0u);
    EXPECT_EQ(r["PA02"].first, 50);
    // The same stored design, now run by the other engine: lines absent above must be present with
    // 0.
    r = Evalua(TipoBalance::Situacion, 2, d);
    EXPECT_EQ(r["AA05"].first, 0);
    EXPECT_EQ(r["AA06"].first, 0);
    // 553 is no dual account for the PGC 2008 engine: a plain credit balance.
    EXPECT_EQ(r["AA02"].first, -50);
    EXPECT_EQ(r["PA02"].first, 50);
}

TEST_P(BalancesTest, ResultadoDelEjercicioEnLa129)
{
    // AR holds the code of the regularisation entry posted below as number 4; change both
    // together.
    app().Base().exec(QStringLiteral("UPDATE Empresa SET AR = 4, AC = 0 WHERE Codigo = :c"),
                      {{":c", kAnio}});
    Entrada(1, Fecha(1, 1), {{"5720000001", 1000, 0}, {"1290000000", 0, 1000}});
    Entrada(2, Fecha(5, 1), {{"4300000001", 400, 0}, {"7000000001", 0, 400}});
    Entrada(3, Fecha(6, 1), {{"6290000001", 150, 0}, {"5720000001", 0, 150}});
    // The regularisation moves 6 and 7 to 129: the result still comes from 6 and 7.
    Entrada(4, Fecha(12, 31),
            {{"7000000001", 400, 0}, {"6290000001", 0, 150}, {"1290000000", 0, 250}});
    const int d = Diseno(TipoBalance::Situacion, 2,
                         {{"PA01", "P", "129"}, {"AA01", "A", "129"}, {"PA02", "P", "120"}});
    auto r = Evalua(TipoBalance::Situacion, 2, d);
    // Income of 400 less expenses of 150.
    EXPECT_EQ(m_resultado, Euros(250));
    // 1000 of opening credit plus the result of 250. Counting entry 4's credit on 129 as well
    // would give 1500.
    EXPECT_EQ(r["PA01"].first, 1250);
    // The account's balance changes sign on the asset side but the result is still added, giving
    // -750 and not -1250.
    EXPECT_EQ(r["AA01"].first, -1000 + 250);
    EXPECT_EQ(r["PA02"].first, 0); // kept with 0 by the 2008 engine
    // Without movement on 129 the line shows the result alone.
    const int d2 = Diseno(TipoBalance::Situacion, 2, {{"PA01", "P", "129"}});
    // Removes the lines of the opening entry. Entry 4 still credits 129 with 250, so the 250
    // expected below also shows that the result is not counted twice.
    dbemp().exec(QStringLiteral("DELETE FROM Asiento WHERE Asiento = 1"));
    r = Evalua(TipoBalance::Situacion, 2, d2);
    EXPECT_EQ(r["PA01"].first, 250);
}

TEST_P(BalancesTest, LineasDeTotalesYSuOrden)
{
    Entrada(1, Fecha(1, 1),
            {{"2100000001", 100, 0},
             {"2200000001", 50, 0},
             {"2300000001", 30, 0},
             {"5720000001", 0, 180}});
    const int d = Diseno(TipoBalance::Situacion, 2,
                         {{"02", "A", "01-LC"},
                          {"LA", "A", "21"},
                          {"LB", "A", "22"},
                          {"LC", "A", "23"},
                          {"01", "A", "LA+LB-LC"},
                          {"03", "A", "LA+ LB-LC"},
                          {"04", "A", "-LA+03"}});
    auto r = Evalua(TipoBalance::Situacion, 2, d);
    EXPECT_EQ(r["01"].first, 120);
    EXPECT_EQ(r["02"].first, 90); // 01 has the lower code: it is ready
    EXPECT_EQ(r["03"].first, 70); // " LB" names no line: it counts 0
    EXPECT_EQ(r["04"].first, -30);
}

TEST_P(BalancesTest, PerdidasYGananciasSegunElPlan)
{
    Entrada(1, Fecha(2, 1), {{"6000000001", 300, 0}, {"4000000001", 0, 300}});
    Entrada(2, Fecha(3, 1), {{"4300000001", 220, 0}, {"7000000001", 0, 220}});
    Entrada(3, Fecha(4, 1), {{"7100000001", 0, 30}, {"3500000001", 30, 0}});
    // 05AF and 05BF are opposite differences, so with a loss or a profit only one of them can be
    // positive; 06AF and 06BF copy them.
    const int d = Diseno(TipoBalance::PerdidaGanancia, 1,
                         {{"A", "D", ""},
                          {"AA1", "D", "60"},
                          {"AA2", "D", "71"},
                          {"05AF", "D", "BA1-AA1"},
                          {"06AF", "D", "05AF"},
                          {"B", "H", ""},
                          {"BA1", "H", "70,43"}, // 43 lies outside groups 6 and 7
                          {"BA2", "H", "71"},
                          {"05BF", "H", "AA1-BA1"},
                          {"06BF", "H", "05BF"}});
    auto r = Evalua(TipoBalance::PerdidaGanancia, 1, d);
    EXPECT_EQ(r["AA1"].first, 300);
    EXPECT_EQ(r.count("AA2"), 0u);
    // 43 has 220 in debit, which would cancel the 220 in credit on 70. The condition set in Evalua
    // keeps it out.
    EXPECT_EQ(r["BA1"].first, 220);
    EXPECT_EQ(r["BA2"].first, -30);
    // 220 - 300 is negative: 0 and dropped, and 06AF goes with it.
    EXPECT_EQ(r.count("05AF"), 0u);
    EXPECT_EQ(r.count("06AF"), 0u);
    // 300 - 220, the loss, shown on the credit side.
    EXPECT_EQ(r["05BF"].first, 80);
    EXPECT_EQ(r["06BF"].first, 80);
    EXPECT_EQ(r.count("A"), 0u); // headings are 0

    // Under this chart the negative difference is kept as -80 and passed on to 06AF, and lines and
    // headings worth 0 stay in the table.
    r = Evalua(TipoBalance::PerdidaGanancia, 2, d);
    EXPECT_EQ(r["05AF"].first, -80);
    EXPECT_EQ(r["06AF"].first, -80);
    EXPECT_EQ(r["AA2"].first, 0);
    EXPECT_EQ(r["A"].first, 0);
}

TEST_P(BalancesTest, DesgloseYEjercicioAnterior)
{
    // The earlier year must exist before Libros can be asked for its books.
    CreaEjercicio(kAnio - 1);
    Entrada(Libros(kAnio - 1), 1, Fecha(6, 1, kAnio - 1),
            {{"5720000001", 70, 0}, {"1000000001", 0, 70}});
    Entrada(1, Fecha(1, 1), {{"5720000001", 100, 0}, {"1000000001", 0, 100}});
    // Entrada writes only to the journal, and detail rows appear only for accounts in the chart,
    // so any missing account is added here.
    for (const char *c : {"5720000001", "1000000001"})
        if (!ExisteCuenta(QString::fromLatin1(c)))
            dbemp().exec(QStringLiteral("INSERT INTO Cuenta (Cuenta, Titulo, Aux) VALUES (:c, "
                                        "'Sub', 1)"),
                         {{":c", QString::fromLatin1(c)}});
    // The codes overlap on purpose: 57 already includes 5720000001, and 570 has no movement.
    const int d = Diseno(TipoBalance::Situacion, 1,
                         {{"AA01", "A", "57,5720000001,570"}, {"PA01", "P", "10"}});
    auto r = Evalua(TipoBalance::Situacion, 1, d, true, true);
    // Overlapping codes are added separately: 100 + 100 this year and 70 + 70 the year before.
    EXPECT_EQ(r["AA01"], std::make_pair(200.0, 140.0)); // 57 and its sub-account
    EXPECT_EQ(r["PA01"], std::make_pair(100.0, 70.0));
    // Detail rows follow their line, for codes of the chart with an amount.
    EXPECT_EQ(r["CTA 5720000001"], std::make_pair(100.0, 70.0));
    EXPECT_EQ(r["CTA 57"], std::make_pair(100.0, 70.0));
    EXPECT_EQ(r.count("CTA 570"), 0u);
    // Checks position through m_orden: the detail of 57 comes straight after the line that uses
    // it.
    EXPECT_EQ(m_orden.indexOf("CTA 57"), m_orden.indexOf("AA01") + 1);
    r = Evalua(TipoBalance::Situacion, 1, d, false, true);
    EXPECT_EQ(r.count("CTA 57"), 0u);
}

TEST_P(BalancesTest, DisenosMaestrosCuadran)
{
    // Three master designs in each table, one for each idTipo tried in the loop below.
    for (const char *t : {"Sit", "Pg"})
        EXPECT_EQ(app()
                      .Base()
                      .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Maestro = :m")
                                  .arg(QString::fromLatin1(t)),
                              {{":m", true}})
                      .toInt(),
                  3);
    // A balanced small year: assets equal equity and liabilities in each chart's design.
    Entrada(1, Fecha(1, 1), {{"5720000001", 1000, 0}, {"1000000001", 0, 1000}});
    // Assets are 960 in the bank (1000 - 40) plus 121 from the customer, 1081. Against them stand
    // capital of 1000, tax of 21 and a result of 60 (100 - 40). No regularisation is posted, so
    // the two sides match only if the engine adds the result itself.
    Entrada(2, Fecha(2, 1),
            {{"4300000001", 121, 0}, {"7000000001", 0, 100}, {"4770000001", 0, 21}});
    Entrada(3, Fecha(3, 1), {{"6290000001", 40, 0}, {"5720000001", 0, 40}});
    for (int idTipo : {1, 2, 3}) {
        SCOPED_TRACE(idTipo);
        const auto codigo = [&](const char *tabla) {
            return app()
                .Base()
                .scalar(QStringLiteral("SELECT Codigo FROM %1 WHERE IDTipo = :i AND Maestro = :m")
                            .arg(QString::fromLatin1(tabla)),
                        {{":i", idTipo}, {":m", true}})
                .toInt();
        };
        auto s = Evalua(TipoBalance::Situacion, idTipo, codigo("Sit"));
        EXPECT_EQ(s["01"].first, 1081);
        EXPECT_EQ(s["02"].first, 1081);
        auto p = Evalua(TipoBalance::PerdidaGanancia, idTipo, codigo("Pg"));
        // The profit of 60 must reach the last total checked, whose code is 06AF in the first
        // chart's design and 04AF in the other two.
        if (idTipo == 1) {
            EXPECT_EQ(p["01AF"].first, 60);
            EXPECT_EQ(p["06AF"].first, 60);
        } else {
            EXPECT_EQ(p["01AF"].first, 60);
            EXPECT_EQ(p["04AF"].first, 60);
        }
    }
}

TRAMONTA_APP_TEST_SUITE(BalancesTest);

} // namespace
