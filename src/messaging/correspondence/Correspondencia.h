#pragma once
// Rules of the correspondence batches that need no window.

// Deletes the batch's rows whose client already has an earlier row (batch and client order,
// the first row of each client kept); rows without a client are never duplicates. Answers
// the rows deleted.
int ExcluyeDuplicadosCorrespondencia(int batch);
