#pragma once
// Claim keys: the classification of claims by the kind of loss, one list per claim kind
// (motor "A", other lines "D"), with their window and their pick list.

#include "reference/FormMaestro.h"

class TFrameDBComboBoxHor;

class TFormSinClave : public TFormMaestro
{
    Q_OBJECT
public:
    explicit TFormSinClave(QWidget *parent = nullptr);
    TFrameDBComboBoxHor *FrameTipo = nullptr;

    // "Autos" / "Diversos" for a key kind; empty for any other.
    static QString NombreTipo(const QString &tipo);

protected:
    void ConstruyeRegistro(QGridLayout *rejilla, int &fila) override;
    void NuevoRegistro(db::Dataset &ds) override;
};

// The keys window for the main window's action (list and record).
void VentanaClavesSiniestro();
// One key for a lookup field: a new one, or the one of a code; the code accepted or 0.
int NuevaClaveSiniestro();
int AbreClaveSiniestro(int codigo);
// The pick list, positioned on a code; the chosen code or 0. The filter is an engine
// filter written by the program ("Tipo = 'A'").
int SeleccionaClaveSiniestro(int codigo);
int SeleccionaClaveSiniestroFiltro(int codigo, const QString &filtro);
