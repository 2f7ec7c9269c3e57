// The inner statement that orders an analysis's keys before its joins: which joins it keeps
// (those the criteria and the order read, with those they hang from, and any that may drop
// rows), the order's terms written over the tables' columns, and the shapes it refuses.

#include "ui/ConsultaInforme.h"

#include <gtest/gtest.h>

namespace {

// Some names are chosen to mislead: Cobrador in the result is cob.Subagente, while the column
// p.Cobrador comes out as IDCobrador. Neta is an expression and Situacion an alias without AS,
// both refused as order terms. The trailing space matters, since kFrom is appended directly.
const char *kSelect = "SELECT p.Codigo, p.Poliza, p.FecAlta, p.Sit, p.Cobrador as IDCobrador, "
                      "cob.Subagente as Cobrador, cli.Cliente as Tomador, ram.Grupo as Ramo, "
                      "p.Prima + p.Bonifica as Neta, COALESCE(p.Sit, 'X') Situacion ";
// ram hangs from prd, so keeping the first means keeping the second. Proveedo has no alias and is
// referred to by its own name. The line breaks come out as single spaces in the expected
// statements.
const char *kFrom = "FROM Poliza p\n"
                    "LEFT OUTER JOIN Ramo prd ON prd.Codigo=p.Ramo\n"
                    "LEFT OUTER JOIN Grupo ram ON ram.Codigo=prd.Grupo\n"
                    "LEFT OUTER JOIN Cliente cli ON cli.Codigo=p.Tomador\n"
                    "LEFT JOIN Subagent cob ON cob.Codigo=p.Cobrador\n"
                    "LEFT OUTER JOIN Proveedo ON Proveedo.Codigo=p.Proveedor";

// Each case passes a whole statement, the key p.Codigo and the order terms to InteriorPorClaves,
// and compares the answer with the exact text expected or with a refusal. A case without order of
// its own still shows the fixed frame of the answer: the key as tramonta_k, then one tramonta_o
// column per term, counted from 0.
TEST(ConsultaInformeTest, TheKeysStatementKeepsOnlyTheJoinsItReadsAndRefusesOtherShapes)
{
    const QString base = QString::fromLatin1(kSelect) + QString::fromLatin1(kFrom);
    // FecAlta is written as the result names it, without a table. It must become (p.FecAlta),
    // while the function names, the quoted date and the keywords around it stay untouched.
    const QString dias = QStringLiteral("CAST(julianday('2026-01-01') - julianday(FecAlta) AS INTEGER)");
    // The double parentheses in the expected texts have two sources: one pair goes around each
    // replaced column and another around the whole term. So Sit becomes (p.Sit) and then
    // ((p.Sit)), and julianday(FecAlta) becomes julianday((p.FecAlta)).
    const struct
    {
        const char *nombre;
        QString cuerpo;
        // Order terms in terms of the result's column names; a term may be a bare name or an
        // expression holding several, and their order gives the numbers in tramonta_o0 and
        // tramonta_o1.
        QStringList terminos;
        const char *esperado; // nullptr: refused
    } casos[] = {
        {"a term over the policy alone drops every join", base + " WHERE p.Codigo>=0 AND p.FecAlta>=:c0",
         {dias},
         "SELECT p.Codigo AS tramonta_k, (CAST(julianday('2026-01-01') - julianday((p.FecAlta)) AS "
         "INTEGER)) AS tramonta_o0 FROM Poliza p WHERE p.Codigo>=0 AND p.FecAlta>=:c0"},
        {"a criterion on the line of business keeps it and the product it hangs from",
         base + " WHERE p.Codigo>=0 AND ram.Codigo IN (:c0, :c1)",
         {"Sit"},
         "SELECT p.Codigo AS tramonta_k, ((p.Sit)) AS tramonta_o0 FROM Poliza p LEFT OUTER JOIN "
         "Ramo prd ON prd.Codigo=p.Ramo LEFT OUTER JOIN Grupo ram ON ram.Codigo=prd.Grupo WHERE "
         "p.Codigo>=0 AND ram.Codigo IN (:c0, :c1)"},
        {"a term reading a joined column keeps its join; a name inside a text is no column",
         base + " WHERE p.Codigo>=0",
         {"CASE WHEN COALESCE(IDCobrador,0)<>0 THEN Cobrador ELSE 'Sit' END", "Tomador"},
         "SELECT p.Codigo AS tramonta_k, (CASE WHEN COALESCE((p.Cobrador),0)<>0 THEN "
         "(cob.Subagente) ELSE 'Sit' END) AS tramonta_o0, ((cli.Cliente)) AS tramonta_o1 FROM "
         "Poliza p LEFT OUTER JOIN Cliente cli ON cli.Codigo=p.Tomador LEFT JOIN Subagent cob ON "
         "cob.Codigo=p.Cobrador WHERE p.Codigo>=0"},
        {"a join that may drop rows stays; a table without alias is named by itself",
         QString::fromLatin1(kSelect) + QString::fromLatin1(kFrom) +
             "\nINNER JOIN Compania cia ON cia.Codigo=p.Compania WHERE Proveedo.Codigo > 0",
         {"Sit"},
         "SELECT p.Codigo AS tramonta_k, ((p.Sit)) AS tramonta_o0 FROM Poliza p LEFT OUTER JOIN "
         "Proveedo ON Proveedo.Codigo=p.Proveedor INNER JOIN Compania cia ON "
         "cia.Codigo=p.Compania WHERE Proveedo.Codigo > 0"},
        {"a condition's subquery reads the tables it names", base + " WHERE EXISTS (SELECT 1 FROM "
         "Siniestro s WHERE s.Poliza = p.Codigo AND s.Tomador = cli.Codigo)",
         {"Sit"},
         "SELECT p.Codigo AS tramonta_k, ((p.Sit)) AS tramonta_o0 FROM Poliza p LEFT OUTER JOIN "
         "Cliente cli ON cli.Codigo=p.Tomador WHERE EXISTS (SELECT 1 FROM Siniestro s WHERE "
         "s.Poliza = p.Codigo AND s.Tomador = cli.Codigo)"},
        {"no conditions", base, {"Sit"},
         "SELECT p.Codigo AS tramonta_k, ((p.Sit)) AS tramonta_o0 FROM Poliza p"},
        {"a column the select list gives by an expression", base, {"Neta"}, nullptr},
        {"a column the select list gives under an alias without AS", base, {"Situacion"}, nullptr},
        {"a name the result does not have", base, {"Prima"}, nullptr},
        {"a qualified name", base, {"p.Sit"}, nullptr},
        {"DISTINCT", QStringLiteral("SELECT DISTINCT p.Codigo, p.Sit FROM Poliza p"), {"Sit"},
         nullptr},
        {"a grouping", base + " WHERE p.Codigo>0 GROUP BY p.Codigo", {"Sit"}, nullptr},
        {"a right join", QStringLiteral("SELECT p.Codigo, p.Sit FROM Poliza p RIGHT JOIN Ramo prd ON "
                                        "prd.Codigo=p.Ramo"),
         {"Sit"}, nullptr},
        {"a joined subquery", QStringLiteral("SELECT p.Codigo, p.Sit FROM Poliza p LEFT JOIN (SELECT "
                                             "Codigo FROM Ramo) prd ON prd.Codigo=p.Ramo"),
         {"Sit"}, nullptr},
    };
    for (const auto &c : casos) {
        // Names the case in the message of a failure, since all of them share the same checks.
        SCOPED_TRACE(c.nombre);
        const std::optional<QString> r = InteriorPorClaves(c.cuerpo, QStringLiteral("p.Codigo"), c.terminos);
        if (!c.esperado) {
            // When a statement that should be refused is accepted, the text it produced is printed
            // to show what was let through.
            EXPECT_FALSE(r.has_value()) << r.value_or(QString()).toStdString();
            continue;
        }
        // An empty optional must not be dereferenced on the next line. ASSERT leaves the whole
        // test, so the cases after a wrong refusal are not run.
        ASSERT_TRUE(r.has_value());
        // The match is exact, spaces included, so a change in how the statement is spaced or
        // parenthesised has to be carried into the table above.
        EXPECT_EQ(r->toStdString(), std::string(c.esperado));
    }
}

} // namespace
