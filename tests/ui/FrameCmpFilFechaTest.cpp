// The compact date range: literals and dates, one date filling the other edit, the error
// boxes for a wrong date and a reversed range.

#include "Marcos.h"

#include "core/Fechas.h"
#include "ui/FrameCmpFilFecha.h"

#include <QLineEdit>

namespace test {
namespace {

// Types text into the two edits of the range, calls Valida and reads what it leaves behind: the
// dates in FechaDe and FechaA, and the SQL literals in De and A. One test checks these results
// case by case, the other puts the literals into a real query.
class FrameCmpFilFechaTest : public UiTest
{
protected:
    TFrameCmpFilFecha marco;
};

TEST_P(FrameCmpFilFechaTest, ValidaPorCasos)
{
    struct Caso
    {
        QString d, a;
        bool ok;
        QDate de, hasta;
        QString mensaje;
    };
    // The same frame serves all cases, so Valida must replace earlier results: the empty pair
    // follows a filled one and still expects null dates. A reversed range fails but keeps both
    // dates, while 30/02/2024, which does not exist, leaves both null.
    const Caso casos[] = {
        {"01/02/2024", "29/02/2024", true, {2024, 2, 1}, {2024, 2, 29}, ""},
        {"01/02/2024", "", true, {2024, 2, 1}, {2024, 2, 1}, ""},
        {"", "15/02/2024", true, {2024, 2, 15}, {2024, 2, 15}, ""},
        {"", "", true, {}, {}, ""},
        {"02/02/2024",
         "01/02/2024",
         false,
         {2024, 2, 2},
         {2024, 2, 1},
         "Rango de fechas incorrecto."},
        {"30/02/2024", "", false, {}, {}, "La fecha < 30/02/2024 > es incorrecta."},
    };
    for (const Caso &c : casos) {
        mensajes.clear();
        marco.MaskEditD->setText(c.d);
        marco.MaskEditA->setText(c.a);
        EXPECT_EQ(marco.Valida(), c.ok) << c.d.toStdString();
        EXPECT_EQ(marco.FechaDe, c.de) << c.d.toStdString();
        EXPECT_EQ(marco.FechaA, c.hasta) << c.d.toStdString();
        // The literal depends on the date alone, so the reversed range has one too, although
        // Valida returned false.
        EXPECT_EQ(marco.De, c.de.isValid() ? FechaSQL(c.de, GetParam()) : QString());
        if (c.mensaje.isEmpty()) {
            EXPECT_TRUE(mensajes.empty());
        } else {
            ASSERT_EQ(mensajes.size(), 1u);
            EXPECT_EQ(mensajes[0].text, c.mensaje);
            EXPECT_EQ(mensajes[0].icon, ui::Icon::Error);
        }
    }
}

TEST_P(FrameCmpFilFechaTest, LiteralesEnLaSentenciaDelAnfitrion)
{
    // One policy on each side of the lower limit: 31 January falls out, 1 February counts because
    // the limit is inclusive.
    for (const auto &[c, f] : {std::pair{1, QDate(2024, 1, 31)}, {2, QDate(2024, 2, 1)}})
        sql("INSERT INTO Poliza (Codigo, FecAlta) VALUES (:c, :f)", {{"c", c}, {"f", f}});
    marco.MaskEditD->setText("01/02/2024");
    marco.MaskEditA->setText("31/12/2024");
    ASSERT_TRUE(marco.Valida());
    // The literals are joined without adding quotes, so they must bring their own delimiters.
    EXPECT_EQ(filas("Poliza", " AND FecAlta>=" + marco.De + " AND FecAlta<=" + marco.A), 1);
}

TRAMONTA_APP_TEST_SUITE(FrameCmpFilFechaTest);

} // namespace
} // namespace test
