#pragma once
// The program's data for the benchmarks that run its windows and engines: a data directory
// made as a new installation in a folder, and a TDApp connected to it as the global DApp
// (cleared again when it goes), with no user and no permissions set.

#include "ComunBench.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Permisos.h"
#include "core/PreparaDatos.h"
#include "core/inicio/NuevaInstalacion.h"

#include <QDir>

namespace bench {

class AppBench
{
public:
    AppBench(const db::Location &datos, const db::Location &privado, const QString &dir)
    {
        QDir().mkpath(dir + QStringLiteral("/Datos"));
        DatosInstalacion instalacion;
        instalacion.clave = QStringLiteral("clave");
        EscribeConfiguracionInicial(dir + QStringLiteral("/Datos/Tramonta.ini"), instalacion);
        DirDatos = dir + QStringLiteral("/Datos");
        DirPrivado = dir + QStringLiteral("/Privado");
        QDir().mkpath(DirPrivado);
        DApp = &app;
        if (!app.ConectaA(datos, privado))
            falla("No se pudo conectar.");
        PreparaDatos(app.Base());
        LimpiaPermisos();
        UsuarioActual = 0;
    }
    ~AppBench() { DApp = nullptr; }
    AppBench(const AppBench &) = delete;
    AppBench &operator=(const AppBench &) = delete;

    TDApp app;
};

} // namespace bench
