#pragma once
// Postings of the bank remittances: the collection of a remittance ("SCB") and the return of
// one of its charges ("SDB"). Both write a fresh entry after deleting the old one; like the
// other postings they answer true for failure, after the message was shown.

#include "platform/sys/Money.h"

#include <QDate>
#include <QString>

class TDCnt;

// The remittance's entry from its stored row: the bank debits the collected and returned
// charges net of the remittance's charges, each receipt's sub-agent is credited.
[[nodiscard]] bool ContabilizaRemesa(TDCnt &cnt, int Remesa);
// The same with the remittance's charge date, bank sub-account and charges given (a save
// posts what it is about to write).
[[nodiscard]] bool ContabilizaRemesa(TDCnt &cnt, int Remesa, const QDate &Imputa,
                                     const QString &Cta, Money Gasto);

// A returned charge: the sub-agent and the charges' expense account are debited, the bank
// credited with both.
[[nodiscard]] bool ContabilizaRemesaDevuelta(TDCnt &cnt, int Detalle, int SubAgente,
                                             const QString &Concepto, const QString &Cuenta,
                                             const QDate &Fecha, Money Importe, Money Gasto);

// The bank charges' expense sub-account of a bank sub-account: "626" in place of its first
// three characters.
QString CuentaGastosBanco(const QString &cuentaBanco);
