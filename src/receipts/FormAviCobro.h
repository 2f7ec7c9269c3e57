#pragma once
// The payment notice window "Avisos de cobro": a notice with its receipts (each with the
// holder's address of the moment it was added), the list of notices, the receipt selection
// and the printing.

#include "ui/FormLote.h"
#include "ui/ListaCabeceras.h"

#include <QPointer>

class QLabel;
class QMenu;
class QTableWidget;

namespace ui {
class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBMemo;
} // namespace ui

class TFormAviCobro : public TFormLote, public CamposFichaTitulada
{
    Q_OBJECT
public:
    explicit TFormAviCobro(QWidget *parent = nullptr);

    // Opens on the first notice; a new one in an empty table.
    void Abre();
    bool Posiciona(int aviso) override;
    int FilaActual() const; // the current row's AviCobDe code, 0 without rows
    bool RecienCreado() const { return m_recienCreado; }

    void Nuevo();
    bool Guardar() override;
    bool Eliminar();
    void Selecciona();
    void Incluir(int recibo = 0); // 0: the receipt picker asks
    void Excluir();
    void ExcluirTodos();

    QTableWidget *GridRecibos = nullptr;
    TListaCabeceras *GridLista = nullptr;
    QMenu *MenuRecibos = nullptr;
    QPushButton *BAyuda, *BNuevo, *BEliminar, *BImprimir, *BEnviar;

private:
    void construye();
    void despuesDeMover();
    void cargaRecibos();
    // The notice may change: just created here, or the modify permission.
    bool puedeCambiar();
    bool m_recienCreado = false;
};

extern QPointer<TFormAviCobro> FormAviCobro;

void VentanaAvisosCobro();
