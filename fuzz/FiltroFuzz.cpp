// Filter texts typed by users: parsed, bound to a small table, evaluated in memory and written
// as SQL.

#include "platform/db/Dataset.h"
#include "platform/db/Errors.h"
#include "platform/db/FilterExpr.h"

#include <QStringList>
#include <cstddef>
#include <cstdint>

// Takes the input as UTF-8 filter text, parses it, binds its column names to positions in a
// five-column table, matches it against two rows and turns it into PostgreSQL SQL. A db::Error
// from any step is a normal end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *datos, size_t n)
{
    static const QStringList nombres = {"Codigo", "Estado", "Aux", "Importe", "Fecha"};
    // Kept in the order of nombres, since the position found there also indexes this array.
    static const db::FieldType tipos[] = {db::FieldType::Integer, db::FieldType::String,
                                          db::FieldType::Boolean, db::FieldType::Currency,
                                          db::FieldType::Date};
    const QString texto = QString::fromUtf8(reinterpret_cast<const char *>(datos), qsizetype(n));
    try {
        auto e = db::FilterExpr::parse(texto);
        e->bind([](const QString &c) { return int(nombres.indexOf(c, 0)); },
                [](int i) { return tipos[i]; });
        // One value per column, again in the order of nombres. The second match runs on five null
        // values instead.
        const QVector<QVariant> fila = {12, QStringLiteral("A"), true, 0.01, QDate(2024, 1, 31)};
        (void)e->matches(fila, db::FilterNone);
        (void)e->matches(QVector<QVariant>(5), db::FilterCaseInsensitive);
        QString where;
        db::Params params;
        (void)e->toSql(
            db::Dialect::PostgreSQL, db::FilterNone, [](int i) { return nombres.at(i); }, &where,
            &params);
    } catch (const db::Error &) {
    }
    return 0;
}
