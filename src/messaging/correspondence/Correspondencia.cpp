#include "messaging/correspondence/Correspondencia.h"

#include "core/DApp.h"
#include "platform/db/Database.h"

int ExcluyeDuplicadosCorrespondencia(int batch)
{
    db::Database &base = DApp->Base();
    db::Transaction t(base);
    const int borradas =
        base.exec(QStringLiteral("DELETE FROM CorDet\n"
                                 "WHERE Cor = :c AND Cliente <> 0 AND EXISTS (\n"
                                 "  SELECT 1 FROM CorDet p\n"
                                 "  WHERE p.Cor = CorDet.Cor AND p.Cliente = CorDet.Cliente\n"
                                 "    AND p.Codigo < CorDet.Codigo)"),
                  {{QStringLiteral("c"), batch}});
    t.commit();
    return borradas;
}
