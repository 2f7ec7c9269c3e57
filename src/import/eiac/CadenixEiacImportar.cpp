// The EIAC import passes.

#include "import/eiac/CadenixEiac.h"
#include "platform/db/Errors.h"

bool TCadenixEiac::ImportarPolizas(const QString &, const QString &, const QDate &)
{
    throw db::Error(QStringLiteral("La importación de pólizas EIAC no está disponible."));
}

bool TCadenixEiac::ImportarRecibos(const QString &, const QString &, const QDate &)
{
    throw db::Error(QStringLiteral("La importación de recibos EIAC no está disponible."));
}
