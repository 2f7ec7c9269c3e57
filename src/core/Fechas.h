#pragma once
// Date helpers: ages, due dates by payment periodicity, the policy year of a receipt and
// the periodicity that fits two dates. A null QDate is the "date 0" of the records.

#include "platform/db/Database.h"

#include <QChar>
#include <QDate>
#include <QDateTime>

// Whole years from the first date to the second (a person's age on the second date).
int AniosEntreFechas(const QDate &primera, const QDate &segunda);
int CalculaEdad(const QDate &primera, const QDate &segunda);
// The months of a periodicity code (A 12, S 6, C 4, T 3, B 2, M 1); 0 for U and others.
int MesesPeriodicidad(QChar periodicidad);
// The next due date for a periodicity code (A, S, C, T, B, M); U and others answer the
// date itself. A day missing in the target month becomes that month's last day.
QDate SiguienteVencimiento(QChar periodicidad, const QDate &fecha);
// The policy year (1, 2, ...) of a receipt dated fechaRecibo; 0 before the start.
int AnualidadPoliza(const QDate &efectoPoliza, const QDate &fechaRecibo);
// The periodicity in months (1, 2, 3, 4, 6, 12) nearest to the span of two dates;
// 0 when the span is longer than a year.
int MesesAPeriodicidad(const QDate &primera, const QDate &segunda);

// The dialect of the data directory's database (DBSEG); SQLite when none is open.
db::Dialect DialectoDatos();
// A date or date-time as a complete SQL literal of the dialect, quotes included (callers
// add none): '2021-03-05' in SQLite, DATE '2021-03-05' in PostgreSQL; NULL for a null date.
QString FechaSQL(const QDate &fecha, db::Dialect dialecto = DialectoDatos());
QString FechaHoraSQL(const QDateTime &fechaHora, db::Dialect dialecto = DialectoDatos());
// The same from a text in the short date format ("05/03/2021", "05/03/2021 14:07:09");
// throws db::Error when the text is not a date.
QString FechaSQL(const QString &textoFecha, db::Dialect dialecto = DialectoDatos());
QString FechaHoraSQL(const QString &textoFechaHora, db::Dialect dialecto = DialectoDatos());

#include <QDialog>

class QCalendarWidget;
class QComboBox;

// TFormCalendarioFecha: the modal date picker, a month calendar with month and year lists
// (1850 to 2050); weeks start on Monday.
class TFormCalendarioFecha : public QDialog
{
    Q_OBJECT

public:
    explicit TFormCalendarioFecha(QWidget *parent = nullptr);

    QDate Fecha; // shown on opening; the chosen date after Aceptar, null after Cerrar

    QComboBox *ComboBoxMes = nullptr;
    QComboBox *ComboBoxAno = nullptr;
    QCalendarWidget *Calendario = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void calendarioCambiado();
};

// Opens the picker on the date (today when null); the chosen date, or the given one when
// the picker is closed.
QDate SeleccionaFecha(const QDate &fecha, QWidget *parent = nullptr);
// The same on a date text: opens on today when the text is not a date; answers the chosen
// date in the short date format, or the text unchanged when the picker is closed.
QString SeleccionaFechaTexto(const QString &textoFecha, QWidget *parent = nullptr);
