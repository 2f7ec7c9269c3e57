#pragma once
// The updater's start: which installation to update, from the command line
// (vek5c [application number] [application name] [application folder]) or, without one, the
// installation beside the updater's own program. The folder may be the data folder itself
// (the program gives the one it runs on): the program is then the one beside the updater.

#include <QString>
#include <QStringList>
#include <functional>

class TFormVekdesk;
struct OpcionesVekdesk;

struct OpcionesArranqueActualizador
{
    QString dirPrograma; // the updater's folder
    // Runs the window (tests); empty: shown until closed.
    std::function<void(TFormVekdesk &)> ejecuta;
};

// The program's exit code: 0, or 1 after an update file the decoder could not read.
int ArranqueActualizador(const QStringList &argumentos, const OpcionesArranqueActualizador &o,
                         const OpcionesVekdesk &opcionesVentana);
