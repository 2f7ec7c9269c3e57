#pragma once
// The classes of a policy's risk, by kind of risk.

#include "reference/FormMaestroRiesgo.h"

class TFormClaRiesgo : public TFormMaestroRiesgo
{
    Q_OBJECT
public:
    explicit TFormClaRiesgo(QWidget *parent = nullptr);
};

void VentanaClasesRiesgo();
int NuevaClaseRiesgo(const QString &tipo);
int AbreClaseRiesgo(int codigo);
