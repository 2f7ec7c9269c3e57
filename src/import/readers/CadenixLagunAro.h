#pragma once
// The receipt reader of Lagun Aro's 491-character lines: the period and the direct debit in
// words, amounts in cents, the withholding handed on to the receipt.

#include "import/CadenixLector.h"

class TCadenixLagunAro : public TCadenixLectorRecibos
{
public:
    TCadenixLagunAro();
};
