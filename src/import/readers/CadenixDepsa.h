#pragma once
// The receipt reader of Depsa's 145-character lines: receipt and policy numbers carry their
// check letters; the collection side is the matched policy's.

#include "import/CadenixLector.h"

class TCadenixDepsa : public TCadenixLectorRecibos
{
public:
    TCadenixDepsa();
};
