#pragma once
// The uses of a policy's risk, by kind of risk.

#include "reference/FormMaestro.h"

class TFrameDBComboBoxHor;

class TFormUsoRiesgo : public TFormMaestro
{
    Q_OBJECT
public:
    explicit TFormUsoRiesgo(QWidget *parent = nullptr);
    TFrameDBComboBoxHor *FrameTipo = nullptr;

protected:
    void ConstruyeRegistro(QGridLayout *rejilla, int &fila) override;
    void NuevoRegistro(db::Dataset &ds) override;
};

void VentanaUsosRiesgo();
int NuevoUsoRiesgo(const QString &tipo);
int AbreUsoRiesgo(int codigo);
