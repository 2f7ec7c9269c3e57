// The multi-selection filters: including through the table's picker, an included code
// replacing its item, names cut to 20 characters, the empty-list label and the menu, the
// modes that empty the list, the 'Ramos' families, and the code lists run on both databases.

#include "Marcos.h"

#include "ui/FormLis.h"
#include "ui/FrameFilHorMulBD.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

namespace test {
namespace {

// Checks the filters that gather several records in a list and publish them as a code list in
// Codigos and as captions in Textos. Including opens the picker of the table; elige() prepares the
// answer to it, so it has to be called before the include action is triggered. Two derived frames
// add a combo that changes what is being listed, and changing it empties the list. The tests end
// by placing the published lists in real conditions and counting rows.
class FrameFilHorMulBDTest : public UiTest
{
protected:
    // The next picker types the text and accepts the row it reaches.
    void elige(const QString &texto)
    {
        // The text is captured by value because the handler runs after elige() has returned, when
        // the reference would no longer be valid.
        conduce([texto](QDialog &d) {
            auto &f = static_cast<TFormLis &>(d);
            escribe(f.EditBus, texto);
            f.BitBtnAceptar->click();
        });
    }
    static QStringList items(const QListWidget *l)
    {
        QStringList r;
        for (int i = 0; i < l->count(); ++i)
            r << l->item(i)->text();
        return r;
    }
};

TEST_P(FrameFilHorMulBDTest, IncluyeConElSelectorDeLaTabla)
{
    sql("INSERT INTO Compania (Codigo, Compania, Estado) VALUES (1, 'Zurich', 'A'), "
        "(7, 'Allianz', 'A'), (30, 'Compañía de Seguros y Reaseguros del Norte', 'A')");
    TFrameFilHorMulBD m;
    m.Configura("Codigo", "Compania", "Compania", "Compañías");
    EXPECT_EQ(m.LabelEti->text(), "Compañías");
    EXPECT_EQ(m.LabelSel->text(), "(Todas)");
    EXPECT_FALSE(m.ActionExcluir->isEnabled());
    // Zurich is picked twice, and its second inclusion replaces the first, so four picks give
    // three items.
    for (const QString t : {"Zur", "Allianz", "Compañía de", "Zur"}) {
        elige(t);
        m.ActionIncluir->trigger();
    }
    // Items are sorted as text, which puts "30" before "7". The name is cut at 20 characters, and
    // here the twentieth is the space after "Seguros", which is kept.
    EXPECT_EQ(items(m.ListBoxMas),
              (QStringList{"1=Zurich", "30=Compañía de Seguros ", "7=Allianz"}));
    // Numeric codes are joined without quotes, in list order, ready to go inside IN (...).
    EXPECT_EQ(m.Codigos, "1, 30, 7");
    EXPECT_EQ(m.Textos, "1=Zurich, 30=Compañía de Seguros , 7=Allianz");
    EXPECT_TRUE(m.LabelSel->text().isEmpty());
    EXPECT_EQ(filas("Compania", " AND Codigo IN (" + m.Codigos + ")"), 3);

    // Closing the picker includes nothing.
    conduce([](QDialog &d) { static_cast<TFormLis &>(d).BitBtnCerrar->click(); });
    m.ActionIncluir->trigger();
    EXPECT_EQ(m.ListBoxMas->count(), 3);

    // Row 1 is code 30, and selecting it is what makes excluding possible. Without it the list is
    // "1, 7".
    m.ListBoxMas->setCurrentRow(1);
    EXPECT_TRUE(m.ActionExcluir->isEnabled());
    EXPECT_TRUE(m.ActionExcluirTodos->isEnabled());
    m.ActionExcluir->trigger();
    EXPECT_EQ(m.Codigos, "1, 7");
    m.Limpia();
    EXPECT_TRUE(m.Codigos.isEmpty() && m.Textos.isEmpty());
    // The empty list has another label after Limpia than after Configura, where it was "(Todas)".
    EXPECT_EQ(m.LabelSel->text(), "(Todos/as)");
    EXPECT_FALSE(m.ActionExcluir->isEnabled());
}

TEST_P(FrameFilHorMulBDTest, NombreVacioQuitaElElementoYTablaSinSelector)
{
    sql("INSERT INTO Profesio (Codigo, Profesion) VALUES (5, 'Abogado')");
    // Being static, the variable can be read by a lambda without captures and stays alive for as
    // long as the registered selector may be called.
    static int elegido = 0;
    TFrameFilHorMulBD::RegistraSelector("Profesio", [] { return elegido; });
    TFrameFilHorMulBD m;
    m.Configura("Codigo", "Profesion", "Profesio", "Profesiones");
    elegido = 5;
    m.ActionIncluir->trigger();
    EXPECT_EQ(m.Codigos, "5");
    sql("UPDATE Profesio SET Profesion = NULL WHERE Codigo = 5");
    // Code 5 is already listed. Including it again takes the old item out first, and as the name
    // is now null nothing goes back in, so the list ends up empty.
    m.ActionIncluir->trigger();
    EXPECT_EQ(m.ListBoxMas->count(), 0);
    EXPECT_TRUE(m.Codigos.isEmpty());
    elegido = 99; // no row
    m.ActionIncluir->trigger();
    EXPECT_EQ(m.ListBoxMas->count(), 0);

    bool abierto = false;
    conduce([&](QDialog &) { abierto = true; });
    TFrameFilHorMulBD otro;
    otro.Configura("Codigo", "Nombre", "Pago", "Formas de pago");
    // No selector answers for this table, so the action opens no dialog.
    otro.ActionIncluir->trigger();
    EXPECT_FALSE(abierto);
}

TEST_P(FrameFilHorMulBDTest, PoblacionesOProvincias)
{
    sql("DELETE FROM Provinci"); // only the rows of this case, none of a new installation's
    sql("DELETE FROM Poblacio");
    sql("INSERT INTO Provinci (Codigo, Provincia) VALUES (33, 'Asturias'), (24, 'León')");
    sql("INSERT INTO Poblacio (Codigo, Poblacion, Provincia) VALUES (12, 'Oviedo', 33), "
        "(345, 'Gijón', 33), (7, 'Ponferrada', 24)");
    TFrameMultiSelPobProvincia m;
    EXPECT_EQ(m.LabelSel->text(), "(Todos)");
    EXPECT_EQ(m.ComboBoxMas->currentText(), "Poblaciones");
    for (const QString t : {"Oviedo", "Gij"}) {
        elige(t);
        m.ActionIncluir->trigger();
    }
    // This frame quotes its codes, unlike the numeric list of the plain filter.
    EXPECT_EQ(m.Codigos, "'12', '345'");
    EXPECT_EQ(m.Textos, "12=Oviedo, 345=Gijón");
    EXPECT_EQ(filas("Poblacio", " AND Codigo IN (" + m.Codigos + ")"), 2);

    // The codes listed belong to towns and would mean something else as provinces, so changing the
    // mode drops them.
    m.ComboBoxMas->setCurrentIndex(1);
    EXPECT_EQ(m.ListBoxMas->count(), 0);
    EXPECT_TRUE(m.Codigos.isEmpty());
    elige("Le");
    m.ActionIncluir->trigger();
    EXPECT_EQ(m.Codigos, "'24'");
    // The condition now goes on the province column: of the three towns only Ponferrada is in
    // province 24.
    EXPECT_EQ(filas("Poblacio", " AND Provincia IN (" + m.Codigos + ")"), 1);
}

TEST_P(FrameFilHorMulBDTest, TiposRamosYProductos)
{
    sql("INSERT INTO Grupo (Codigo, Grupo) VALUES ('10', 'Autos'), ('1234', 'Hogar Plus'), "
        "('20', 'Vida')");
    // The product groups sit on the edges of a family: 1000 and 1099 are the ends of family 10,
    // and 1100 is just outside it.
    sql("INSERT INTO Ramo (Codigo, Ramo, Grupo, Tipo) VALUES (1, 'Auto básico', '1000', 'A'), "
        "(2, 'Auto total', '1099', 'A'), (3, 'Hogar', '1234', 'D'), (4, 'Vida', '2050', 'D'), "
        "(5, 'Otro', '1100', 'D')");
    TFrameMultiSelTipRamProducto m;
    EXPECT_EQ(m.ComboBoxCmp->currentText(), "Tipos");
    // Types are included from a submenu with fixed entries, so the picker action is hidden in this
    // mode; the other modes show it instead.
    EXPECT_TRUE(m.MenuIncluir->menuAction()->isVisible());
    EXPECT_FALSE(m.ActionIncluir->isVisible());
    m.ActionDiversos->trigger();
    m.ActionAutos->trigger();
    m.ActionAutos->trigger(); // listed once
    // Diversos was included first, but the list is sorted by code.
    EXPECT_EQ(m.Codigos, "'A', 'D'");
    EXPECT_EQ(m.Textos, "A=Autos, D=Diversos");
    // The alias is passed along with the table name because the conditions refer to prd.
    EXPECT_EQ(filas("Ramo prd", " AND prd.Tipo IN (" + m.Codigos + ")"), 5);

    m.ComboBoxCmp->setCurrentIndex(1);
    EXPECT_EQ(m.ListBoxMas->count(), 0);
    EXPECT_FALSE(m.MenuIncluir->menuAction()->isVisible());
    EXPECT_TRUE(m.ActionIncluir->isVisible());
    elige("Hogar");
    m.ActionIncluir->trigger();
    EXPECT_TRUE(m.CondicionGrupo.isEmpty()); // 100 or more: only the quoted list
    EXPECT_EQ(m.Codigos, "'1234'");
    elige("Autos");
    m.ActionIncluir->trigger();
    // A group below 100 is a family covering a hundred codes: 10 becomes 1000 to 1099. Group 1234
    // stays in the IN list, and Codigos still holds that one alone.
    EXPECT_EQ(m.CondicionGrupo,
              " AND (prd.Grupo BETWEEN '1000' AND '1099' OR prd.Grupo IN ('1234'))");
    EXPECT_EQ(m.Codigos, "'1234'");
    // Products 1 and 2 come from the family and 3 from the exact group; product 5, with group
    // 1100, stays out.
    EXPECT_EQ(filas("Ramo prd", m.CondicionGrupo), 3);
    elige("Vida");
    m.ActionIncluir->trigger();
    // Group 20 adds a second range, 2000 to 2099, which brings in product 4 with group 2050 and
    // raises the count to four.
    EXPECT_EQ(m.CondicionGrupo, " AND (prd.Grupo BETWEEN '1000' AND '1099' OR prd.Grupo BETWEEN "
                                "'2000' AND '2099' OR prd.Grupo IN ('1234'))");
    EXPECT_EQ(filas("Ramo prd", m.CondicionGrupo), 4);

    m.ComboBoxCmp->setCurrentIndex(2);
    EXPECT_TRUE(m.CondicionGrupo.isEmpty() && m.Codigos.isEmpty());
    for (const QString t : {"3", "1"}) {
        elige(t);
        m.ActionIncluir->trigger();
    }
    // Product codes are numeric and unquoted, and sorted although 3 was picked before 1.
    EXPECT_EQ(m.Codigos, "1, 3");
    EXPECT_EQ(m.Textos, "1=Auto básico, 3=Hogar");
    EXPECT_EQ(filas("Ramo r", " AND r.Codigo IN (" + m.Codigos + ")"), 2);
}

TRAMONTA_APP_TEST_SUITE(FrameFilHorMulBDTest);

} // namespace
} // namespace test
