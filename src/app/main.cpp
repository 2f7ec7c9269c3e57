// Tramonta: the broker's desktop program.
//   Tramonta [--datos <carpeta>]     starts on that data directory (default: Datos beside it)
//   Tramonta --crear-demo <carpeta>  creates a demo installation in <carpeta>/Datos

#include "core/Arranque.h"
#include "core/NuevaInstalacion.h"
#include "core/TrataExcepcion.h"
#include "platform/ui/Traducciones.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QTextStream>

namespace {

int creaDemo(const QString &carpeta)
{
    QTextStream out(stdout);
    // A demo gets a password of its own instead of one written in the program.
    const QString letras = QStringLiteral("abcdefghjkmnpqrstuvwxyz23456789");
    QString clave;
    for (int i = 0; i < 10; ++i)
        clave += letras[QRandomGenerator::system()->bounded(letras.size())];

    DatosInstalacion datos;
    datos.clave = clave;
    datos.nombreTitular = QStringLiteral("Correduría de demostración");
    const QString dirDatos = QDir(carpeta).absoluteFilePath(QStringLiteral("Datos"));
    try {
        CreaDirectorioDatos(dirDatos, datos);
    } catch (const std::exception &) {
        QTextStream(stderr) << "No se ha podido crear la instalación de demostración en "
                            << dirDatos << ":\n"
                            << MensajeExcepcion(std::current_exception()) << "\n";
        return 1;
    }
    out << "Instalación de demostración creada en " << dirDatos << "\n"
        << "Para entrar:\n"
        << "  Usuario:    " << datos.usuario << "\n"
        << "  Contraseña: " << clave << "\n"
        << "Anote la contraseña: no se vuelve a mostrar.\n";
    out.flush();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The demo is made without a screen (scripts/run makes it before checking for one).
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == "--crear-demo") {
            QCoreApplication app(argc, argv);
            return creaDemo(QString::fromLocal8Bit(argv[i + 1]));
        }

    TAplicacion app(argc, argv);
    app.setApplicationName(QStringLiteral("Tramonta"));
    app.setOrganizationName(QStringLiteral("Vorblane"));
    // Qt's own dialogs and menus speak Spanish too.
    ui::CargaTraduccionesQt();

    OpcionesArranque opciones;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--datos") && i + 1 < args.size()) {
            opciones.dirDatos = args[++i];
        } else {
            QTextStream(stderr) << "Uso: Tramonta [--datos <carpeta>] | --crear-demo <carpeta>\n";
            return 2;
        }
    }

    TArranque arranque(opciones);
    return arranque.Ejecuta();
}
