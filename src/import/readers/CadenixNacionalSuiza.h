#pragma once
// The receipt reader of Nacional Suiza's XML files: every child of the document element a
// receipt, seven of its elements read by their exact names, amounts with a decimal comma.

#include "import/CadenixLector.h"

class TCadenixNacionalSuiza : public TCadenixLectorRecibos
{
public:
    TCadenixNacionalSuiza();
};

// The receipts of the file, each as the texts of its elements in reading order joined by the
// unit separator (a character XML cannot hold); a file that is not well-formed XML throws
// the parser's message.
QStringList RecibosNacionalSuiza(const QString &fichero);
