#pragma once
// The receipt reader of Chartis's semicolon lines after a header: the commission all the text
// after the thirteenth ";", the type from the kind and class columns, the period from the
// months between the receipt's dates.

#include "import/CadenixLector.h"

class TCadenixChartis : public TCadenixLectorRecibos
{
public:
    TCadenixChartis();
};

// Columns 1 to 13 (each ended by its ";", empty when the ";" is missing) and the rest of the
// line.
QStringList ColumnasChartis(const QString &linea);
