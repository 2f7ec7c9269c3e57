// The one-value criterion: condition and legend of each item, Limpia on the default, and a
// code holding a quote kept inside its literal.

#include "Marcos.h"

#include "ui/FrameComboBoxVer.h"

#include <QComboBox>

namespace test {
namespace {

// Fills the combo with "code=text" items and checks that selecting one is enough to rebuild
// Condicion and Leyenda. The condition is then run against real clients to prove that it is valid
// SQL.
class FrameComboBoxVerTest : public UiTest
{
};

TEST_P(FrameComboBoxVerTest, CondicionYLeyendaPorElemento)
{
    TFrameComboBoxVer m;
    m.Configura("Sexo", "Sexo", {"0=(Todos)", "H=Hombre", "M=Mujer", "X'=O'Hara"}, "(Todos)");
    m.Limpia();
    EXPECT_EQ(m.ComboBoxMas->currentText(), "(Todos)");
    struct Caso
    {
        QString item, condicion, leyenda;
    };
    for (const Caso &c : {Caso{"Hombre", " AND Sexo='H'", "Sexo: Hombre"}, Caso{"(Todos)", "", ""},
                          Caso{"Mujer", " AND Sexo='M'", "Sexo: Mujer"},
                          Caso{"O'Hara", " AND Sexo='X'''", "Sexo: O'Hara"}}) {
        m.ComboBoxMas->setCurrentIndex(m.ComboBoxMas->findText(c.item));
        EXPECT_EQ(m.Condicion, c.condicion);
        EXPECT_EQ(m.Leyenda, c.leyenda);
    }
    sql("INSERT INTO Cliente (Codigo, Cliente, Sexo) VALUES (1, 'A', 'H'), (2, 'B', 'M'), "
        "(3, 'C', 'H')");
    m.ComboBoxMas->setCurrentIndex(1);
    EXPECT_EQ(filas("Cliente", m.Condicion), 2);
    m.ComboBoxMas->setCurrentIndex(3);
    // No client has this code; a count of 0 instead of an SQL error shows that the quote stayed
    // inside the literal.
    EXPECT_EQ(filas("Cliente", m.Condicion), 0);
    m.Limpia();
    EXPECT_TRUE(m.Condicion.isEmpty() && m.Leyenda.isEmpty());
}

TRAMONTA_APP_TEST_SUITE(FrameComboBoxVerTest);

} // namespace
} // namespace test
