#pragma once
// Date helpers: ages, due dates by payment periodicity, the policy year of a receipt and
// the periodicity that fits two dates. A null QDate is the "date 0" of the records.

#include <QChar>
#include <QDate>

// Whole years from the first date to the second (a person's age on the second date).
int AniosEntreFechas(const QDate &primera, const QDate &segunda);
int CalculaEdad(const QDate &primera, const QDate &segunda);
// The next due date for a periodicity code (A, S, C, T, B, M); U and others answer the
// date itself. A day missing in the target month becomes that month's last day.
QDate SiguienteVencimiento(QChar periodicidad, const QDate &fecha);
// The policy year (1, 2, ...) of a receipt dated fechaRecibo; 0 before the start.
int AnualidadPoliza(const QDate &efectoPoliza, const QDate &fechaRecibo);
// The periodicity in months (1, 2, 3, 4, 6, 12) nearest to the span of two dates;
// 0 when the span is longer than a year.
int MesesAPeriodicidad(const QDate &primera, const QDate &segunda);
