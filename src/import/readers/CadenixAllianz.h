#pragma once
// Allianz's semicolon-separated files: the policy file of 64 columns (whose import creates
// the clients, insured objects, policies and guarantees) and the receipt file of 44, each
// with a header line; and the later receipt file of the same columns.

#include "import/CadenixLector.h"

class TCadenixAllianz : public TCadenixLectorRecibos
{
public:
    TCadenixAllianz();
    // The policy import: the branch list ramosc.csv beside the file, then every new policy
    // of the work table in ascending effect date.
    bool ImportarPolizas(const QString &fichero, const QString &compania,
                         const QDate &cargo) override;
};

class TCadenixAllianz2013 : public TCadenixLectorRecibos
{
public:
    TCadenixAllianz2013();
};

// The kind of insured object of an Allianz policy, by its branch kind and code and whether
// the policyholder is a natural person.
QString TipoPatrimonioAllianz(const QString &tipRam, const QString &codRam, bool personaFisica);
