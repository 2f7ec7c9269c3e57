/*
 * One shared object relays table changes to every window connected to it.
 */
#include "AvisoTablas.h"

AvisoTablas &AvisoTablas::instancia()
{
    static AvisoTablas aviso;
    return aviso;
}

void AvisoTablas::Cambiada(const QString &tabla, QObject *origen)
{
    emit instancia().cambiada(tabla, origen);
}
