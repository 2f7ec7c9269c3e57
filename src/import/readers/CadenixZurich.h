#pragma once
// The receipt reader of Zurich's 644-character lines: records of type "04", amounts with
// three implied decimals; only production and portfolio receipts are imported.

#include "import/CadenixLector.h"

class TCadenixZurich : public TCadenixLectorRecibos
{
public:
    TCadenixZurich();
};
