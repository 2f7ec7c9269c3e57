#pragma once
// Saved receipt filters: the receipt fields a condition may name, over the shared rules of
// saved filters, and their window ("Filtro Recibos").

#include "ui/FormFiltroGuardado.h"

// The receipt filters: their fields and their tables (RecFil, RecFilDe).
const DefinicionFiltro &DefinicionFiltroRecibo();
const DeclaracionFiltro &DeclaracionFiltroRecibo();

class TFormRecFiltro : public TFormFiltroGuardado
{
    Q_OBJECT
public:
    explicit TFormRecFiltro(QWidget *parent = nullptr)
        : TFormFiltroGuardado(DeclaracionFiltroRecibo(), parent)
    {
    }
};
using TFormRecFilDetalle = TFormFilDetalle;

// The predicate of the receipt filter chosen with "&Filtrar" over the receipt's own columns
// under alias; empty when the window was left any other way.
PredicadoFiltro SeleccionaFiltroRecibo(const QString &alias = QStringLiteral("mas"));
