#pragma once
// The invoices to sub-agents and collectors printed: each invoice with its receipts, and the
// list of invoices with their totals.

#include "platform/report/Report.h"

// Invoices of a filter in an order, with their rows and the names and amounts as printed.
class TDRecFac
{
public:
    TDRecFac(const QString &filtro = {}, const QString &orden = QStringLiteral("Codigo"));
    report::MemoryRowSource Fac;
    report::MemoryRowSource Det;
    // The sums of the list, as printed.
    int Recibos = 0;
    QString Total, Com, Ret, Liquido;
};

class TQRRecFacFic : public report::Report
{
public:
    explicit TQRRecFacFic(const QString &filtro = {},
                          const QString &orden = QStringLiteral("Codigo"));

private:
    TDRecFac m_datos;
};

class TQRRecFacLis : public report::Report
{
public:
    // leyenda: the criteria lines of the page foot.
    TQRRecFacLis(const QString &filtro = {}, const QString &orden = QStringLiteral("Codigo"),
                 const QStringList &leyenda = {});

private:
    TDRecFac m_datos;
};

// The print dialog of the invoicing window on an invoice.
void ImprimeRecFacturacion(int codigo);
