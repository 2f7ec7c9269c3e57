#pragma once
// The options of the receipt report lists: separation per entity, the previous receipt and
// the treasury movements under each receipt, and the grouping. The separation and grouping
// are kept only when the dialog closes with OK; the two detail boxes are read as ticked.

#include "ui/FormOpcInfAgrupado.h"

#include <QPointer>

class QCheckBox;

class TFormRecOpcInfEnviar : public TFormOpcInfAgrupado
{
    Q_OBJECT
public:
    explicit TFormRecOpcInfEnviar(QWidget *owner = nullptr);
    ~TFormRecOpcInfEnviar() override;

    QCheckBox *CheckBoxRecAnt = nullptr;
    QCheckBox *CheckBoxTes = nullptr;
};

// The dialog of the sending in progress, read by the lists; null outside a sending.
extern QPointer<TFormRecOpcInfEnviar> FormRecOpcInfEnviar;
