#pragma once
// A code table of a policy's risk that is kept by kind of risk (uses, classes): the kind's
// drop-down under the name, and the kind a new row starts with.

#include "reference/FormMaestro.h"

class TFrameDBComboBoxHor;

class TFormMaestroRiesgo : public TFormMaestro
{
    Q_OBJECT
public:
    TFormMaestroRiesgo(const ParametrosMaestro &p, const QString &tipoInicial,
                       QWidget *parent = nullptr);
    TFrameDBComboBoxHor *FrameTipo = nullptr;

protected:
    void ConstruyeRegistro(QGridLayout *rejilla, int &fila) override;
    void NuevoRegistro(db::Dataset &ds) override;

private:
    QString m_tipoInicial;
};
