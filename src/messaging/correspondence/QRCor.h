#pragma once
// The correspondence reports: the record sheet "Ficha correspondencia" (each batch with its
// recipients), the list "Listado correspondencias", the address labels on A4 sheets of
// 105 x 37,5 mm and 70 x 37,5 mm, their data module and the print window
// "Correspondencia · Imprimir".

#include "platform/report/Report.h"

#include "ui/FormImprimirLote.h"

// The batches of a filter in an order (Cor) and their recipients (Det, with Cli: the first
// name and the surnames, or the surnames alone).
class TDCor
{
public:
    // lote: one batch; 0: every batch. orden: "Codigo", "Fecha" or "Titulo". soloPrimero: the
    // recipients of the first batch only (the labels).
    explicit TDCor(int lote = 0, const QString &orden = QStringLiteral("Codigo"),
                   bool soloPrimero = false);
    report::MemoryRowSource Cor;
    report::MemoryRowSource Det;
};

class TQRCorFic : public report::Report
{
public:
    explicit TQRCorFic(int lote = 0, const QString &orden = QStringLiteral("Codigo"));

private:
    TDCor m_datos;
};

class TQRCorLis : public report::Report
{
public:
    explicit TQRCorLis(int lote = 0, const QString &orden = QStringLiteral("Codigo"));

private:
    TDCor m_datos;
};

// One label per recipient of the batch: 2 columns of 8 labels.
class TQRCorEtiA4105x37 : public report::Report
{
public:
    explicit TQRCorEtiA4105x37(int lote = 0, const QString &orden = QStringLiteral("Codigo"));

private:
    TDCor m_datos;
};

// One label per recipient of the batch: 3 columns of 8 labels.
class TQRCorEtiA470x37 : public report::Report
{
public:
    explicit TQRCorEtiA470x37(int lote = 0, const QString &orden = QStringLiteral("Codigo"));

private:
    TDCor m_datos;
};

class TFormCorImprimir : public TFormImprimirLote
{
    Q_OBJECT
public:
    TFormCorImprimir(QWidget *parent, int lote);

    std::unique_ptr<report::Report> CreaInforme() const override;

private:
    int m_lote;
};

void ImprimeCorrespondencia(int lote);
