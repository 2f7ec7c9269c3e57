#pragma once
// The uses of a policy's risk, by kind of risk.

#include "reference/FormMaestroRiesgo.h"

class TFormUsoRiesgo : public TFormMaestroRiesgo
{
    Q_OBJECT
public:
    explicit TFormUsoRiesgo(QWidget *parent = nullptr);
};

void VentanaUsosRiesgo();
int NuevoUsoRiesgo(const QString &tipo);
int AbreUsoRiesgo(int codigo);
