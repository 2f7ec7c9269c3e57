/*
 * Holds callbacks in function-local statics, created on first use, so that subsystems may register
 * even during static initialisation; the last registration for a target replaces the earlier one.
 */
#include "RegistroAsistente.h"

#include <QHash>

namespace {

QHash<QString, std::function<void(int)>> &destinos()
{
    static QHash<QString, std::function<void(int)>> d;
    return d;
}

ComprobacionActualizacion &comprobacion()
{
    static ComprobacionActualizacion c;
    return c;
}

} // namespace

void RegistraDestinoAsistente(const QString &destino, std::function<void(int)> abre)
{
    if (abre)
        destinos().insert(destino, std::move(abre));
    else
        destinos().remove(destino);
}

std::function<void(int)> DestinoAsistenteRegistrado(const QString &clave)
{
    // An unknown key gives an empty function, so test it before calling.
    return destinos().value(clave);
}

void RegistraComprobacionActualizacion(ComprobacionActualizacion comprueba)
{
    comprobacion() = std::move(comprueba);
}

const ComprobacionActualizacion &ComprobacionActualizacionRegistrada()
{
    return comprobacion();
}
