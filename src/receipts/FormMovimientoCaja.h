#pragma once
// What the payments-on-account and advances windows and dialogs share: a cash movement
// (money handed by a party or paid to one) kept in a table of its own, tied to a receipt or
// not, frozen once a settlement includes it, and posted with its journal entry in the same
// unit of work as its row (and, from the dialog, the receipt's amounts).

#include "platform/sys/Money.h"
#include "platform/ui/PendingEdit.h"

#include "ui/FormRegistro.h"
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace db {
class DataSource;
class Dataset;
class Table;
} // namespace db
namespace ui {
class DBEdit;
class DBGrid;
struct GridColumn;
} // namespace ui

// The texts and numbers that set one kind of movement apart.
struct DeclaracionMovimiento
{
    QString tabla; // "Entrega"
    QString td;    // posting code, "SEN"
    int area = 0;  // permission area of the window and the dialog
    int areaDocumentos = 0;
    int enlaceDocumento = 0; // link kind in the document store
    int tipoEnvio = 0;       // record type of the merged documents sent from the window
    QString ayuda;
    // Window texts.
    QString objeto, titulo; // "FormEntrega", "Entregas a cuenta"
    QString conceptoNuevo;  // the concept of a new row of the window
    QString noExiste;       // "Entrega no existe"
    QString noEncontrado;   // "No se han encontrado Entregas."
    QString archivado, eliminado, preguntaEliminar;
    QString reciboModificar, liqModificar, reciboEliminar, liqEliminar;
    QString cabeceraRelacion; // "Operación cancelada. La entrega seleccionada está ..."
    QString noAsociado;       // "Entrega no esta asociada a recibo."
    QString importeCero;      // the zero-amount message of the window's save
    // Search choices: caption and the order (index field) each sets.
    QList<QPair<QString, QString>> busquedas;
};

// A typed sub-account completed to the year's digits: a "-" stands for as many zeros as make
// the text nivel long; a shorter text without it gets zeros and a final "1".
QString CuentaAbreviada(const QString &texto, int nivel);
// The edit mask of an account of nivel digits.
QString MascaraCuenta(int nivel);
// Activates the year of fecha and checks that the account is one of its sub-accounts;
// throws the message otherwise. Nothing is checked without the posting module.
void CompruebaCuentaEjercicio(const QString &cuenta, const QDate &fecha);

// A filter condition from a typed whole number; empty when the text is none.
QString CondicionEntero(const QString &campo, const QString &operador, const QString &texto);
// A filter condition from a typed date (dd/mm/yyyy); empty when the text is no date.
QString CondicionFecha(const QString &campo, const QString &operador, const QString &texto);

// The grid window over every movement of its kind.
class TFormMovimientoCaja : public QWidget, public ui::RowSaver
{
    Q_OBJECT
public:
    TFormMovimientoCaja(const DeclaracionMovimiento &d, QWidget *parent = nullptr);
    ~TFormMovimientoCaja() override;

    const DeclaracionMovimiento &Declaracion() const { return m_d; }
    std::unique_ptr<db::Table> MasTabla;
    db::Table *Mas = nullptr;
    db::DataSource *dsMas = nullptr;
    ui::DBGrid *DBGridMas = nullptr;
    QComboBox *ComboBoxBus = nullptr;
    QLineEdit *EditBus = nullptr;
    QLineEdit *EditCodD = nullptr, *EditCodA = nullptr, *EditFecD = nullptr, *EditFecA = nullptr,
              *EditRecibo = nullptr;
    QPushButton *ButtonAplicar = nullptr, *ButtonQuitar = nullptr;
    QPushButton *BitBtnCerrar = nullptr, *BitBtnNuevo = nullptr, *BitBtnArchivar = nullptr,
                *BitBtnEliminar = nullptr, *BitBtnImprimir = nullptr, *BitBtnRecibo = nullptr,
                *BitBtnEnviar = nullptr, *BitBtnDigitalizar = nullptr, *BitBtnAyuda = nullptr;
    QString Filtro; // the filter in force, empty when none

    // Builds the controls and opens the tables (once, before showing).
    void Prepara();
    // Moves to a movement; false, with the message, when it does not exist.
    bool Posiciona(int codigo);
    bool PreguntaGuardar();
    void Nuevo();
    bool Archivar(); // saves and says so (nothing said when nothing was pending)
    // A row the grid leaves is saved as "&Arch." saves it, or stays.
    bool saveRow(db::Dataset &ds) override;
    bool Eliminar();
    void AplicarFiltro();
    void QuitarFiltro();
    void AbreReciboActual();
    void Imprimir();
    void Busca(const QString &texto);
    void CambiaBusqueda(int indice);
    int CodigoActual() const;
    bool InsertadoAqui() const { return m_insertadoAqui; }
    // The filter text of the inputs; empty: no filter.
    virtual QString TextoFiltro() const = 0;

signals:
    void cerrado();

protected:
    // The kind's own parts.
    virtual void ConstruyeFiltros(QGridLayout *l) = 0; // its own filter inputs, row 2 on
    virtual QList<ui::GridColumn> Columnas() const = 0;
    virtual void CamposCalculados(db::Table &t) = 0;
    virtual void NuevoRegistro(db::Dataset &ds) = 0;
    virtual void ConfiguraCampos(db::Table &) {}        // after the table opens
    virtual void CompruebaGuardar(db::Dataset &ds) = 0; // throws the first failed check
    virtual bool Contabiliza(db::Dataset &ds) = 0;      // true: failure
    virtual void LimpiaFiltros() = 0;
    virtual void Imprime(int codigo, const QString &filtro) = 0;
    // The name column's ellipsis (Ctrl+Enter or double click in it).
    virtual void Elipsis(const QString &campo) = 0;
    virtual bool BuscaEspecial(const QString &indice, const QString &texto)
    {
        Q_UNUSED(indice);
        Q_UNUSED(texto);
        return false;
    }

    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

    QString Campo(const db::Dataset &ds, const char *campo) const;

private:
    void guarda();
    void cambioEstado();
    DeclaracionMovimiento m_d;
    bool m_insertadoAqui = false;
    bool m_insertando = false;
    bool m_preparada = false;
};

// The dialog of one movement of a receipt.
class TFormDialogoMovimiento : public QDialog
{
    Q_OBJECT
public:
    TFormDialogoMovimiento(const DeclaracionMovimiento &d, const QString &titulo,
                           QWidget *parent = nullptr);
    ~TFormDialogoMovimiento() override;

    std::unique_ptr<db::Table> MasTabla;
    db::Table *Mas = nullptr;
    db::DataSource *dsMas = nullptr;
    ui::DBEdit *DBEditCodigo = nullptr, *DBEditConcepto = nullptr, *DBEditImporte = nullptr,
               *DBEditFecha = nullptr, *DBEditCuenta = nullptr;
    QPushButton *ButtonGuardar = nullptr, *ButtonCancelar = nullptr, *ButtonAyuda = nullptr;
    Money ImporteAnterior; // the amount when the edit began, 0 for a new one

    // Inserts a new movement (the caller fills its fields) or moves to one.
    void Nuevo();
    bool Abre(int codigo);
    // "&Guardar": saves (false when refused or failed; the row stays in edit state).
    bool Guardar();
    int Codigo() const;

protected:
    // The kind's parts: the lookups under the fields, the defaults of a new row, the
    // receipt's checks before the unit of work (questions allowed; false aborts silently),
    // its update inside it, and the posting (true: failure).
    virtual void ConstruyeLookups(QGridLayout *l) = 0;
    virtual void NuevoRegistro(db::Dataset &ds) = 0;
    virtual bool CompruebaRecibo() = 0;
    virtual void CompruebaCampos() = 0;
    virtual void ActualizaRecibo() = 0;
    virtual bool Contabiliza() = 0;

    void Prepara();
    const DeclaracionMovimiento &Declaracion() const { return m_d; }
    // Changes the movement's receipt row under its lock (inside the save's unit of work).
    void CambiaRecibo(const std::function<void(db::Dataset &rec)> &cambio);

private:
    DeclaracionMovimiento m_d;
    QString m_titulo;
};

// The openers' shared steps: a window prepared and positioned on a movement (0: none),
// deleted after the message when it cannot be; an open window positioned, closed when the
// movement does not exist; a window shown modally inside a dialog until it closes.
bool PreparaMovimiento(TFormMovimientoCaja *f, int codigo);
void PosicionaOCierra(TFormMovimientoCaja *f, int codigo);
void MuestraMovimientoModal(TFormMovimientoCaja *f);

// The single MDI window of a kind, brought to the front or created, on a movement.
template <class T> void VentanaMovimiento(QPointer<T> &global, int codigo)
{
    if (TraeAlFrenteMdi(global)) {
        PosicionaOCierra(global, codigo);
        return;
    }
    auto *f = new T;
    if (!PreparaMovimiento(f, 0))
        return;
    global = f;
    MuestraEnAreaMdi(f, false);
    PosicionaOCierra(f, codigo);
}

// A new modal window on a movement; it is the current one while shown. Returns 0.
template <class T> int AbreMovimiento(QPointer<T> &global, int codigo)
{
    auto *f = new T;
    if (!PreparaMovimiento(f, codigo))
        return 0;
    global = f;
    MuestraMovimientoModal(f);
    return 0;
}
