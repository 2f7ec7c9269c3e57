#pragma once
// The saved policy filters' window ("Filtro Pólizas") over the shared filter window.

#include "ui/FormFiltroGuardado.h"

const DeclaracionFiltro &DeclaracionFiltroPoliza();

// "Filtro Pólizas" and its condition dialog.
class TFormPolFiltro : public TFormFiltroGuardado
{
    Q_OBJECT
public:
    explicit TFormPolFiltro(QWidget *parent = nullptr)
        : TFormFiltroGuardado(DeclaracionFiltroPoliza(), parent)
    {
    }
};
using TFormPolFilDetalle = TFormFilDetalle;
// The predicate of the policy filter chosen with "&Filtrar" over the policy columns under
// alias; empty when the window was left any other way.
PredicadoFiltro SeleccionaFiltroPoliza(const QString &alias = QStringLiteral("mas"));
