#pragma once
// Keeping a policy consistent with its receipts: the policy's current period and annual
// amounts taken from its latest periodic receipt, and the test that a receipt's period does
// not overlap another periodic receipt of the same policy.

#include "platform/sys/Money.h"

#include <QDate>
#include <QString>
#include <QVector>

namespace db {
class Database;
}

// Annualisation factor of a payment frequency: 1 "A" and "U", 2 "S", 3 "C", 4 "T", 6 "B",
// 12 "M", 0 for anything else.
int FactorAnual(const QString &forPago);

// Copies the period and amounts of the policy's latest periodic receipt (pending, collected
// or settled, with a positive total) into the policy, with the annual amounts derived from
// them. A missing policy, or one without such a receipt, is left as it is. Errors while
// saving the policy (a record locked by another user) propagate.
void ActualizaPrimaAnual(db::Database &base, int poliza);
// The same for many policies in one statement each way, for a batch that holds their locks.
void ActualizaPrimasAnuales(db::Database &base, const QVector<int> &polizas);

// Whether another periodic receipt of the policy (not cancelled, positive total, not single
// payment) covers part of the period [efecto, vto] of the receipt described. Only periodic
// receipts that are not cancelled, have a positive total and are not excluded are tested;
// periods that only touch do not overlap. The receipt may be unsaved (code 0).
bool ExisteReciboSolapado(db::Database &base, int poliza, int recibo, const QString &tipRec,
                          const QString &sitA, Money total, bool excluirCobertura,
                          const QDate &efecto, const QDate &vto);
