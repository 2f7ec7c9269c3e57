#pragma once
// The receipt reader of Aegón's 199-character lines: amounts written with a decimal point;
// the collection side is the policy's and the withholding the rates'.

#include "import/CadenixLector.h"

class TCadenixAegon : public TCadenixLectorRecibos
{
public:
    TCadenixAegon();
};
