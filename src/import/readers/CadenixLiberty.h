#pragma once
// The receipt readers of Liberty Seguros: the 233-character lines of the first format, and the
// 2013 semicolon lines after a header, split at blanks too, whose due date comes from the
// payment frequency. Only production and portfolio receipts are imported.

#include "import/CadenixLector.h"

class TCadenixLiberty : public TCadenixLectorRecibos
{
public:
    TCadenixLiberty();
};

class TCadenixLiberty2013 : public TCadenixLectorRecibos
{
public:
    TCadenixLiberty2013();
};

// The due date of a 2013 receipt from its effect date and its payment frequency (times a
// year); none for a frequency it does not know.
QDate VencimientoLiberty2013(const QDate &efecto, int frecuencia);
