#include "claims/FormSinFiltro.h"

#include "claims/FiltroSiniestro.h"
#include "platform/ui/Modal.h"

const DeclaracionFiltro &DeclaracionFiltroSiniestro()
{
    static const DeclaracionFiltro d{QStringLiteral("FormSinFiltro"),
                                     QStringLiteral("Filtro Siniestros"),
                                     &DefinicionFiltroSiniestro()};
    return d;
}

TFormSinFiltro::TFormSinFiltro(QWidget *parent)
    : TFormFiltroGuardado(DeclaracionFiltroSiniestro(), parent)
{
}

std::optional<QList<CondicionFiltro>> SeleccionaFiltroSiniestro(QWidget *parent)
{
    TFormSinFiltro f(parent);
    ui::EjecutaModal(f);
    if (!f.filtrado())
        return std::nullopt;
    return f.resultado();
}
