#pragma once
// The printed policies: the card (one sheet per policy with the detail sections chosen in
// the options dialog) and the list (one entry per policy), over the policy report data.

#include "platform/report/Report.h"
#include "platform/report/SqlRows.h"

#include <QCheckBox>
#include <QDialog>
#include <memory>

class TDSin;

// The policy report data: the policies with every referenced name, their insured object and
// bank mandate, and their details (guarantees, risks, premium rows, insured persons,
// appendices, tasks, receipts), each read for the policies being printed only.
class TDPol
{
public:
    TDPol();
    report::SqlRows Pol;
    report::SqlRows Gar, Rie, Pri, Ase, Ape, Tar, Rec;
    // The guarantees two by two (left column odd, right column even), as the card prints them.
    report::MemoryRowSource GarPar;
    // Reads the details of the policies read in Pol.
    void AbreDetalles();
};

// "Opciones imprimir póliza": which detail sections the card prints. The card reads the
// one open instance while it prints.
class TFormPolizaImprimirOpcion : public QDialog
{
    Q_OBJECT
public:
    explicit TFormPolizaImprimirOpcion(QWidget *parent = nullptr);
    ~TFormPolizaImprimirOpcion() override;
    static TFormPolizaImprimirOpcion *Actual();

    QCheckBox *CheckBoxGar, *CheckBoxTar, *CheckBoxRec, *CheckBoxRie, *CheckBoxAse, *CheckBoxApe,
        *CheckBoxSin;
};

class TQRPolFic : public report::Report
{
public:
    TQRPolFic();
    ~TQRPolFic() override;
    TDPol &datos() { return m_datos; }

private:
    TDPol m_datos;
    bool m_cobro = false; // the collection section, decided once per print
    // The claims of the policies printed, read while printing when the section is asked for.
    std::unique_ptr<TDSin> m_sin;
};

class TQRPolLis : public report::Report
{
public:
    TQRPolLis();
    TDPol &datos() { return m_datos; }

private:
    TDPol m_datos;
};
