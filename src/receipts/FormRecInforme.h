#pragma once
// The receipt report windows by insurer, provider, inspector and sub-agent or collector: one
// analysis over the receipts with their policy, risk, holder and parties, the same criteria
// read on the side of the receipt each window reports on, the same calculated fields and
// totals, and the actions on the current receipt.

#include "ui/FormInformeCriterios.h"

#include <QDate>
#include <QPointer>

class QComboBox;
class TFrameFilHorBD;
class TFrameFilHorEstRecibo;
class TFrameFilHorForCobro;
class TFrameFilHorFecha;
class TFrameFilHorMulBD;
class TFrameFilHorPerPago;
class TFrameFilHorSinEstado;
class TFrameFilHorTipRecibo;
class TFrameFilHorValEntero;
class TFrameMultiSelPobProvincia;
class TFrameMultiSelTipRamProducto;

// Which member of the family a window is.
enum class FamiliaRecInforme { Compania, Proveedor, Inspector, Subagente };

// Modes of the sub-agent window: the role the collaborators are looked for in.
enum ModoSubCob { ModoSubagente = 0, ModoCobrador = 1, ModoSubagenteCobrador = 2 };

class TFormRecInforme : public TFormInformeCriterios
{
    Q_OBJECT
public:
    TFormRecInforme(FamiliaRecInforme familia, QWidget *owner = nullptr);

    FamiliaRecInforme Familia() const { return m_familia; }
    // The sub-agent window's mode as the rows were read (the lists print by it).
    int ModoLectura() const { return m_modoLectura; }

    // The one-record frame and the frames of criteria 2, 3 and 7 (their names follow the
    // window: FrameFilHorBDCompania, FrameFilHorEstReciboCia, FrameFilHorMulBDCompania ...).
    TFrameFilHorBD *FrameFilHorBD = nullptr;
    TFrameFilHorEstRecibo *FrameFilHorEstRecibo = nullptr;     // criterion 2
    TFrameFilHorMulBD *FrameFilHorMulBDPropio = nullptr;       // criterion 3
    TFrameFilHorEstRecibo *FrameFilHorEstReciboOtro = nullptr; // criterion 7
    TFrameMultiSelTipRamProducto *FrameMultiSelTipRamProducto = nullptr;
    TFrameFilHorFecha *FrameFilHorFechaEfecto = nullptr, *FrameFilHorFechaVencimiento = nullptr,
                      *FrameFilHorFechaCargo = nullptr, *FrameFilHorFechaEstado = nullptr;
    TFrameFilHorForCobro *FrameFilHorForCobro = nullptr;
    TFrameFilHorMulBD *FrameFilHorMulBDSubagente = nullptr, *FrameFilHorMulBDCobrador = nullptr,
                      *FrameFilHorMulBDTomador = nullptr, *FrameFilHorMulBD12 = nullptr,
                      *FrameFilHorMulBD19 = nullptr, *FrameFilHorMulBDBanco = nullptr,
                      *FrameFilHorMulBDClaRiesgo = nullptr, *FrameFilHorMulBDUsoRiesgo = nullptr;
    TFrameFilHorTipRecibo *FrameFilHorTipRecibo = nullptr;
    TFrameFilHorPerPago *FrameFilHorPerPago = nullptr;
    TFrameMultiSelPobProvincia *FrameMultiSelPobProvincia = nullptr;
    TFrameFilHorValEntero *FrameFilHorValEnteroRecibo = nullptr;
    TFrameFilHorSinEstado *FrameFilHorSinEstado = nullptr;
    QComboBox *ComboBoxAvi = nullptr, *ComboBoxPro = nullptr, *ComboBoxMot = nullptr,
              *ComboBoxSin = nullptr;
    QComboBox *ComboBoxSubCob = nullptr; // the sub-agent window only

    ui::Action *ActionPoliza = nullptr, *ActionRecibo = nullptr, *ActionSiniestro = nullptr,
               *ActionCorrespondencia = nullptr, *ActionCobAnuComision = nullptr,
               *ActionGesCliente = nullptr, *ActionCliente = nullptr;

    void ComboBoxSubCobChange();
    void ComboBoxSinChange();
    // Carries the result's holders into a correspondence batch.
    void Correspondencia();

private:
    void creaCriterios();
    void creaAcciones();
    DeclaracionInforme declaracion() const;
    void calcula(db::Dataset &ds) const;
    // A calculated field as SQL giving what calcula gives.
    QString calculoSql(const QString &campo) const;

    FamiliaRecInforme m_familia;
    mutable CamposFila m_campos;
    int m_modoLectura = ModoSubagente;
    QDate m_hoy; // today, taken once per analysis
};

class TFormRecCompania : public TFormRecInforme
{
    Q_OBJECT
public:
    explicit TFormRecCompania(QWidget *owner = nullptr);
};

class TFormRecProveedor : public TFormRecInforme
{
    Q_OBJECT
public:
    explicit TFormRecProveedor(QWidget *owner = nullptr);
};

class TFormRecInspector : public TFormRecInforme
{
    Q_OBJECT
public:
    explicit TFormRecInspector(QWidget *owner = nullptr);
};

class TFormRecSubagente : public TFormRecInforme
{
    Q_OBJECT
public:
    explicit TFormRecSubagente(QWidget *owner = nullptr);
};

extern QPointer<TFormRecCompania> FormRecCompania;
extern QPointer<TFormRecProveedor> FormRecProveedor;
extern QPointer<TFormRecInspector> FormRecInspector;
extern QPointer<TFormRecSubagente> FormRecSubagente;

// The days a pending receipt has run from or to its effect date, without sign; 0 for any
// other situation.
int EstadoDiaRecibo(const QString &sit, const QDate &efecto, const QDate &hoy);
// "(30) Hasta 30 días" ... "(90+) Más de 90 días".
QString AgrDiaRecibo(int dias);
// The open window of a member of the family, nullptr when none.
TFormRecInforme *VentanaRecInforme(FamiliaRecInforme familia);
// A member's title ("Informe recibos compañías" ...).
QString TituloRecInforme(FamiliaRecInforme familia);
