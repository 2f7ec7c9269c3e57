#pragma once
// The correspondence window "Correspondencia": a batch with its recipients (each a copy of a
// client's name, address and contact data, with the policy, receipt or claim the letter is
// about), the list of batches with its filter, and the batch's sending and printing.

#include "ui/FormLote.h"
#include "ui/ListaCabeceras.h"

#include <QPointer>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;

namespace ui {
class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBMemo;
} // namespace ui

class TFormCorrespondencia : public TFormLote, public CamposFichaTitulada
{
    Q_OBJECT
public:
    explicit TFormCorrespondencia(QWidget *parent = nullptr);

    // Opens on the first batch; a new one in an empty table.
    void Abre();
    bool Posiciona(int lote) override;
    int FilaActual() const; // the current recipient's CorDet code, 0 without rows
    int NumeroFilas() const;
    bool RecienCreado() const { return m_recienCreado; }

    void Nuevo();
    bool Guardar() override;
    bool Eliminar();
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

    QTableWidget *GridDet = nullptr;
    TListaCabeceras *GridLista = nullptr;
    QLineEdit *EditCodDesde = nullptr, *EditCodHasta = nullptr, *EditFecDesde = nullptr,
              *EditFecHasta = nullptr;
    QPushButton *BAplicarFiltro = nullptr, *BQuitarFiltro = nullptr;
    QMenu *MenuDet = nullptr;
    QPushButton *BNuevo, *BEliminar, *BImprimir, *BAyuda, *BPoliza, *BRecibo, *BSiniestro, *BEnviar,
        *BSMS;

private:
    void construye();
    void cargaDet();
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
