/*
 * Moves policies on to their next receipt period, one transaction per policy. The claim compares
 * the stored due date with the one read, and only then is the record held and updated. The update
 * itself moves that date, so once it has changed a later claim with the old date fails.
 */
#include "receipts/RenovacionCartera.h"

#include "core/Fechas.h"
#include "platform/db/Database.h"
#include "platform/db/GroupedWrite.h"
#include "platform/db/MarkClaim.h"

QDate VencimientoRenovado(QChar forPago, const QDate &vto)
{
    const int meses = MesesPeriodicidad(forPago);
    if (!vto.isValid() || meses == 0)
        return vto;
    // Counting from the first of the month keeps addMonths from shortening the day by its own
    // rule, which gives 29 February in leap years. 31 January 2024 with "M" reaches 1 February,
    // day 31 does not exist there, and the result is 28 February.
    const QDate primero = QDate(vto.year(), vto.month(), 1).addMonths(meses);
    QDate d(primero.year(), primero.month(), vto.day());
    if (!d.isValid())
        d = QDate(primero.year(), primero.month(), primero.month() == 2 ? 28 : 30);
    return d;
}

bool TomaPolizaCartera(db::Database &base, int codigo, const QDate &vtoLeido)
{
    return db::claimMark(base, {QStringLiteral("Poliza"), QStringLiteral("Codigo"), codigo,
                                QStringLiteral("VtoRecibo"), vtoLeido, vtoLeido});
}

ResultadoCartera IntroAutoCartera(db::Database &base, const QVector<PolizaCartera> &seleccion)
{
    ResultadoCartera res;
    for (const PolizaCartera &p : seleccion) {
        {
            db::Transaction t(base);
            if (!TomaPolizaCartera(base, p.codigo, p.vto)) {
                ++res.ajenas;
                continue;
            }
            // Not while a window of another session edits it.
            const db::HeldRecord renovando(base, QStringLiteral("Poliza"),
                                           QString::number(p.codigo));
            base.exec(QStringLiteral("UPDATE Poliza SET EfeRecibo = :efe, VtoRecibo = :vto, "
                                     "GenRec = :gen, RecCia = NULL WHERE Codigo = :c"),
                      {{QStringLiteral(":efe"), p.vto},
                       {QStringLiteral(":vto"), VencimientoRenovado(p.forPago, p.vto)},
                       {QStringLiteral(":gen"), true},
                       {QStringLiteral(":c"), p.codigo}});
            t.commit();
        }
        ++res.renovadas;
    }
    return res;
}
