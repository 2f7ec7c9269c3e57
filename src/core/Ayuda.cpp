/*
 * Builds the maker's web addresses from the configuration and hands addresses and files to the
 * desktop. The site and the support program's name are read from the ini file at each call, with
 * built-in defaults. Page addresses are the site plus a fixed path, and AbreEnlace opens them,
 * passing anything that turns out to be a local file to AbreFichero, which reports failures.
 */
#include "Ayuda.h"

#include "core/Configuracion.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/Dialogs.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {

QString leeAplicacion(const QString &clave, const QString &porDefecto)
{
    const QString archivo = ArchivoConfiguracion();
    if (!QFileInfo::exists(archivo))
        return porDefecto;
    const QString v = sys::IniFile(archivo).readString(QStringLiteral("Aplicacion"), clave);
    // A key that is missing or left blank counts as not set, so a blank entry cannot produce an
    // empty address.
    return v.isEmpty() ? porDefecto : v;
}

QString codifica(const QString &valor)
{
    // Percent-encoding leaves ASCII only, so the Latin-1 conversion loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(valor));
}

} // namespace

QString WebFabricante()
{
    QString web = leeAplicacion(QStringLiteral("WebFabricante"),
                                QStringLiteral("https://www.kestovanda.es/"));
    // Callers append their path directly, so the site must end in "/" however it was configured.
    if (!web.endsWith(QLatin1Char('/')))
        web += QLatin1Char('/');
    return web;
}

QString ProgramaSoporteRemoto()
{
    // No separator is added here: the result relies on DirPrograma ending in one.
    return DirPrograma +
           leeAplicacion(QStringLiteral("SoporteRemoto"), QStringLiteral("KestovandaSO"));
}

QString DireccionAyuda(const QString &tema)
{
    // The topic goes into the path unencoded, so it must be a plain slug: "clientes" gives
    // "ayuda/clientes/" after the site.
    return WebFabricante() + QStringLiteral("ayuda/") + tema +
           QStringLiteral("/?utm_source=Tramonta&utm_medium=Ayuda&utm_campaign=TramontaWin");
}

QString DireccionPaginaAyuda(const QString &accion)
{
    QString camino;
    // Only the suggestions page carries free text, hence codifica on each value: an "&" in a name
    // would otherwise start a new parameter, and is sent as "%26".
    if (accion == QLatin1String("ActionAyuMediador"))
        camino = QStringLiteral(
            "soporte/?utm_source=Tramonta&utm_medium=Mediador&utm_campaign=TramontaWin");
    else if (accion == QLatin1String("ActionAyuActualizacion"))
        camino = QStringLiteral("actualizaciones/?utm_source=Tramonta&utm_medium=Actualizaciones"
                                "&utm_campaign=TramontaWin");
    else if (accion == QLatin1String("ActionAyuCasopractico"))
        camino = QStringLiteral("casos-practicos/?utm_source=Tramonta&utm_medium=CasosPracticos"
                                "&utm_campaign=TramontaWin");
    else if (accion == QLatin1String("ActionAyuConsulta"))
        camino = QStringLiteral(
            "consultas/?utm_source=Tramonta&utm_medium=Consultas&utm_campaign=TramontaWin");
    else if (accion == QLatin1String("ActionAyuSugerencia"))
        camino = QStringLiteral("sugerencias/?tramonta=") + codifica(VersionAplicacion) +
                 QStringLiteral("&contacto=") +
                 codifica(NomUsuario + QLatin1Char(' ') + ApellidosUsuario) +
                 QStringLiteral("&telefono=") + codifica(DatosMembrete.Telefono1) +
                 QStringLiteral("&correo=") + codifica(DatosMembrete.Email) +
                 QStringLiteral("&utm_source=Tramonta&utm_medium=sugerencias"
                                "&utm_campaign=TramontaWin");
    else
        return {};
    return WebFabricante() + camino;
}

void AbreAyuda(QWidget *padre, const QString &tema)
{
    AbreEnlace(padre, DireccionAyuda(tema));
}

void AbreEnlace(QWidget *padre, const QString &direccion)
{
    // DireccionPaginaAyuda answers empty for an action without a page, so its result can be passed
    // here unchecked.
    if (direccion.isEmpty())
        return;
    // Accepts what a person would type: a bare host name gets a scheme, and an absolute path
    // becomes a file URL, which the next test picks out.
    const QUrl url = QUrl::fromUserInput(direccion);
    // A file that cannot be opened is told, whoever hands it over.
    if (url.isLocalFile())
        AbreFichero(padre, url.toLocalFile());
    else if (url.isValid())
        QDesktopServices::openUrl(url);
}

bool AbreFichero(QWidget *padre, const QString &ruta)
{
    // isFile also refuses a folder, which gets the same message as a missing file.
    if (ruta.isEmpty() || !QFileInfo(ruta).isFile()) {
        ui::error(QStringLiteral("Fichero especificado no existe."), padre);
        return false;
    }
    // A relative path is resolved against the working directory first, since a file URL needs the
    // full path.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(ruta).absoluteFilePath()))) {
        ui::error(QStringLiteral("No se ha podido abrir el fichero ") + ruta +
                      QStringLiteral(": este equipo no tiene ningún programa para abrirlo."),
                  padre);
        return false;
    }
    return true;
}
