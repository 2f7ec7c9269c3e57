#pragma once
// The receipt reader of Reale's semicolon-separated lines without a header: dd.mm.yyyy dates,
// amounts with a decimal comma, the receipt type from the policy year.

#include "import/CadenixLector.h"

class TCadenixReale : public TCadenixLectorRecibos
{
public:
    TCadenixReale();
};

// A dd.mm.yyyy date (its 3rd and 6th characters as separators); an error when it is not one.
QDate FechaReale(const QString &texto);
// An amount with "," as decimal separator; an error when it is not one.
Money ImporteReale(const QString &texto);
