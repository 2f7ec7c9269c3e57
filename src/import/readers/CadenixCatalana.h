#pragma once
// The receipt reader of Catalana Occidente: 128-character records one after another on the
// file's first line; the period digit gives the due date and the policy's period.

#include "import/CadenixLector.h"

class TCadenixCatalana : public TCadenixLectorRecibos
{
public:
    TCadenixCatalana();
};

// The months to the due date and the policy's ForPago of a period digit; the digits the
// insurer does not use (0, 3, 8, 9) count as a year and leave the policy's period.
struct PeriodoCatalana
{
    int meses;
    QString forPago;
};
PeriodoCatalana PeriodoCatalanaDigito(int digito);
