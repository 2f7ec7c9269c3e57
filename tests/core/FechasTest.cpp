/*
 * Checks the date arithmetic behind ages, due dates, policy years and payment intervals, then the
 * SQL literals made from dates and typed texts, and the calendar dialog. The arithmetic runs
 * through tables of cases chosen around month ends and boundaries. Dialog tests first queue a
 * function with alMostrarse and then make the call that blocks; the queued function runs inside
 * the dialog, works its widgets and closes it. A database suite also compares the literals with
 * stored values.
 */
#include "core/Fechas.h"

#include <gtest/gtest.h>

namespace {

// Day first, as in the texts the functions read and write; QDate takes the year first.
QDate d(int dia, int mes, int anio)
{
    return QDate(anio, mes, dia);
}

TEST(Fechas, CalculaEdad)
{
    // Someone born on 29 February 2000 is still 0 on 28 February 2001 and turns 1 on 1 March. The
    // 1980 cases check the birthday itself and the day before it.
    const struct
    {
        QDate desde, hasta;
        int anios;
    } casos[] = {
        {d(29, 2, 2000), d(28, 2, 2001), 0},  {d(29, 2, 2000), d(1, 3, 2001), 1},
        {d(15, 6, 1980), d(15, 6, 2020), 40}, {d(15, 6, 1980), d(14, 6, 2020), 39},
        {d(15, 6, 1980), d(1, 1, 2021), 40},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(CalculaEdad(c.desde, c.hasta), c.anios) << c.hasta.toString().toStdString();
        EXPECT_EQ(AniosEntreFechas(c.desde, c.hasta), c.anios);
    }
}

TEST(Fechas, SiguienteVencimiento)
{
    // M, B, T, C, S and A add 1, 2, 3, 4, 6 and 12 months. A day the target month lacks becomes
    // its last: 31 August plus six months gives 28 February. U and the unknown X return the date
    // unchanged.
    const struct
    {
        char codigo;
        QDate fecha, siguiente;
    } casos[] = {
        {'M', d(31, 1, 2021), d(28, 2, 2021)},  {'M', d(31, 1, 2024), d(29, 2, 2024)},
        {'B', d(31, 12, 2020), d(28, 2, 2021)}, {'T', d(30, 11, 2021), d(28, 2, 2022)},
        {'C', d(31, 10, 2021), d(28, 2, 2022)}, {'S', d(31, 8, 2021), d(28, 2, 2022)},
        {'A', d(29, 2, 2020), d(28, 2, 2021)},  {'A', d(15, 3, 2021), d(15, 3, 2022)},
        {'U', d(31, 1, 2021), d(31, 1, 2021)},  {'X', d(31, 1, 2021), d(31, 1, 2021)},
    };
    for (const auto &c : casos)
        EXPECT_EQ(SiguienteVencimiento(QChar(c.codigo), c.fecha), c.siguiente)
            << c.codigo << " " << c.fecha.toString().toStdString();
}

TEST(Fechas, AnualidadPoliza)
{
    const QDate efecto = d(1, 1, 2020);
    // The number goes up a month ahead of the anniversary: with effect from 1 January 2020, 30
    // November 2020 is still 1 and 1 December is already 2. A receipt dated before the effect
    // gives 0.
    const struct
    {
        QDate recibo;
        int anualidad;
    } casos[] = {
        {d(1, 1, 2020), 1}, {d(30, 11, 2020), 1}, {d(1, 12, 2020), 2},
        {d(1, 1, 2021), 2}, {d(31, 12, 2019), 0}, {d(1, 12, 2021), 3},
    };
    for (const auto &c : casos)
        EXPECT_EQ(AnualidadPoliza(efecto, c.recibo), c.anualidad)
            << c.recibo.toString().toStdString();
}

TEST(Fechas, MesesAPeriodicidad)
{
    const QDate inicio = d(1, 1, 2021);
    // Spans settle on a payment interval: 152 days give 6, but 213 days, just over seven months,
    // give 12. Equal dates give 1, and 400 days, beyond a year, give 0.
    const struct
    {
        QDate fin;
        int meses;
    } casos[] = {
        {d(1, 4, 2021), 3},       {d(1, 2, 2021), 1},        {d(15, 1, 2021), 1},
        {d(1, 1, 2021), 1},       {inicio.addDays(61), 2},   {inicio.addDays(122), 4},
        {inicio.addDays(152), 6}, {inicio.addDays(213), 12}, {inicio.addDays(365), 12},
        {inicio.addDays(400), 0},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(MesesAPeriodicidad(inicio, c.fin), c.meses) << c.fin.toString().toStdString();
        // The order of the two dates does not matter.
        EXPECT_EQ(MesesAPeriodicidad(c.fin, inicio), c.meses);
    }
}

} // namespace

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

namespace {

// Call it before the function that opens the dialog, since that one does not return until the
// dialog closes. The function passed must close the form, or the test hangs.
template <typename F> void alMostrarse(F f)
{
    // A zero timer fires once an event loop runs, here the dialog's own. The callable is captured
    // by copy because alMostrarse has returned by then.
    QTimer::singleShot(0, [f] {
        auto *form = qobject_cast<TFormCalendarioFecha *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        f(form);
    });
}

TEST(CalendarioFecha, OpensOnTodayAndCancelKeepsZero)
{
    alMostrarse([](TFormCalendarioFecha *form) {
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Calendario"));
        EXPECT_EQ(form->Calendario->selectedDate(), QDate::currentDate());
        EXPECT_EQ(form->Calendario->firstDayOfWeek(), Qt::Monday);
        // The list starts at 1850, so 201 entries reach 2050.
        EXPECT_EQ(form->ComboBoxAno->count(), 201);
        EXPECT_EQ(form->ComboBoxMes->count(), 12);
        EXPECT_EQ(form->ComboBoxMes->currentIndex(), QDate::currentDate().month() - 1);
        form->findChild<QPushButton *>(QStringLiteral("BitBtnCer"))->click();
    });
    // Closing without accepting gives back the date passed in, even a null one, although the
    // calendar showed today.
    EXPECT_EQ(SeleccionaFecha(QDate()), QDate());

    alMostrarse([](TFormCalendarioFecha *form) { form->reject(); });
    EXPECT_EQ(SeleccionaFecha(QDate(2021, 1, 31)), QDate(2021, 1, 31));
}

TEST(CalendarioFecha, MonthAndYearListsMoveTheCalendar)
{
    alMostrarse([](TFormCalendarioFecha *form) {
        EXPECT_EQ(form->ComboBoxAno->currentText(), QStringLiteral("2021"));
        EXPECT_EQ(form->ComboBoxMes->currentIndex(), 0);
        form->ComboBoxMes->setCurrentIndex(1);
        // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test has to
        // emit it.
        emit form->ComboBoxMes->activated(1);
        // 31 January moves to the last day February has.
        EXPECT_EQ(form->Calendario->selectedDate(), QDate(2021, 2, 28));
        form->ComboBoxAno->setCurrentIndex(2024 - 1850);
        emit form->ComboBoxAno->activated(2024 - 1850);
        // The day stays at 28 although 2024 has a 29th: the original 31 is not remembered.
        EXPECT_EQ(form->Calendario->selectedDate(), QDate(2024, 2, 28));
        // Now the other way round: a change in the calendar must update both lists.
        form->Calendario->setSelectedDate(QDate(2023, 7, 14));
        EXPECT_EQ(form->ComboBoxMes->currentIndex(), 6);
        EXPECT_EQ(form->ComboBoxAno->currentText(), QStringLiteral("2023"));
        form->findChild<QPushButton *>(QStringLiteral("BitBtnAce"))->click();
    });
    EXPECT_EQ(SeleccionaFecha(QDate(2021, 1, 31)), QDate(2023, 7, 14));
}

} // namespace

#include "platform/db/Catalog.h"
#include "platform/db/Errors.h"
#include "support/TestDb.h"

namespace {

TEST(Fechas, LiteralsOfEachDialect)
{
    // Single-digit parts show that the literals are padded with zeros.
    const QDate fecha(2021, 3, 5);
    const QDateTime fechaHora(fecha, QTime(14, 7, 9));
    EXPECT_EQ(FechaSQL(fecha, db::Dialect::SQLite), QStringLiteral("'2021-03-05'"));
    EXPECT_EQ(FechaSQL(fecha, db::Dialect::PostgreSQL), QStringLiteral("DATE '2021-03-05'"));
    EXPECT_EQ(FechaHoraSQL(fechaHora, db::Dialect::SQLite),
              QStringLiteral("'2021-03-05 14:07:09'"));
    // An invalid date becomes the bare word NULL, without quotes.
    EXPECT_EQ(FechaSQL(QDate(), db::Dialect::SQLite), QStringLiteral("NULL"));
}

class FechasBD : public test::DbTest
{
};

TEST_P(FechasBD, LiteralsCompareWithStoredDates)
{
    db().createTable(*db::Catalog::instance().find(QStringLiteral("tblTarea")));
    const QDateTime t(QDate(2021, 3, 5), QTime(14, 7, 9));
    // Stored through a bound value, while the conditions below use literal text, so both forms
    // must compare correctly in each dialect.
    db().exec("INSERT INTO tblTarea (IDTarea, FechaHoraInicio) VALUES (1, :t)", {{":t", t}});
    db().exec("INSERT INTO tblTarea (IDTarea, FechaHoraInicio) VALUES (2, :t)",
              {{":t", t.addDays(1)}});
    auto cuenta = [this](const QString &condicion) {
        return db().scalar("SELECT count(*) FROM tblTarea WHERE " + condicion).toInt();
    };
    EXPECT_EQ(cuenta("FechaHoraInicio >= " + FechaHoraSQL(t)), 2);
    // The first row drops out, so the literal equals the stored value to the second.
    EXPECT_EQ(cuenta("FechaHoraInicio > " + FechaHoraSQL(t)), 1);
    // A date alone counts as midnight: 6 March falls after the first row and before the second,
    // stored at 14:07:09 that day.
    EXPECT_EQ(cuenta("FechaHoraInicio < " + FechaSQL(QDate(2021, 3, 6))), 1);
    EXPECT_EQ(DialectoDatos(), dialect());
}

TRAMONTA_DB_TEST_SUITE(FechasBD);

} // namespace

namespace {

TEST(Fechas, LiteralsFromTexts)
{
    EXPECT_EQ(FechaSQL(QStringLiteral("05/03/2021"), db::Dialect::SQLite),
              QStringLiteral("'2021-03-05'"));
    EXPECT_EQ(FechaHoraSQL(QStringLiteral("05/03/2021 14:07:09"), db::Dialect::SQLite),
              QStringLiteral("'2021-03-05 14:07:09'"));
    // Missing seconds become 00, and a missing time becomes midnight in the next case.
    EXPECT_EQ(FechaHoraSQL(QStringLiteral("05/03/2021 14:07"), db::Dialect::PostgreSQL),
              QStringLiteral("TIMESTAMP '2021-03-05 14:07:00'"));
    EXPECT_EQ(FechaHoraSQL(QStringLiteral("05/03/2021"), db::Dialect::SQLite),
              QStringLiteral("'2021-03-05 00:00:00'"));
    // Empty text throws, unlike a null QDate, which gives NULL. Text after a valid date is refused
    // too, not quoted.
    for (const char *malo : {"", "31/02/2021", "hoy", "05/03/2021'; DROP TABLE x"})
        EXPECT_THROW(FechaSQL(QString::fromLatin1(malo)), db::Error) << malo;
    // An hour needs its minutes, so "14" alone is rejected.
    for (const char *malo : {"05/03/2021 25:00", "05/03/2021 14", "x 14:07"})
        EXPECT_THROW(FechaHoraSQL(QString::fromLatin1(malo)), db::Error) << malo;
}

TEST(CalendarioFecha, SeleccionaFechaTexto)
{
    alMostrarse([](TFormCalendarioFecha *form) {
        EXPECT_EQ(form->Calendario->selectedDate(), QDate::currentDate());
        form->Calendario->setSelectedDate(QDate(2021, 3, 5));
        form->findChild<QPushButton *>(QStringLiteral("BitBtnAce"))->click();
    });
    // Text that is not a date opens the calendar on today, and the accepted day comes back as day,
    // month and year.
    EXPECT_EQ(SeleccionaFechaTexto(QStringLiteral("no es fecha")), QStringLiteral("05/03/2021"));

    alMostrarse([](TFormCalendarioFecha *form) {
        EXPECT_EQ(form->Calendario->selectedDate(), QDate(2020, 2, 29));
        form->reject();
    });
    EXPECT_EQ(SeleccionaFechaTexto(QStringLiteral("29/02/2020")), QStringLiteral("29/02/2020"));
}

} // namespace
