/*
 * Links the main window and the other units without either including the other: a function asked
 * at each call for the current host, and a table of window creators by name.
 */
#include "Anfitrion.h"

#include <QHash>
#include <QSet>

namespace {

TAnfitrion *(*fuenteAnfitrion)() = nullptr;

QHash<QString, CreadorVentana> &creadores()
{
    // Built on first use, because static registration objects in other units may run before this
    // unit's own statics are initialised.
    static QHash<QString, CreadorVentana> r;
    return r;
}

} // namespace

TAnfitrion *AnfitrionActual()
{
    return fuenteAnfitrion ? fuenteAnfitrion() : nullptr;
}

QWidget *VentanaPrincipal()
{
    TAnfitrion *a = AnfitrionActual();
    return a ? a->Ventana() : nullptr;
}

void EstableceFuenteAnfitrion(TAnfitrion *(*fuente)())
{
    fuenteAnfitrion = fuente;
}

void RegistraVentanaInicio(const QString &nombre, CreadorVentana crea)
{
    if (crea)
        creadores().insert(nombre, std::move(crea));
    else
        creadores().remove(nombre);
}

CreadorVentana CreadorVentanaInicio(const QString &nombre)
{
    return creadores().value(nombre);
}

RegistroVentanaInicio::RegistroVentanaInicio(const char *nombre, CreadorVentana crea)
{
    static QSet<QString> registradas;
    const QString n = QString::fromUtf8(nombre);
    // Catches only repeats made through this constructor; RegistraVentanaInicio called directly
    // replaces the entry.
    if (registradas.contains(n))
        qFatal("Ventana del inicio registrada dos veces: %s", nombre);
    registradas.insert(n);
    RegistraVentanaInicio(n, std::move(crea));
}
