// vek5c: brings an installation of the program to the newest version of the update service.
//   vek5c [application number] [application name] [application folder]
// Without arguments it updates the installation beside it (Datos/Tramonta.ini). The folder
// may also be a data folder itself, updated with the program beside the updater.

#include "core/TrataExcepcion.h"
#include "platform/ui/Traducciones.h"
#include "updater/ArranqueActualizador.h"
#include "updater/FormVekdesk.h"

#include <QApplication>

int main(int argc, char **argv)
{
    // An error no step catches (a settings file that cannot be written) is shown, not fatal.
    TAplicacion app(argc, argv);
    ui::CargaTraduccionesQt();
    QStringList argumentos = QApplication::arguments();
    argumentos.removeFirst();
    OpcionesArranqueActualizador o;
    o.dirPrograma = QApplication::applicationDirPath();
    return ArranqueActualizador(argumentos, o, {});
}
