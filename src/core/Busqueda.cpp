#include "core/Busqueda.h"

#include "core/Dominio.h"
#include "platform/db/Dialect.h"
#include "platform/db/SqlHelpers.h"

#include <QHash>

#include <algorithm>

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

QString ColumnaPalabras(db::Dialect d, const QString &expr)
{
    // SQLite: an ASCII text (as many characters as bytes) has nothing to fold but its case,
    // one call of the three.
    if (d == db::Dialect::SQLite)
        return QStringLiteral(
                   "CASE WHEN length(%1) = length(CAST(%1 AS BLOB)) THEN UPPER(%1) ELSE %2 END")
            .arg(expr, ColumnaBusqueda(expr));
    // The letters the fold changes, as a class: a text without any is its own fold.
    static const QString cambiadas = [] {
        QString s;
        for (char16_t c = 0x80; c < 0xD800; ++c)
            if (db::foldAccents(QString(QChar(c))) != QString(QChar(c)))
                s += QChar(c);
        return s;
    }();
    return QStringLiteral("UPPER(LOWER(CASE WHEN %1 ~ '[%2]' THEN %3 ELSE %1 END))")
        .arg(expr, cambiadas, db::sql::foldAccents(expr));
}

namespace {

// "e starts with t" as a range by code point: from t to below t with its last character one
// higher.
QString empiezaPor(const QString &e, const QString &t, db::Params &params, const QString &nombre)
{
    const QString desde = nombre + QStringLiteral("_d"), hasta = nombre + QStringLiteral("_h");
    params.append({desde, t});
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

// SQLite has no function that reverses a text: its index on the end of a number keeps that
// many last characters, last first (the width of the numbers searched so).
constexpr int kLargoFinal = 18;

// By characters, as the databases reverse.
QString alReves(QList<uint> cp)
{
    std::reverse(cp.begin(), cp.end());
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(cp.constData()), cp.size());
}

} // namespace

QString EmpiezaPorBusqueda(db::Dialect d, const QString &expr, const QString &texto,
                           db::Params &params, const QString &nombre)
{
    return empiezaPor(porCodigo(d, ColumnaBusqueda(expr)), TextoBusqueda(texto), params, nombre);
}

QString EmpiezaPorMayusculas(db::Dialect d, const QString &columna, const QString &texto,
                             db::Params &params, const QString &nombre)
{
    const QString rango = empiezaPor(porCodigo(d, QStringLiteral("UPPER(%1)").arg(columna)),
                                     texto.toUpper(), params, nombre);
    if (d != db::Dialect::SQLite)
        return rango;
    // SQLite does not know that a function of a null is null: without a plain test of the
    // column first it keeps an outer join to the column's table as written and reads the
    // whole main table, never the index.
    return QStringLiteral("(%1 IS NOT NULL AND %2)").arg(columna, rango);
}

QString FinalBusqueda(db::Dialect d, const QString &campo)
{
    // Made once per column: a look-up by the end of a number sends it twice, and on SQLite
    // making its pieces again cost more than the look-up itself.
    thread_local QHash<QString, QString> hechas[2];
    QHash<QString, QString> &h = hechas[d == db::Dialect::PostgreSQL ? 1 : 0];
    if (const auto it = h.constFind(campo); it != h.constEnd())
        return *it;
    QString final;
    if (d == db::Dialect::PostgreSQL) {
        final = QStringLiteral("reverse(%1) COLLATE \"C\"").arg(campo);
    } else {
        QStringList partes;
        for (int i = 1; i <= kLargoFinal; ++i)
            partes << QStringLiteral("substr(%1, -%2, 1)").arg(campo).arg(i);
        final = partes.join(QStringLiteral(" || "));
    }
    if (h.size() >= 64) // the columns are the program's own: a handful
        h.clear();
    h.insert(campo, final);
    return final;
}

QString TerminaEnBusqueda(db::Dialect d, const QString &campo, const QString &texto,
                          db::Params &params, const QString &nombre)
{
    const QList<uint> cp = texto.toUcs4();
    if (d == db::Dialect::PostgreSQL || cp.size() <= kLargoFinal)
        return empiezaPor(FinalBusqueda(d, campo), alReves(cp), params, nombre);
    // Longer than the index keeps: the index finds its last characters, the rest is compared.
    const QString todo = nombre + QStringLiteral("_t");
    params.append({todo, texto});
    return QStringLiteral("(%1 AND substr(%2, -%3) = :%4)")
        .arg(empiezaPor(FinalBusqueda(d, campo), alReves(cp.last(kLargoFinal)), params, nombre),
             campo)
        .arg(cp.size())
        .arg(todo);
}

QString IgualBusqueda(db::Dialect d, const QString &expr, const QString &texto, db::Params &params,
                      const QString &nombre)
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
    const db::Dialect d = base.dialect();
    const QString esquema = base.schemaName();
    // Index names go with the schema in SQLite, the table's in PostgreSQL; PostgreSQL compares
    // the folded texts by code point, as the searches' ranges do. `delante` are the plain
    // columns before the folded one.
    auto crea = [&](const Indice &i, const char *sufijo, const QString &delante,
                    const QString &sqlite, const QString &postgres) {
        const QString tabla = QString::fromLatin1(i.tabla);
        const QString nombre =
            tabla + QLatin1Char('_') + QString::fromLatin1(i.campo) + QLatin1String(sufijo);
        base.exec(d == db::Dialect::SQLite
                      ? QStringLiteral("CREATE INDEX IF NOT EXISTS %1.%2 ON %3 (%4%5)")
                            .arg(esquema, nombre, tabla, delante, sqlite)
                      : QStringLiteral("CREATE INDEX IF NOT EXISTS %2 ON %1.%3 (%4(%5) COLLATE "
                                       "\"C\")")
                            .arg(esquema, nombre, tabla, delante, postgres));
    };
    static const Indice indices[] = {
        {"Siniestr", "SinCia"}, {"Siniestr", "MatRef"}, {"Poliza", "Poliza"}};
    for (const Indice &i : indices) {
        const QString columna = ColumnaBusqueda(QString::fromLatin1(i.campo));
        crea(i, "Bus", QString(), columna, columna);
    }
    // The plate or reference the policy list searches by its start in upper case, and the
    // policy's number the search pickers and the receipt list search so.
    static const Indice mayusculas[] = {{"Patrimo", "MatRef"}, {"Poliza", "Poliza"}};
    for (const Indice &i : mayusculas) {
        const QString mayus = QStringLiteral("UPPER(%1)").arg(QString::fromLatin1(i.campo));
        crea(i, "May", QString(), mayus, mayus);
    }
    // The numbers the import's checks find by their end, within the insurer.
    static const Indice finales[] = {{"Poliza", "Poliza"}, {"Recibo", "RecCia"}};
    for (const Indice &i : finales) {
        const QString campo = QString::fromLatin1(i.campo);
        crea(i, "Fin", QStringLiteral("Compania, "), FinalBusqueda(d, campo),
             QStringLiteral("reverse(%1)").arg(campo));
    }
}
