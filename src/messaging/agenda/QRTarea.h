#pragma once
// The task listings: one day's tasks of the agenda grouped by day (TQRTarListado), and the
// rows found by the task report (TQRTareaInformeListado).

#include "platform/report/Report.h"

#include <QDate>

class TQRTarListado : public report::Report
{
public:
    // Every task that starts on the day, in start order.
    explicit TQRTarListado(const QDate &dia);
    report::MemoryRowSource Filas;
};

class TQRTareaInformeListado : public report::Report
{
public:
    // A copy of the rows the window found, in their order.
    explicit TQRTareaInformeListado(report::RowSource *lista);
    report::MemoryRowSource Filas;
};

// The report class of each, over the day or the rows given.
report::ReportClass ClaseTarListado(const QDate &dia);
report::ReportClass ClaseTareaInformeListado(report::RowSource *lista);
