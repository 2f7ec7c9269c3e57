#pragma once
// The classes of a policy's risk, by kind of risk.

#include "reference/FormMaestro.h"

class TFrameDBComboBoxHor;

class TFormClaRiesgo : public TFormMaestro
{
    Q_OBJECT
public:
    explicit TFormClaRiesgo(QWidget *parent = nullptr);
    TFrameDBComboBoxHor *FrameTipo = nullptr;

protected:
    void ConstruyeRegistro(QGridLayout *rejilla, int &fila) override;
    void NuevoRegistro(db::Dataset &ds) override;
};

void VentanaClasesRiesgo();
int NuevaClaseRiesgo(const QString &tipo);
int AbreClaseRiesgo(int codigo);
