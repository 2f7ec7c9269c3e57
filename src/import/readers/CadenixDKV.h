#pragma once
// The receipt reader of DKV's 188-character lines after two header lines: the certificate
// appended to the policy number, amounts in cents, the period from the two dates.

#include "import/CadenixLector.h"

class TCadenixDKV : public TCadenixLectorRecibos
{
public:
    TCadenixDKV();
};
