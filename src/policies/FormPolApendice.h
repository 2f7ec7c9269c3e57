#pragma once
// The policy appendices report: appendices with their policies selected by conditions on
// both, counted by state, sorted by any column, with the way to the policy or its holder,
// and the detailed list grouped as its options dialog says.

#include "ui/FormInformeCriterios.h"
#include "ui/FormOpcInfAgrupado.h"

#include <QPointer>

class QComboBox;
class TFrameFilHorEstPoliza;
class TFrameFilHorFecha;
class TFrameFilHorMulBD;
class TFrameFilHorValEntero;

class TFormPolApendice : public TFormInformeCriterios
{
    Q_OBJECT
public:
    explicit TFormPolApendice(QWidget *owner = nullptr);

    TFrameFilHorMulBD *FrameFilHorMulBDCompania = nullptr, *FrameFilHorMulBDSubagente = nullptr,
                      *FrameFilHorMulBDProveedor = nullptr;
    TFrameFilHorValEntero *FrameFilHorValEnteroApendice = nullptr;
    TFrameFilHorFecha *FrameFilHorFechaApendice = nullptr, *FrameFilHorFechaRecibido = nullptr,
                      *FrameFilHorFechaPoliza = nullptr;
    TFrameFilHorEstPoliza *FrameFilHorEstPoliza = nullptr;
    QComboBox *ComboBoxEstado = nullptr, *ComboBoxPolPro = nullptr;

    ui::Action *ActionApendice = nullptr, *ActionPoliza = nullptr, *ActionGesCliente = nullptr,
               *ActionCliente = nullptr;

private:
    void creaCriterios();
    void creaAcciones();
    void calcula(db::Dataset &ds) const;

    mutable CamposFila m_campos;
};

// The grouping of the appendices list: none, insurer, sub-agent, provider or holder.
class TFormPolApeOpcInfEnviar : public TFormOpcInfAgrupado
{
    Q_OBJECT
public:
    explicit TFormPolApeOpcInfEnviar(QWidget *owner = nullptr);
};

extern QPointer<TFormPolApendice> FormPolApendice;
// The dialog of the sending in progress, read by the list; null outside a sending.
extern QPointer<TFormPolApeOpcInfEnviar> FormPolApeOpcInfEnviar;
