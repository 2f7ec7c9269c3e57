#pragma once
// The tests' data directory names its PostgreSQL server in Tramonta.ini, as an office's does,
// so that what opens the data through the settings file finds the test's schema.

#include "platform/db/Database.h"
#include "platform/sys/IniFile.h"

inline void ApuntaIniABase(const QString &ini, const db::Location &loc)
{
    if (loc.dialect != db::Dialect::PostgreSQL)
        return;
    sys::IniFile f(ini);
    f.writeString(QStringLiteral("BaseDatos"), QStringLiteral("Tipo"),
                  QStringLiteral("PostgreSQL"));
    f.writeString(QStringLiteral("BaseDatos"), QStringLiteral("Conexion"), loc.connection);
    f.writeString(QStringLiteral("BaseDatos"), QStringLiteral("Esquema"), loc.schema);
}
