#pragma once
// The receipt reader of Mutua Tinerfeña's 125-character lines: every receipt a portfolio
// one, yymmdd dates whose impossible day becomes the month's last.

#include "import/CadenixLector.h"

class TCadenixMutuaTiner : public TCadenixLectorRecibos
{
public:
    TCadenixMutuaTiner();
};
