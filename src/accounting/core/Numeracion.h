#pragma once
// Entry numbering of a set of books, shared by the posting module and the entry window.

#include "platform/db/Database.h"

// Takes the numbering lock of set `empresa` in its books db for the transaction in progress.
void BloqueaNumeracion(db::Database &db, int empresa);
// The next entry number of the books db of set `empresa`: the highest plus one, 2 in an empty
// set (1 is the opening entry). Call it inside the inserting transaction.
int SiguienteNumeroAsiento(db::Database &db, int empresa);
