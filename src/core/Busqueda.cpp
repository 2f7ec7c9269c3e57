#include "core/Busqueda.h"

#include "core/Dominio.h"
#include "platform/db/Dialect.h"
#include "platform/db/SqlHelpers.h"

namespace {

// PostgreSQL compares in the server's collation unless told: by code point, as its index.
QString porCodigo(db::Dialect d, const QString &expr)
{
    return d == db::Dialect::PostgreSQL ? expr + QStringLiteral(" COLLATE \"C\"") : expr;
}

} // namespace

QString TextoBusqueda(const QString &texto)
{
    return db::foldAccents(MayusculasSinAcentos(texto));
}

QString ColumnaBusqueda(const QString &expr)
{
    return QStringLiteral("UPPER(LOWER(%1))").arg(db::sql::foldAccents(expr));
}

QString EmpiezaPorBusqueda(db::Dialect d, const QString &expr, const QString &texto,
                           db::Params &params, const QString &nombre)
{
    const QString e = porCodigo(d, ColumnaBusqueda(expr));
    const QString desde = nombre + QStringLiteral("_d"), hasta = nombre + QStringLiteral("_h");
    const QString t = TextoBusqueda(texto);
    params.append({desde, t});
    // Below the text with its last character one higher: every text that starts with it.
    QList<uint> cp = t.toUcs4();
    while (!cp.isEmpty() && cp.last() >= 0x10FFFF)
        cp.removeLast();
    if (cp.isEmpty())
        return QStringLiteral("%1 >= :%2").arg(e, desde);
    cp.last() = cp.last() + 1 == 0xD800 ? 0xE000 : cp.last() + 1;
    params.append(
        {hasta, QString::fromUcs4(reinterpret_cast<const char32_t *>(cp.constData()), cp.size())});
    return QStringLiteral("(%1 >= :%2 AND %1 < :%3)").arg(e, desde, hasta);
}

QString IgualBusqueda(db::Dialect d, const QString &expr, const QString &texto,
                      db::Params &params, const QString &nombre)
{
    params.append({nombre, TextoBusqueda(texto)});
    return porCodigo(d, ColumnaBusqueda(expr)) + QStringLiteral(" = :") + nombre;
}

void CreaIndicesBusqueda(db::Database &base)
{
    struct Indice
    {
        const char *tabla, *campo;
    };
    static const Indice indices[] = {
        {"Siniestr", "SinCia"}, {"Siniestr", "MatRef"}, {"Poliza", "Poliza"}};
    const db::Dialect d = base.dialect();
    const QString esquema = base.schemaName();
    for (const Indice &i : indices) {
        const QString tabla = QString::fromLatin1(i.tabla), campo = QString::fromLatin1(i.campo);
        const QString nombre = tabla + QLatin1Char('_') + campo + QStringLiteral("Bus");
        // Index names go with the schema in SQLite, the table's in PostgreSQL.
        const QString columna = ColumnaBusqueda(campo);
        base.exec(d == db::Dialect::SQLite
                      ? QStringLiteral("CREATE INDEX IF NOT EXISTS %1.%2 ON %3 (%4)")
                            .arg(esquema, nombre, tabla, columna)
                      : QStringLiteral("CREATE INDEX IF NOT EXISTS %2 ON %1.%3 ((%4) COLLATE "
                                       "\"C\")")
                            .arg(esquema, nombre, tabla, columna));
    }
}
