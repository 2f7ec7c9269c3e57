#pragma once
// The fixture of the installation tests: an installation whose program file is at the old
// version, its data directory on SQLite or PostgreSQL (named in its settings file, as an
// office's is), and the key that signs its packages.

#include "Paquete.h"

#include "platform/sys/IniFile.h"
#include "support/AppTest.h"
#include "updater/Instalacion.h"

#include <QTemporaryDir>

namespace test {

class InstalacionPrueba : public AppTest
{
protected:
    QTemporaryDir app;
    Claves claves;
    TContextoActualizador contexto;
    const QByteArray viejo = "programa 8.34";
    const QByteArray nuevo = "programa 8.42";

    void SetUp() override
    {
        AppTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        contexto = {1001, "Tramonta", app.path(), dirDatos()};
        QDir().mkpath(contexto.DirDocumentos());
        Escribe(app.filePath("Tramonta"), viejo);
        if (GetParam() == db::Dialect::PostgreSQL) {
            sys::IniFile ini(contexto.Ini());
            ini.writeString("BaseDatos", "Tipo", "PostgreSQL");
            ini.writeString("BaseDatos", "Conexion", m_env->location().connection);
            ini.writeString("BaseDatos", "Esquema", m_env->location().schema);
        }
    }
};

} // namespace test
