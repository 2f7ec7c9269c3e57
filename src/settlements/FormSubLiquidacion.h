#pragma once
// The sub-agent and collector settlement window: one settlement at a time out of all of
// them, its header, totals and collection lines, the pages of collected and cancelled
// receipts, claim payments to credit and payments on account, and a list page with its
// filter; the commands that build, settle, reverse, archive, delete and print. The data work
// is the sub-agent settlement engine's.
//
// Also its openers and the selection dialog of "&Prel.".

#include "settlements/LiqSubagente.h"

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
extern CriteriosLiquidacion CriteriosLiqSubagente;

// The dialog that asks what "&Prel." takes.
class TFormSubLiqSeleccion : public QDialog
{
    Q_OBJECT
public:
    explicit TFormSubLiqSeleccion(QWidget *owner = nullptr);
    // The criteria as the boxes stand (dates that are not valid give no limit).
    CriteriosLiquidacion Criterios() const;

    QCheckBox *CheckCobrador, *CheckCobCia, *CheckRemBco, *CheckAnulados, *CheckSiniestros,
        *CheckSoloPagados, *CheckEntregas, *CheckEntSub, *CheckEntRecibos, *CheckExcCobrados,
        *CheckExcAnulados, *CheckExcSiniestros, *CheckExcEntregas;
    QComboBox *ComboTipoFecha;
    QLineEdit *EditDesde, *EditHasta;
    QPushButton *BitBtnAceptar, *BitBtnCerrar, *BitBtnAyuda;
};

// Shows the selection dialog; on "&Acept." stores its criteria and answers true.
bool SeleccionaCriteriosLiqSubagente();

class TFormSubLiquidacion : public QWidget
{
    Q_OBJECT
public:
    explicit TFormSubLiquidacion(QWidget *owner = nullptr);
    ~TFormSubLiquidacion() override;

    TLiqSubagente &Motor() { return *m_motor; }
    db::Table &Liq() { return *m_liq; }
    db::Query &Detalle(PaginaLiquidacion p);
    db::Query &Lineas() { return *m_qTe; }
    int Codigo() const; // the current settlement's, 0 while new

    // Positions on a settlement; false (after "Liquidación colaborador no existe") when it
    // does not exist.
    bool Posiciona(int codigo);
    // Shows the row of an item on its page: a receipt (collected or cancelled by the party's
    // side situation) or a claim payment.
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
    void Incluir(PaginaLiquidacion p);
    void Excluir(PaginaLiquidacion p);
    void ExcluirTodos(PaginaLiquidacion p);
    void CalculaLiquidacion();
    // Collection lines.
    void LineaInsertar();
    void LineaModificar();
    void LineaEliminar();
    void LineaEliminarTodos();
    void LineaSituacion(const QString &sit); // "R" realised, "P" pending
    void LineaRehacer();
    // The list page's filter.
    void AplicarFiltro();
    void QuitarFiltro();
    QString FiltroLista() const { return m_filtro; }
    QString CriteriosFiltro() const; // the criteria line of the list report
    // Search by the index choice.
    void Busca(const QString &texto);

    QTabWidget *PageControl;
    QWidget *TabFicha, *TabCobrados, *TabAnulados, *TabSiniestros, *TabEntregas, *TabLista;
    ui::DBEdit *EditCodigo, *EditSalPdt;
    ui::DBDateEdit *EditFecha, *EditFeLiq;
    TComboBusqueda *ComboSub, *ComboPago;
    ui::DBText *TextSit;
    ui::DBComboBox *ComboSit;
    ui::DBMemo *MemoNota;
    ui::DBGrid *GridCobrados, *GridAnulados, *GridSiniestros, *GridEntregas, *GridLineas,
        *GridLista;
    QPushButton *BitBtnCerrar, *BitBtnImprimir, *BitBtnAyuda, *BitBtnNuevo, *BitBtnEliminar,
        *BitBtnPrel, *BitBtnLiq, *BitBtnInv, *BitBtnArch, *BitBtnDig;
    QPushButton *BotonPrimero, *BotonAnterior, *BotonSiguiente, *BotonUltimo;
    QLabel *LabelContador;
    ui::DBText *TextCobradoBanco;
    QLineEdit *EditBuscar;
    QComboBox *ComboIndice;
    // List filter.
    QLineEdit *EditDesdeNum, *EditHastaNum, *EditDesdeFecha, *EditHastaFecha, *EditDesdeFeLiq,
        *EditHastaFeLiq;
    QComboBox *ComboFiltroSub, *ComboFiltroSit;
    QPushButton *BotonAplicar, *BotonQuitar;

    // Entering the pending balance proposes the balance of the party's sub-account.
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
    void abreRelacionado(PaginaLiquidacion p, const QString &que);
    bool guardaSiNuevo(); // saves a header being inserted; false when refused
    bool ejecuta(const std::function<void()> &f);
    // An item of a grid's context menu that runs f guarded.
    QAction *itemMenu(QWidget *grid, const char *texto, std::function<void()> f);
    // The settlement l, when it is pending; otherwise the refusal is shown and false returned.
    bool abierta(int l);

    std::unique_ptr<TLiqSubagente> m_motor;
    std::unique_ptr<db::Table> m_liq;
    std::unique_ptr<db::Query> m_qCo, m_qAn, m_qRb, m_qAnt, m_qTe;
    db::DataSource *m_dsLiq = nullptr;
    QString m_filtro;
    bool m_contado = false;
    bool m_construido = false; // the controls exist
    bool m_refrescando = false;
};

extern QPointer<TFormSubLiquidacion> FormSubLiquidacion;

// The openers: the main window's single window (positioned when codigo > 0) and the modal
// instances on a settlement, on the settlement of a party's receipt (sit: the situation of
// the party's side), claim payment, collection line or payment on account.
void AbreLiqSubagente(int codigo);
int AbreLiqSubagenteModal(int codigo);
int AbreLiqSubagenteRecibo(int recibo, int parte, const QString &sit);
int AbreLiqSubagentePagoSiniestro(int pago);
int AbreLiqSubagenteTesoreria(int linea);
int AbreLiqSubagenteEntrega(int entrega);
