// The several-records criteria: searching by code or name (a quote searched literally),
// including, a leading "-" excluding, the messages, "&Quitar", the legend's delimited text,
// quoted codes, the fixed-list form, and the conditions run against a table.

#include "Marcos.h"

#include "ui/FormLis.h"
#include "ui/FrameMultiSelVer.h"
#include "ui/LookupComun.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace test {
namespace {

// Each test gets a fresh m, already configured over the companies inserted in SetUp and with an
// empty list.
class FrameMultiSelVerTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so without this check the
        // inserts below would still run.
        if (IsSkipped())
            return;
        // The codes 1, 12, 123 and 3 share digits, so a search that matched part of a code would
        // find too many rows. Two names begin with Mapfre, and one holds a quote, doubled here for
        // SQL.
        sql("INSERT INTO Compania (Codigo, Compania, Estado) VALUES (1, 'Zurich', 'A'), "
            "(12, 'O''Neill Seguros', 'A'), (123, 'Mapfre', 'A'), (3, 'Mapfre Vida', 'A'), "
            "(7, 'Allianz', 'A')");
        // The last argument is the field the condition will name; the three before it are the
        // table searched, its code and its name.
        m.Configura("Compañía", "Compania", "Codigo", "Compania", "Compania");
    }
    void busca(const QString &texto)
    {
        m.EditMas->setText(texto);
        // QLineEdit clears its modified flag in setText, so the flag is set afterwards, as typing
        // would leave it.
        m.EditMas->setModified(true);
        m.Busca();
    }
    TFrameMultiSelVer m;
};

TEST_P(FrameMultiSelVerTest, IncluyeExcluyeYRecalcula)
{
    struct Paso
    {
        QString texto;
        QStringList items;
        QString mensaje;
    };
    // The steps build on one another: items is the whole list after the step, not what it added.
    // Read as SQL, "1 OR 1=1" would match every company; taken literally it matches none.
    const Paso pasos[] = {
        {"123", {"123=Mapfre"}, ""},
        {"o'neill", {"123=Mapfre", "12=O'Neill Seguros"}, ""},
        {"zur", {"123=Mapfre", "12=O'Neill Seguros", "1=Zurich"}, ""},
        {"ZURICH",
         {"123=Mapfre", "12=O'Neill Seguros", "1=Zurich"},
         "'1=Zurich' ya está incluido y no será añadido."},
        {"-allianz", {"123=Mapfre", "12=O'Neill Seguros", "1=Zurich"}, ""}, // not listed
        {"-zur", {"123=Mapfre", "12=O'Neill Seguros"}, ""},
        {"-x' OR '1'='1",
         {"123=Mapfre", "12=O'Neill Seguros"},
         "No se ha encontrado Compañía para el argumento 'x' OR '1'='1'"},
        {"1 OR 1=1",
         {"123=Mapfre", "12=O'Neill Seguros"},
         "No se ha encontrado Compañía para el argumento '1 OR 1=1'"},
    };
    for (const Paso &p : pasos) {
        mensajes.clear();
        busca(p.texto);
        SCOPED_TRACE(p.texto.toStdString());
        QStringList items;
        for (int i = 0; i < m.ListBoxMas->count(); ++i)
            items << m.ListBoxMas->item(i)->text();
        EXPECT_EQ(items, p.items);
        if (p.mensaje.isEmpty()) {
            EXPECT_TRUE(mensajes.empty());
            EXPECT_TRUE(m.EditMas->text().isEmpty());
        } else {
            ASSERT_EQ(mensajes.size(), 1u);
            EXPECT_EQ(mensajes[0].text, p.mensaje);
            EXPECT_EQ(mensajes[0].icon, ui::Icon::Error);
        }
    }
    // Codes go into the condition unquoted and in list order. The legend puts quotes around
    // 12=O'Neill Seguros, which has a space, and leaves 123=Mapfre bare.
    EXPECT_EQ(m.Condicion, " AND Compania IN (123, 12)");
    EXPECT_EQ(m.Leyenda, "Compañía: 123=Mapfre,\"12=O'Neill Seguros\"");
    // The condition is written by hand here because in the table Compania the column Compania
    // holds the name, not the code.
    EXPECT_EQ(filas("Compania", " AND Codigo IN (12, 123)"), 2);
    EXPECT_EQ(filas("Compania", ""), 5);
}

TEST_P(FrameMultiSelVerTest, VariasFilasSeElijenEnLaLista)
{
    busca("mapfre");
    // isHidden tells whether the combo itself was hidden; isVisible would be false anyway while
    // the frame has not been shown.
    ASSERT_FALSE(m.DBLookupComboBoxMas->isHidden());
    const int fila = m.DBLookupComboBoxMas->findText("Mapfre Vida");
    ASSERT_GE(fila, 0);
    // activated is emitted by hand, since Qt sends it for a user's choice and not for an index set
    // in code.
    emit m.DBLookupComboBoxMas->activated(fila);
    m.DBLookupComboBoxMas->hidePopup();
    EXPECT_TRUE(m.DBLookupComboBoxMas->isHidden());
    ASSERT_EQ(m.ListBoxMas->count(), 1);
    EXPECT_EQ(m.ListBoxMas->item(0)->text(), "3=Mapfre Vida");
    // "-" and several rows: the chosen one is taken out.
    busca("-mapfre");
    // The signal carries the row alone, so whether it adds or removes depends on the sign of the
    // search before it.
    emit m.DBLookupComboBoxMas->activated(m.DBLookupComboBoxMas->findText("Mapfre Vida"));
    m.DBLookupComboBoxMas->hidePopup();
    EXPECT_EQ(m.ListBoxMas->count(), 0);
    EXPECT_TRUE(m.Condicion.isEmpty() && m.Leyenda.isEmpty());
}

TEST_P(FrameMultiSelVerTest, SalirDelEditBuscaOVacia)
{
    m.EditMas->setText("zur");
    m.EditMas->setModified(true);
    sal(m.EditMas);
    ASSERT_EQ(m.ListBoxMas->count(), 1);
    EXPECT_TRUE(m.EditMas->text().isEmpty());
    // Unchanged text is emptied without a search.
    m.EditMas->setText("allianz");
    m.EditMas->setModified(false);
    sal(m.EditMas);
    EXPECT_TRUE(m.EditMas->text().isEmpty());
    EXPECT_EQ(m.ListBoxMas->count(), 1);
    EXPECT_TRUE(mensajes.empty());
}

TEST_P(FrameMultiSelVerTest, QuitarYQuitarTodos)
{
    busca("1");
    busca("7");
    EXPECT_FALSE(m.ActionQuitar->isEnabled());
    m.Quitar();
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].text, "Seleccione un Compañía para quitarlo de la lista.");
    m.ListBoxMas->setCurrentRow(0);
    // setCurrentRow does not emit itemClicked, and trigger does nothing on a disabled action, so
    // the click is emitted to enable it first.
    emit m.ListBoxMas->itemClicked(m.ListBoxMas->item(0));
    EXPECT_TRUE(m.ActionQuitar->isEnabled());
    EXPECT_TRUE(m.ActionQuitarTodos->isEnabled());
    m.ActionQuitar->trigger();
    ASSERT_EQ(m.ListBoxMas->count(), 1);
    EXPECT_EQ(m.Condicion, " AND Compania IN (7)"); // 1=Zurich was the first
    m.QuitarTodos();
    EXPECT_EQ(m.ListBoxMas->count(), 0);
    EXPECT_TRUE(m.Condicion.isEmpty());
}

TEST_P(FrameMultiSelVerTest, CodigosComoTextoYBusquedaExtendida)
{
    sql("INSERT INTO Grupo (Codigo, Grupo) VALUES ('10', 'Automóviles'), ('1000', 'Autos "
        "particulares'), ('20', 'Hogar')");
    TFrameMultiSelVer g;
    g.Configura("Ramo", "Grupo", "Codigo", "Grupo", "prd.Codigo");
    g.CodigosComoTexto = true;
    g.EditMas->setText("10");
    g.Busca();
    g.EditMas->setText("hogar");
    g.Busca();
    EXPECT_EQ(g.Condicion, " AND prd.Codigo IN ('10', '20')");
    EXPECT_EQ(g.Leyenda, "Ramo: 10=Automóviles,20=Hogar");
    EXPECT_EQ(filas("Grupo prd", g.Condicion), 2);

    // The driver is installed first because the modal dialog runs inside BusquedaExtendida, which
    // returns once it closes.
    conduce([](QDialog &d) {
        auto &f = static_cast<TFormLis &>(d);
        escribe(f.EditBus, "Allianz");
        f.BitBtnAceptar->click();
    });
    m.BusquedaExtendida();
    ASSERT_EQ(m.ListBoxMas->count(), 1);
    EXPECT_EQ(m.ListBoxMas->item(0)->text(), "7=Allianz");
}

TEST_P(FrameMultiSelVerTest, ListaFijaDeValores)
{
    TFrameMultiSelVerC c;
    // Entries are given as name=value and listed the other way round, value=name. Here value and
    // position coincide, so Incluye(2) does not tell which of them it takes.
    c.Configura("Tipo", "IDTipo",
                {"No especificado=0", "Agrupación de Interés Económico=1", "Asociación=2"});
    EXPECT_EQ(c.ComboBoxMas->currentText(), "No especificado");
    EXPECT_FALSE(c.ActionQuitar->isEnabled());
    c.Incluye(2);
    c.Incluye(0);
    EXPECT_TRUE(c.ActionQuitar->isEnabled()); // while the list has items
    // 2 went in first, yet 0 leads: the order is that of the list, not of the calls.
    EXPECT_EQ(c.Condicion, " AND IDTipo IN (0, 2)");
    EXPECT_EQ(c.Leyenda, "Tipo: \"0=No especificado\",2=Asociación");
    c.Incluye(2);
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].text, "'2=Asociación' ya está incluido y no será añadido.");
    sql("INSERT INTO Cliente (Codigo, Cliente, IDTipo) VALUES (1, 'A', 0), (2, 'B', 1), (3, 'C', "
        "2)");
    EXPECT_EQ(filas("Cliente", c.Condicion), 2);
    c.Quitar(); // nothing selected
    EXPECT_EQ(mensajes.back().text, "Seleccione un Tipo para quitarlo de la lista.");
    c.Limpia();
    EXPECT_TRUE(c.Condicion.isEmpty() && c.Leyenda.isEmpty());
    EXPECT_EQ(c.ListBoxMas->count(), 0);
}

TRAMONTA_APP_TEST_SUITE(FrameMultiSelVerTest);

} // namespace
} // namespace test
