/*
 * Builds the address of a map search and opens web addresses in the desktop's browser. The two
 * functions are independent: DireccionMapa only composes text from the setting and the parts, and
 * AbreWeb checks whatever address it is given before opening it.
 */
#include "core/Mapa.h"

#include "core/Configuracion.h"
#include "platform/sys/IniFile.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

QString DireccionMapa(const QStringList &partes)
{
    const QString archivo = ArchivoConfiguracion();
    QString base = QFileInfo::exists(archivo)
                       ? sys::IniFile(archivo).readString(QStringLiteral("Aplicacion"),
                                                          QStringLiteral("ServicioMapas"))
                       : QString();
    if (base.isEmpty())
        base = QStringLiteral("https://www.google.com");
    // The path added below starts with its own slash.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QStringList codificadas;
    // Encoding each part before joining keeps a "+" or "&" inside it from being read as a
    // separator: "Calle Mayor" and "Madrid" give "Calle%20Mayor+Madrid".
    for (const QString &p : partes)
        codificadas << QString::fromLatin1(QUrl::toPercentEncoding(p));
    return base + QStringLiteral("/maps/search/?api=1&query=") + codificadas.join(QLatin1Char('+'));
}

bool AbreWeb(QWidget *padre, const QString &direccion)
{
    Q_UNUSED(padre);
    // The address comes from a setting and the record: only a web page may open, never a
    // file or a program.
    const QUrl url(direccion, QUrl::StrictMode);
    const QString esquema = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (esquema != QLatin1String("https") && esquema != QLatin1String("http")))
        return false;
    QDesktopServices::openUrl(url);
    return true;
}
