#pragma once
// Cancellation motives: each carries the standard cancellation code that the policies and
// receipts cancelled with it take, together with its text.

#include "reference/FormMaestro.h"

class TFrameDBComboBoxHor;

class TFormMotivo : public TFormMaestro
{
    Q_OBJECT
public:
    explicit TFormMotivo(QWidget *parent = nullptr);
    TFrameDBComboBoxHor *FrameTipo = nullptr, *FrameMotivoAnula = nullptr;

protected:
    void ConstruyeRegistro(QGridLayout *rejilla, int &fila) override;
    void NuevoRegistro(db::Dataset &ds) override;
    void DespuesDeGuardar() override;
};

void VentanaMotivos();
int NuevoMotivo();
int AbreMotivo(int codigo);
