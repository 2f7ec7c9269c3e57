// The integer-range criterion: both ends needed, the three messages, equal ends, and the
// converted numbers in the statement.

#include "Marcos.h"

#include "ui/FrameEnteroEditVer.h"

#include <QLineEdit>

namespace test {
namespace {

// Runs the integer-range criterion through its two edits and compares what Valida returns, the SQL
// fragment left in Condicion and the messages recorded by the test base. The same fragment is then
// run against a table to prove that it selects the right rows.
class FrameEnteroEditVerTest : public UiTest
{
};

TEST_P(FrameEnteroEditVerTest, ValidaPorCasos)
{
    TFrameEnteroEditVer m;
    m.Configura("Peso", "Peso");
    struct Caso
    {
        QString d, h;
        bool ok;
        QString condicion;
        QStringList mensajes;
    };
    // Condicion is built from the converted numbers, not the typed text: "060" gives Peso>=60. Two
    // empty edits are valid and add no condition, while one empty end is refused. When both ends
    // are wrong, both messages come, Desde first.
    const Caso casos[] = {
        {"100", "100", true, " AND Peso>=100 AND Peso<=100", {}},
        {"060", "90", true, " AND Peso>=60 AND Peso<=90", {}},
        {"", "", true, "", {}},
        {"70", "", false, "", {"El valor <Hasta> no es válido para Peso."}},
        {"", "70", false, "", {"El valor <Desde> no es válido para Peso."}},
        {"1 OR 1=1",
         "x",
         false,
         "",
         {"El valor <Desde> no es válido para Peso.", "El valor <Hasta> no es válido para Peso."}},
        {"90",
         "60",
         false,
         "",
         {"El valor <Desde> no puede ser mayor que el valor <Hasta> para Peso."}},
    };
    for (const Caso &c : casos) {
        // The recorded messages pile up across calls, so they are emptied before each case.
        mensajes.clear();
        m.EditD->setText(c.d);
        m.EditH->setText(c.h);
        EXPECT_EQ(m.Valida(), c.ok) << c.d.toStdString();
        EXPECT_EQ(m.Condicion, c.condicion) << c.d.toStdString();
        QStringList vistos;
        for (const auto &r : mensajes) {
            vistos << r.text;
            EXPECT_EQ(r.icon, ui::Icon::Error);
        }
        EXPECT_EQ(vistos, c.mensajes) << c.d.toStdString();
    }
    sql("INSERT INTO Cliente (Codigo, Cliente, Peso) VALUES (1, 'A', 59), (2, 'B', 60), (3, 'C', "
        "90)");
    m.EditD->setText("60");
    m.EditH->setText("90");
    ASSERT_TRUE(m.Valida());
    // Weights are 59, 60 and 90. The range 60 to 90 includes both ends, so two rows match.
    EXPECT_EQ(filas("Cliente", m.Condicion), 2);
    m.Limpia();
    EXPECT_TRUE(m.Condicion.isEmpty() && m.EditD->text().isEmpty());
}

TRAMONTA_APP_TEST_SUITE(FrameEnteroEditVerTest);

} // namespace
} // namespace test
