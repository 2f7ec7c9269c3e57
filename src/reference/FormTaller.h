#pragma once
// The workshop and service-firm record window: the firm's data, its stored documents and
// communications.

#include "reference/FormTercero.h"

// The workshop record window over table Taller.
class TFormTaller : public TFormTercero
{
    Q_OBJECT
public:
    explicit TFormTaller(QWidget *parent = nullptr);

protected:
    void NuevoRegistro(db::Dataset &ds) override;
    QList<RelacionBorrado> Relaciones() override;
    QList<report::ReportClass> Informes() override;
};

// Openers of the workshop window.
void NuevoTaller();
void AbreTaller(int codigo);
int NuevoTallerModal();
int AbreTallerModal(int codigo);
