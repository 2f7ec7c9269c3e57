#pragma once
// Plus Ultra/Groupama's 526-character lines, each a policy with one of its receipts: the
// same file feeds the policy import (town, client, product, risk class, insured object and
// policy) and the receipt import.

#include "import/CadenixLector.h"

class TCadenixGroupama : public TCadenixLectorRecibos
{
public:
    TCadenixGroupama();
    bool ImportarPolizas(const QString &fichero, const QString &compania,
                         const QDate &cargo) override;
};
