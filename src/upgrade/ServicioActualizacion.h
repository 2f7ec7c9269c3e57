#pragma once
// The update service's protocol, spoken by the main program (whether an update exists) and by
// the updater (which downloads and installs it): the identity file, the availability command,
// the update query and its reply in comma text, the download notice, and where an update's
// files lie on the service's FTP server.

#include "platform/net/Transfer.h"

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace sys {
class IniFile;
}

// The identity texts that prove the right service answers (the identity file's body and the
// availability command's answer).
inline constexpr char kIdentidadFichero[] = "VK5S";
inline constexpr char kIdentidadServicio[] = "Kestovanda-Vek5!";

// Where the service is, from section [Actualizacion] of the installation's settings file:
// ServidorHttp (scheme and host, no trailing slash), ServidorFtp and PuertoFtp. Without
// ServidorHttp there is no service to ask. The key that signs the packages is not among them:
// it is built into the updater, so a service named here can offer only what the publisher
// signed.
struct TServicioActualizacion
{
    QString BaseHttp;
    QString HostFtp;
    int PuertoFtp = 21;

    QString FicheroIdentidad() const { return BaseHttp + QStringLiteral("/SrvVek5.txt"); }
    QString DireccionComandos() const
    {
        return BaseHttp + QStringLiteral("/isapi/srvvek5.dll/Vek5");
    }
    bool Configurado() const { return !BaseHttp.isEmpty(); }
};
TServicioActualizacion LeeServicioActualizacion(const sys::IniFile &ini);

// A reply that is not the update information (a field that should be a whole number, or too
// few fields).
class ERespuestaActualizacion : public std::runtime_error
{
public:
    explicit ERespuestaActualizacion(const QString &texto) : std::runtime_error(texto.toStdString())
    {
    }
};

// The update information (reply to the update query), fields 0 to 9.
struct RespuestaActualizacion
{
    int VersionMinima = 0; // lowest updater version that can install it
    int Campo1 = 0, Campo2 = 0;
    QString Numero;     // "0": none; otherwise the update's FTP folder
    QString Version;    // label shown and recorded
    QString Disponible; // "0": announced, not yet available
    QString Fecha, Hora;
    QString UsuarioFtp, ClaveFtp; // unscrambled
};

// Comma text: fields split at commas and at blanks and control characters outside double
// quotes; within quotes "" stands for one quote.
QStringList TextoComas(const QString &texto);

// Reads campos fields (8 for the check, 10 for the updater, which unscrambles 8 and 9) of the
// reply's bytes, single-byte text (Windows-1252) as the service sends it. Throws
// ERespuestaActualizacion.
RespuestaActualizacion LeeRespuestaActualizacion(const QByteArray &respuesta, int campos);

// What identifies the installation to the service.
struct TInstalacionActualizable
{
    int Aplicacion = 0; // product number
    QString Nombre;     // application name
    QString VersionInstalada;
};

// The update query's and the download notice's addresses; their values go in single-byte text
// (Windows-1252), as the service reads them.
QString DireccionConsulta(const TServicioActualizacion &s, const TInstalacionActualizable &i);
QString DireccionAvisoDescarga(const TServicioActualizacion &s, const TInstalacionActualizable &i,
                               const QString &numero);

// True when the system does not say it is offline (an unknown state counts as connected).
bool HayConexionInternet();
