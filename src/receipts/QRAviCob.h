#pragma once
// The payment notice reports: the record report "Avisos de cobro · Ficha" (each notice with its
// receipts, counts and sums over the run) and the list "Listado avisos de cobro", their data
// module and the print dialog "Avisos de cobro · Imprimir".

#include "platform/report/Report.h"
#include "platform/sys/Money.h"
#include "receipts/QREntregas.h"

// The notices of a filter in an order, with their rows and the receipt, policy and insurer
// looked up for each.
class TDAvi
{
public:
    // aviso: one notice; 0: every notice. orden: "Codigo", "Fecha" or "Titulo".
    explicit TDAvi(int aviso = 0, const QString &orden = QStringLiteral("Codigo"));
    report::MemoryRowSource Avi;
    report::MemoryRowSource Det;
    int numRecibos = 0;
    Money total;
};

class TQRAviCobFic : public report::Report
{
public:
    explicit TQRAviCobFic(int aviso = 0, const QString &orden = QStringLiteral("Codigo"));

private:
    TDAvi m_datos;
};

class TQRAviCobLis : public report::Report
{
public:
    explicit TQRAviCobLis(int aviso = 0, const QString &orden = QStringLiteral("Codigo"));

private:
    TDAvi m_datos;
};

// "Avisos de cobro · Imprimir": the shared document print dialog over the notice reports,
// without help.
class TFormAviCobImprimir : public TFormDocImprimir
{
    Q_OBJECT
public:
    TFormAviCobImprimir(QWidget *parent, int aviso);
};

void ImprimeAvisoCobro(int aviso);
