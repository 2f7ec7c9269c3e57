#pragma once
// The correspondence window "Correspondencia": a batch with its recipients (each a copy of a
// client's name, address and contact data, with the policy, receipt or claim the letter is
// about), the list of batches with its filter, and the batch's sending and printing.

#include <QPointer>
#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace db {
class DataSource;
class Table;
} // namespace db
namespace ui {
class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBMemo;
} // namespace ui

class TFormCorrespondencia : public QWidget
{
    Q_OBJECT
public:
    explicit TFormCorrespondencia(QWidget *parent = nullptr);
    ~TFormCorrespondencia() override;

    std::unique_ptr<db::Table> Mas;
    db::DataSource *dsMas = nullptr;

    int Codigo() const; // the current batch, 0 when new or none
    // Opens on the first batch; a new one in an empty table.
    void Abre();
    bool Posiciona(int lote);
    int FilaActual() const; // the current recipient's CorDet code, 0 without rows
    int NumeroFilas() const;
    bool RecienCreado() const { return m_recienCreado; }

    bool PreguntaGuardar();
    void Nuevo();
    bool Guardar();
    bool Eliminar();
    void Mueve(int como); // 0 first, 1 previous, 2 next, 3 last
    // Adds a recipient from the client (the batch still being inserted is saved first).
    void IncluyeCliente(int cliente, int poliza = 0, int recibo = 0, int siniestro = 0);

    // The recipients menu.
    void Incluir();
    void Excluir();
    void ExcluirTodos();
    void ExcluirDuplicados();
    void ExcluirSinMovil();
    void ActualizarClientes();
    void Enviado();
    void EnviadosTodos();
    void Medio(const QString &medio);
    void Direccion(bool correo);
    void AbrirCliente();
    // The buttons.
    void AbrirPoliza();
    void AbrirRecibo();
    void AbrirSiniestro();
    void Enviar();
    void EnviarSMS();
    void Imprimir();
    // The list filter.
    void AplicarFiltro();
    void QuitarFiltro();

    QTabWidget *Paginas = nullptr;
    QComboBox *ComboBusca = nullptr;
    QLineEdit *EditBusca = nullptr;
    ui::DBEdit *EditCodigo = nullptr, *EditTitulo = nullptr;
    ui::DBDateEdit *EditFecha = nullptr;
    ui::DBComboBox *ComboSit = nullptr;
    ui::DBMemo *MemoNota = nullptr;
    QLabel *LabelNumero = nullptr;
    QTableWidget *GridDet = nullptr, *GridLista = nullptr;
    QLineEdit *EditCodDesde = nullptr, *EditCodHasta = nullptr, *EditFecDesde = nullptr,
              *EditFecHasta = nullptr;
    QPushButton *BAplicarFiltro = nullptr, *BQuitarFiltro = nullptr;
    QMenu *MenuDet = nullptr;
    QPushButton *BCerrar, *BNuevo, *BArchivar, *BEliminar, *BImprimir, *BAyuda, *BPoliza, *BRecibo,
        *BSiniestro, *BEnviar, *BSMS;

signals:
    void cerrado();

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void construye();
    void cargaDet();
    void cargaLista();
    void busca(const QString &t);
    // Adding or removing recipients: a batch created in this visit, or the modify right.
    bool puedeCambiar();
    // The current row's field; 0 or empty without rows.
    QVariant valorFila(const char *campo) const;
    // A row already sent asks before it changes.
    bool confirmaEnviada();
    bool m_recienCreado = false;
};

extern QPointer<TFormCorrespondencia> FormCorrespondencia;

// The one correspondence window (MDI child) standing on a batch (0: none).
void VentanaCorrespondencia(int lote);
// A correspondence window of its own, modal, on the batch (0: the first).
void AbreCorrespondenciaModal(int lote);
// As AbreCorrespondenciaModal, adding the client (with the policy, receipt and claim) first.
void IncluyeCorrespondenciaModal(int lote, int cliente, int poliza, int recibo, int siniestro);
