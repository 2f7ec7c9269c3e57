// The integer-range filter: results and legends by the edits filled, refusals, the order
// check on leaving an edit, and the conditions run against a table.

#include "Marcos.h"

#include "ui/FrameFilHorValEntero.h"

#include <QLineEdit>

namespace test {
namespace {

// Checks the integer-range filter, which publishes its ends as number texts in De and A and a
// legend in Texto. Valida converts the edits, while leaving an edit first compares the two numbers
// and refuses a reversed range. The last test builds conditions from the results, as a caller
// would, and counts rows in a table.
class FrameFilHorValEnteroTest : public UiTest
{
protected:
    TFrameFilHorValEntero marco;
};

TEST_P(FrameFilHorValEnteroTest, ValidaPorCasos)
{
    struct Caso
    {
        QString d, a;
        bool ok;
        QString de, hasta, texto, mensaje;
    };
    // A lone first number is used for both ends, so "5" gives "del 5 al 5". A lone second number
    // leaves the start open, and its legend keeps the leading space. The ends are converted in
    // order: "2" with "9'" fails with De already set and the legend stopped at "del 2".
    const Caso casos[] = {
        {"5", "", true, "5", "5", "del 5 al 5", ""},
        {"", "7", true, "", "7", " al 7", ""},
        {"3", "9", true, "3", "9", "del 3 al 9", ""},
        {"4", "4", true, "4", "4", "del 4 al 4", ""},
        {"", "", true, "", "", "", ""},
        {"x", "", false, "", "", "", "Valor < x > no es un número entero válido."},
        {"1 OR 1=1", "", false, "", "", "", "Valor < 1 OR 1=1 > no es un número entero válido."},
        {"2", "9'", false, "2", "", "del 2", "Valor < 9' > no es un número entero válido."},
    };
    for (const Caso &c : casos) {
        mensajes.clear();
        // A refused case can leave half a result behind, so the frame is emptied before the next
        // one.
        marco.Limpia();
        marco.EditD->setText(c.d);
        marco.EditA->setText(c.a);
        EXPECT_EQ(marco.Valida(), c.ok) << c.d.toStdString();
        EXPECT_EQ(marco.De, c.de) << c.d.toStdString();
        EXPECT_EQ(marco.A, c.hasta) << c.d.toStdString();
        EXPECT_EQ(marco.Texto, c.texto) << c.d.toStdString();
        if (c.mensaje.isEmpty()) {
            EXPECT_TRUE(mensajes.empty());
        } else {
            ASSERT_EQ(mensajes.size(), 1u);
            EXPECT_EQ(mensajes[0].text, c.mensaje);
            EXPECT_EQ(mensajes[0].icon, ui::Icon::Error);
        }
    }
}

TEST_P(FrameFilHorValEnteroTest, RangoAlRevesSeRechazaAlSalir)
{
    marco.EditD->setText("9");
    marco.EditA->setText("5");
    // 9 is greater than 5, so leaving is refused. The message names the edit being left, which is
    // why leaving the other one gives a different text.
    sal(marco.EditD);
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].text, "Número 'De' no puede ser mayor que número 'A'.");
    EXPECT_TRUE(marco.De.isEmpty()); // no validation ran
    sal(marco.EditA);
    ASSERT_EQ(mensajes.size(), 2u);
    EXPECT_EQ(mensajes[1].text, "Número 'A' no puede ser menor que número 'De'.");

    // Equal ends are accepted; leaving validates.
    marco.EditA->setText("9");
    sal(marco.EditA);
    EXPECT_EQ(mensajes.size(), 2u);
    EXPECT_EQ(marco.Texto, "del 9 al 9");
    // Clearing both edits and leaving empties the results.
    marco.EditD->clear();
    marco.EditA->clear();
    sal(marco.EditD);
    // Two empty edits are a valid range without limits, so the "del 9 al 9" of before must not
    // survive.
    EXPECT_TRUE(marco.De.isEmpty() && marco.A.isEmpty() && marco.Texto.isEmpty());
}

TEST_P(FrameFilHorValEnteroTest, CondicionesSobreUnaTabla)
{
    for (int c : {1, 5, 7, 12})
        sql("INSERT INTO Compania (Codigo, Compania) VALUES (:c, 'C')", {{"c", c}});
    struct Caso
    {
        QString d, a;
        int filas;
    };
    // With codes 1, 5, 7 and 12: "5" alone finds just itself, up to 7 there are three, from 2 to
    // 12 another three. "013" is accepted as a number and matches no row.
    for (const Caso &c :
         {Caso{"5", "", 1}, Caso{"", "7", 3}, Caso{"2", "12", 3}, Caso{"013", "", 0}}) {
        marco.EditD->setText(c.d);
        marco.EditA->setText(c.a);
        // The frame is not emptied between these cases, so Valida has to replace both results. A
        // De of 5 kept from the first case would make the second count two rows instead of three.
        ASSERT_TRUE(marco.Valida());
        QString cond;
        // An open end adds no condition, and the numbers go into the statement without quotes.
        if (!marco.De.isEmpty())
            cond += " AND Codigo>=" + marco.De;
        if (!marco.A.isEmpty())
            cond += " AND Codigo<=" + marco.A;
        EXPECT_EQ(filas("Compania", cond), c.filas) << cond.toStdString();
    }
}

TRAMONTA_APP_TEST_SUITE(FrameFilHorValEnteroTest);

} // namespace
} // namespace test
