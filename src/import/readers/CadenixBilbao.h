#pragma once
// The receipt reader of Seguros Bilbao's 221- or 331-character lines: amounts in cents, each
// receipt number read once, the commission net of withholding grossed up with the rate of
// the policy's provider or insurer.

#include "import/CadenixLector.h"

namespace db {
class Database;
}

class TCadenixBilbao : public TCadenixLectorRecibos
{
public:
    TCadenixBilbao();
};

// The withholding rate of the policy's provider, or of its insurer when it has none; 0 when
// the row is missing.
double RetencionBilbao(db::Database &base, int poliza);
