#pragma once
// The receipt reader of Axa's 725 or 726-character lines: amounts in cents, a receipt number
// read once per file, the collection side, kind and withholding from the file.

#include "import/CadenixLector.h"

class TCadenixAxa : public TCadenixLectorRecibos
{
public:
    TCadenixAxa();
};
