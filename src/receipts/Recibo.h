#pragma once
// The premium receipt as every window, report and batch sees it: the code sets of its
// fields and the amounts derived from a stored receipt (net commissions, what each side
// settles, the balance still to collect). Those amounts are never stored.

#include "core/Configuracion.h"
#include "platform/sys/Money.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace db {
class Dataset;
}

// "Texto=código" pairs of the coded receipt fields, in the order the windows offer them.
QStringList ItemsTipRec();      // Producción, Cartera, Suplemento, Extorno
QStringList ItemsForPago();     // Anual ... Único
QStringList ItemsBaseComA();    // Prima, Prima neta, Total (the CA field)
QStringList ItemsBaseComS();    // as CA and "Comisión cía." (the CS field)
QStringList ItemsMotivoAnula(); // the cancellation motives shared with the policies

// A receipt side is settled when its situation is "L" or "B"; nothing of it may change then.
bool SituacionLiquidada(const QString &sit);
// Periodic receipts (production and portfolio) are the ones that cover a period.
bool ReciboPeriodico(const QString &tipRec);

// The amount to collect: premium, bonus, consortium levy, taxes and surcharge added in the
// working currency.
Money TotalRecibo(Money prima, Money bonifica, Money consorcio, Money impuesto, Money recExt,
                  bool pesetas = MonedaPesetas);

// The stored values of a receipt from which its calculated amounts are derived.
struct ImportesRecibo
{
    Money prima, bonifica, total;
    Money comA, ira, comS, irs, comC, irc;
    Money entrega, cobrado;
    QString sitA, sitS, sitC;
    bool hayFecA = false, hayFecS = false, hayFecC = false; // pre-settlement dates set
    bool cobCia = false, cobBan = false;
    int subAgente = 0, cobrador = 0;
};

// The calculated amounts; an empty optional (or text) is shown as a blank, not as 0.
struct CalculadosRecibo
{
    std::optional<Money> primaNeta;
    std::optional<Money> cNetA, cNetS, cNetC;
    std::optional<Money> liqA, liqS, liqC;
    QString caSitA, caSitS, caSitC;
    std::optional<Money> saldo, sumaCobrado;
};

// The one derivation of the calculated amounts. codigoMediador is the broker's own office
// as a sub-agent; pesetas selects the working currency of the arithmetic.
CalculadosRecibo CalculaImportesRecibo(const ImportesRecibo &r, int codigoMediador = CodigoMediador,
                                       bool pesetas = MonedaPesetas);

// Reads the stored values from the current record of a dataset over Recibo (fields that the
// dataset lacks read as empty).
ImportesRecibo LeeImportesRecibo(const db::Dataset &ds);

// Declares the calculated fields PrimaNeta, CNetA, CNetS, CNetC, LiqA, LiqS, LiqC, CASitA,
// CASitS, CASitC, Saldo and SumaCobrado on a dataset over Recibo (before it opens) and fills
// them on every calculation, after any OnCalcFields the dataset already had.
void AnadeCamposCalculadosRecibo(db::Dataset &ds);
// Fills those fields for the current record (for datasets with an OnCalcFields of their own).
void RellenaCamposCalculadosRecibo(db::Dataset &ds);
