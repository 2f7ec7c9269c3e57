#pragma once
// Rules of the correspondence batches that need no window: recipients added with a copy of
// the client's name, address and contact data, that copy refreshed, the bulk removals and
// marks of the batch window, a new batch, and the list filter of the batch window.

#include <QDate>
#include <QString>

// Adds one recipient to the batch (medium "C", not sent) with the client's data as they are
// now; a client that does not exist gives a row with its code and empty data. Answers the
// new row's Codigo.
int AnadeClienteCorrespondencia(int lote, int cliente, int poliza = 0, int recibo = 0,
                                int siniestro = 0);

// Overwrites the copied data of every row of the batch whose client still exists with the
// client's main address and contact data. Answers the rows refreshed.
int ActualizaClientesCorrespondencia(int lote);

// The row's street type, address, postal code, town and province from the client's postal
// address (correo) or main address. Town and province keep their old value when their code
// is not found; the country is not touched. False when the client does not exist.
bool DireccionClienteCorrespondencia(int fila, bool correo);

// Deletes the batch's rows whose client already has an earlier row (batch and client order,
// the first row of each client kept); rows without a client are never duplicates. Answers
// the rows deleted.
int ExcluyeDuplicadosCorrespondencia(int lote);
// Deletes the batch's rows without a mobile; answers the rows deleted.
int ExcluyeSinMovilCorrespondencia(int lote);
// Deletes every row of the batch; answers the rows deleted.
int ExcluyeTodosCorrespondencia(int lote);
// Marks every row of the batch not yet sent as sent; answers the rows marked.
int MarcaEnviadosCorrespondencia(int lote);
// Deletes the batch and its rows in one unit of work.
void EliminaCorrespondencia(int lote);

// A new pending batch dated today with the last number + 1 (1 in an empty table); answers
// its number.
int NuevaCorrespondencia(const QString &titulo);

// "1 Cliente", "n Clientes", empty for none.
QString TextoNumeroClientes(int n);

// The batch list's filter from its four edits: a code that is not a whole number and a date
// that is not valid are left out. Empty when no part applies.
QString FiltroListaCorrespondencia(const QString &desde, const QString &hasta,
                                   const QString &fechaDesde, const QString &fechaHasta);

// The display text of a recipient's medium ("Correo postal", "Fax", ...; empty when unknown).
QString TextoMedioCorrespondencia(const QString &medio);
