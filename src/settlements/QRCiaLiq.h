#pragma once
// The insurer settlement reports: the printed settlement ("Formulario", one page per
// settlement with its receipts, claim payments, advances and payments, to be signed) and the
// list of settlements ("Listado", with its totals); their data and the print dialog.

#include "platform/report/Report.h"
#include "platform/sys/Money.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class TFormCiaLiquidacion;

// What a run prints: the settlements of an engine filter in an order, and the options.
struct OpcionesInformeLiq
{
    QString filtro;      // engine filter over CiaLiq ("Codigo=5", the list's filter)
    int orden = 0;       // 0 number, 1 date, 2 insurer, 3 settlement date
    bool detalle = true; // the receipt, claim and advance sections; the list's second line
    bool pagos = true;   // the payment lines
    QString comentario;  // printed beside the list's criteria
    QString criterios;   // the list's criteria line
};

// The report data: the settlements with their computed amounts and names, their rows.
class TDCL
{
public:
    explicit TDCL(const OpcionesInformeLiq &o);
    report::MemoryRowSource Liq, Co, An, Rb, Ant, Te;
    // Sums of the list's summary.
    int NC = 0, NA = 0, NS = 0;
    Money CTot, CCom, CIr, LiqCob, ATot, STot, Anticipo, Liquidar, SalPdt, Importe, Saldo;
};

class TQRCiaLiqFic : public report::Report
{
public:
    explicit TQRCiaLiqFic(const OpcionesInformeLiq &o);

private:
    TDCL m_datos;
};

class TQRCiaLiqLis : public report::Report
{
public:
    explicit TQRCiaLiqLis(const OpcionesInformeLiq &o);

private:
    TDCL m_datos;
};

// The print dialog of the settlement window.
class TFormCiaLiqImprimir : public QDialog
{
    Q_OBJECT
public:
    TFormCiaLiqImprimir(int codigo, TFormCiaLiquidacion *ventana, QWidget *owner = nullptr);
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
    TFormCiaLiquidacion *m_ventana;
};

void ImprimeLiqCompania(int codigo, TFormCiaLiquidacion *ventana);
