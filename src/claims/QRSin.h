#pragma once
// The claim's printed record (one page per claim with its policy's guarantees and, by
// option, its opposing parties, payments and tasks) and the claim list, over the claim
// report data read for the claims being printed.

#include "platform/report/Report.h"

#include <QDialog>

class QCheckBox;

class TDSin;

// The claims of the report: empty until a filter names them, so that creating the report
// reads nothing; the print windows' code filter loads those claims and their details.
class FilasSiniestro : public report::MemoryRowSource
{
public:
    explicit FilasSiniestro(TDSin &datos);
    void setCodeFilter(const report::CodeFilter &filter) override;

private:
    TDSin &m_datos;
};

// The claim report data: the claims with every name they refer to, and for the claims read
// their opposing parties, payments, tasks and their policy's guarantees in pairs.
class TDSin
{
public:
    TDSin();
    ~TDSin();
    // Reads the claims with these codes, in this order, and (when asked) their details.
    void CargaCodigos(const QList<int> &codigos, bool detalles = true);
    // Reads the claims of these policies, by policy and claim number, without their details
    // (the policy card lists the claims alone).
    void CargaPolizas(const QList<int> &polizas);

    FilasSiniestro Sin;
    report::MemoryRowSource Con, Pag, PolGar, Tar;
    report::MemoryRowSource Per; // one row a claim: its adjuster and workshop

    // The latest instance, as the report handlers reach it.
    static TDSin *Actual;
};

// "Opciones imprimir siniestro": the record's sections that print.
class TFormSiniestroImprimirOpcion : public QDialog
{
    Q_OBJECT
public:
    explicit TFormSiniestroImprimirOpcion(QWidget *parent = nullptr);
    ~TFormSiniestroImprimirOpcion() override;
    QCheckBox *CheckBoxContrarios, *CheckBoxPagos, *CheckBoxTareas;
    // The window the claim record reads while printing; none: every section prints.
    static TFormSiniestroImprimirOpcion *Actual;
};

class TQRSinFic : public report::Report
{
public:
    TQRSinFic();

private:
    TDSin m_datos;
};

class TQRSinLis : public report::Report
{
public:
    TQRSinLis();

private:
    TDSin m_datos;
};

// The two claim reports, record first, as the print windows take them.
QList<report::ReportClass> InformesSiniestro();
