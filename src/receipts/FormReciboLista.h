#pragma once
// The browse window of receipts ("Recibos"): seven search modes, the saved receipt filters on
// the rows held, printing of the listed receipts and the jumps to the policy, its claims,
// client management, the collections batch and the insurer settlement.

#include "ui/FormVenLista.h"

const DeclaracionLista &DeclaracionReciboLista();
// Opens the list, or brings the open one to the front.
TFormVenLista *AbreReciboLista();
