#pragma once
// The receipt readers of Fiatc: the 253-character lines (every line a record, the
// collection side the policy's) and the 350-character lines of 2016 after a header (premium
// plus bonus, a refund for a negative supplement).

#include "import/CadenixLector.h"

class TCadenixFiatc : public TCadenixLectorRecibos
{
public:
    TCadenixFiatc();
};

class TCadenixFiatc2016 : public TCadenixLectorRecibos
{
public:
    TCadenixFiatc2016();
};
