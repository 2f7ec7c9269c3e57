#pragma once
// The policy record window: proposals, individual and collective policies and certificates,
// with their parties, dates, collection, cached detail rows and guarantees; the openers every
// other window uses, and the new-policy kinds (replacement included).

#include "platform/ui/DatasetModel.h"
#include "ui/FormRegistro.h"

#include <QDate>
#include <memory>

class QLabel;
class QLineEdit;
class TFrameDBEditLU;
class TFrameDBLookupComboBox;
namespace ui {
class Action;
class DBCheckBox;
class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBGrid;
} // namespace ui

class TListaTareas;

class TFormPoliza : public TFormRegistro
{
    Q_OBJECT
public:
    explicit TFormPoliza(QWidget *parent = nullptr);
    ~TFormPoliza() override;

    // The code the window was opened on; 0 for a new policy until its first save.
    int CodigoVentana() const { return CodigoRegistro(); }
    bool CicloSigueAlta = true;
    QString TipoProductoAnterior;

    // A new row of the given class ("I", "C", "A") in this window; for a certificate the
    // collective's number, insurer, product and parties are copied.
    void InsertaClase(const QString &clase, int tomador, int colectiva = 0);

    ui::DBEdit *DBEditPoliza = nullptr, *DBEditCertificado = nullptr;
    QLabel *LabelCertificado = nullptr;
    ui::DBComboBox *FrameSit = nullptr, *FrameForPago = nullptr, *FrameCobro = nullptr,
                   *FrameCorreoa = nullptr, *FrameRecibo = nullptr, *FrameViaCobro = nullptr,
                   *FrameMotivoAnula = nullptr;
    TFrameDBLookupComboBox *FrameCompania = nullptr, *FrameRamo = nullptr,
                           *FrameSubAgente = nullptr, *FrameCobrador = nullptr,
                           *FrameInspector = nullptr, *FrameProveedor = nullptr;
    TFrameDBEditLU *FrameTomador = nullptr, *FrameConHab = nullptr, *FrameConOca = nullptr,
                   *FrameBeneficiario = nullptr, *FramePatrimonio = nullptr,
                   *FrameMandato = nullptr, *FrameReeA = nullptr, *FrameReeS = nullptr;
    ui::DBDateEdit *DBDateEditFecBaja = nullptr;
    QWidget *PanelAnulacion = nullptr;
    QWidget *TabSheetGarantias = nullptr, *TabSheetMas = nullptr, *TabSheetRiesgos = nullptr,
            *TabSheetAsegurados = nullptr, *TabSheetApendices = nullptr;
    // The policy's tasks, with their new and open actions.
    TListaTareas *Tareas = nullptr;
    // The policy's receipts, claims and links, read when their tab is shown.
    std::unique_ptr<db::Query> qRec, qSin, qVin;
    ui::DBGrid *DBGridRec = nullptr, *DBGridSin = nullptr, *DBGridVin = nullptr;
    QWidget *TabSheetRecibos = nullptr, *TabSheetSiniestros = nullptr, *TabSheetVinculos = nullptr;
    // The active and cancelled rows of the risks and insured persons.
    QLabel *LabelRiesgos = nullptr, *LabelAsegurados = nullptr;
    void ActualizaCuentas();
    // Every policy of this one's registration or reference, in the policy list.
    void BuscaPolizasMatricula();
    std::unique_ptr<db::Table> tPri, tRie, tAse, tApe;
    std::unique_ptr<db::Query> qGar;
    ui::Action *ActionGarantiaNueva = nullptr, *ActionGarantiaProducto = nullptr,
               *ActionGarantiaModificar = nullptr, *ActionGarantiaEliminar = nullptr,
               *ActionGarantiaEliminarToda = nullptr;

    // The first-receipt question of a policy in force without receipts (after the save).
    void PreguntaFacturarRecibo();
    // Premium and bonus := the sums of the breakdown rows (the policy goes into editing).
    void SumaDesglosePrima();
    // The product's guarantees the policy lacks, written at once; its premium types the
    // breakdown lacks, into the cache (products with two or more).
    void CopiaGarantiasProducto();
    void CopiaPrimasProducto();
    void RefrescaGarantias();
    // The warnings of the policy as it stands (shown after a save).
    QStringList Avisos() const;
    // Entering a lookup field ("SubAgente", "IDClienteMandato"...): its list limit, and on a
    // policy being inserted the proposal from the holder, sub-agent or mandate.
    void EntraEnCampo(const QString &campo);
    QLineEdit *EditBuscaAsegurado = nullptr;
    TComboBusqueda *ComboNBM = nullptr; // the bonus-malus levels of the product
    // The calendar on a date of the current detail row; a new date edits the row.
    void SeleccionaFechaDetalle(db::Table *t, const QString &campo);

protected:
    void Construye() override;
    void NuevoRegistro(db::Dataset &ds) override;
    void AccionNuevo() override;
    QList<PestanaContada> PestanasContadas() override;
    QList<QWidget *> PestanasDetalle() override;
    void CargaFiltros() override;
    void RefrescaListas() override;
    void CierraListas() override;
    QWidget *PrimerControl() override;
    QString TextoTitulo() override;
    QList<report::ReportClass> Informes() override;
    QDialog *CreaOpcionesImprimir() override;
    void ReglasEntidad() override;
    void AntesDeEscribir() override;
    void DespuesDeGuardar() override;
    void DespuesDeConfirmar(bool nuevo) override;
    QList<RelacionBorrado> Relaciones() override;
    bool ConfirmaBorrado() override;
    void AntesDeBorrar() override;

private:
    void ConstruyeCabecera();
    void ConstruyeGarantias();
    void ConstruyeMas();
    void ConstruyeListas();
    void ConstruyeAcciones();
    // A tab of detail rows typed in its grid; obligatorios: the fields a row may not lack.
    QWidget *ConstruyeDetalle(const QString &tabla, const QList<ui::GridColumn> &columnas,
                              const QString &nombre, const QStringList &obligatorios = {});
    void ReglasDeCampos();
    void MuestraDatosClase();
    void MuestraDatosAnulacion();
    void MuestraConductores();
    void MuestraFormaCobro();
    void MuestraTodo();
    void ActualizaPeriodoDeRecibos();
    void ActualizaAccionesGarantia();
    void CambioDeProducto();
    bool m_garantiasProducto = false; // a product change waits for the save
    QString ProductoTipo(int ramo) const;
    QString FiltroDe(const QString &campo) const;
    void BuscaAsegurado(const QString &texto);
    int Entero(const char *campo) const;
    QString Texto(const char *campo) const;
    QDate Fecha(const char *campo) const;
    bool m_sumando = false;  // the breakdown is being summed
    bool m_borrando = false; // the policy's detail rows go with it
};

// Openers of the policy window.
void NuevaPoliza(int tomador);
void AbrePoliza(int codigo);
int NuevaPolizaCliente(int tomador);
int AbrePolizaModal(int codigo);

// Checks the policy picked for replacement (its refusal shown) and runs the replacement
// dialog for it, owned by dueno.
void ReemplazaPolizaDe(int codigo, QWidget *dueno);

// The kind names of a policy's class.
QString NombreClasePoliza(const QString &clase);
