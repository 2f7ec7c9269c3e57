/*
 * Tests how a list of filter conditions becomes an SQL predicate with bound parameters, and which
 * rows that predicate picks. The fixture runs the predicate on the application's database, so both
 * the text and its effect are checked. Other tests cover conditions that must be refused and a
 * saved filter that is read back after losing its first condition.
 */
#include "policies/FiltroPoliza.h"

#include "core/DApp.h"
#include "platform/db/Errors.h"
#include "support/AppTest.h"
#include "support/DatosRecibos.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

class FiltroPolizaTest : public test::AppTest
{
protected:
    // The policies the filter picks, by code.
    QList<int> aplica(const QList<CondicionFiltro> &c)
    {
        // The prefix must match the alias in the query below. The fixed order lets the tests
        // compare whole lists.
        const PredicadoFiltro p = PredicadoFiltroPoliza(c, QStringLiteral("pol"));
        QList<int> l;
        for (const auto &f :
             DApp->Base()
                 .select(QStringLiteral("SELECT pol.Codigo FROM Poliza pol WHERE ") + p.sql +
                             QStringLiteral(" ORDER BY pol.Codigo"),
                         p.params)
                 .rows)
            l << f.value(0).toInt();
        return l;
    }
};

TEST_P(FiltroPolizaTest, AndAntesQueOrConValoresTipados)
{
    test::DatosRecibos d;
    auto poliza = [&](int codigo, int cia, const char *sit, QDate alta, bool cobBan,
                      const char *numero) {
        d.inserta("Poliza", {{"Codigo", codigo},
                             {"Compania", cia},
                             {"Sit", sit},
                             {"FecAlta", alta},
                             {"CobBan", cobBan},
                             {"Poliza", numero}});
    };
    poliza(1, 5, "V", QDate(2004, 1, 1), false, "A-1");
    poliza(2, 5, "A", QDate(2004, 1, 1), true, "O'1");
    poliza(3, 6, "A", QDate(2006, 1, 1), true, "B-%");
    poliza(4, 6, "V", QDate(2004, 6, 1), false, "B-1");
    // AND binds tighter than OR. Policy 1 passes by company 5 and "V", policy 3 by its 2006 date
    // alone. Were the OR taken first, company 5 would be required of all and only policy 1 would
    // remain.
    const QList<CondicionFiltro> ejemplo = {{"", "Compañía", "=", "5"},
                                            {"Y", "Situación", "=", "V"},
                                            {"O", "F. Alta", ">=", "01/01/2005"}};
    const PredicadoFiltro p = PredicadoFiltroPoliza(ejemplo);
    // Without a prefix the columns stand bare. Each value travels as a parameter, the date already
    // typed and not as text.
    EXPECT_EQ(p.sql, "(Compania = :f0 AND Sit = :f1 OR FecAlta >= :f2)");
    EXPECT_EQ(p.params.value(2).second.toDate(), QDate(2005, 1, 1));
    EXPECT_EQ(aplica(ejemplo), (QList<int>{1, 3}));
    // Yes/no compares for equality whatever was chosen; texts are literal.
    EXPECT_EQ(aplica({{"", "C. Ban", "<", "No"}}), (QList<int>{1, 4}));
    EXPECT_EQ(aplica({{"", "Póliza Nº", "=", "O'1"}}), (QList<int>{2}));
    // Only policy 3 matches; "B-1" of policy 4 would show up if the percent sign acted as a
    // wildcard.
    EXPECT_EQ(aplica({{"", "Póliza Nº", "=", "B-%"}}), (QList<int>{3}));
    // A first condition that kept an operator does not start with one.
    EXPECT_EQ(aplica({{"O", "Compañía", "=", "6"}}), (QList<int>{3, 4}));
    EXPECT_TRUE(PredicadoFiltroPoliza({}).vacio());
}

TEST_P(FiltroPolizaTest, UnValorQueNoCuadraConSuCampoSeRechaza)
{
    struct Caso
    {
        CondicionFiltro c;
        const char *error;
    };
    // The bad values include near misses: "5 OR 1=1" starts with a number, and 31/02/2020 has the
    // right shape but is no date.
    const Caso casos[] = {
        {{"", "Compañía", "=", "5 OR 1=1"}, "Compañía: se espera un número entero."},
        {{"", "F. Alta", "=", "31/02/2020"}, "F. Alta: se espera una fecha dd/mm/aaaa."},
        {{"", "Prima", ">", "mucho"}, "Prima: se espera un importe."},
        {{"", "Situación", "LIKE", "V"}, "Condición no válida: LIKE"},
        {{"", "Nota", "=", "x"}, "Campo de filtro desconocido: Nota"},
        // Only "Y" and "O" join a condition to the ones before it.
        {{"X", "Situación", "=", "A"}, "Operador no válido: X"},
        {{"OR", "Situación", "=", "A"}, "Operador no válido: OR"},
    };
    // The same fault surfaces in two ways: ValorCondicion returns an invalid value and fills in
    // the message, while PredicadoFiltroPoliza throws.
    for (const Caso &c : casos) {
        QString error;
        EXPECT_FALSE(ValorCondicion(c.c, &error).isValid()) << c.error;
        EXPECT_EQ(error, QString::fromUtf8(c.error));
        EXPECT_THROW(PredicadoFiltroPoliza({c.c}), db::Error);
    }
    // The decimal sign is a comma, as users type it.
    EXPECT_EQ(ValorCondicion({"", "Prima", ">", "12,50"}).toDouble(), 12.5);
    // Between two good conditions, an operator it cannot read refuses the whole filter.
    EXPECT_THROW(PredicadoFiltroPoliza({{"", "Compañía", "=", "12"}, {"X", "Situación", "=", "A"}}),
                 db::Error);
}

TEST_P(FiltroPolizaTest, FiltroGuardadoYSuCriterio)
{
    test::DatosRecibos d;
    d.inserta("Poblacio", {{"Codigo", 99999}, {"Poblacion", "Cuenca"}, {"Postal", "16001"}});
    d.inserta("PolFil", {{"Codigo", 1}, {"Nombre", "Cuenca"}, {"Fecha", QDate(2024, 1, 1)}});
    d.inserta("PolFilDe", {{"Filtro", 1}, {"Cmp", "Compañía"}, {"Cnd", "="}, {"Crt", "5"}});
    d.inserta("PolFilDe",
              {{"Filtro", 1}, {"Op", "Y"}, {"Cmp", "Población"}, {"Cnd", "="}, {"Crt", "99999"}});
    // This leaves the condition joined by "Y" as the first one. QuitaOperadorInicial then clears
    // that operator in the database, which is why the filter is read only afterwards.
    DApp->Base().exec("DELETE FROM PolFilDe WHERE Cmp = 'Compañía'");
    QuitaOperadorInicial(DApp->Base(), 1);
    const QList<CondicionFiltro> l = LeeFiltroPoliza(DApp->Base(), 1);
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(l[0].op, "");
    // The criterion is stored as a code and shown as the town's name; 77, which has no town here,
    // is shown as it stands.
    EXPECT_EQ(TextoCriterio(DApp->Base(), l[0]), "Cuenca");
    EXPECT_EQ(TextoCriterio(DApp->Base(), {"", "Población", "=", "77"}), "77");
}

TRAMONTA_APP_TEST_SUITE(FiltroPolizaTest);

} // namespace
