#pragma once
// The browse window of proposals and policies ("Pólizas"): eleven search criteria, the
// insured-person views, the saved policy filters on the rows held, printing of the listed
// policies and the jumps to receipts, claims and client management.

#include "ui/FormVenLista.h"

const DeclaracionLista &DeclaracionPolizaLista();
// Opens the list, or brings the open one to the front.
TFormVenLista *AbrePolizaLista();
// The list searching every policy of a registration or reference (the policy window's
// search): criterion "Matrícula/Referencia" with the text, as the user would run it.
TFormVenLista *BuscaPolizasMatRef(const QString &matRef);
