#pragma once
// The main program's update check: asks the update service once, when built, whether a new
// version can be installed, and notes in the settings file when to remind the user again.

#include "upgrade/ServicioActualizacion.h"

#include <QString>

class TVerificaActualiza
{
public:
    // Runs the whole check against the service named in the installation's settings file.
    // No connection, a failed request or a wrong identity leaves Disponible false; a reply
    // that is not the update information throws ERespuestaActualizacion.
    TVerificaActualiza();
    explicit TVerificaActualiza(const TServicioActualizacion &servicio);

    bool HayConexion();
    bool ConsultaServidor();

    bool Disponible = false;
    QString Version;
    QString Cuando;

private:
    TServicioActualizacion m_servicio;
    net::TransferOptions m_clienteHttp;
};

// Makes the pending-actions assistant ask the service through TVerificaActualiza.
void RegistraVerificaActualiza();
