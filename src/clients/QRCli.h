#pragma once
// The client report data and the two printed client reports: the file ("Ficha cliente", one
// client per page with its photo) and the list ("Clientes", one line per client).

#include "platform/report/Report.h"
#include "platform/report/SqlRows.h"

#include <QDate>

// The client report data: the clients with their town, province, country, profession and
// bank names and the printable address, telephone and account texts, read for the clients
// printed only.
class TDCli
{
public:
    TDCli();
    report::SqlRows Cli;
};

// Whole years from a date to the day of printing as "%d Años"; empty for no date or one not
// before that day.
QString AniosHasta(const QDate &desde, const QDate &hoy);

class TQRCliFic : public report::Report
{
public:
    TQRCliFic();
    TDCli &datos() { return m_datos; }

private:
    TDCli m_datos;
};

class TQRCliLis : public report::Report
{
public:
    TQRCliLis();
    TDCli &datos() { return m_datos; }

private:
    TDCli m_datos;
};

// The client reports the print window offers, the file first.
QList<report::ReportClass> InformesCliente();
