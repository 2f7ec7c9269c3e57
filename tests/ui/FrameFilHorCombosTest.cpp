// The code combos: the item selected at creation, Valores and Texto of each item, Limpia,
// and every collection-form fragment running on both databases.

#include "Marcos.h"

#include "ui/FrameFilHorCombos.h"

#include <QComboBox>
#include <QLabel>
#include <memory>

namespace test {
namespace {

// Checks the filter combos whose items stand for codes: selecting an item publishes its caption in
// Texto and its SQL part in Valores. One table of cases covers the fixed combos, a second test
// runs their fragments against real rows, and a third covers the combo whose items are supplied by
// its host.
class FrameFilHorCombosTest : public UiTest
{
};

TEST_P(FrameFilHorCombosTest, ValoresYTextoDeCadaMarco)
{
    struct Caso
    {
        // Returns a new frame that the caller must own; the loop puts it straight into a
        // unique_ptr.
        std::function<TFrameFilHorCombo *()> crea;
        QString etiqueta;
        // The index at creation differs between frames: -1 is no selection at all, 0 is the blank
        // first item.
        int inicial, item;
        QString texto, valores;
    };
    // Valores is usually a quoted list meant to go inside IN (...). The payment-method combo is
    // different: it gives a whole condition that already starts with AND.
    const Caso casos[] = {
        {[] { return new TFrameFilHorSinEstado; }, "Estado siniestro", -1, 1, "Abiertos (A)",
         "'A'"},
        {[] { return new TFrameFilHorPerPago; }, "Período de pago", 0, 7, "Único", "'U'"},
        {[] { return new TFrameFilHorEstPoliza; }, "Estado póliza", -1, 5,
         "Propuesta y vigor (P+V)", "'P','V'"},
        {[] { return new TFrameFilHorTipRecibo; }, "Facturación", -1, 3, "P+C Producción + cartera",
         "'P','C'"},
        {[] { return new TFrameFilHorEstRecibo; }, "Estado", 0, 7,
         "P+C+L Pendiente + cobrado + liquidado", "'P','C','L'"},
        {[] { return new TFrameFilHorForCobro; }, "Forma de cobro", -1, 2, "Cobro compañía",
         "AND CobCia = 1"},
    };
    for (const Caso &c : casos) {
        std::unique_ptr<TFrameFilHorCombo> m(c.crea());
        SCOPED_TRACE(c.etiqueta.toStdString());
        EXPECT_EQ(m->LabelMas->text(), c.etiqueta);
        EXPECT_EQ(m->ComboBoxMas->currentIndex(), c.inicial);
        m->ComboBoxMas->setCurrentIndex(c.item);
        EXPECT_EQ(m->Texto, c.texto);
        EXPECT_EQ(m->Valores, c.valores);
        m->ComboBoxMas->setCurrentIndex(0);
        EXPECT_TRUE(m->Texto.isEmpty() && m->Valores.isEmpty());
        m->ComboBoxMas->setCurrentIndex(c.item);
        m->Limpia();
        // Limpia selects the blank item 0 even in the frames that started at -1.
        EXPECT_EQ(m->ComboBoxMas->currentIndex(), 0);
        EXPECT_TRUE(m->Texto.isEmpty() && m->Valores.isEmpty());
    }
}

TEST_P(FrameFilHorCombosTest, ListasYFragmentosEnLaSentencia)
{
    // Policies: 1 manual collector, 2 insurer, 3 insurer and bank, 4 bank remittance.
    sql("INSERT INTO Poliza (Codigo, Sit, Cobrador, CobCia, CobBan) VALUES "
        "(1, 'P', 7, 0, 0), (2, 'V', 0, 1, 0), (3, 'V', 0, 1, 1), (4, 'A', 0, 0, 1)");
    TFrameFilHorForCobro cobro;
    // Holds one expected count per combo item, so an item added to the combo needs an entry here
    // as well. Item 0 has no condition and counts the four policies; item 2, collection by the
    // insurer, finds policies 2 and 3.
    const int esperadas[] = {4, 1, 2, 1, 1, 2};
    for (int i = 0; i < cobro.ComboBoxMas->count(); ++i) {
        cobro.ComboBoxMas->setCurrentIndex(i);
        EXPECT_EQ(filas("Poliza", cobro.Valores.isEmpty() ? "" : " " + cobro.Valores), esperadas[i])
            << cobro.Texto.toStdString();
    }
    TFrameFilHorEstPoliza estado;
    estado.ComboBoxMas->setCurrentIndex(5);
    // The item gives 'P','V': policies 1, 2 and 3 match, and policy 4 with 'A' stays out.
    EXPECT_EQ(filas("Poliza", " AND Sit IN (" + estado.Valores + ")"), 3);
}

TEST_P(FrameFilHorCombosTest, ComboDelAnfitrionPublicaSuLetra)
{
    TFrameFilComboBox m;
    EXPECT_EQ(m.LabelMas->text(), "Etiqueta");
    m.ComboBoxMas->addItems({"Todos", "Personas físicas F", "Personas jurídicas J"});
    m.ComboBoxMas->setCurrentIndex(2);
    // Only the letter at the end of the item is published as its value, while Texto keeps the
    // whole caption.
    EXPECT_EQ(m.Valores, "J");
    EXPECT_EQ(m.Texto, "Personas jurídicas J");
    m.ComboBoxMas->setCurrentIndex(0);
    EXPECT_TRUE(m.Valores.isEmpty());
}

TRAMONTA_APP_TEST_SUITE(FrameFilHorCombosTest);

} // namespace
} // namespace test
