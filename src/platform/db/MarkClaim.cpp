/*
 * Builds the conditional write for claimRow: the mark takes its new value where the key matches
 * and the mark still equals the value read.
 */
#include "MarkClaim.h"

#include "ClaimRow.h"
#include "Database.h"
#include "Errors.h"

#include <QRegularExpression>

namespace db {

namespace {

const QString &nombreValido(const QString &nombre)
{
    // Names cannot be bound as parameters and go into the SQL text itself, so an empty name, "a.b"
    // or one with a space throws.
    static const QRegularExpression valido(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!valido.match(nombre).hasMatch())
        throw Error(QStringLiteral("Nombre de tabla o campo no válido: %1").arg(nombre));
    return nombre;
}

} // namespace

bool claimMark(Database &db, const MarkClaim &c)
{
    if (!db.inTransaction())
        throw Error(QStringLiteral("Una marca solo se toma dentro de una transacción."));
    const QString &marca = nombreValido(c.markColumn);
    return claimRow(db, nombreValido(c.table), marca + QStringLiteral(" = :nueva"),
                    nombreValido(c.keyColumn) + QStringLiteral(" = :clave AND ") + marca +
                        QStringLiteral(" = :leida"),
                    {{QStringLiteral(":nueva"), c.newValue},
                     {QStringLiteral(":clave"), c.key},
                     {QStringLiteral(":leida"), c.whileValue}});
}

} // namespace db
