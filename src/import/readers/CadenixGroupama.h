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

// The branch number of a policy record's CodRam as the work table keeps it (0 when blank); a
// text that is no whole number throws the conversion error. The policy check refuses such a
// record with an incident, so that the import never meets it.
int RamoGroupama(const QString &codRam);
