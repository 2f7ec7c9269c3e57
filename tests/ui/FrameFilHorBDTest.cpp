// The one-record filter: search by code or by part of the name, the drop-down for several
// rows, the extended search, and typed text that never reaches a statement.

#include "Marcos.h"

#include "ui/FormLis.h"
#include "ui/FrameFilHorBD.h"
#include "ui/LookupComun.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>

namespace test {
namespace {

// Checks a filter that settles on one record and publishes its code in Codigo and "code name" in
// Texto. The fixture seeds four insurers and points the frame at them; busca() imitates typing
// followed by a search. A single match fills the results, several matches swap the edit for a
// drop-down, and no match gives a message. The extended search reaches the same results through
// the table's picker.
class FrameFilHorBDTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        if (IsSkipped())
            return;
        sql("INSERT INTO Compania (Codigo, Compania, Estado) VALUES (1, 'Zurich', 'A'), "
            "(12, 'O''Neill Seguros', 'A'), (123, 'Mapfre', 'A'), (3, 'Mapfre Vida', 'A')");
        marco.Configura("Codigo", "Compania", "Compania", "Compañía");
    }
    // setText clears QLineEdit's modified flag, so the flag is set afterwards to make the text
    // look typed by the user.
    void busca(const QString &texto)
    {
        marco.EditMas->setText(texto);
        marco.EditMas->setModified(true);
        marco.Busca();
    }
    TFrameFilHorBD marco;
};

TEST_P(FrameFilHorBDTest, UnaFilaDaCodigoYTexto)
{
    EXPECT_EQ(marco.LabelEti->text(), "Compañía");
    struct Caso
    {
        QString texto, codigo, leyenda;
    };
    // Each text reaches exactly one of the seeded rows, since several would open the drop-down
    // instead. "vida", for instance, is found in Mapfre Vida alone, while "mapfre" would match
    // two.
    const Caso casos[] = {
        {"123", "123", "123 Mapfre"},            // a number searches the code
        {"000123", "123", "123 Mapfre"},         // as typed, the same number
        {"zur", "1", "1 Zurich"},                // part of the name, any case
        {"o'neill", "12", "12 O'Neill Seguros"}, // a quote is searched literally
        {"VIDA", "3", "3 Mapfre Vida"},
    };
    for (const Caso &c : casos) {
        busca(c.texto);
        EXPECT_EQ(marco.Codigo, c.codigo) << c.texto.toStdString();
        EXPECT_EQ(marco.Texto, c.leyenda) << c.texto.toStdString();
        // The edit no longer holds what was typed: the legend of the record found replaces it.
        EXPECT_EQ(marco.EditMas->text(), c.leyenda);
        EXPECT_EQ(filas("Compania", " AND Codigo=" + marco.Codigo), 1);
    }
    EXPECT_TRUE(mensajes.empty());
}

TEST_P(FrameFilHorBDTest, SinFilaAvisaYNadaCambiaLaSentencia)
{
    // Codes 12 and 123 also begin with 1, so a single result shows that the code is compared whole
    // and not by its beginning.
    busca("1");
    ASSERT_EQ(marco.Codigo, "1");
    // 0 and texts that are not whole numbers search the name.
    for (const QString texto : {"0", "x' OR '1'='1", "1 OR 1=1", "'; DELETE FROM Compania; --"}) {
        mensajes.clear();
        busca(texto);
        ASSERT_EQ(mensajes.size(), 1u) << texto.toStdString();
        EXPECT_EQ(mensajes[0].icon, ui::Icon::Error);
        EXPECT_EQ(mensajes[0].text,
                  "No se ha encontrado Compañía para el argumento '" + texto + "'");
        // After a failed search the edit still counts as changed.
        EXPECT_TRUE(marco.EditMas->isModified());
    }
    // The four seeded rows are still there, so the typed DELETE was handled as text to look for.
    EXPECT_EQ(filas("Compania", ""), 4);
}

TEST_P(FrameFilHorBDTest, VariasFilasSeElijenEnLaLista)
{
    busca("mapfre");
    // isHidden reads the widget's own flag, so the check doesn't depend on the frame being on
    // screen, as isVisible would.
    ASSERT_FALSE(marco.DBLookupComboBoxMas->isHidden());
    EXPECT_TRUE(marco.EditMas->isHidden());
    ASSERT_EQ(marco.DBLookupComboBoxMas->count(), 2);
    // The row is looked up by its name, so the test doesn't depend on the order of the two
    // matches.
    int fila = marco.DBLookupComboBoxMas->findText("Mapfre Vida");
    ASSERT_GE(fila, 0);
    marco.DBLookupComboBoxMas->setCurrentIndex(fila);
    // Changing the index in code does not emit activated, and the choice is taken on that signal.
    emit marco.DBLookupComboBoxMas->activated(fila);
    EXPECT_EQ(marco.Codigo, "3");
    EXPECT_EQ(marco.Texto, "3 Mapfre Vida");
    // Closing the list is what brings the edit back, not the choice itself.
    marco.DBLookupComboBoxMas->hidePopup();
    EXPECT_TRUE(marco.DBLookupComboBoxMas->isHidden());
    EXPECT_FALSE(marco.EditMas->isHidden());
}

TEST_P(FrameFilHorBDTest, SalirDelEditTrasUnCambioBusca)
{
    marco.EditMas->setText("zur");
    marco.EditMas->setModified(true);
    // Leaving the edit is enough to search, because its text is marked as changed.
    sal(marco.EditMas);
    EXPECT_EQ(marco.Codigo, "1");
    // Leaving again without a change searches nothing.
    sql("DELETE FROM Compania WHERE Codigo = 1");
    // The row is gone by now, so a second search would find nothing and warn. The kept code and
    // the absence of messages prove that none ran.
    sal(marco.EditMas);
    EXPECT_EQ(marco.Codigo, "1");
    EXPECT_TRUE(mensajes.empty());
}

TEST_P(FrameFilHorBDTest, TextoVacioYLimpiaVacianResultados)
{
    busca("zur");
    // An empty text drops the earlier result instead of leaving code 1 in force.
    busca("");
    EXPECT_TRUE(marco.Codigo.isEmpty());
    EXPECT_TRUE(marco.Texto.isEmpty());
    busca("zur");
    marco.Limpia();
    EXPECT_TRUE(marco.Codigo.isEmpty());
    EXPECT_TRUE(marco.EditMas->text().isEmpty());
}

TEST_P(FrameFilHorBDTest, BusquedaExtendidaPorTabla)
{
    conduce([](QDialog &d) {
        auto &f = static_cast<TFormLis &>(d);
        escribe(f.EditBus, "Zur");
        f.BitBtnAceptar->click();
    });
    marco.BusquedaExtendida();
    EXPECT_EQ(marco.Codigo, "1");
    EXPECT_EQ(marco.Texto, "1 Zurich");

    // A table without a picker that answers a name does nothing.
    bool abierto = false;
    // The handler only notes that a dialog opened; with no picker for this table it must not be
    // called.
    conduce([&](QDialog &) { abierto = true; });
    TFrameFilHorBD otro;
    otro.Configura("Codigo", "Motivo", "Motivo", "Motivo");
    otro.BusquedaExtendida();
    EXPECT_FALSE(abierto);
    EXPECT_TRUE(otro.Codigo.isEmpty());
}

TRAMONTA_APP_TEST_SUITE(FrameFilHorBDTest);

} // namespace
} // namespace test
