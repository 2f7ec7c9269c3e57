#pragma once
// The list windows of clients and insured objects (searched by words over their names and
// addresses, or by number, date, state or kind).

#include "ui/FormVenLista.h"

const DeclaracionLista &DeclaracionClienteLista();
const DeclaracionLista &DeclaracionPatrimonioLista();
