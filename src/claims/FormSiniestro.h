#pragma once
// The claim's record window: the claim opened from its policy, its place, parties, driver,
// assessment and service, the lists of what hangs on it (opposing parties, payments, stored
// documents, communications) and its tasks; its save and delete rules, its open/closed state,
// the warnings about its policy, and its openers.

#include "ui/FormRegistro.h"

#include <QDate>
#include <memory>

class QGroupBox;
class QLabel;
class TFrameDBEditLU;
class TListaTareas;
class TFrameDBLookupComboBox;
namespace ui {
class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBMemo;
} // namespace ui

class TFormSiniestro : public TFormRegistro
{
    Q_OBJECT
public:
    explicit TFormSiniestro(QWidget *parent = nullptr);
    ~TFormSiniestro() override;

    int Codigo() const { return CodigoRegistro(); }

    // Whole years from a date to hoy; -1 for no date (empty, or the zero date 30/12/1899).
    static int AnosCumplidos(const QDate &desde, const QDate &hoy);
    // "n años", "1 año"; empty for -1.
    static QString TextoAnos(int anos);

    // The warnings of the claim's policy ("Póliza con Recibo pendiente." ...), shown one by
    // one; none once the claim is closed. Answers them.
    QStringList AvisosPoliza();
    // The lists of the tabs and the task list, read again.
    void CargaTareas();
    int ContrarioSeleccionado() const;
    int PagoSeleccionado() const;

    // Row actions of the tabs.
    void ContrarioNuevo();
    void ContrarioAbrir();
    void ContrarioEliminar();
    void PagoNuevo();
    void PagoAbrir();
    void PagoEliminar();
    // Sends the merged document of a row of a tab (record type tipo) about this claim.
    void EnviaDeSiniestro(int tipo, int clave);
    void BuscarMatricula();

    QList<report::ReportClass> Informes() override;
    QDialog *CreaOpcionesImprimir() override;

    std::unique_ptr<db::Query> qCon, qPag;
    ui::DBGrid *DBGridCon = nullptr, *DBGridPag = nullptr;
    TListaTareas *Tareas = nullptr;
    QWidget *TabSheetDetalle = nullptr, *TabSheetPeritacion = nullptr,
            *TabSheetContrarios = nullptr, *TabSheetPagos = nullptr;
    QLabel *LabelMatRef = nullptr;
    QGroupBox *GroupConductor = nullptr;
    ui::DBEdit *DBEditSinCia = nullptr, *DBEditRiesgo = nullptr, *DBEditMatRef = nullptr,
               *DBEditDireccion = nullptr, *DBEditPostal = nullptr, *DBEditNifCond = nullptr;
    ui::DBDateEdit *DateFecBaja = nullptr;
    ui::DBMemo *MemoDes = nullptr;
    ui::DBComboBox *ComboSit = nullptr;
    TFrameDBLookupComboBox *FrameCompania = nullptr, *FrameRamo = nullptr,
                           *FrameSubAgente = nullptr, *FrameProveedor = nullptr,
                           *FrameInspector = nullptr, *FrameClave = nullptr, *FramePais = nullptr,
                           *FrameProvincia = nullptr, *FramePoblacion = nullptr,
                           *FrameTaller = nullptr, *FramePerito = nullptr;
    TFrameDBEditLU *FrameTomador = nullptr, *FramePropietario = nullptr;

protected:
    void Construye() override;
    void AccionNuevo() override;
    void ReglasEntidad() override;
    QList<RelacionBorrado> Relaciones() override;
    QList<PestanaContada> PestanasContadas() override;
    void CargaFiltros() override;
    void RefrescaListas() override;
    void DespuesDeConfirmar(bool nuevo) override;
    bool ConfirmaBorrado() override;
    void BuscaCodigoPostal(const CamposGeograficos &campos) override;
    QString TextoTitulo() override;
    QWidget *PrimerControl() override;
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void ConstruyeCabecera();
    void ConstruyeDatos();
    void ConstruyeListas();
    QWidget *ConstruyeTareas();
    void ConstruyeAcciones();
    void SegunTipo(); // plate label and driver group by the product's kind
    void AbreLista(db::Query *q, ui::DBGrid *grid);
    bool m_avisosEnlazados = false;
};

// Openers. NuevoSiniestro and NuevoSiniestroPoliza create a claim from a policy (0: picked
// from the policy list) and open it modally; AbreSiniestro opens a claim modally and answers
// the code shown; AbreSiniestroVentana opens it as an MDI child, one window per claim.
void NuevoSiniestro(int poliza);
int NuevoSiniestroPoliza(int poliza);
int AbreSiniestro(int codigo);
void AbreSiniestroVentana(int codigo);
