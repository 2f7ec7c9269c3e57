#pragma once
// Bank entities and their branches, on two tabs: the entities as a code table with a typed
// code, the branches as a second list-and-record pair with an address that a postal code
// fills.

#include "platform/ui/WrappingToolBar.h"
#include "reference/FormMaestro.h"

#include <QHash>

class QTabWidget;
class TFrameDBComboBoxHor;
class TFrameDBLookupComboBox;

class TFormBanco : public TFormMaestro
{
    Q_OBJECT
public:
    explicit TFormBanco(QWidget *parent = nullptr);
    ~TFormBanco() override;

    QTabWidget *PageControl = nullptr;
    QWidget *TabSheetEntidades = nullptr, *TabSheetSucursales = nullptr;
    std::unique_ptr<db::Table> Suc; // every branch of every entity
    db::DataSource *dsSuc = nullptr;
    QLineEdit *EditSucBus = nullptr;
    QPushButton *BitBtnSucBuscar = nullptr;
    ui::DBGrid *DBGridSuc = nullptr;
    QWidget *PanelSuc = nullptr, *PanelBotonSuc = nullptr;
    ui::WrappingToolBar *ToolBar1 = nullptr;
    ui::DBEdit *DBEditSucursal = nullptr, *DBEditDireccion = nullptr, *DBEditSucEntidad = nullptr,
               *DBEditPostal = nullptr;
    TFrameDBComboBoxHor *FrameVia = nullptr;
    TFrameDBLookupComboBox *FrameEntidad = nullptr, *FramePoblacion = nullptr,
                           *FrameProvincia = nullptr;
    ui::Action *ActionSucNuevo = nullptr, *ActionSucGuardar = nullptr, *ActionSucCancelar = nullptr,
               *ActionSucEliminar = nullptr, *ActionSucActualizar = nullptr,
               *ActionSucAyuda = nullptr, *ActionSucAce = nullptr, *ActionSucGua = nullptr,
               *ActionSucCan = nullptr, *ActionSucAyu = nullptr;

    // The branch side's buttons.
    bool GuardarSucursal();
    void CancelarSucursal();
    bool EliminarSucursal();
    void BuscarSucursal();
    bool PreguntaGuardarSucursal();

protected:
    void ConstruyeRegistro(QGridLayout *rejilla, int &fila) override;
    void ComprobacionesCampos() override;
    void AplicaBusqueda(const QString &texto) override;
    bool PuedeCerrar() override;
    void DespuesDeGuardar() override;

private:
    void construyeSucursales();
    void campoSucursal(db::Field *f);
    void buscaPostal();
    void filtroPoblacion();
    QString m_busqueda; // the entities' search text while the filter is on
    QHash<QString, QHash<int, QString>> m_nombres; // names of the branches' codes, by table
};

void VentanaBancos();
int NuevoBanco();
int AbreBanco(int codigo);
