#pragma once
// The receipt readers of Aviva's 2012 fixed-width files: receipt lines marked "V", amounts of
// nine digits with two decimals, no receipt type (the policy year decides). The C layout has
// wider numbers that shift the rest by 49.

#include "import/CadenixLector.h"

class TCadenixAviva2012C : public TCadenixLectorRecibos
{
public:
    TCadenixAviva2012C();
};

class TCadenixAviva2012B : public TCadenixLectorRecibos
{
public:
    TCadenixAviva2012B();
};

class TCadenixAviva2012A : public TCadenixLectorRecibos
{
public:
    TCadenixAviva2012A();
};
