/*
 * Returns the public key text that was fixed at build time.
 */
#include "ClavePublica.h"

#ifndef TRAMONTA_CLAVE_PUBLICA
#define TRAMONTA_CLAVE_PUBLICA ""
#endif

QString ClavePublicaActualizaciones()
{
    return QStringLiteral(TRAMONTA_CLAVE_PUBLICA);
}
