// The period criterion: modes and periods by kind, the bounds of each ready-made period,
// days of the year, ages, weeks from Monday to Sunday, months, date-time bounds, typed
// values and their refusals, and the conditions selecting the right rows on both databases.

#include "Marcos.h"

#include "core/Fechas.h"
#include "platform/db/Dialect.h"
#include "ui/FramePeriodoVer.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace test {
namespace {

// The helpers spell the expected SQL with the dialect functions for GetParam(), so what a test
// expects follows the database it runs on.
class FramePeriodoVerTest : public UiTest
{
protected:
    // Selects a mode and a period by their texts.
    void elige(TFramePeriodoVer &m, const QString &modo, const QString &periodo)
    {
        // The mode goes first because choosing it fills the list of periods. findText gives -1 for
        // an unknown text, which the asserts catch; a failed assert leaves this helper, but the
        // calling test goes on.
        m.ComboBoxMas->setCurrentIndex(m.ComboBoxMas->findText(modo));
        ASSERT_GE(m.ComboBoxMas->currentIndex(), 0) << modo.toStdString();
        const int p = m.ComboBoxPer->findText(periodo);
        ASSERT_GE(p, 0) << periodo.toStdString();
        m.ComboBoxPer->setCurrentIndex(p);
    }
    QString f(const QDate &d) { return FechaSQL(d, GetParam()); }
    QString fh(const QDate &d, const QTime &t) { return FechaHoraSQL(QDateTime(d, t), GetParam()); }
    QString expr(const QString &campo)
    {
        // Numbers a day regardless of its year: (month - 1) * 31 + day. No month exceeds 31 days,
        // so two days never share a number and later ones have higher numbers; 28/02 gives 31 + 28
        // = 59 and 01/03 gives 62 + 1 = 63.
        return "(" + db::sql::month(GetParam(), campo) + "-1) * 31 + " +
               db::sql::day(GetParam(), campo);
    }
    void cliente(int codigo, const QString &campo, const QDate &fecha)
    {
        sql("INSERT INTO Cliente (Codigo, Cliente, " + campo + ") VALUES (:c, 'C', :f)",
            {{"c", codigo}, {"f", fecha}});
    }
};

TEST_P(FramePeriodoVerTest, ModosYPeriodosPorClase)
{
    TFramePeriodoVer m;
    EXPECT_EQ(m.LabelMas->text(), "Período de la consulta");
    struct Caso
    {
        int tipo, modo;
        QStringList modos;
        QString hint;
        int periodos;
        QString primero;
    };
    // The first number is the kind, the second the index of the mode. An empty modos skips the
    // check of the mode list, already made by an earlier row of the kind. The count of periods
    // includes the closing "Indicar valores ...".
    const Caso casos[] = {
        {0, 1, {"Ninguna", "Cumpleaños", "Edad", "Fechas"}, "Indicar día y mes", 9, "Hoy"},
        {0, 2, {}, "Indicar edad", 3, "18 años o más"},
        {1, 1, {"Ninguna", "Expedido", "Antiguedad", "Fechas"}, "Indicar día y mes", 9, "Hoy"},
        {1, 2, {}, "Indicar edad", 5, "10 años o más"},
        {2, 1, {"Ninguna", "Alta", "Antiguedad", "Fechas"}, "Indicar día y mes", 12, "Hoy"},
        {2, 2, {}, "Indicar antiguedad", 7, "1 año"},
        {2, 3, {}, "Indicar fechas (día, mes y año)", 1, "Indicar valores ..."},
    };
    for (const Caso &c : casos) {
        m.Configura("Nacimiento", "FechaNac", c.tipo, false);
        // Configura puts the frame back to "Ninguna" with the periods disabled, so one frame can
        // serve the whole table.
        EXPECT_EQ(m.ComboBoxMas->currentText(), "Ninguna");
        EXPECT_FALSE(m.ComboBoxPer->isEnabled());
        EXPECT_TRUE(m.Condicion.isEmpty());
        if (!c.modos.isEmpty()) {
            QStringList modos;
            for (int i = 0; i < m.ComboBoxMas->count(); ++i)
                modos << m.ComboBoxMas->itemText(i);
            EXPECT_EQ(modos, c.modos);
        }
        m.ComboBoxMas->setCurrentIndex(c.modo);
        SCOPED_TRACE(m.ComboBoxMas->currentText().toStdString());
        EXPECT_EQ(m.LabelTex->text(), c.hint);
        EXPECT_TRUE(m.ComboBoxPer->isEnabled());
        EXPECT_EQ(m.ComboBoxPer->count(), c.periodos);
        EXPECT_EQ(m.ComboBoxPer->itemText(0), c.primero);
        EXPECT_EQ(m.ComboBoxPer->itemText(c.periodos - 1), "Indicar valores ...");
        // A sole period means "Indicar valores ..." is the one selected, so typing is open at
        // once; elsewhere a ready-made period comes first and the edit stays disabled.
        EXPECT_EQ(m.MaskEditD->isEnabled(), c.periodos == 1);
        EXPECT_EQ(m.MaskEditH->inputMask(), m.MaskEditD->inputMask());
    }
    m.Limpia();
    EXPECT_EQ(m.ComboBoxMas->currentIndex(), 0);
    EXPECT_TRUE(m.Condicion.isEmpty());
    EXPECT_TRUE(m.LabelTex->text().isEmpty());
}

TEST_P(FramePeriodoVerTest, PeriodosDeFechasDesdeUnMiercoles)
{
    const QDate hoy(2024, 6, 12); // a Wednesday
    struct Caso
    {
        QString periodo;
        QDate desde, hasta;
    };
    // From Wednesday the 12th, Monday is two days back, the 10th, and Sunday four ahead, the 16th;
    // the other weeks lie seven days either side. Last month ends on the 31st: taking a month from
    // 30 June would stop a day short.
    const Caso casos[] = {
        {"Hoy", hoy, hoy},
        {"Ayer", {2024, 6, 11}, {2024, 6, 11}},
        {"Antes de ayer", {2024, 6, 10}, {2024, 6, 10}},
        {"Mañana", {2024, 6, 13}, {2024, 6, 13}},
        {"Pasado mañana", {2024, 6, 14}, {2024, 6, 14}},
        {"Esta semana", {2024, 6, 10}, {2024, 6, 16}},
        {"Semana pasada", {2024, 6, 3}, {2024, 6, 9}},
        {"Semana que viene", {2024, 6, 17}, {2024, 6, 23}},
        {"Este mes", {2024, 6, 1}, {2024, 6, 30}},
        {"Mes pasado", {2024, 5, 1}, {2024, 5, 31}},
        {"Mes que viene", {2024, 7, 1}, {2024, 7, 31}},
    };
    TFramePeriodoVer m;
    m.EstableceHoy(hoy);
    m.Configura("Alta", "Fecha", TFramePeriodoVer::Alta, false);
    for (const Caso &c : casos) {
        elige(m, "Alta", c.periodo);
        EXPECT_EQ(m.Condicion, " AND Fecha>=" + f(c.desde) + " AND Fecha<=" + f(c.hasta))
            << c.periodo.toStdString();
        // The legend is the label, a colon, the mode and the period, so the first Alta is the
        // label given to Configura and the second the mode.
        EXPECT_EQ(m.Leyenda, "Alta: Alta " + c.periodo);
        EXPECT_TRUE(m.Valida());
    }
    // With date and time the week runs from Monday 00:00:00 to Sunday 23:59:59.
    m.Configura("Inicio", "FechaHoraInicio", TFramePeriodoVer::Alta, true);
    elige(m, "Alta", "Esta semana");
    EXPECT_EQ(m.Condicion, " AND FechaHoraInicio>=" + fh({2024, 6, 10}, {0, 0, 0}) +
                               " AND FechaHoraInicio<=" + fh({2024, 6, 16}, {23, 59, 59}));
}

TEST_P(FramePeriodoVerTest, EdadesYAntiguedades)
{
    const QDate hoy(2024, 6, 15);
    struct Caso
    {
        int tipo;
        QString modo, periodo, condicion;
    };
    const QString c18 = f({2006, 6, 15});
    // An age becomes a date to compare with: 18 years before 15/06/2024 is 15/06/2006. Whoever
    // turns 18 today falls under <= and not under >, so the two conditions split the dates with no
    // gap or overlap. For kind 2, "1 año" has no other bound and so means one year or more.
    const Caso casos[] = {
        {0, "Edad", "18 años o más", " AND FechaNac<=" + c18},
        {0, "Edad", "Menores de 18 años", " AND FechaNac>" + c18},
        {1, "Antiguedad", "10 años o más", " AND FechaNac<=" + f({2014, 6, 15})},
        {1, "Antiguedad", "Menos de 10 años", " AND FechaNac>" + f({2014, 6, 15})},
        {1, "Antiguedad", "2 años o más", " AND FechaNac<=" + f({2022, 6, 15})},
        {1, "Antiguedad", "Menos de 2 años", " AND FechaNac>" + f({2022, 6, 15})},
        {2, "Antiguedad", "1 año", " AND FechaNac<=" + f({2023, 6, 15})},
        {2, "Antiguedad", "5 años", " AND FechaNac<=" + f({2019, 6, 15})},
        {2, "Antiguedad", "6 años o más", " AND FechaNac<=" + f({2018, 6, 15})},
    };
    TFramePeriodoVer m;
    m.EstableceHoy(hoy);
    for (const Caso &c : casos) {
        m.Configura("Nacimiento", "FechaNac", c.tipo, false);
        elige(m, c.modo, c.periodo);
        EXPECT_EQ(m.Condicion, c.condicion) << c.periodo.toStdString();
    }
}

TEST_P(FramePeriodoVerTest, CumpleanosPorNumeroDeDia)
{
    TFramePeriodoVer m;
    m.Configura("Nacimiento", "FechaNac", TFramePeriodoVer::Nacimiento, false);
    elige(m, "Cumpleaños", "Indicar valores ...");
    m.MaskEditD->setText("28/02");
    m.MaskEditH->setText("01/03");
    ASSERT_TRUE(m.Valida());
    // 59 and 63 are the numbers of 28/02 and 01/03 by the formula in expr; 60 is 29/02, and 61 and
    // 62 belong to no day.
    EXPECT_EQ(m.Condicion, " AND 59 <= " + expr("FechaNac") + " AND 63 >= " + expr("FechaNac"));
    EXPECT_EQ(m.Leyenda, "Nacimiento: Cumpleaños 28/02 - 01/03");

    // These birthdays have the numbers 58, 59, 60, 63 and 64, so one falls outside at either end
    // and three remain.
    const QList<QPair<int, QDate>> nacidos{{1, {1980, 2, 27}},
                                           {2, {1990, 2, 28}},
                                           {3, {1992, 2, 29}},
                                           {4, {1985, 3, 1}},
                                           {5, {1970, 3, 2}}};
    for (const auto &n : nacidos)
        cliente(n.first, "FechaNac", n.second);
    EXPECT_EQ(filas("Cliente", m.Condicion), 3);

    // A day typed as 29/02 counts, whatever the year.
    m.MaskEditD->setText("29/02");
    m.MaskEditH->setText("29/02");
    ASSERT_TRUE(m.Valida());
    // Both bounds are 60 now, which leaves client 3, born on 29/02/1992.
    EXPECT_EQ(filas("Cliente", m.Condicion), 1);
}

TEST_P(FramePeriodoVerTest, SemanaQueCruzaElAnoNuevo)
{
    // By the formula in expr the week runs from 371 (30/12) to 5 (05/01), the lower bound above
    // the upper, so asking for both at once would select nobody. 372 and 3 must be in, 170 and 370
    // out.
    for (const auto &[c, d] : {std::pair{1, QDate(1980, 12, 31)},
                               {2, QDate(1990, 1, 3)},
                               {3, QDate(1990, 6, 15)},
                               {4, QDate(1975, 12, 29)}})
        cliente(c, "FechaCar", d);
    TFramePeriodoVer m;
    m.EstableceHoy({2025, 1, 1}); // Monday 30/12/2024 to Sunday 05/01/2025
    m.Configura("Carnet", "FechaCar", TFramePeriodoVer::Carnet, false);
    elige(m, "Expedido", "Esta semana");
    EXPECT_EQ(filas("Cliente", m.Condicion), 2);
    elige(m, "Expedido", "Hoy");
    EXPECT_EQ(filas("Cliente", m.Condicion), 0);
}

TEST_P(FramePeriodoVerTest, CondicionesSobreFilasReales)
{
    // The frame is given no fixed today here, so the rows are dated from the clock. Client 1 turns
    // 18 today, client 2 tomorrow, and client 3 is 40.
    const QDate hoy = QDate::currentDate();
    const QList<QPair<int, QDate>> nacidos{
        {1, hoy.addYears(-18)}, {2, hoy.addYears(-18).addDays(1)}, {3, hoy.addYears(-40)}};
    for (const auto &n : nacidos)
        cliente(n.first, "FechaNac", n.second);
    TFramePeriodoVer m;
    m.Configura("Nacimiento", "FechaNac", TFramePeriodoVer::Nacimiento, false);
    elige(m, "Edad", "18 años o más");
    EXPECT_EQ(filas("Cliente", m.Condicion), 2);
    elige(m, "Edad", "Menores de 18 años");
    EXPECT_EQ(filas("Cliente", m.Condicion), 1);
    elige(m, "Edad", "Indicar valores ...");
    m.MaskEditD->setText("18");
    m.MaskEditH->setText("18");
    ASSERT_TRUE(m.Valida());
    // From 18 to 18 takes whoever is 18 now: client 1, but not client 3, who is 40.
    EXPECT_EQ(filas("Cliente", m.Condicion), 1);

    // Tasks by date and time: Monday 00:00:00 to Sunday 23:59:59 of this week.
    const QDate lunes = hoy.addDays(1 - hoy.dayOfWeek());
    // dayOfWeek runs from 1, Monday, to 7, Sunday, so adding 1 minus it steps back to Monday: a
    // Wednesday gives -2. Three tasks lie in the week, two of them on its bounds, and the last two
    // miss it by a second at either end.
    const QList<QDateTime> tareas{{lunes, {0, 0, 0}},
                                  {lunes.addDays(6), {23, 59, 59}},
                                  {lunes.addDays(3), {12, 30, 0}},
                                  {lunes.addDays(-1), {23, 59, 59}},
                                  {lunes.addDays(7), {0, 0, 0}}};
    int id = 0;
    for (const QDateTime &t : tareas)
        sql("INSERT INTO tblTarea (IDTarea, FechaHoraInicio) VALUES (:i, :f)",
            {{"i", ++id}, {"f", t}});
    m.Configura("Inicio", "FechaHoraInicio", TFramePeriodoVer::Alta, true);
    elige(m, "Alta", "Esta semana");
    EXPECT_EQ(filas("tblTarea", m.Condicion), 3);
    elige(m, "Fechas", "Indicar valores ...");
    // The same day typed twice must still find its task at 23:59:59, so the upper bound has to
    // reach the end of the day.
    m.MaskEditD->setText(lunes.addDays(-1).toString("dd/MM/yyyy"));
    m.MaskEditH->setText(lunes.addDays(-1).toString("dd/MM/yyyy"));
    ASSERT_TRUE(m.Valida());
    EXPECT_EQ(filas("tblTarea", m.Condicion), 1);
}

TEST_P(FramePeriodoVerTest, ValoresIndicadosSeValidan)
{
    struct Caso
    {
        int tipo;
        QString modo, d, h;
        bool ok;
        QString mensaje;
    };
    const QString mayor = "Fecha: El valor <Desde> no puede ser mayor que el valor <Hasta>.";
    // Equal bounds are accepted and reversed ones refused. In the last row neither value is a
    // number, yet one message is expected, for <Desde>: the first refusal ends the check.
    const Caso casos[] = {
        {0, "Cumpleaños", "01/03", "28/02", false, mayor},
        {0, "Cumpleaños", "28/02", "29/02", true, ""},
        {0, "Edad", "30", "20", false, mayor},
        {0, "Edad", "20", "20", true, ""},
        {2, "Fechas", "02/01/2024", "01/01/2024", false, mayor},
        {2, "Fechas", "01/01/2024", "01/01/2024", true, ""},
        {2, "Fechas", "", "01/01/2024", false, "Fecha: El valor <Desde> no es válido."},
        {2, "Fechas", "01/01/2024", "31/02/2024", false, "Fecha: El valor <Hasta> no es válido."},
        {0, "Edad", "'; DROP TABLE Cliente; --", "1 OR 1=1", false,
         "Fecha: El valor <Desde> no es válido."},
    };
    TFramePeriodoVer m;
    for (const Caso &c : casos) {
        mensajes.clear();
        m.Configura("Fecha", "FechaNac", c.tipo, false);
        elige(m, c.modo, "Indicar valores ...");
        m.MaskEditD->setText(c.d);
        m.MaskEditH->setText(c.h);
        EXPECT_EQ(m.Valida(), c.ok) << c.d.toStdString();
        if (c.mensaje.isEmpty()) {
            EXPECT_TRUE(mensajes.empty());
            // No clients are inserted in this test, so 0 is expected whatever the condition.
            EXPECT_EQ(filas("Cliente", m.Condicion), 0); // the statement runs
        } else {
            ASSERT_EQ(mensajes.size(), 1u) << c.d.toStdString();
            EXPECT_EQ(mensajes[0].text, c.mensaje);
            EXPECT_EQ(mensajes[0].icon, ui::Icon::Error);
        }
    }
    // A legend for "Ninguna" too; the host shows it only with a condition.
    m.Limpia();
    EXPECT_TRUE(m.Valida());
    EXPECT_TRUE(m.Condicion.isEmpty());
    // The trailing space is the one between mode and period, with no period chosen.
    EXPECT_EQ(m.Leyenda, "Fecha: Ninguna ");
}

TRAMONTA_APP_TEST_SUITE(FramePeriodoVerTest);

} // namespace
} // namespace test
