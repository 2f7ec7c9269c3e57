#include "Errors.h"

namespace db {

Error::Error(const QString &message) : std::runtime_error(message.toStdString()), m_message(message)
{
}

SqlError::SqlError(const QString &message, const QString &sql, const QString &nativeCode)
    : Error(message), m_sql(sql), m_nativeCode(nativeCode)
{
}

RecordLocked::RecordLocked(const QString &table, const QString &key, const QString &user)
    : Error(QStringLiteral("Registro ya bloqueado por: ") + user), m_table(table), m_key(key),
      m_user(user)
{
}

RecordLockedBySelf::RecordLockedBySelf(const QString &table, const QString &key)
    : Error(QStringLiteral("Registro bloqueado.")), m_table(table), m_key(key)
{
}

DamagedIndex::DamagedIndex(const QString &message, const QString &sql, const QString &nativeCode,
                           const QString &table)
    : SqlError(message, sql, nativeCode), m_table(table)
{
}

Busy::Busy(const QString &sql, const QString &nativeCode, const QString &table)
    : SqlError(table.isEmpty()
                   ? QStringLiteral("La base de datos está ocupada por otro usuario. Inténtelo "
                                    "de nuevo dentro de unos momentos.")
                   : QStringLiteral("La tabla %1 está ocupada por otro usuario. Inténtelo de "
                                    "nuevo dentro de unos momentos.")
                         .arg(table),
               sql, nativeCode),
      m_table(table)
{
}

} // namespace db
