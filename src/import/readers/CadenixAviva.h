#pragma once
// The receipt reader of Aviva's dBase table: values by column name, the collection side the
// matched policy's, the withholding the rates'.

#include "import/CadenixLector.h"

class TCadenixAviva : public TCadenixLectorRecibos
{
public:
    TCadenixAviva();
};
