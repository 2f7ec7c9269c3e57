#pragma once
// The next year's sets of books that a year closing makes before its unit of work: marked
// as the closing's until it commits, so that a closing that never did (the program or the
// workstation stopped in the middle) leaves nothing behind once the program starts again,
// and a rerun of the closing takes them as its own.

#include "core/Ejercicio.h"

// The AA value of a set that a closing made and has not committed yet; the closing's unit
// writes the opening entry's number there.
inline constexpr int kAACierrePendiente = -1;

// CreaEjercicio for a closing: the row carries the mark from the start.
bool CreaEjercicioDeCierre(db::Database &dbseg, int anio, int idTipo, bool libroB);

// Removes the sets a closing made and never committed, unless something was posted in them
// since (those are kept as ordinary sets). Run at start by a workstation alone on the data.
// Answers how many were removed.
int RecuperaCierresInterrumpidos(db::Database &dbseg);
