#pragma once
// The file of a communications-register document.

#include <QString>

// Its name in DirRegCom: the eight-digit number and ".docx", as the merged-document sender
// saves it; the register window and the row's deletion read the same name.
QString NombreDocumentoRegCom(int ndoc);
