#pragma once
// The rules of the collections, cancellations and commissions batch that need no window:
// the fixed cycle of situations that the space bar steps a receipt through, the insurer
// side's collected date, the motives of a cancellation, and the SQL of the global query
// (its fixed conditions and the consultation's condition lines).

#include "core/Configuracion.h"
#include "platform/sys/Money.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace db {
class Database;
}

// The situations and situation dates of a receipt's three sides; an empty situation is a
// side that does not apply.
struct LadosRecibo
{
    QString sitA, sitS, sitC;
    QDate fSitA, fSitS, fSitC;
};

// The dates the cycle gives: today, the receipt's charge date (FecCargo) and the insurer
// side's collected date (FechaCobroCompania).
struct FechasCiclo
{
    QDate hoy, cargo, cobrado;
};

// Moves the sides to the next situation of the cycle by the first rule that matches their
// situations and answers that rule (1 to 18). A side moved to "P" takes the charge date;
// every other change the date its rule names. Settled ("L", "B") and empty sides are never
// changed.
int SiguienteSituacion(LadosRecibo &lados, const FechasCiclo &fechas);

// The insurer side's collected date: the later of today and the effect date plus the
// insurer's settlement days; today when the insurer is unknown (no liqDia).
QDate FechaCobroCompania(const QDate &hoy, const QDate &efecto, std::optional<int> liqDia);
// The same, looking the insurer's LiqDia up.
QDate FechaCobroCompania(db::Database &base, int compania, const QDate &efecto,
                         const QDate &hoy = QDate::currentDate());

// The motives a cancellation of the batch may carry, "Texto=código" in the order offered.
QStringList MotivosCobAnu();

// The criteria of the consultation dialog. Dates are complete SQL literals (quotes
// included) as the date frames give them, empty when not set; codes 0 and situations ""
// mean no condition.
struct CriteriosConsultaCobAnu
{
    QString efectoDe, efectoA, vtoDe, vtoA, cargoDe, cargoA;
    int formaCobro = 0; // 0 "Todo", 1 "Cobro manual", 2 "Cobro compañía"
    int producto = 0, compania = 0, proveedor = 0;
    QString fSitADe, fSitAA, sitA;
    int subagente = 0; // sub-agent or collector
    QString fSitSDe, fSitSA, sitS;
};

// The consultation's condition lines, in the order the global query appends them. The
// sub-agent criteria match on the sub-agent side or on the collector side.
QStringList LineasConsultaCobAnu(const CriteriosConsultaCobAnu &c);

// The global query with the consultation's lines: receipts with a policy, without a
// settled side (an empty side counts as neither "L" nor "B"), not collected by the bank
// alone, without advances, payments on account or remittance collections; by policy.
QString SqlConsultaGlobalCobAnu(const QStringList &lineas);

// One side's commission and withholding as the commissions dialog edits them.
struct ComisionLado
{
    double por = 0, ret = 0; // percentages
    Money com, ir;           // commission and withheld amount, stored euros
};
enum class CampoComision { Por, Com, Ret, IR };

// Recomputes a side after the user changed one of its four values, on the commission base
// (stored euros), in the working currency: a percentage gives the commission, a commission
// gives the percentage, and the withholding follows the commission; a withheld amount
// gives the withholding percentage. A zero base or commission gives 0.
void RecalculaComision(ComisionLado &lado, CampoComision cambiado, Money base,
                       bool pesetas = MonedaPesetas);
