#pragma once
// Provinces: each belongs to a country, which saving writes into the addresses that use the
// province.

#include "reference/FormMaestro.h"

#include <QHash>

class TFrameDBLookupComboBox;

class TFormProvincia : public TFormMaestro
{
    Q_OBJECT
public:
    explicit TFormProvincia(QWidget *parent = nullptr);
    TFrameDBLookupComboBox *FramePais = nullptr;

protected:
    void ConstruyeRegistro(QGridLayout *rejilla, int &fila) override;
    void ComprobacionesCampos() override;
    void DespuesDeGuardar() override;

private:
    QHash<int, QString> m_paises; // names already read, by code
};

void VentanaProvincias();
int NuevaProvincia(int pais);
int AbreProvincia(int codigo);
