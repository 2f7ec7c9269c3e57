#pragma once
// The collaborator record window: sub-agents, collectors and the broker's own office, with
// the commission mode, bank account, mailing address, documents and communications.

#include "ui/FormRegistro.h"

class TFrameDBLookupComboBox;
class TCascadaRetencion;
namespace ui {
class DBComboBox;
class DBDateEdit;
} // namespace ui

// The collaborator record window over table Subagent.
class TFormColaborador : public TFormRegistro
{
    Q_OBJECT
public:
    explicit TFormColaborador(QWidget *parent = nullptr);

    QWidget *TabSheetMas = nullptr;
    ui::DBEdit *DBEditApellidos = nullptr, *DBEditGruCom = nullptr, *DBEditComisionPro = nullptr,
               *DBEditComisionCar = nullptr, *DBEditEntidad = nullptr;
    ui::DBDateEdit *DBDateEditFecha = nullptr, *DBDateEditFechaBaja = nullptr;
    ui::DBComboBox *DBComboBoxEstado = nullptr, *DBComboBoxTipo = nullptr,
                   *DBComboBoxComision = nullptr;
    QWidget *LabelGruCom = nullptr, *LabelComisionPro = nullptr, *LabelComisionCar = nullptr;
    TFrameDBLookupComboBox *FrameInspector = nullptr, *FrameEntidad = nullptr, *FramePago = nullptr;
    TComboBusqueda *FramePais = nullptr, *FrameProvincia = nullptr, *FramePoblacion = nullptr,
                   *FramePaisCorreo = nullptr, *FrameProvinciaCorreo = nullptr,
                   *FramePoblacionCorreo = nullptr;
    TCascadaRetencion *CascadaRetencion = nullptr;
    ui::DBEdit *nif() const { return EditNif; }

    // Shows the group or the fixed percentages by the commission mode.
    void MuestraComision();

protected:
    void Construye() override;
    void NuevoRegistro(db::Dataset &ds) override;
    void ReglasEntidad() override;
    QList<RelacionBorrado> Relaciones() override;
    QList<PestanaContada> PestanasContadas() override;
    void CargaFiltros() override;
    void DespuesDeConfirmar(bool nuevo) override;
    QList<report::ReportClass> Informes() override;
    QWidget *PrimerControl() override;

private:
    void ConstruyeCabecera();
    void ConstruyeMas();
    void CuentaBancaria();
};

// Openers of the collaborator window.
void NuevoColaborador();
void AbreColaborador(int codigo);
int NuevoColaboradorModal();
int AbreColaboradorModal(int codigo);
