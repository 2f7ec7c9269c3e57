#pragma once
// The bank remittance window "Remesa recibos banco": one remittance with its creditor account,
// mandate kind, charge date and charges, the list of remittances with its filter, the charge
// operations, the bank file and the terminate step that posts the remittance.

#include "receipts/FicheroRemesa.h"
#include "receipts/Remesa.h"
#include "ui/FormLote.h"
#include "ui/ListaCabeceras.h"

#include <QPointer>
#include <functional>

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

class TFormRecBanco : public TFormLote
{
    Q_OBJECT
public:
    explicit TFormRecBanco(QWidget *parent = nullptr);
    ~TFormRecBanco() override;

    TotalesRemesa Totales;
    QString FiltroLista; // the list page's filter ("Codigo>=3 AND Fecha<='31/12/2025'")

    // Opens on the first remittance (a new one in an empty table).
    void Abre();
    // Positions on a remittance; false after "Remesa banco no existe".
    bool Posiciona(int remesa) override;
    // Makes a charge current in the grid; false when the remittance has no such charge.
    bool PosicionaCargo(int cargo);
    int CargoActual() const;

    void Nuevo();
    bool Guardar() override;
    void Cancelar();
    bool Eliminar();
    void Imprimir();
    void Genera();
    void GeneraNorma19();
    void GeneraSepa();
    void Selecciona();
    void Incluir(int recibo = 0); // 0: the receipt picker asks
    void Excluir();
    void ExcluirTodos();
    void ModificarImporte();
    void CargoEstado();
    void AplicarFiltro();
    void QuitarFiltro();
    void ActualizaTotales();

    // Where the files go, asked of the user; replaceable by tests.
    std::function<QString(const QString &propuesto, const QString &titulo)> PideDestino;
    QDate Hoy = QDate::currentDate();

    ui::DBEdit *EditCodigo = nullptr, *EditTitulo = nullptr, *EditPdc = nullptr,
               *EditEntidad = nullptr, *EditSucursal = nullptr, *EditControl = nullptr,
               *EditCuenta = nullptr, *EditSufijo = nullptr, *EditGasto = nullptr,
               *EditCta = nullptr;
    ui::DBDateEdit *EditFecha = nullptr, *EditImputa = nullptr, *EditFSit = nullptr;
    ui::DBComboBox *ComboTipo = nullptr, *ComboSit = nullptr;
    ui::DBMemo *MemoNota = nullptr;
    QLabel *LabelNumero = nullptr, *LabelTotal = nullptr, *LabelCobrado = nullptr,
           *LabelDevuelto = nullptr;
    QTableWidget *GridCargos = nullptr;
    TListaCabeceras *GridLista = nullptr;
    QMenu *MenuCargos = nullptr;
    QLineEdit *EditDesde = nullptr, *EditHasta = nullptr, *EditFechaDesde = nullptr,
              *EditFechaHasta = nullptr;
    QPushButton *BAplicar = nullptr, *BQuitar = nullptr;
    QPushButton *BNuevo, *BEliminar, *BImprimir, *BGenerar, *BSeleccionar, *BEnviar, *BDigitalizar,
        *BAyuda;

protected:
    void despuesDeNavegar() override { despuesDeMover(); }

private:
    void construye();
    void antesDeGuardar();
    // The bank sub-account must be one of the books of the charge date's year.
    void compruebaCuenta(const QString &cta);
    void despuesDeMover();
    void cargaCargos();
    void aplicaEstado();
    bool guardaSiEdita();
    // The chosen charge, or 0 once the user is told ninguno.
    int cargoElegido(const QString &ninguno);
    TRemesa reglas();
    TFicheroRemesa fichero();
    int m_cargoPendiente = 0;
    bool m_contado = false;
};

extern QPointer<TFormRecBanco> FormRecBanco; // the latest instance

// Openers.
void VentanaRemesasBanco(int remesa = 0);
int AbreRemesaBanco(int remesa);
int AbreRemesaBancoCargo(int remesa, int cargo);
int AbreRemesaBancoDetalle(int cargo);
