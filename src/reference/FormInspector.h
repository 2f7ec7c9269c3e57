#pragma once
// The inspector record window: the inspector's data, the sub-agents and collectors assigned
// to it, its stored documents and communications.

#include "reference/FormTercero.h"

// The inspector record window over table tblInspector (key IDInspector).
class TFormInspector : public TFormTercero
{
    Q_OBJECT
public:
    explicit TFormInspector(QWidget *parent = nullptr);

protected:
    ListaEnlazada Lista() override;
    void NuevoRegistro(db::Dataset &ds) override;
    QList<RelacionBorrado> Relaciones() override;
    QList<PestanaContada> PestanasContadas() override;
    QList<report::ReportClass> Informes() override;
};

// Openers of the inspector window.
void NuevoInspector();
void AbreInspector(int id);
int NuevoInspectorModal();
int AbreInspectorModal(int id);
