#include "ArranqueActualizador.h"

#include "core/Cripta.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/Dialogs.h"
#include "updater/FormVekdesk.h"
#include "updater/RecuperaInstalacion.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// The entry of the folder named nombre ignoring letter case; empty when none.
QString buscaSinMayusculas(const QString &carpeta, const QString &nombre, QDir::Filters filtro)
{
    for (const QString &e : QDir(carpeta).entryList(filtro | QDir::NoDotAndDotDot))
        if (e.compare(nombre, Qt::CaseInsensitive) == 0)
            return carpeta + QLatin1Char('/') + e;
    return {};
}

} // namespace

int ArranqueActualizador(const QStringList &argumentos, const OpcionesArranqueActualizador &o,
                         const OpcionesVekdesk &opcionesVentana)
{
    TContextoActualizador c;
    bool ok = false;
    c.Aplicacion = argumentos.value(0).toInt(&ok);
    if (!ok)
        c.Aplicacion = 0;
    c.Nombre = argumentos.value(1);
    c.DirApp = argumentos.value(2);
    c.DirDatos = c.DirApp + QStringLiteral("/Datos");
    if (c.Aplicacion != 0 && !c.Nombre.isEmpty() && !c.DirApp.isEmpty()) {
        // The folder is the application's, with its Datos inside; or the data folder itself,
        // as the program names the one it runs on (--datos puts it anywhere): then the
        // program is the one beside the updater.
        const QString ini = c.Nombre + QStringLiteral(".ini");
        const QString datos = buscaSinMayusculas(c.DirApp, QStringLiteral("Datos"), QDir::Dirs);
        QString fichero =
            datos.isEmpty() ? QString() : buscaSinMayusculas(datos, ini, QDir::Files);
        if (!fichero.isEmpty()) {
            c.DirDatos = datos;
        } else if (fichero = buscaSinMayusculas(c.DirApp, ini, QDir::Files); !fichero.isEmpty()) {
            c.DirDatos = c.DirApp;
            c.DirApp = o.dirPrograma;
        }
        c.FicheroIni = fichero;
    }
    if (c.Aplicacion == 0) {
        const QString datos =
            buscaSinMayusculas(o.dirPrograma, QStringLiteral("Datos"), QDir::Dirs);
        const QString ini =
            datos.isEmpty()
                ? QString()
                : buscaSinMayusculas(datos, QStringLiteral("tramonta.ini"), QDir::Files);
        if (!ini.isEmpty()) {
            c.Aplicacion = 1001;
            c.Nombre = QStringLiteral("Tramonta");
            c.DirApp = o.dirPrograma;
            c.DirDatos = datos;
            c.FicheroIni = ini;
        }
    }
    if (c.Aplicacion == 0 || c.Nombre.isEmpty() || !QFileInfo(c.Ini()).isFile()) {
        ui::message(ui::Icon::Error,
                    QStringLiteral("Vek no ha encontrado ninguna aplicación de Kestovanda en su "
                                   "sistema.\n\nTambién puede ser que su aplicación no esté "
                                   "configurada correctamente."),
                    ui::Ok);
        return 0;
    }
    // An installation a crash cut short is finished or undone before anything else.
    RecuperaInstalacion(c);
    // The service scrambles the FTP credentials with the installation's parameters.
    EstableceParametrosCripta(LeeParametrosCripta(sys::IniFile(c.Ini())));
    QApplication::setApplicationDisplayName(kTituloActualizador);
    TFormVekdesk ventana(c, opcionesVentana);
    if (o.ejecuta)
        o.ejecuta(ventana);
    else
        ventana.exec();
    return ventana.CodigoSalida();
}
