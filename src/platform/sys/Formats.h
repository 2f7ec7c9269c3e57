#pragma once
// The process-wide regional formats (separators, currency, date and time formats) that
// every number and date conversion of the program uses in place of the system locale.

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>

namespace sys {

struct RegionalFormats {
    QChar decimalSeparator = ',';
    QChar thousandSeparator = '.';
    QString currencySymbol = QStringLiteral("€");
    int currencyFormat = 3;        // 0 "€1", 1 "1€", 2 "€ 1", 3 "1 €"
    int currencyDecimals = 2;
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy"); // Delphi-style tokens
    QString shortTimeFormat = QStringLiteral("hh:nn");
};

RegionalFormats &formats(); // the one process-wide instance

// Numbers with a Delphi-style format: "#,##0.00", "0.00", "#,###0.00 €", "#,### Pts",
// "0.00%"; ',' groups thousands and '.' marks decimals in the format, the output uses
// the regional separators. Halves round away from zero.
QString formatFloat(const QString &format, double value);
// Currency with the regional symbol, position and decimals.
QString formatCurrency(double value);
// Dates and times with Delphi-style tokens: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss.
QString formatDateTime(const QString &format, const QDateTime &value);
// A day and a time of day as they stand: no time zone is looked up (a local date-time asks the
// system's zone for its offset, a file check on every value, and a grid shows many).
QString formatDateTime(const QString &format, const QDate &day, const QTime &time);
QString formatDate(const QDate &value); // the short date format
// Text typed by the user: numbers with the regional separators, dates in the short
// date format (also d/m/yy and d-m-yyyy). False when it is not a number or a date.
bool parseFloat(const QString &text, double *out);
bool parseDate(const QString &text, QDate *out);

} // namespace sys
