#pragma once
// The receipt reader of Arag: a receipt in every three lines (the first and the third read);
// groups of one receipt add their amounts into one row.

#include "import/CadenixLector.h"

class TCadenixArag : public TCadenixLectorRecibos
{
public:
    TCadenixArag();
};
