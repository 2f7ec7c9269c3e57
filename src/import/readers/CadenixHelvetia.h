#pragma once
// The receipt reader of Helvetia's fixed-width lines: every line a receipt, amounts with two
// implied decimals and yymmdd dates that read as 0 when they do not convert.

#include "import/CadenixLector.h"

class TCadenixHelvetia : public TCadenixLectorRecibos
{
public:
    TCadenixHelvetia();
};
