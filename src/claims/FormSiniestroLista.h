#pragma once
// The claim list window ("Siniestros"): claims found by ten modes and opposing parties by
// six, a saved claim filter on the claims shown, and the claim's policy and holder.

#include "ui/FormVenLista.h"

const DeclaracionLista &DeclaracionSiniestroLista();

// The statement of the claims list, without condition.
QString ConsultaSiniestroLista();
