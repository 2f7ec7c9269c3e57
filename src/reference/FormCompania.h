#pragma once
// The insurer record window: the insurer's data, its contacts, head office, products,
// stored documents and communications.

#include "ui/FormRegistro.h"

namespace db {
class Query;
}
namespace ui {
class DBComboBox;
class DBDateEdit;
class DBGrid;
class DBMemo;
} // namespace ui

class TCascadaRetencion;
class TFrameDBLookupComboBox;

class TFormCompania : public TFormRegistro
{
    Q_OBJECT
public:
    explicit TFormCompania(QWidget *parent = nullptr);
    ~TFormCompania() override;

    std::unique_ptr<db::Table> Ctt;  // contacts, cached until the save
    std::unique_ptr<db::Query> qPrd; // products
    db::DataSource *dsCtt = nullptr, *dsPrd = nullptr;
    QWidget *TabSheetMas = nullptr, *TabSheetContactos = nullptr, *TabSheetCentral = nullptr,
            *TabSheetProductos = nullptr;
    ui::DBGrid *DBGridCtt = nullptr, *DBGridPrd = nullptr;
    ui::DBEdit *DBEditNombre = nullptr, *DBEditLiqDia = nullptr;
    ui::DBDateEdit *DBDateEditFecha = nullptr;
    ui::DBComboBox *DBComboBoxEstado = nullptr, *DBComboBoxVia = nullptr,
                   *DBComboBoxViaSocial = nullptr;
    TFrameDBLookupComboBox *FramePais = nullptr, *FrameProvincia = nullptr,
                           *FramePoblacion = nullptr, *FramePaisSocial = nullptr,
                           *FrameProvinciaSocial = nullptr, *FramePoblacionSocial = nullptr,
                           *FrameProveedor = nullptr, *FramePeritoA = nullptr,
                           *FramePeritoD = nullptr, *FramePago = nullptr;
    TCascadaRetencion *CascadaRetencion = nullptr;
    ui::DBEdit *nif() const { return EditNif; }
    ui::DBEdit *codigo() const { return EditCodigo; }

    // Contacts: a new or changed row goes through a small dialog; the row stays cached.
    void ContactoNuevo();
    void ContactoModificar();
    void ContactoEliminar();
    // Test hook: edits the contact row in place of the dialog; false cancels.
    std::function<bool(db::Table &)> EditaContacto;

protected:
    void Construye() override;
    void NuevoRegistro(db::Dataset &ds) override;
    QList<CampoRequerido> Requeridos() override;
    void ReglasEntidad() override;
    QList<RelacionBorrado> Relaciones() override;
    QList<PestanaContada> PestanasContadas() override;
    QList<QWidget *> PestanasDetalle() override;
    void CargaFiltros() override;
    void DespuesDeConfirmar(bool nuevo) override;
    QList<report::ReportClass> Informes() override;
    QWidget *PrimerControl() override;

private:
    void ConstruyeCabecera();
    void ConstruyeMas();
    void ConstruyeContactos();
    void ConstruyeCentral();
    void ConstruyeListas();
    bool DialogoContacto();
};

// Openers of the insurer window.
void NuevaCompania();
void AbreCompania(int codigo);
int NuevaCompaniaModal();
int AbreCompaniaModal(int codigo);
