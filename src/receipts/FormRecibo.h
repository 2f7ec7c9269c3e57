#pragma once
// The premium receipt's record window: the receipt with its sides, amounts and premium
// breakdown, the lists of what hangs from it (payments on account, bank charges, advances,
// documents, communications, tasks), its save rules with the posting of its entries, its
// delete guard, the recalculation while editing, and its openers.

#include "platform/sys/Money.h"
#include "ui/FormRegistro.h"

#include <QDate>
#include <QHash>
#include <functional>
#include <memory>

class QLabel;
class QMenu;
class TFrameDBEditLU;
class TFrameDBLookupComboBox;
class TListaTareas;
namespace db {
class Database;
}
namespace ui {
class DBCheckBox;
class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBGrid;
} // namespace ui

class TFormRecibo;

// What the actions of the receipt window run in other parts of the program (the collections
// batch, settlements, emission, payments on account, tasks ...), registered by those parts by
// the action's name. An action whose service is not registered stays hidden.
//
//   static RegistroServicioRecibo reg("ActionCobAnuComision",
//                                     [](TFormRecibo &f) { CobAnuComisionRecibo(...); });
using ServicioRecibo = std::function<void(TFormRecibo &)>;
void RegistraServicioRecibo(const QString &accion, ServicioRecibo servicio);
ServicioRecibo ServicioDeRecibo(const QString &accion);
struct RegistroServicioRecibo
{
    RegistroServicioRecibo(const char *accion, ServicioRecibo servicio);
};

class TFormRecibo : public TFormRegistro
{
    Q_OBJECT
public:
    explicit TFormRecibo(QWidget *parent = nullptr);
    ~TFormRecibo() override;

    // The receipt the window was opened on, or the first one saved in it; 0: none.
    int Codigo() const { return CodigoRegistro(); }
    const QString NombreVentana = QStringLiteral("FormRecibo");
    QDate FechaContable;     // the posting date of the save or delete in progress
    int PolizaEliminada = 0; // the policy of the receipt being deleted
    bool AplicaComisionCobrador = false;

    // The posting date: the charge date, or the effect date for a charge before 2001.
    static QDate FechaAsiento(const QDate &fecCargo, const QDate &efecto);
    QDate FechaAsiento() const;

    // The recalculation of the three sides from the tables, and from the typed percentages.
    void CalculaComisionCompania();
    void CalculaComisionSubagente();
    void CalculaComisionCobrador();
    void RecalculaComisionCompania();
    void RecalculaComisionSubagente();
    void RecalculaComisionCobrador();

    void CargaTareas();
    // Row actions of the tabs.
    void EliminaEntrega();
    void EliminaAnticipo();
    void EliminaTarea();

    // The selected row's code of a tab's list (0 when none).
    int EntregaSeleccionada() const;
    int CargoSeleccionado() const;
    int RemesaSeleccionada() const;
    int AnticipoSeleccionado() const;
    int TareaSeleccionada() const;

    // Controls the tests and the services reach.
    ui::DBEdit *DBEditRecCia = nullptr, *DBEditPrima = nullptr, *DBEditBonifica = nullptr,
               *DBEditTotal = nullptr;
    QHash<QString, ui::DBEdit *> Edits; // by field name
    ui::DBComboBox *ComboTipRec = nullptr, *ComboForPago = nullptr, *ComboMotivoAnula = nullptr,
                   *ComboCA = nullptr, *ComboCS = nullptr, *ComboNBM = nullptr;
    ui::DBDateEdit *DateEfecto = nullptr, *DateVto = nullptr, *DateFecCargo = nullptr;
    ui::DBCheckBox *CheckCobCia = nullptr, *CheckCobBan = nullptr;
    ui::DBEdit *EditDetalleAnula = nullptr;
    QLabel *LabelMotivoAnula = nullptr, *LabelDetalleAnula = nullptr;
    TFrameDBLookupComboBox *FrameCompania = nullptr, *FrameRamo = nullptr,
                           *FrameSubAgente = nullptr, *FrameCobrador = nullptr,
                           *FrameInspector = nullptr, *FrameProveedor = nullptr;
    TFrameDBEditLU *FrameTomador = nullptr;
    QWidget *TabSheetComision = nullptr, *TabSheetEntrega = nullptr, *TabSheetRemesa = nullptr,
            *TabSheetAnticipo = nullptr, *TabSheetPrima = nullptr;
    TListaTareas *Tareas = nullptr;
    QMenu *MenuAccesoDirecto = nullptr;
    ui::DBGrid *DBGridEnt = nullptr, *DBGridRem = nullptr, *DBGridAnt = nullptr,
               *DBGridPri = nullptr;
    std::unique_ptr<db::Table> RPri;
    std::unique_ptr<db::Query> qEnt, qRem, qAnt;

protected:
    void Construye() override;
    void AccionNuevo() override;
    void ReglasEntidad() override;
    QList<RelacionBorrado> Relaciones() override;
    QList<PestanaContada> PestanasContadas() override;
    QList<QWidget *> PestanasDetalle() override;
    void CargaFiltros() override;
    void RefrescaListas() override;
    void CierraListas() override;
    void DespuesDeGuardar() override;
    void DespuesDeConfirmar(bool nuevo) override;
    void AntesDeEditar() override;
    bool ConfirmaBorrado() override;
    void AntesDeBorrar() override;
    void DespuesDeBorrar() override;
    QWidget *PrimerControl() override;
    QString TextoTitulo() override;
    QList<report::ReportClass> Informes() override;

private:
    void ConstruyeCabecera();
    void ConstruyeComisiones();
    void ConstruyeListas();
    void ConstruyePrimas();
    QWidget *ConstruyeTareas();
    void ConstruyeAcciones();
    void ReglasDeCampos();
    void ReglasDeCalculo();
    void HabilitaLados();
    int Anualidad() const; // Emision, clamped to the eight years of the tables
    Money BaseComision(const QString &codigo) const;
    void CambioDeEstado();
    void Habilita();
    void AbreLista(QWidget *pagina);
    void CargaNiveles();
    void PrimasGuardadas();
    bool PreparaEjercicio();
    void PreguntasPoliza();
    void EliminaDocumentoContable(db::Query &q, const QString &tabla, const QString &td,
                                  const QString &campoRecibo, const QString &pregunta,
                                  bool ladoSubagente);
    // Runs a registered service; prompt: the pending-edit prompt first; refresca: refresh
    // after it.
    void Servicio(const QString &accion, bool prompt, bool refresca);

    db::Database &base() const;
    bool m_recalculando = false;
    bool m_habilitaPendiente = false;
    bool m_calculando[3] = {false, false, false}; // a side's calculation in progress
};

// Openers of the receipt window.
// A new receipt of the policy (picked when 0) created by the engine and shown modally;
// answers the code the window shows at closing, 0 when nothing was created.
int NuevoRecibo(int poliza);
// The same; answers the code of the receipt created.
int NuevoReciboPoliza(int poliza);
// The receipt in a modal window; answers the code it shows at closing.
int AbreRecibo(int codigo);
// The receipt in an MDI window ("FormRecibo" + "Id" + code, brought forward when open).
void AbreReciboVentana(int codigo);
