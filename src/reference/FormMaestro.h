#pragma once
// The window of a small code table: the list of the table beside its current record, with a
// search over the names. One window serves the main window's list action and the lookup
// fields' "Nuevo" and "Abrir", which get back the code accepted with Aceptar (0 otherwise).

#include "platform/ui/DatasetModel.h"
#include "platform/ui/WrappingToolBar.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class QGridLayout;
class QLineEdit;
class QPushButton;
class QToolBar;

namespace db {
class DataSource;
class Dataset;
class Table;
} // namespace db

namespace ui {
class Action;
class ActionList;
class DBEdit;
class DBGrid;
} // namespace ui

// A related table of the delete guard: rows whose campo holds the record's key stop the
// delete; campoSiNo is tested only when campo finds nothing, so that the table shows once.
struct RelacionMaestro
{
    QString tabla, campo, etiqueta;
    QString campoSiNo = {};
};

// What sets one code table's window apart.
struct ParametrosMaestro
{
    QString nombre;             // object name: "FormMotivo"
    QString titulo;             // caption: "Motivos de anulación"
    QString tabla;              // "Motivo"
    QString campoClave;         // "Codigo", "IDPais", "Entidad"
    QString campoNombre;        // "Motivo"
    int area = 0;               // permission area
    QString ayuda;              // help topic; empty: no help action
    bool claveTecleada = false; // the user types the key (else highest plus one)
    bool claveTexto = false;    // the key is text
    bool pliegaAcentos = true;  // duplicate names compared without accents (else upper case)
    QString campoAmbito;        // duplicates are looked for among rows with the same value
    QString etiquetaClave, etiquetaNombre; // "Nº motivo", "Motivo anulación"
    int anchoNombre = 30;                  // characters of the name edit
    QList<ui::GridColumn> columnas;
    QString faltaNombre; // "Falta indicar Motivo anulación."
    // "Ya existe ..." for the name being saved; unset: names may repeat.
    std::function<QString(db::Dataset &mas)> mensajeDuplicado;
    QList<RelacionMaestro> relaciones;
    QString cabeceraBorrado; // "Operación cancelada. El motivo ... registros en:"
    QString preguntaBorrar;  // "¿Eliminar Motivo?"
};

class TFormMaestro : public QDialog
{
    Q_OBJECT
public:
    // How the window was opened: list and record, or one record for a lookup field.
    enum class Modo { Lista, Nuevo, Abrir };

    explicit TFormMaestro(const ParametrosMaestro &p, QWidget *parent = nullptr);
    ~TFormMaestro() override;

    const ParametrosMaestro &Parametros() const { return m_p; }

    std::unique_ptr<db::Table> MasTabla;
    db::Table *Mas = nullptr;
    db::DataSource *dsMas = nullptr;
    ui::ActionList *alMas = nullptr;
    QWidget *PanelLista = nullptr, *PanelMas = nullptr, *PanelBoton = nullptr;
    ui::WrappingToolBar *ToolBarMas = nullptr;
    QLineEdit *EditBus = nullptr;
    QPushButton *BitBtnBuscar = nullptr;
    ui::DBGrid *DBGridMas = nullptr;
    ui::DBEdit *DBEditID = nullptr, *DBEditMas = nullptr;
    ui::Action *ActionNuevo = nullptr, *ActionGuardar = nullptr, *ActionCancelar = nullptr,
               *ActionEliminar = nullptr, *ActionActualizar = nullptr, *ActionCerrar = nullptr,
               *ActionAyuda = nullptr, *ActionAce = nullptr, *ActionGua = nullptr,
               *ActionCan = nullptr, *ActionAyu = nullptr;

    // Builds the window for its use and opens the table: the list in key order, a new
    // record, or the record of a code (the first in key order when none has it).
    void Prepara(Modo modo, int codigo = 0);
    // Prepara of the list for a child of the main window's MDI area, resizable; false (with
    // the message) when the table could not be opened.
    bool PreparaHija();
    Modo ModoApertura() const { return m_modo; }
    // The code accepted with Aceptar; 0 until then.
    int CodigoAceptado() const { return m_aceptado; }
    int CodigoActual() const; // the key of the current record as a number

    // The buttons and tools.
    bool Guardar();  // save checks, then the save and its cascade in one transaction
    void Cancelar(); // drops the pending edit
    bool Eliminar(); // delete guard, question, delete
    void Aceptar();
    void CancelarYCerrar();
    void Nuevo();
    void Actualizar();
    void Buscar();
    // Pending-edit prompt: Yes saves, No discards; false when the user goes back.
    bool PreguntaGuardar();
    // Text of the delete guard; empty when nothing refers to the record.
    QString TextoRelaciones();

protected:
    // Controls of the table's further fields, from row fila of the record panel's grid.
    virtual void ConstruyeRegistro(QGridLayout *, int &) {}
    virtual void NuevoRegistro(db::Dataset &) {}
    // Required fields and formats, in their order; the name first unless overridden.
    virtual void ComprobacionesCampos();
    // After the duplicate test: last changes to the record before it is written.
    virtual void AntesDeEscribir() {}
    // Inside the save's transaction, after the record was written.
    virtual void DespuesDeGuardar() {}
    // Inside the delete's transaction, with the key of the record deleted.
    virtual void DespuesDeEliminar(const QVariant &) {}
    // Widget that takes the focus after a new record or a refused search.
    virtual QWidget *ControlInicial();
    // Extra state after a move or a change (branch-only controls and the like).
    virtual void DatosCambiados() {}
    // The search: keeps the records that match the text (by default, names that begin with it).
    virtual void AplicaBusqueda(const QString &texto);
    // A condition every listing keeps (searches add to it); empty: none.
    virtual QString FiltroFijo() const { return {}; }
    // The plain listing: the fixed condition alone.
    void QuitaBusqueda();
    // A text quoted for an engine filter.
    static QString TextoFiltro(const QString &texto);
    // Whether the window may close: the pending-edit prompt of what it edits.
    virtual bool PuedeCerrar() { return PreguntaGuardar(); }
    // Refused check: message, focus, and the save is abandoned.
    void Rechaza(const QString &mensaje, QWidget *control);
    // Duplicate test of the name within the table (and scope).
    void CompruebaDuplicado();
    bool Vacio(const QString &campo) const;
    QGridLayout *RejillaRegistro() const { return m_rejilla; }

    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    void CreaAcciones();
    void AplicaPermisos();
    void EnlazaEventos();
    void CambioEstado();
    void BusquedaCambiada();
    void Comprueba();
    void Ayuda();
    void VerificaNavegacion(); // ends a pending edit through the save or a cancel

    ParametrosMaestro m_p;
    QGridLayout *m_rejilla = nullptr;
    Modo m_modo = Modo::Lista;
    bool m_hija = false;
    int m_aceptado = 0;
    bool m_validado = false;
    bool m_escribiendo = false; // a save is writing the record and its cascade
    bool m_confirmado = false;  // the delete guard and question were passed
    bool m_cerrando = false;
};

// Runs a window modally and answers its accepted code; the window is freed afterwards.
// presets writes the lookup field's values into the new record.
int EjecutaMaestro(TFormMaestro *f, TFormMaestro::Modo modo, int codigo = 0,
                   const std::function<void(db::Dataset &)> &presets = {});

// The list opener of the main window's action.
void VentanaMaestro(TFormMaestro *f);
// The list opener of a window that lives once among the main window's children: the open one
// comes to the front (restored when minimised), otherwise a new one is made and shown; the
// global forgets it when it closes. nullptr when it could not be opened.
template <class T> T *VentanaMaestroUnica(QPointer<T> &global)
{
    if (!global) {
        auto f = std::make_unique<T>();
        if (!f->PreparaHija())
            return nullptr;
        global = f.release();
    }
    MuestraMaestroHija(global.data());
    return global.data();
}
void MuestraMaestroHija(TFormMaestro *f);

// Standard cancellation codes and risk kinds, as name=value pairs of the combos.
QStringList MotivosAnulacionEstandar();
QStringList TiposRiesgo();
QStringList Continentes();
