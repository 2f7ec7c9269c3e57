#pragma once
// The main-window action of a window that exists once (an analysis or report window held in
// its global), registered by the window's unit.

#include "core/Acciones.h"
#include "core/FormInicio.h"
#include "core/Permisos.h"

#include <QPointer>

// Under bit 0 of the area, the window held in global is brought to the front, or made and
// shown as an MDI child when none is open:
//   const RegistroAccion reg = AccionVentanaUnica("ActionInfRecCompania", FormRecCompania, 45);
template <class T>
RegistroAccion AccionVentanaUnica(const char *accion, QPointer<T> &global, int area)
{
    return RegistroAccion(accion, [&global, area](TFormInicio &inicio) {
        if (Autorizado(area, 0))
            inicio.AbreUnica(global, [] { return new T; });
    });
}
