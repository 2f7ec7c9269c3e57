#pragma once
// Towns: each belongs to a province, which saving writes into every address that uses the
// town.

#include "reference/FormMaestro.h"

#include <QHash>
#include <QPair>

class TFrameDBLookupComboBox;

class TFormPoblacion : public TFormMaestro
{
    Q_OBJECT
public:
    explicit TFormPoblacion(QWidget *parent = nullptr);
    TFrameDBLookupComboBox *FrameProvincia = nullptr;
    ui::DBEdit *DBEditPostal = nullptr, *DBEditPais = nullptr;

protected:
    void ConstruyeRegistro(QGridLayout *rejilla, int &fila) override;
    void ComprobacionesCampos() override;
    void DespuesDeGuardar() override;

private:
    // Province name and its country's name, by province code.
    QPair<QString, QString> provincia(int codigo);
    QHash<int, QPair<QString, QString>> m_provincias;
};

void VentanaPoblaciones();
int NuevaPoblacion(const QString &postal, int pais, int provincia);
int AbrePoblacion(int codigo);
