#pragma once
// An installation that a crash cut short while it put its files in place: finished when
// every file had reached its place (the table field changes not yet committed applied, and
// the version recorded), otherwise every file put back; and the temporary files of an update
// ("$UpdTmp$...") left in the installation's folders removed.

#include "updater/Instalacion.h"

// Where an installation keeps the account of what it moves.
QString RutaDiarioInstalacion(const TContextoActualizador &contexto);

enum class RecuperacionInstalacion {
    Nada,       // no installation was cut short
    Completada, // it was finished
    Deshecha,   // the installation was put back as it was before it
};

// Run at the updater's start, before anything else touches the installation.
RecuperacionInstalacion RecuperaInstalacion(const TContextoActualizador &contexto);
