/*
 * Declares a master window with two controls of its own, and the free functions that list, create
 * and open its records.
 */
#pragma once
// Countries, with their continent and default language.

#include "reference/FormMaestro.h"

class TFrameDBComboBoxHor;
class TFrameDBLookupComboBox;

class TFormVenPais : public TFormMaestro
{
    Q_OBJECT
public:
    explicit TFormVenPais(QWidget *parent = nullptr);
    // Both controls are null until ConstruyeRegistro creates them.
    TFrameDBComboBoxHor *FrameContinente = nullptr;
    TFrameDBLookupComboBox *FrameIdioma = nullptr;

protected:
    void ConstruyeRegistro(QGridLayout *rejilla, int &fila) override;
};

void VentanaPaises();
int NuevoPais();
int AbrePais(int codigo);
