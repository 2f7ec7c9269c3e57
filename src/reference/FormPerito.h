#pragma once
// The loss-adjuster record window: the adjuster's data, the insurers that use it for motor
// or other claims, its stored documents and communications.

#include "reference/FormTercero.h"

// The loss-adjuster record window over table Perito.
class TFormPerito : public TFormTercero
{
    Q_OBJECT
public:
    explicit TFormPerito(QWidget *parent = nullptr);

protected:
    ListaEnlazada Lista() override;
    void NuevoRegistro(db::Dataset &ds) override;
    QList<RelacionBorrado> Relaciones() override;
    QList<PestanaContada> PestanasContadas() override;
    QList<report::ReportClass> Informes() override;
};

// Openers of the loss-adjuster window.
void NuevoPerito();
void AbrePerito(int codigo);
int NuevoPeritoModal();
int AbrePeritoModal(int codigo);
