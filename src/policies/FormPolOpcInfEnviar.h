#pragma once
// The options of the proposal and policy report lists: one section per centre party and a
// grouping by one of seventeen fields. Created anew for every sending, so each starts with
// "Ninguno" and the box unticked.

#include "ui/FormOpcInfAgrupado.h"

#include <QPointer>

class TFormPolOpcInfEnviar : public TFormOpcInfAgrupado
{
    Q_OBJECT
public:
    explicit TFormPolOpcInfEnviar(QWidget *owner = nullptr);
};

// The dialog of the sending in progress, read by the lists; null outside a sending.
extern QPointer<TFormPolOpcInfEnviar> FormPolOpcInfEnviar;
