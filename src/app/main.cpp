// Tramonta: the broker's desktop program.
//   Tramonta [--datos <carpeta>]     starts on that data directory (default: Datos beside it)
//   Tramonta --crear-demo <carpeta>  creates a demo installation in <carpeta>/Datos
//   Tramonta --crear-instalacion <carpeta> --titular <nombre> --nif <nif>
//            [--comercial <nombre>] [--postgresql <conexión libpq>] [--esquema <esquema>]
//            [--servidor-sms <servidor:puerto>]
//                                    creates a real office's empty data directory; the first
//                                    user's password is asked on the terminal (or read from
//                                    the first line of the standard input)

#include "app/CarteraDemo.h"
#include "core/TrataExcepcion.h"
#include "core/inicio/Arranque.h"
#include "core/inicio/InstalacionOficina.h"
#include "core/inicio/NuevaInstalacion.h"
#include "platform/ui/ProgramStyle.h"
#include "platform/ui/Traducciones.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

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
    // A made-up NIF whose check holds, so that the demo's bank files are well formed.
    datos.nif = QStringLiteral("B12345674");
    const QString dirDatos = QDir(carpeta).absoluteFilePath(QStringLiteral("Datos"));
    const bool existia = QDir(dirDatos).exists();
    try {
        if (const QString aviso = CreaDirectorioDatos(dirDatos, datos); !aviso.isEmpty())
            QTextStream(stderr) << aviso << "\n";
        // A small made-up portfolio, so that every window has something to show.
        CreaCarteraDemo(dirDatos);
    } catch (const std::exception &) {
        // A half-made demo would be taken as made by the next run: it goes.
        if (!existia)
            QDir(dirDatos).removeRecursively();
        QTextStream(stderr) << "No se ha podido crear la instalación de demostración en "
                            << dirDatos << ":\n"
                            << MensajeExcepcion(std::current_exception()) << "\n";
        return 1;
    }
    // The password is kept in a file only its owner can read, never printed.
    const QString archivoClave = QDir(carpeta).absoluteFilePath(QStringLiteral("clave-demo.txt"));
    QFile f(archivoClave);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        f.write((clave + QLatin1Char('\n')).toUtf8()) < 0 || !f.flush()) {
        QTextStream(stderr) << "No se puede guardar la contraseña en " << archivoClave << "\n";
        return 1;
    }
    out << "Instalación de demostración creada en " << dirDatos << "\n"
        << "Para entrar:\n"
        << "  Usuario:    " << datos.usuario << "\n"
        << "  Contraseña: la que guarda " << archivoClave << "\n";
    out.flush();
    return 0;
}

// A line typed on the terminal without echo; from a pipe, its next line.
std::string leeClave(const char *pregunta)
{
    const bool terminal = isatty(STDIN_FILENO);
    termios antes{};
    if (terminal) {
        std::cerr << pregunta << std::flush;
        tcgetattr(STDIN_FILENO, &antes);
        termios sinEco = antes;
        sinEco.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &sinEco);
    }
    std::string linea;
    std::getline(std::cin, linea);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &antes);
        std::cerr << "\n";
    }
    if (!linea.empty() && linea.back() == '\r')
        linea.pop_back();
    return linea;
}

int creaInstalacion(const QStringList &args)
{
    QTextStream err(stderr);
    const QString uso = UsoInstalacion();
    DatosOficina d;
    if (!LeeOpcionesInstalacion(args, &d)) {
        err << uso;
        return 2;
    }
    if (d.carpeta.isEmpty() || d.titular.trimmed().isEmpty() || d.nif.trimmed().isEmpty()) {
        err << uso;
        return 2;
    }
    const std::string clave = leeClave("Contraseña del usuario Supervisor: ");
    if (isatty(STDIN_FILENO) && leeClave("Repita la contraseña: ") != clave) {
        err << "Las contraseñas no coinciden.\n";
        return 1;
    }
    d.clave = QString::fromStdString(clave);
    try {
        if (const QString aviso = CreaInstalacionOficina(d); !aviso.isEmpty())
            err << aviso << "\n";
    } catch (const std::exception &) {
        err << "No se ha podido crear la instalación:\n"
            << MensajeExcepcion(std::current_exception()) << "\n";
        return 1;
    }
    QTextStream(stdout) << "Instalación creada en " << QDir(d.carpeta).absolutePath() << "\n"
                        << "Entre con el usuario " << UsuarioInicial()
                        << " y la contraseña que ha escrito.\n";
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
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]) == "--crear-instalacion") {
            QCoreApplication app(argc, argv);
            return creaInstalacion(app.arguments());
        }

    TAplicacion app(argc, argv);
    app.setApplicationName(QStringLiteral("Tramonta"));
    app.setOrganizationName(QStringLiteral("Vorblane"));
    // Qt's own dialogs and menus speak Spanish too.
    ui::CargaTraduccionesQt();
    ui::setProgramStyle();

    OpcionesArranque opciones;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--datos") && i + 1 < args.size()) {
            opciones.dirDatos = args[++i];
        } else {
            QTextStream(stderr) << "Uso: Tramonta [--datos <carpeta>] | --crear-demo <carpeta> | "
                                   "--crear-instalacion <carpeta> ...\n";
            return 2;
        }
    }

    TArranque arranque(opciones);
    return arranque.Ejecuta();
}
