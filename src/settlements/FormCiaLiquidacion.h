#pragma once
// The settlement window of every kind (insurer, provider, sub-agent or collector): one
// settlement at a time out of all of them, its header, totals and payment lines, the pages of
// collected and cancelled receipts, claim payments and advances (or payments on account), and
// a list page with its filter; the commands that build, settle, reverse, archive, delete and
// print. The data work is the settlement engine's.
//
// Also its openers, the selection dialog of "&Prel." and the claim-payment picker.

#include "settlements/Liquidacion.h"
#include "settlements/QRCiaLiq.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TComboBusqueda;

namespace db {
class DataSource;
class Query;
class Table;
} // namespace db
namespace ui {
class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBGrid;
class DBMemo;
class DBText;
} // namespace ui

// The selection criteria of the last accepted "&Prel." dialog.
extern CriteriosLiquidacion CriteriosLiqCompania;

// The dialog that asks what "&Prel." takes.
class TFormCiaLiqSeleccion : public QDialog
{
    Q_OBJECT
public:
    explicit TFormCiaLiqSeleccion(QWidget *owner = nullptr);
    // The criteria as the boxes stand (dates that are not valid give no limit).
    CriteriosLiquidacion Criterios() const;

    QCheckBox *CheckCobrador, *CheckCobCia, *CheckRemBco, *CheckAnulados, *CheckSiniestros,
        *CheckSoloPagados, *CheckAnticipos, *CheckAntCia, *CheckAntRecibos, *CheckExcCobrados,
        *CheckExcAnulados, *CheckExcSiniestros, *CheckExcAnticipos;
    QComboBox *ComboTipoFecha;
    QLineEdit *EditDesde, *EditHasta;
    QPushButton *BitBtnAceptar, *BitBtnCerrar, *BitBtnAyuda;
};

// Shows the selection dialog; on "&Acept." stores its criteria and answers true.
bool SeleccionaCriteriosLiqCompania();
// The claim-payment picker; the chosen payment, 0 when closed.
int SeleccionaPagoSiniestro(int pago);

class TFormLiquidacion;

// What sets the window of a kind of settlement (insurer, provider, sub-agent) apart: its engine,
// texts, rights, selection and printing, and the rules that differ.
struct DeclaracionVentanaLiq
{
    const TipoLiquidacion *tipo = nullptr;
    std::function<std::unique_ptr<TLiquidacion>(db::Database &)> motor;
    QString objeto, titulo, ayuda;             // "FormCiaLiquidacion", caption, help topic
    int area = 0, areaArchivex = 0;            // the window's rights and its documents'
    QString parte;                             // "Compañía": header, search, list and filter
    QString parteIncorrecta;                   // a header saved without its party
    QString paginaSiniestros;                  // the claim-payments page
    QString totalSiniestros, totalPagos;       // their total captions
    QString detalleNo, detalleSi;              // "Re&hacer asiento" outcomes
    CriteriosLiquidacion *criterios = nullptr; // the selection kept for "&Prel."
    std::function<bool()> seleccionaCriterios;
    std::function<void(int codigo, TFormLiquidacion *)> imprime;
    bool asto = false;             // the bottom bar's "Asto": the entry of a terminated one again
    bool saldoDeAlta = false;      // the pending-balance check of "Li&q." in the creation year
    bool bloqueoTerminada = false; // pending balance locked only while terminated ("T")
    bool lineasPreguntan = false;  // a payment line's edits first offer to save the header
    int areaPolizasSiniestro = 0;  // the claim page's "&Póliza" needs its open right
    // The open rights that the pages' "&Póliza" (every page), "&Siniestro" and the
    // advances' record item ask for; 0: none.
    int areaPolizas = 0, areaSiniestros = 0, areaDescuentos = 0;
    QString filtroParte; // the parties the header's drop-down offers ("Estado = 'A'")
    // The party drop-down's keys: Enter's pick list, the main window's action Ctrl+Enter runs
    // first and the window of a new party (the table's modal one when empty).
    std::function<int(int)> seleccionaParte;
    QString accionParte;
    std::function<int()> nuevaParte;
    QString fechaAlta = QStringLiteral("F. Alta");
    QString indiceParte; // the search order's party item; the party caption when empty
    // The list page shows the party's name under this title (its code under the party
    // caption when empty).
    QString listaNombreParte;
    // The advances (or payments on account): page, total, record item and entity, texts.
    QString paginaDescuentos = QStringLiteral("An&ticipos");
    QString totalDescuentos = QStringLiteral("Anticipos");
    QString itemDescuento = QStringLiteral("An&ticipo");
    QString entidadDescuento = QStringLiteral("Anticipo");
    QString excluirDescuento = QStringLiteral("¿Excluir anticipo?");
    QString excluirDescuentos = QStringLiteral("¿Excluir todos los anticipos?");
    QString excluyendoDescuentos = QStringLiteral("Excluyendo anticipos.");
    QString sinDescuentos = QStringLiteral("No se han encontrado anticipos.");
    QString descuentoSinRecibo = QStringLiteral("Anticipo no pertene a ningún recibo.");
    bool clienteDescuentos = false; // each with its client's name
    std::function<int(int)> seleccionaDescuento;
    // The receipt picker's condition of "&Incluir" (the party's collected, cobrados, or
    // cancelled receipts not yet in the page tabla of liq); by the receipt's party field
    // when empty.
    std::function<QString(int parte, bool cobrados, const QString &tabla, int liq)>
        condicionRecibos;
    ReglaLiquido liquido = LiquidoCompania; // the net amount of a collected row
    // The payment lines: their box, questions and column order.
    QString grupoLineas = QStringLiteral("Pagos");
    QString eliminarLinea = QStringLiteral("¿Eliminar?");
    QString eliminarLineas = QStringLiteral("¿Eliminar todos los pagos?");
    bool cuentaAntesImporte = false;
    bool notaUnaLinea = false; // the observations one line high, grown while written
    bool pistasBarra = false;  // hints on "&Impr.", "A&yud.", "&Nuev." and "&Elimin."
    // The payment-line grid: its "S." column takes "P" or "R" typed; the cell editor stays
    // shown while a line is edited.
    bool situacionTecleable = false, editorFijo = false;
    // Esc clears the payment method and the list filter's party also while their list is
    // dropped down (otherwise only while it is closed).
    bool escapeConLista = false;
};

// The window of one kind of settlement.
class TFormLiquidacion : public QWidget
{
    Q_OBJECT
public:
    TFormLiquidacion(const DeclaracionVentanaLiq &decl, QWidget *owner = nullptr);
    ~TFormLiquidacion() override;

    const DeclaracionVentanaLiq &Declaracion() const { return m_decl; }

    TLiquidacion &Motor() { return *m_motor; }
    db::Table &Liq() { return *m_liq; }
    db::Query &Detalle(PaginaLiquidacion p);
    db::Query &Lineas() { return *m_qTe; }
    int Codigo() const; // the current settlement's, 0 while new

    // Positions on a settlement; false (after the kind's "... no existe") when it does not
    // exist.
    bool Posiciona(int codigo);
    // Shows the row of an item on its page: a receipt (collected or cancelled by the
    // situation of the settled side) or a claim payment.
    void MuestraRecibo(int recibo, const QString &sit);
    void MuestraPago(int pago);

    // Commands.
    void Nuevo();
    bool Guarda();             // the header; false when refused
    bool PreguntaGuardarLiq(); // the pending-edit prompt; false on Cancel
    void Eliminar();
    void Prel();
    void Liquidar();
    void Invertir();
    void Archivar();
    void Imprimir();
    void Digitalizar();
    void Asto(); // the entry of a terminated settlement posted again
    void Incluir(PaginaLiquidacion p);
    void Excluir(PaginaLiquidacion p);
    void ExcluirTodos(PaginaLiquidacion p);
    void CalculaLiquidacion();
    // Payment lines.
    void LineaInsertar(); // a new line in the grid, typed in place
    void LineaEliminar();
    void LineaEliminarTodos();
    void LineaSituacion(const QString &sit); // "R" realised, "P" pending
    void LineaRehacer();
    // Saves the line being edited in the grid with its entry; false when refused.
    bool LineaArchivar();
    // The list page's filter.
    void AplicarFiltro();
    void QuitarFiltro();
    QString FiltroLista() const { return m_filtro; }
    QString CriteriosFiltro() const; // the criteria line of the list report
    // Search by the index choice.
    void Busca(const QString &texto);

    QTabWidget *PageControl;
    QWidget *TabFicha, *TabCobrados, *TabAnulados, *TabSiniestros, *TabAnticipos, *TabLista;
    ui::DBText *TextCobradoBanco = nullptr; // what the bank collected, where the kind keeps it
    ui::DBEdit *EditCodigo, *EditSalPdt;
    ui::DBDateEdit *EditFecha, *EditFeLiq;
    TComboBusqueda *ComboCia, *ComboPago;
    ui::DBText *TextSit;
    ui::DBComboBox *ComboSit;
    ui::DBMemo *MemoNota;
    ui::DBGrid *GridCobrados, *GridAnulados, *GridSiniestros, *GridAnticipos, *GridLineas,
        *GridLista;
    QPushButton *BitBtnCerrar, *BitBtnImprimir, *BitBtnAyuda, *BitBtnNuevo, *BitBtnEliminar,
        *BitBtnPrel, *BitBtnLiq, *BitBtnInv, *BitBtnArch, *BitBtnDig;
    QPushButton *BitBtnAsi = nullptr; // "Asto", where the kind has it
    QPushButton *BotonPrimero, *BotonAnterior, *BotonSiguiente, *BotonUltimo;
    QLabel *LabelContador;
    QLineEdit *EditBuscar;
    QComboBox *ComboIndice;
    // List filter.
    QLineEdit *EditDesdeNum, *EditHastaNum, *EditDesdeFecha, *EditHastaFecha, *EditDesdeFeLiq,
        *EditHastaFeLiq;
    QComboBox *ComboFiltroCia, *ComboFiltroSit;
    QPushButton *BotonAplicar, *BotonQuitar;

    // Entering the pending balance proposes the balance of the insurer's sub-account.
    void ProponeSaldoPendiente();

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

signals:
    void cerrado();

private:
    void construye();
    QWidget *construyeFicha();
    QWidget *paginaDetalle(PaginaLiquidacion p, ui::DBGrid *&grid);
    QWidget *construyeLista();
    void abreDatos();
    void refrescaDetalles();
    void refresca(); // the header and the pages read again, on the same settlement
    void actualizaEstado();
    void calcula(db::Dataset &ds);
    void antesDeGuardar();
    // The lines edited in the grid: the header's pending edit and the rights first; saved
    // through the engine with their entry.
    void antesDeEditarLinea();
    void guardaLineaEditada(db::Dataset &d);
    void columnasLineas(); // what the grid lets be typed on the current line
    // The "..." of a line's cell: the date picker for Fecha, the sub-account look-up for Cuenta.
    void eligeEnLinea(const QString &campo);
    // Esc in the payment method or the list filter's party: emptied.
    void vaciaCombo(QComboBox *c);
    void abreRelacionado(PaginaLiquidacion p, const QString &que);
    bool guardaSiNuevo(); // saves a header being inserted; false when refused
    bool ejecuta(const std::function<void()> &f);
    // An item of a grid's context menu that runs f guarded.
    QAction *itemMenu(QWidget *grid, const char *texto, std::function<void()> f);
    // The settlement l, when it is pending; otherwise the refusal is shown and false returned.
    bool abierta(int l);

    const DeclaracionVentanaLiq &m_decl;
    std::unique_ptr<TLiquidacion> m_motor;
    std::unique_ptr<db::Table> m_liq;
    std::unique_ptr<db::Query> m_qCo, m_qAn, m_qRb, m_qAnt, m_qTe;
    db::DataSource *m_dsLiq = nullptr;
    QString m_filtro;
    bool m_contado = false;
    bool m_construido = false; // the controls exist
    bool m_refrescando = false;
    bool m_lineaGuardada = false; // a line saved from the grid, the window not yet read again
};

// The insurer settlement window.
class TFormCiaLiquidacion : public TFormLiquidacion
{
    Q_OBJECT
public:
    explicit TFormCiaLiquidacion(QWidget *owner = nullptr);
};

extern QPointer<TFormCiaLiquidacion> FormCiaLiquidacion;

// The settlement of the first row of tabla whose campo holds valor; 0 when there is none (after
// the message noEncontrado, when one is given).
int LiquidacionDe(const QString &tabla, const QString &campo, int valor, const char *noEncontrado);
// A modal window made by crea, positioned on a settlement (and then by posiciona) and shown;
// nothing when liq is 0, the user may not open it or it does not exist.
void AbreLiquidacionModal(int liq, int area, const std::function<TFormLiquidacion *()> &crea,
                          const std::function<void(TFormLiquidacion &)> &posiciona = {});

// The openers: the main window's single window (positioned when codigo > 0) and the modal
// instances on a settlement, on the settlement of a receipt, claim payment, payment line or
// advance.
void AbreLiqCompania(int codigo);
int AbreLiqCompaniaModal(int codigo);
int AbreLiqCompaniaRecibo(int recibo, const QString &sitA);
int AbreLiqCompaniaPagoSiniestro(int pago);
int AbreLiqCompaniaTesoreria(int linea);
int AbreLiqCompaniaAnticipo(int anticipo);
