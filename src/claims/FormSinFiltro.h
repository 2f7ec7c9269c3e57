#pragma once
// The saved claim filters ("Filtro Siniestros") and the routine that picks one.

#include "ui/FormFiltroGuardado.h"

#include <optional>

const DeclaracionFiltro &DeclaracionFiltroSiniestro();

class TFormSinFiltro : public TFormFiltroGuardado
{
    Q_OBJECT
public:
    explicit TFormSinFiltro(QWidget *parent = nullptr);
};

// The conditions of the filter applied with "&Filtrar"; nothing when the window was left
// otherwise.
std::optional<QList<CondicionFiltro>> SeleccionaFiltroSiniestro(QWidget *parent = nullptr);
