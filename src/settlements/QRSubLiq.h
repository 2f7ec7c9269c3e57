#pragma once
// The sub-agent and collector settlement reports: the printed settlement ("Formulario", one
// page per settlement with its collection lines, receipts, claim payments and payments on
// account, to be signed) and the list of settlements ("Listado", with its totals); their
// data and the print dialog.

#include "settlements/QRCiaLiq.h"

class TFormSubLiquidacion;

// The report data: the settlements with their computed amounts and names, their rows.
class TDSL
{
public:
    explicit TDSL(const OpcionesInformeLiq &o);
    report::MemoryRowSource Liq, Cob, Anu, Rbr, Ent, Tes;
    // Sums of the list's summary.
    int NC = 0, NA = 0, NS = 0;
    Money CTot, CCom, CIr, LiqCob, ATot, STot, Entrega, Liquidar, SalPdt, Importe, Saldo;
};

class TQRSubLiqFic : public report::Report
{
public:
    explicit TQRSubLiqFic(const OpcionesInformeLiq &o);

private:
    TDSL m_datos;
};

class TQRSubLiqLis : public report::Report
{
public:
    explicit TQRSubLiqLis(const OpcionesInformeLiq &o);

private:
    TDSL m_datos;
};

// The print dialog of the settlement window.
class TFormSubLiqImprimir : public QDialog
{
    Q_OBJECT
public:
    TFormSubLiqImprimir(int codigo, TFormSubLiquidacion *ventana, QWidget *owner = nullptr);
    // Prints (or previews) the chosen report; true when it was printed.
    bool Ejecuta(bool previsualizar);

    QListWidget *ListInformes, *ListOrden;
    QCheckBox *CheckDetalle, *CheckPagos, *CheckCriterios;
    QLineEdit *EditComentario;
    QComboBox *ComboDestino;
    QPushButton *BitBtnCerrar, *BitBtnImprimir, *BitBtnAyuda, *BitBtnPrev;
    // Asks where the PDF goes when printing to a file; replaceable in tests.
    std::function<QString(QWidget *, const QString &)> PideArchivoPdf;

private:
    int m_codigo;
    TFormSubLiquidacion *m_ventana;
};

void ImprimeLiqSubagente(int codigo, TFormSubLiquidacion *ventana);
