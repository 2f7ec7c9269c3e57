#pragma once
// The provider record window: the provider's data and withholding, the insurers bound to
// it, its stored documents and communications.

#include "reference/FormTercero.h"

class TFrameDBLookupComboBox;
class TCascadaRetencion;

// The provider record window over table Proveedo.
class TFormProveedor : public TFormTercero
{
    Q_OBJECT
public:
    explicit TFormProveedor(QWidget *parent = nullptr);

    TFrameDBLookupComboBox *FramePago = nullptr;
    TCascadaRetencion *CascadaRetencion = nullptr;

protected:
    void Construye() override;
    void CamposPropios(QGridLayout *g, int fila) override;
    ListaEnlazada Lista() override;
    void NuevoRegistro(db::Dataset &ds) override;
    QList<RelacionBorrado> Relaciones() override;
    QList<PestanaContada> PestanasContadas() override;
    void DespuesDeConfirmar(bool nuevo) override;
    QList<report::ReportClass> Informes() override;
};

// Openers of the provider window.
void NuevoProveedor();
void AbreProveedor(int codigo);
int NuevoProveedorModal();
int AbreProveedorModal(int codigo);
