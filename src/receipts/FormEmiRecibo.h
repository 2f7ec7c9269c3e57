#pragma once
// Receipt emission ("Emisión recibos"): the receipts chosen by number, dates, parties,
// collection channel and type printed as receipt forms (TQREmiRec), each printed receipt
// recorded in the communications register (a preview records nothing).

#include "platform/db/Database.h"
#include "receipts/QRRec.h"

#include <QDate>
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// What the dialog selects by.
struct CriteriosEmision
{
    QString desde, hasta; // receipt numbers as typed
    QDate efectoDesde, efectoHasta, cargoDesde, cargoHasta;
    int compania = 0, proveedor = 0, subagente = 0, cobrador = 0;
    bool produccion = true, cartera = true, extornos = true, suplementos = true;
    Qt::CheckState cobroCompania = Qt::PartiallyChecked, cobroBanco = Qt::PartiallyChecked;
};
// The condition over the receipt table (alias rec) with its values bound. Throws db::Error
// with a message when no type is ticked or a number box holds no whole number.
QString CondicionEmision(const CriteriosEmision &c, db::Params &params);
// The policy number printed: without its last four characters when partial and longer.
QString NumeroPolizaEmision(const QString &poliza, bool parcial);

// Options of the printed forms.
struct OpcionesEmision
{
    QString texto;
    bool firma = false, unoPorHoja = false, pie = false, polizaParcial = false;
};

class TQREmiRec : public report::Report
{
public:
    explicit TQREmiRec(const OpcionesEmision &o);
    TDRec &datos() { return m_datos; }

private:
    TDRec m_datos;
};

class TFormEmiRecibo : public QDialog
{
    Q_OBJECT
public:
    explicit TFormEmiRecibo(QWidget *parent = nullptr);

    CriteriosEmision criterios() const;
    OpcionesEmision opciones() const;
    // "&Impr." (false) and "Pre&v." (true); answers the receipts printed (0 on preview).
    int Imprime(bool previsualizar);

    QLineEdit *EditDesde, *EditHasta, *EditEfeDesde, *EditEfeHasta, *EditCarDesde, *EditCarHasta;
    QComboBox *ComboCompania, *ComboProveedor, *ComboSubagente, *ComboCobrador, *ComboDestino;
    QCheckBox *CheckP, *CheckC, *CheckE, *CheckS, *CheckCobCia, *CheckCobBan, *CheckFirma,
        *CheckUnoPorHoja, *CheckPie, *CheckParcial;
    QPlainTextEdit *MemoTexto;
    QPushButton *BitBtnCerrar, *BitBtnAyuda, *BitBtnImprimir, *BitBtnPrev;
    std::function<QString(QWidget *, const QString &)> PideArchivoPdf;
};

// The dialog with the receipt's number in both number boxes (0: empty), shown modally.
void EmiteRecibos(int recibo = 0);
