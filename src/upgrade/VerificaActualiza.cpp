/*
 * Runs the update check inside a constructor and leaves its outcome in public fields. A lambda
 * registered during static initialisation builds the object when asked and copies those fields
 * out. The constructor queries the service only if one is configured and the system does not
 * report itself offline.
 */
#include "VerificaActualiza.h"

#include "core/Configuracion.h"
#include "core/RegistroAsistente.h"
#include "platform/net/Errors.h"
#include "platform/sys/Formats.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/HourglassGuard.h"

#include <QDate>

TVerificaActualiza::TVerificaActualiza()
    : TVerificaActualiza(LeeServicioActualizacion(sys::IniFile(ArchivoConfiguracion())))
{
}

TVerificaActualiza::TVerificaActualiza(const TServicioActualizacion &servicio)
    : m_servicio(servicio)
{
    // The requests run while the object is being built, so these limits must be set before
    // ConsultaServidor uses them.
    m_clienteHttp.connectTimeoutSeconds = 10;
    m_clienteHttp.timeoutSeconds = 30;
    if (m_servicio.Configurado() && HayConexion())
        ConsultaServidor();
}

bool TVerificaActualiza::HayConexion()
{
    ui::HourglassGuard reloj;
    return HayConexionInternet();
}

bool TVerificaActualiza::ConsultaServidor()
{
    QByteArray respuesta;
    {
        ui::HourglassGuard reloj;
        try {
            // The identity must match byte for byte before the second request, so a server that
            // answers anything else is not sent the installation's details.
            if (net::httpGet(m_servicio.DireccionComandos() + QStringLiteral("?Cmd=Vek5"),
                             m_clienteHttp) != QByteArray(kIdentidadServicio))
                return false;
            respuesta = net::httpGet(
                DireccionConsulta(m_servicio, {1001, TituloAplicacion, VersionAplicacion}),
                m_clienteHttp);
        } catch (const net::Error &) {
            return false;
        }
    }
    if (respuesta.isEmpty())
        return false;
    // Parsed outside the try, so a malformed reply reaches the caller as an exception and leaves
    // the reminder date untouched. A well-formed one moves it to tomorrow even when no update is
    // offered.
    const RespuestaActualizacion r = LeeRespuestaActualizacion(respuesta, 8);
    // Read back by LeeConfiguracion at the next start, so it goes where that reads.
    sys::IniFile(ArchivoConfiguracion())
        .writeString(QStringLiteral("Configuracion"), QStringLiteral("RecordarActualizacion"),
                     sys::formatDate(QDate::currentDate().addDays(1)));
    if (r.Version == QLatin1String("0")) {
        Disponible = false;
        return false;
    }
    if (r.Disponible == QLatin1String("0"))
        return false;
    Disponible = true;
    Version = r.Version;
    Cuando = r.Fecha + QLatin1Char(' ') + r.Hora;
    return true;
}

void RegistraVerificaActualiza()
{
    RegistraComprobacionActualizacion([](QString *version, QString *cuando) {
        TVerificaActualiza v;
        *version = v.Version;
        *cuando = v.Cuando;
        return v.Disponible;
    });
}

namespace {
const bool registrada = (RegistraVerificaActualiza(), true);
}
