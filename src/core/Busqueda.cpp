#include "core/Busqueda.h"

#include "core/Dominio.h"
#include "platform/db/Dialect.h"
#include "platform/db/SqlHelpers.h"

QString TextoBusqueda(const QString &texto)
{
    return db::foldAccents(MayusculasSinAcentos(texto));
}

QString ColumnaBusqueda(const QString &expr)
{
    return QStringLiteral("UPPER(LOWER(%1))").arg(db::sql::foldAccents(expr));
}
