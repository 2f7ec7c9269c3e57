/*
 * Declares the guarantee window, which extends the general master window with a Capital field, and
 * the two functions through which other code opens it.
 */
#pragma once
// Guarantees (covers) that products, branches and policies list.

#include "reference/FormMaestro.h"

class TFrameDBComboBoxHor;

class TFormGarantia : public TFormMaestro
{
    Q_OBJECT
public:
    explicit TFormGarantia(QWidget *parent = nullptr);
    TFrameDBComboBoxHor *FrameCapital = nullptr;

protected:
    void ConstruyeRegistro(QGridLayout *rejilla, int &fila) override;
    void NuevoRegistro(db::Dataset &ds) override;
};

void VentanaGarantias();
int AbreGarantia(int codigo);
