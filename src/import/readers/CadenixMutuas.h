#pragma once
// The receipt readers of Mutua General (semicolon fields after a header, the type by the
// policy year), Mutua Levante (semicolon fields, the period and direct debit in words) and
// Mutua Propietarios (fixed-width lines after a header). A date that does not read is the
// empty date; Levante and Propietarios read a bad amount as 0.

#include "import/CadenixLector.h"

class TCadenixMutuaGeneral : public TCadenixLectorRecibos
{
public:
    TCadenixMutuaGeneral();
};

class TCadenixMutuaLevante : public TCadenixLectorRecibos
{
public:
    TCadenixMutuaLevante();
};

class TCadenixMutuaPropietarios : public TCadenixLectorRecibos
{
public:
    TCadenixMutuaPropietarios();
};
