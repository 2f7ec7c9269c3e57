/*
 * Shows the saved policy filters modally and turns an accepted choice into a predicate over the
 * policy columns; the declaration gives the window its texts and filter definition.
 */
#include "policies/FormPolFiltro.h"

#include "platform/ui/Modal.h"
#include "policies/FiltroPoliza.h"

const DeclaracionFiltro &DeclaracionFiltroPoliza()
{
    // Built on the first call, then shared by later windows.
    static const DeclaracionFiltro d{QStringLiteral("FormPolFiltro"),
                                     QStringLiteral("Filtro Pólizas"),
                                     QStringLiteral("Aplicar Filtro"), &DefinicionFiltroPoliza()};
    return d;
}

PredicadoFiltro SeleccionaFiltroPoliza(const QString &alias)
{
    TFormPolFiltro form;
    if (ui::EjecutaModal(form) != QDialog::Accepted)
        return {};
    return ConstruyePredicado(DefinicionFiltroPoliza(), form.resultado(), alias);
}
