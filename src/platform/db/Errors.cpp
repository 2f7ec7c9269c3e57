/*
 * Composes the Spanish messages that the data layer's exceptions carry up to the windows.
 * Constructors either accept a finished message or build one from the table, user or server state
 * they are given, and hand it down the base classes to Error. The raw parts stay in members of
 * their own, so a caller can use a table or user name without taking the sentence apart.
 */
#include "Errors.h"
#include "ExclusiveHold.h"

namespace db {

// The text is kept twice: as UTF-8 in runtime_error, so what() works for code that knows only
// std::exception, and as the QString that message() returns.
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

RecordGone::RecordGone(const QString &message, const QString &table, const QString &key)
    : Error(message), m_table(table), m_key(key)
{
}

RecordChanged::RecordChanged(bool deleting, const QString &table, const QString &key)
    : Error(deleting ? QStringLiteral("Otro usuario ha modificado este registro. No se ha "
                                      "eliminado: se muestra tal como está guardado ahora.")
                     : QStringLiteral("Otro usuario ha modificado este registro. Sus cambios no "
                                      "se han guardado.")),
      m_table(table), m_key(key)
{
}

DamagedIndex::DamagedIndex(const QString &message, const QString &sql, const QString &nativeCode,
                           const QString &table)
    : SqlError(message, sql, nativeCode), m_table(table)
{
}

// The base is built before m_table, so the sentence has to come from the parameter. An empty table
// name selects the general text about the whole database.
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

ConnectionLost::ConnectionLost(const QString &serverText, bool stillDown)
    : ConnectionError(
          stillDown
              ? QStringLiteral("El servidor de datos todavía no responde.\n\nLo que estaba "
                               "haciendo no se ha guardado. Vuelva a intentarlo dentro de unos "
                               "momentos.")
              : QStringLiteral("Se ha perdido la conexión con el servidor de datos.\n\nLo que "
                               "estaba haciendo no se ha guardado. Podrá seguir trabajando en "
                               "cuanto el servidor vuelva a responder: entonces repita la "
                               "operación.")),
      m_stillDown(stillDown)
{
    // Set in the body because m_detail belongs to Error, and the constructor inherited by
    // ConnectionError takes only the message.
    m_detail = serverText.trimmed();
}

// A blank user name becomes "otro usuario" in the sentence, while user() still returns the name as
// it was given.
RecordLockLost::RecordLockLost(const QString &table, const QString &key, const QString &user)
    : Error(QStringLiteral("Mientras no había conexión con el servidor de datos, %1 empezó a "
                           "modificar este registro. Sus cambios no se han guardado: cancele la "
                           "edición y vuelva a intentarlo.")
                .arg(user.trimmed().isEmpty() ? QStringLiteral("otro usuario")
                                              : QStringLiteral("el usuario ") + user.trimmed())),
      m_table(table), m_key(key), m_user(user)
{
}

namespace {

// held chooses between the text for an exclusive holder, which asks the user to wait, and the one
// for a session that is merely connected.
QString dataInUseText(const QString &user, const QString &workstation, bool held)
{
    const QString quien = user.trimmed().isEmpty() ? QStringLiteral("otro usuario")
                                                   : QStringLiteral("el usuario ") + user.trimmed();
    const QString equipo =
        workstation.trimmed().isEmpty() ? QStringLiteral("otro equipo") : workstation.trimmed();
    // Both names go into a single arg call, so a user name that happened to contain %2 would not
    // be replaced by the workstation.
    if (held)
        return QStringLiteral("Los datos están en uso exclusivo por %1 en el equipo %2.\n\n"
                              "Espere a que termine su proceso e inténtelo de nuevo.")
            .arg(quien, equipo);
    return QStringLiteral("Los datos están siendo utilizados por %1 en el equipo %2.")
        .arg(quien, equipo);
}

} // namespace

DataInUse::DataInUse(const QString &user, const QString &workstation, bool held)
    : ConnectionError(dataInUseText(user, workstation, held)), m_user(user),
      m_workstation(workstation), m_held(held)
{
}

} // namespace db
