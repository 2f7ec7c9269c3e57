#pragma once
// The settlement reports of every kind: the printed settlement ("Formulario", one page per
// settlement with its receipts, claim payments, advances or payments on account and payment
// lines, to be signed) and the list of settlements ("Listado", with its totals); their data and
// the print dialog.

#include "platform/report/Report.h"
#include "platform/sys/Money.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class TFormLiquidacion;
struct TipoLiquidacion;

// The net amount of a collected row for the party: what it owes of the receipt.
using ReglaLiquido = Money (*)(Money total, Money com, Money ir, bool cobCia, bool cobBan,
                               int subAgente, int cobrador, int parte);
// An insurer's or provider's: the net commission when the insurer collected the premium
// itself, else the premium less commission plus withholding.
Money LiquidoCompania(Money total, Money com, Money ir, bool cobCia, bool cobBan, int subAgente,
                      int cobrador, int parte);

// What a run prints: the settlements of an engine filter in an order, and the options.
struct OpcionesInformeLiq
{
    QString filtro;      // engine filter over the headers ("Codigo=5", the list's filter)
    int orden = 0;       // 0 number, 1 date, 2 party, 3 settlement date
    bool detalle = true; // the receipt, claim and advance sections; the list's second line
    bool pagos = true;   // the payment lines
    QString comentario;  // printed beside the list's criteria
    QString criterios;   // the list's criteria line
};

// What sets a kind's reports and print dialog apart.
struct DeclaracionInformeLiq
{
    const TipoLiquidacion *tipo = nullptr;
    QString parte;                         // "Compañía": headings, signature, order
    QString fic, tituloFic;                // "TQRCiaLiqFic", "Ficha liquidación compañía"
    QString lis, tituloLis, cabeceraLis;   // "TQRCiaLiqLis", its title and heading
    QString numero;                        // "Nº Liq."
    QString saldoPdt;                      // "Saldos Pdt. (+/-)"
    QString dialogo, tituloDialogo, ayuda; // the print dialog; no help when empty
    // The receipt's insurer under its row and the amounts' counter-values in the list.
    bool companiaRecibo = false, contravalores = false;
    ReglaLiquido liquido = LiquidoCompania;
    QString ordenParte;     // the dialog's party order; the party caption when empty
    QString tituloParteFic; // the printed settlement's party caption; likewise
    bool nifParte = false;  // the party's tax number and code in the place of the agency key
    double altoFicha = 76;  // the settlement block
    // The amounts captioned as the window does ("Liquidar" before the pending balances),
    // with only "Liquidar" in bold.
    bool totalesComoVentana = false;
    QString firmaMediador = QStringLiteral("Mediador"), firmaParte; // party caption when empty
    bool pagosPrimero = false;   // the payment lines before the rows
    bool importeDecimal = false; // a claim payment's amount again with three decimals
    QString descuentos = QStringLiteral("Anticipos"); // section, totals and list captions
    bool clienteDescuentos = false;                   // their number, receipt and client's name
    bool descuentosSiempre = false;                   // printed whatever the options
    bool segundaLineaSiempre = false;                 // the list's second line whatever the options
    bool pistas = false;                              // hints on the dialog's buttons
};
const DeclaracionInformeLiq &InformeLiqSubagente();
const DeclaracionInformeLiq &InformeLiqCompania();
const DeclaracionInformeLiq &InformeLiqProveedor();

// The report data: the settlements with their computed amounts and names, their rows.
class TDCL
{
public:
    TDCL(const DeclaracionInformeLiq &d, const OpcionesInformeLiq &o);
    report::MemoryRowSource Liq, Co, An, Rb, Ant, Te;
    // Sums of the list's summary.
    int NC = 0, NA = 0, NS = 0;
    Money CTot, CCom, CIr, LiqCob, ATot, STot, Anticipo, Liquidar, SalPdt, Importe, Saldo;
};

// The printed settlement.
class TQRLiqFic : public report::Report
{
public:
    TQRLiqFic(const DeclaracionInformeLiq &d, const OpcionesInformeLiq &o);

private:
    TDCL m_datos;
};

// The list of settlements.
class TQRLiqLis : public report::Report
{
public:
    TQRLiqLis(const DeclaracionInformeLiq &d, const OpcionesInformeLiq &o);

private:
    TDCL m_datos;
};

class TQRCiaLiqFic : public TQRLiqFic
{
public:
    explicit TQRCiaLiqFic(const OpcionesInformeLiq &o) : TQRLiqFic(InformeLiqCompania(), o) {}
};
class TQRCiaLiqLis : public TQRLiqLis
{
public:
    explicit TQRCiaLiqLis(const OpcionesInformeLiq &o) : TQRLiqLis(InformeLiqCompania(), o) {}
};
class TQRProLiqFic : public TQRLiqFic
{
public:
    explicit TQRProLiqFic(const OpcionesInformeLiq &o) : TQRLiqFic(InformeLiqProveedor(), o) {}
};
class TQRProLiqLis : public TQRLiqLis
{
public:
    explicit TQRProLiqLis(const OpcionesInformeLiq &o) : TQRLiqLis(InformeLiqProveedor(), o) {}
};

// The print dialog of a settlement window.
class TFormLiqImprimir : public QDialog
{
    Q_OBJECT
public:
    TFormLiqImprimir(const DeclaracionInformeLiq &d, int codigo, TFormLiquidacion *ventana,
                     QWidget *owner = nullptr);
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
    const DeclaracionInformeLiq &m_decl;
    int m_codigo;
    TFormLiquidacion *m_ventana;
};

class TFormCiaLiqImprimir : public TFormLiqImprimir
{
    Q_OBJECT
public:
    TFormCiaLiqImprimir(int codigo, TFormLiquidacion *ventana, QWidget *owner = nullptr)
        : TFormLiqImprimir(InformeLiqCompania(), codigo, ventana, owner)
    {
    }
};
class TFormProLiqImprimir : public TFormLiqImprimir
{
    Q_OBJECT
public:
    TFormProLiqImprimir(int codigo, TFormLiquidacion *ventana, QWidget *owner = nullptr)
        : TFormLiqImprimir(InformeLiqProveedor(), codigo, ventana, owner)
    {
    }
};

class TQRSubLiqFic : public TQRLiqFic
{
public:
    explicit TQRSubLiqFic(const OpcionesInformeLiq &o) : TQRLiqFic(InformeLiqSubagente(), o) {}
};
class TQRSubLiqLis : public TQRLiqLis
{
public:
    explicit TQRSubLiqLis(const OpcionesInformeLiq &o) : TQRLiqLis(InformeLiqSubagente(), o) {}
};
class TFormSubLiqImprimir : public TFormLiqImprimir
{
    Q_OBJECT
public:
    TFormSubLiqImprimir(int codigo, TFormLiquidacion *ventana, QWidget *owner = nullptr)
        : TFormLiqImprimir(InformeLiqSubagente(), codigo, ventana, owner)
    {
    }
};

void ImprimeLiqCompania(int codigo, TFormLiquidacion *ventana);
void ImprimeLiqProveedor(int codigo, TFormLiquidacion *ventana);
void ImprimeLiqSubagente(int codigo, TFormLiquidacion *ventana);
