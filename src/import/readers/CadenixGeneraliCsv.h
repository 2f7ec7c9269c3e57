#pragma once
// The receipt reader of Generali's semicolon-separated file with a header line: the policy
// number from three columns, column 7 both the receipt reference and the effect date, the
// period in words.

#include "import/CadenixLector.h"

class TCadenixGeneraliCsv : public TCadenixLectorRecibos
{
public:
    TCadenixGeneraliCsv();
};
