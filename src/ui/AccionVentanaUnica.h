#pragma once
// The main-window action of a window that exists once (an analysis or report window held in
// its global), registered by the window's unit.

#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Permisos.h"

#include <QPointer>

// Under bit 0 of the area, the window held in global is brought to the front, or made and
// shown as an MDI child when none is open:
//   const RegistroAccion reg = AccionVentanaUnica("ActionInfRecCompania", FormRecCompania, 45);
template <class T>
RegistroAccion AccionVentanaUnica(const char *accion, QPointer<T> &global, int area)
{
    return RegistroAccion(accion, [&global, area](TAnfitrion &inicio) {
        if (Autorizado(area, 0))
            inicio.AbreUnica(global, [] { return new T; });
    });
}

// The open window of one member of a family of single windows (nullptr when it is closed):
// the members' globals are given in the order of the family's values.
template <class Base, class... T>
Base *VentanaDeFamilia(int miembro, const QPointer<T> &...globales)
{
    Base *const ventanas[] = {globales.data()...};
    return ventanas[qBound(0, miembro, int(sizeof...(T)) - 1)];
}
