#pragma once
// The receipt of an insurer file's record, built from the policy row the reader has just
// updated: premium parts, the commissions and withholdings of the insurer, sub-agent and
// collector sides by the import's own rules, posted through TDCnt and committed with its
// entries in one transaction per receipt.

#include "platform/sys/Money.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace db {
class Database;
}
class TDCnt;

class TCreaReciboPoliza
{
public:
    // cnt: the posting module (none: the receipt is written without entries).
    TCreaReciboPoliza(db::Database &base, TDCnt *cnt);

    int codigoMediador; // the broker's own code (CodigoMediador by default)
    QDate hoy = QDate::currentDate();

    struct Resultado
    {
        int recibo = 0; // the new receipt's code; 0 when nothing was written
        QString motivo; // why nothing was written
        // The insurer already held a receipt of the number the policy now carries (an earlier
        // run stored it): nothing was written, the policy's update neither.
        bool yaGrabado = false;
    };

    // tipo: a TipRec letter or empty; cobro: the insurer collects (none: the policy's own
    // CobCia, read inside the transaction); retencion: the insurer side's withholding (0:
    // from the rate). antes runs first inside the receipt's transaction (the reader's update
    // of the policy), so that it commits or rolls back with the receipt; false from it means
    // the policy is gone. Nothing reaches the caller but the result.
    Resultado Crea(int poliza, const QString &tipo, std::optional<bool> cobro, const QDate &cargo,
                   Money retencion, const std::function<bool()> &antes = {});

private:
    db::Database &m_base;
    TDCnt *m_cnt;
};

// The routine as the readers name it, on DApp's data and the posting module DCnt; a receipt
// that cannot be created is rolled back silently.
void CrearReciboDePoliza(int poliza, const QString &tipo, bool cobro, const QDate &cargo,
                         Money retencion);
