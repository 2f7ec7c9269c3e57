#pragma once
// The automatic portfolio renewal ("Intro auto") without widgets: each policy of a selection
// gets its next receipt period (its due date moved one payment period on, the old due date
// its effect) and is marked for generation, its insurer's receipt number cleared, amounts
// unchanged. The due date the selection read is the policy's mark: each policy's unit moves
// it only when it still holds that date, so that two workstations renewing the same
// selection at once renew each policy once.

#include <QChar>
#include <QDate>
#include <QVector>

namespace db {
class Database;
}

// The due date of the next receipt: vto moved forward one payment period ("A" a year, "S"
// six months, "C" four, "T" three, "B" two, "M" one); other codes leave it. A day missing in
// the target month becomes 28 in February and 30 in any other month.
QDate VencimientoRenovado(QChar forPago, const QDate &vto);

// A policy of the selection as it was read.
struct PolizaCartera
{
    int codigo = 0;
    QDate vto;     // VtoRecibo
    QChar forPago; // ForPago
};

struct ResultadoCartera
{
    int renovadas = 0;
    int ajenas = 0; // found renewed by another workstation meanwhile: left alone
};

// Whether the policy is still as the selection read it, taken for the transaction in progress
// (its row locked on PostgreSQL): false when another workstation renewed it since.
bool TomaPolizaCartera(db::Database &base, int codigo, const QDate &vtoLeido);

// Renews every policy of the selection, each in a unit of its own; a policy another session
// holds for editing stops the run with db::RecordLocked (the units before it stay).
ResultadoCartera IntroAutoCartera(db::Database &base, const QVector<PolizaCartera> &seleccion);
