#pragma once
// The receipt readers of Winterthur's 160-character lines, the 2007 one with a longer policy
// number: the number is the branch code and the policy's, the due date the matched
// policy's period after the effect date.

#include "import/CadenixLector.h"

class TCadenixWinterthur : public TCadenixLectorRecibos
{
public:
    TCadenixWinterthur();
};

class TCadenixWinterthur2007 : public TCadenixLectorRecibos
{
public:
    TCadenixWinterthur2007();
};
