/*
 * Does the date arithmetic for ages, policies and receipts, writes dates as SQL literals and runs
 * the modal date picker. The text forms of the SQL functions parse first and then hand over to the
 * QDate and QDateTime forms. In the picker the calendar holds the current choice: the month and
 * year lists write to it, and its selectionChanged signal writes back to them. Accepting copies
 * the choice to Fecha, which the two selection functions read once the modal loop ends.
 */
#include "Fechas.h"

#include "platform/db/Dialect.h"
#include "platform/db/Errors.h"
#include "platform/sys/Formats.h"
#include "platform/ui/Modal.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <cstdlib>

namespace {

// The year list starts here, so index 171 stands for 2021. The calendar's range has to keep the
// same limits as the list.
constexpr int kPrimerAnio = 1850;
constexpr int kUltimoAnio = 2050;

} // namespace

// Takes one off the difference of the years while the anniversary has not come: 29/02/2000 to
// 28/02/2021 gives 20, to 01/03/2021 gives 21. Reversed dates give a negative count.
int AniosEntreFechas(const QDate &primera, const QDate &segunda)
{
    int anios = segunda.year() - primera.year();
    if (segunda.month() < primera.month() ||
        (segunda.month() == primera.month() && segunda.day() < primera.day()))
        --anios;
    return anios;
}

int CalculaEdad(const QDate &primera, const QDate &segunda)
{
    return AniosEntreFechas(primera, segunda);
}

// Codes match in upper case only. A 0 leaves SiguienteVencimiento on the same date, so a loop over
// due dates must test for it or it never advances.
int MesesPeriodicidad(QChar periodicidad)
{
    switch (periodicidad.unicode()) {
    case 'A':
        return 12;
    case 'S':
        return 6;
    case 'C':
        return 4;
    case 'T':
        return 3;
    case 'B':
        return 2;
    case 'M':
        return 1;
    default:
        return 0;
    }
}

// Further calls do not restore a shortened day: with 'M', 31/01/2021 gives 28/02/2021, and that
// gives 28/03/2021.
QDate SiguienteVencimiento(QChar periodicidad, const QDate &fecha)
{
    // QDate::addMonths already moves a missing day to the end of the month.
    return fecha.addMonths(MesesPeriodicidad(periodicidad));
}

int AnualidadPoliza(const QDate &efectoPoliza, const QDate &fechaRecibo)
{
    const qint64 d = efectoPoliza.daysTo(fechaRecibo);
    if (d < 0)
        return 0;
    // Years are blocks of 365 days, and the last 30 days of a block count for the next year. From
    // 01/01/2021, a receipt of 01/12/2021 is 334 days on and gives 1; one of 02/12/2021 is 335
    // days on and gives 2.
    int anualidad = int(d / 365) + 1;
    if (d % 365 >= 335)
        ++anualidad;
    return anualidad;
}

int MesesAPeriodicidad(const QDate &primera, const QDate &segunda)
{
    // 30.4375 is 365.25 / 12, the mean month. The rounded count goes up to the next periodicity:
    // 151 days are 4.96 months, so 5, and answer 6; 212 days round to 7 and answer 12. 380 days
    // still round to 12, while 381 give 0.
    const double meses = std::llabs(primera.daysTo(segunda)) / 30.4375;
    const long n = long(std::floor(meses + 0.5));
    if (n <= 1)
        return 1;
    if (n <= 4)
        return int(n);
    if (n <= 6)
        return 6;
    if (n <= 12)
        return 12;
    return 0;
}

db::Dialect DialectoDatos()
{
    const db::Database *base = db::Database::byName(QStringLiteral("DBSEG"));
    return base ? base->dialect() : db::Dialect::SQLite;
}

QString FechaSQL(const QDate &fecha, db::Dialect dialecto)
{
    return db::sql::dateLiteral(dialecto, fecha);
}

QString FechaHoraSQL(const QDateTime &fechaHora, db::Dialect dialecto)
{
    return db::sql::dateTimeLiteral(dialecto, fechaHora);
}

QString FechaSQL(const QString &textoFecha, db::Dialect dialecto)
{
    QDate fecha;
    if (!sys::parseDate(textoFecha, &fecha))
        throw db::Error(QString::fromUtf8("'%1' no es una fecha válida.").arg(textoFecha));
    return FechaSQL(fecha, dialecto);
}

QString FechaHoraSQL(const QString &textoFechaHora, db::Dialect dialecto)
{
    // The date in the short format, then an optional time h:m[:s].
    const QString t = textoFechaHora.trimmed();
    const int blanco = t.indexOf(' ');
    QDate fecha;
    QTime hora(0, 0);
    bool ok = sys::parseDate(blanco < 0 ? t : t.left(blanco), &fecha);
    if (ok && blanco >= 0) {
        const QStringList partes = t.mid(blanco + 1).trimmed().split(':');
        int valores[3] = {0, 0, 0};
        // The count is checked before the loop because valores has three places. The loop stops at
        // the first part that is not a number, and seconds left out stay 0.
        ok = partes.size() >= 2 && partes.size() <= 3;
        for (int i = 0; ok && i < partes.size(); ++i)
            valores[i] = partes[i].toInt(&ok);
        if (ok) {
            hora = QTime(valores[0], valores[1], valores[2]);
            ok = hora.isValid();
        }
    }
    if (!ok)
        throw db::Error(
            QString::fromUtf8("'%1' no es una fecha y hora válida.").arg(textoFechaHora));
    return FechaHoraSQL(QDateTime(fecha, hora), dialecto);
}

TFormCalendarioFecha::TFormCalendarioFecha(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Calendario"));
    setObjectName(QStringLiteral("FormCalendarioFecha"));

    const QLocale espanol(QLocale::Spanish, QLocale::Spain);
    ComboBoxMes = new QComboBox(this);
    ComboBoxMes->setObjectName(QStringLiteral("ComboBoxMes"));
    for (int mes = 1; mes <= 12; ++mes)
        ComboBoxMes->addItem(espanol.standaloneMonthName(mes, QLocale::LongFormat));
    ComboBoxAno = new QComboBox(this);
    ComboBoxAno->setObjectName(QStringLiteral("ComboBoxAno"));
    for (int anio = kPrimerAnio; anio <= kUltimoAnio; ++anio)
        ComboBoxAno->addItem(QString::number(anio));
    Calendario = new QCalendarWidget(this);
    Calendario->setObjectName(QStringLiteral("Calendario"));
    Calendario->setFirstDayOfWeek(Qt::Monday);
    Calendario->setLocale(espanol);
    Calendario->setNavigationBarVisible(false);
    Calendario->setDateRange(QDate(kPrimerAnio, 1, 1), QDate(kUltimoAnio, 12, 31));

    auto *etiquetaMes = new QLabel(QStringLiteral("&Mes"), this);
    etiquetaMes->setBuddy(ComboBoxMes);
    auto *etiquetaAno = new QLabel(QString::fromUtf8("&Año"), this);
    etiquetaAno->setBuddy(ComboBoxAno);

    auto *aceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    aceptar->setObjectName(QStringLiteral("BitBtnAce"));
    aceptar->setDefault(true);
    auto *cerrar = new QPushButton(QStringLiteral("&Cerrar"), this);
    cerrar->setObjectName(QStringLiteral("BitBtnCer"));
    connect(aceptar, &QPushButton::clicked, this, [this] {
        Fecha = Calendario->selectedDate();
        accept();
    });
    connect(cerrar, &QPushButton::clicked, this, [this] {
        Fecha = QDate();
        reject();
    });
    // The activated signal comes from the user's choice only, so calendarioCambiado can set the
    // lists without running this again. The day is cut to the month's length: from 31/03/2021,
    // February gives 28/02/2021, where day 31 would make an invalid date.
    connect(ComboBoxMes, &QComboBox::activated, this, [this](int indice) {
        const QDate d = Calendario->selectedDate();
        Calendario->setSelectedDate(QDate(
            d.year(), indice + 1, std::min(d.day(), QDate(d.year(), indice + 1, 1).daysInMonth())));
    });
    connect(ComboBoxAno, &QComboBox::activated, this, [this](int indice) {
        const QDate d = Calendario->selectedDate();
        const int anio = indice + kPrimerAnio;
        Calendario->setSelectedDate(
            QDate(anio, d.month(), std::min(d.day(), QDate(anio, d.month(), 1).daysInMonth())));
    });
    connect(Calendario, &QCalendarWidget::selectionChanged, this,
            &TFormCalendarioFecha::calendarioCambiado);
    // Enter or a double click on a day goes through the button, so Fecha is filled in before the
    // dialog closes.
    connect(Calendario, &QCalendarWidget::activated, aceptar, &QPushButton::click);

    auto *arriba = new QGridLayout;
    arriba->addWidget(etiquetaMes, 0, 0);
    arriba->addWidget(ComboBoxMes, 1, 0);
    arriba->addWidget(etiquetaAno, 0, 1);
    arriba->addWidget(ComboBoxAno, 1, 1);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(aceptar);
    botones->addWidget(cerrar);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(arriba);
    layout->addWidget(Calendario);
    layout->addLayout(botones);
}

void TFormCalendarioFecha::calendarioCambiado()
{
    const QDate d = Calendario->selectedDate();
    ComboBoxMes->setCurrentIndex(d.month() - 1);
    ComboBoxAno->setCurrentIndex(d.year() - kPrimerAnio);
}

void TFormCalendarioFecha::showEvent(QShowEvent *event)
{
    const QDate d = Fecha.isValid() ? Fecha : QDate::currentDate();
    Calendario->setSelectedDate(d);
    // The page is taken from the calendar and not from d, because the date range limits what can
    // be selected.
    Calendario->setCurrentPage(Calendario->selectedDate().year(),
                               Calendario->selectedDate().month());
    // Called directly because selectionChanged stays silent when the date was already the selected
    // one, as today is in a new calendar; the lists would then remain on January 1850.
    calendarioCambiado();
    Calendario->setFocus();
    QDialog::showEvent(event);
}

void TFormCalendarioFecha::keyPressEvent(QKeyEvent *event)
{
    // QDialog would also reject on Escape, but Fecha would keep the opening date and not become
    // null as it does with Cerrar.
    if (event->key() == Qt::Key_Escape) {
        Fecha = QDate();
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

QDate SeleccionaFecha(const QDate &fecha, QWidget *parent)
{
    TFormCalendarioFecha form(parent);
    form.Fecha = fecha.isValid() ? fecha : QDate::currentDate();
    if (ui::EjecutaModal(form) == QDialog::Accepted)
        return form.Fecha;
    return fecha;
}

QString SeleccionaFechaTexto(const QString &textoFecha, QWidget *parent)
{
    QDate fecha;
    if (!sys::parseDate(textoFecha, &fecha))
        fecha = QDate();
    TFormCalendarioFecha form(parent);
    form.Fecha = fecha.isValid() ? fecha : QDate::currentDate();
    if (ui::EjecutaModal(form) == QDialog::Accepted)
        return sys::formatDate(form.Fecha);
    return textoFecha;
}
