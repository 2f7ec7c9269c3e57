#pragma once
// Premium types: the components into which a premium is broken down.

#include "reference/FormMaestro.h"

class TFormPrima : public TFormMaestro
{
    Q_OBJECT
public:
    explicit TFormPrima(QWidget *parent = nullptr);
};

void VentanaPrimas();
