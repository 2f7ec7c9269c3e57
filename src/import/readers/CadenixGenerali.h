#pragma once
// The receipt readers of the 1475-character fixed layout shared by three insurers; they
// differ only in the display name and the width of the receipt number.

#include "import/CadenixLector.h"

// The layout with a receipt number of anchoRecibo characters at position 19.
TLectorRecibosDef DefinicionRecibos1475(const QString &nombre, int anchoRecibo);

class TCadenixGenerali : public TCadenixLectorRecibos
{
public:
    TCadenixGenerali();
};

class TCadenixEstrella : public TCadenixLectorRecibos
{
public:
    TCadenixEstrella();
};

class TCadenixVitalicio : public TCadenixLectorRecibos
{
public:
    TCadenixVitalicio();
};
