#pragma once
// The receipt reader of Previsión Mallorquina's fixed-width lines: every line a record,
// amounts with two implied decimals, the period from a digit, the receipt type left to the
// policy year.

#include "import/CadenixLector.h"

class TCadenixPreMallo : public TCadenixLectorRecibos
{
public:
    TCadenixPreMallo();
};
