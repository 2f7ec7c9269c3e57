// The date-range filter: literals of the database's dialect, typed texts and legend, the
// information box for a wrong date, the order check on leaving an edit, "&Hoy", and the
// literals selecting the right rows.

#include "Marcos.h"

#include "core/Fechas.h"
#include "platform/sys/Formats.h"
#include "ui/FrameFilHorFecha.h"

#include <QAction>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace test {
namespace {

// Checks the date-range filter, which turns two typed dates into SQL literals in De and A and a
// readable legend in Texto. Valida converts the edits directly; leaving an edit first checks the
// order of the two dates and then validates. The menu beside an edit writes today's date or one
// picked in the calendar. The last tests paste the literals into statements, as a caller would,
// and count the rows. The frame is a fixture member, so every test starts with a new one.
class FrameFilHorFechaTest : public UiTest
{
protected:
    TFrameFilHorFecha marco;
};

TEST_P(FrameFilHorFechaTest, ValidaPorCasos)
{
    // The date literals depend on the database under test, so the expected ones are built with
    // FechaSQL for the same dialect.
    const db::Dialect d = GetParam();
    struct Caso
    {
        QString d, a;
        bool ok;
        // An invalid QDate here means that no literal is expected at that end.
        QDate de, hasta;
        QString texto, mensaje;
    };
    // A lone start date is used for both ends, but a lone end date leaves the start open and the
    // legend begins with the dash. A wrong end keeps the start already converted: "01/01/2024"
    // with "45/01/2024" fails with De filled and the legend "01/01/2024-".
    const Caso casos[] = {
        {"05/03/2024", "", true, {2024, 3, 5}, {2024, 3, 5}, "05/03/2024-05/03/2024", ""},
        {"", "31/12/2024", true, {}, {2024, 12, 31}, "-31/12/2024", ""},
        {"01/01/2024",
         "31/01/2024",
         true,
         {2024, 1, 1},
         {2024, 1, 31},
         "01/01/2024-31/01/2024",
         ""},
        {"", "", true, {}, {}, "", ""},
        {"31/02/2024", "", false, {}, {}, "", "La fecha < 31/02/2024 > es incorrecta."},
        {"01/01/2024",
         "45/01/2024",
         false,
         {2024, 1, 1},
         {},
         "01/01/2024-",
         "La fecha < 45/01/2024 > es incorrecta."},
    };
    for (const Caso &c : casos) {
        mensajes.clear();
        // Valida can write into the second edit and leave partial results, so the frame is emptied
        // between cases.
        marco.Limpia();
        marco.MaskEditD->setText(c.d);
        marco.MaskEditA->setText(c.a);
        EXPECT_EQ(marco.Valida(), c.ok) << c.d.toStdString();
        EXPECT_EQ(marco.De, c.de.isValid() ? FechaSQL(c.de, d) : QString()) << c.d.toStdString();
        EXPECT_EQ(marco.A, c.hasta.isValid() ? FechaSQL(c.hasta, d) : QString());
        EXPECT_EQ(marco.Texto, c.texto) << c.d.toStdString();
        if (c.mensaje.isEmpty()) {
            EXPECT_TRUE(mensajes.empty());
        } else {
            ASSERT_EQ(mensajes.size(), 1u);
            EXPECT_EQ(mensajes[0].text, c.mensaje);
            EXPECT_EQ(mensajes[0].icon, ui::Icon::Information);
        }
    }
    // Only "De": "A" receives the same date.
    marco.Limpia();
    marco.MaskEditD->setText("05/03/2024");
    marco.Valida();
    EXPECT_EQ(marco.MaskEditA->text(), "05/03/2024");
    EXPECT_EQ(marco.ATexto, "05/03/2024");
}

TEST_P(FrameFilHorFechaTest, RangoAlRevesSeRechazaAlSalir)
{
    marco.MaskEditD->setText("10/03/2024");
    marco.MaskEditA->setText("09/03/2024");
    // The 10th is later than the 9th. The message depends on the edit being left, and as the order
    // is checked first, De is still empty.
    sal(marco.MaskEditD);
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].text, "Fecha 'De' no puede ser mayor que fecha 'A'.");
    EXPECT_EQ(mensajes[0].icon, ui::Icon::Error);
    EXPECT_TRUE(marco.De.isEmpty());
    sal(marco.MaskEditA);
    ASSERT_EQ(mensajes.size(), 2u);
    EXPECT_EQ(mensajes[1].text, "Fecha 'A' no puede ser menor que fecha 'De'.");
    marco.MaskEditA->setText("10/03/2024");
    // Equal dates are in order, so no third message comes, and leaving the edit fills the results.
    sal(marco.MaskEditA);
    EXPECT_EQ(mensajes.size(), 2u);
    EXPECT_EQ(marco.Texto, "10/03/2024-10/03/2024");
}

TEST_P(FrameFilHorFechaTest, HoyEscribeLaFechaEnElEditActivo)
{
    marco.MaskEditD->setText("01/01/2020");
    marco.SpeedButtonA->click(); // focuses "A" and opens the menu beside it
    // The menu is closed so that it doesn't stay open during the test. The click has already made
    // "A" the target edit, and the actions triggered later still write there.
    marco.pmMas->close();
    marco.ActionHoy->trigger();
    EXPECT_EQ(marco.MaskEditA->text(), sys::formatDate(QDate::currentDate()));
    EXPECT_EQ(marco.MaskEditD->text(), "01/01/2020");
}

TEST_P(FrameFilHorFechaTest, CalendarioEscribeLaFechaElegida)
{
    marco.MaskEditA->setText("10/03/2024");
    marco.SpeedButtonA->click();
    marco.pmMas->close();
    // Set before the action is triggered, because the calendar dialog has to be answered while the
    // trigger call is still running.
    conduce([](QDialog &d) {
        auto &f = static_cast<TFormCalendarioFecha &>(d);
        EXPECT_EQ(f.Calendario->selectedDate(), QDate(2024, 3, 10)); // opens on the edit's date
        f.Calendario->setSelectedDate(QDate(2024, 3, 21));
        d.findChild<QPushButton *>("BitBtnAce")->click();
    });
    marco.ActionCalendario->trigger();
    EXPECT_EQ(marco.MaskEditA->text(), "21/03/2024");
    // Closing the calendar leaves the text as it was.
    conduce([](QDialog &d) { d.findChild<QPushButton *>("BitBtnCer")->click(); });
    marco.ActionCalendario->trigger();
    EXPECT_EQ(marco.MaskEditA->text(), "21/03/2024");
}

TEST_P(FrameFilHorFechaTest, LiteralesSeleccionanLasFilas)
{
    // The dates surround 29 February of a leap year and include a year's last day, where a literal
    // read wrongly would change the counts.
    const QList<QPair<int, QDate>> polizas{
        {1, {2024, 2, 28}}, {2, {2024, 2, 29}}, {3, {2024, 3, 1}}, {4, {2023, 12, 31}}};
    for (const auto &p : polizas)
        sql("INSERT INTO Poliza (Codigo, FecAlta) VALUES (:c, :f)",
            {{"c", p.first}, {"f", p.second}});
    struct Caso
    {
        QString d, a;
        int filas;
    };
    // "29/02/2024" alone means that single day: policy 2. From 1 January to 29 February come 1 and
    // 2, up to 31 December 2023 only 4, and from 28 February to 1 March 1, 2 and 3.
    for (const Caso &c : {Caso{"29/02/2024", "", 1}, Caso{"01/01/2024", "29/02/2024", 2},
                          Caso{"", "31/12/2023", 1}, Caso{"28/02/2024", "01/03/2024", 3}}) {
        marco.Limpia();
        marco.MaskEditD->setText(c.d);
        marco.MaskEditA->setText(c.a);
        ASSERT_TRUE(marco.Valida());
        QString cond;
        // An open end must add no condition. The literal goes in as it stands, with no quoting
        // added here.
        if (!marco.De.isEmpty())
            cond += " AND FecAlta>=" + marco.De;
        if (!marco.A.isEmpty())
            cond += " AND FecAlta<=" + marco.A;
        EXPECT_EQ(filas("Poliza", cond), c.filas) << cond.toStdString();
    }
}

TEST_P(FrameFilHorFechaTest, TextoTecleadoNoCambiaLaSentencia)
{
    sql("INSERT INTO Poliza (Codigo, FecAlta) VALUES (1, :f)", {{"f", QDate(2024, 3, 5)}});
    for (const auto &[d, a] : {std::pair{QString("1 OR 1=1"), QString("'; DELETE FROM Poliza; --")},
                               {QString("05/03/2024' OR '1'='1"), QString()}}) {
        marco.Limpia();
        marco.MaskEditD->setText(d);
        marco.MaskEditA->setText(a);
        // The result is not checked: whether the text is refused or not, the statement built from
        // De and A must still run and count no more than the one row.
        marco.Valida();
        QString cond;
        if (!marco.De.isEmpty())
            cond += " AND FecAlta>=" + marco.De;
        if (!marco.A.isEmpty())
            cond += " AND FecAlta<=" + marco.A;
        EXPECT_LE(filas("Poliza", cond), 1) << d.toStdString();
    }
    // The row is still there after both texts, one of which spells out a DELETE.
    EXPECT_EQ(filas("Poliza", ""), 1);
}

TRAMONTA_APP_TEST_SUITE(FrameFilHorFechaTest);

} // namespace
} // namespace test
