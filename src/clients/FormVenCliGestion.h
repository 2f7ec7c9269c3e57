#pragma once
// The client management window ("Gestión clientes"): finds a client by one of eleven keys
// and shows in one window the client's data, open tasks, figures and the lists of the
// client's affairs (proposals and policies, receipts, claims, payments on account,
// communications and stored documents), each split by state with a count in its caption,
// from which the related records are opened or created in their own windows.

#include "clients/CifrasCliente.h"
#include "platform/ui/WrappingToolBar.h"

#include <QDateTime>
#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QStackedWidget;
class QTabBar;
class QToolBar;
class TValueListEditor;
namespace db {
class DataSource;
class Query;
} // namespace db
namespace report {
class DatasetRows;
}
namespace ui {
class Action;
class ActionList;
class DBGrid;
} // namespace ui

// What the window's actions call in the agenda, payments on account, communications,
// document store and merged documents, registered there by the routine's name
// ("NuevaTareaCliente", "NuevaTareaEnlace", "AbreTarea", "VentanaEntregasNueva",
// "AbreEntrega", "AbreRegComunicarModal", "AbreDocumentoArchivex", "AbreFicheroArchivex",
// "DigitalizaArchivex", "ImportaDocumentoArchivex", "EnviarDocumentoCombinado"). An action
// whose routine is not registered stays hidden.
struct ArgumentosGestion
{
    int cliente = 0;
    int enlace = 0;      // task link 1 policy, 2 receipt, 3 claim; document link 1 client
    int id = 0;          // the record of the list's row
    QString texto;       // the task's text
    QDateTime fechaHora; // a stored document's date and time
};
using ServicioGestion = std::function<void(const ArgumentosGestion &)>;
void RegistraServicioGestion(const QString &rutina, ServicioGestion servicio);
ServicioGestion ServicioGestionDe(const QString &rutina);
struct RegistroServicioGestion
{
    RegistroServicioGestion(const char *rutina, ServicioGestion servicio);
};

class TFormVenCliGestion : public QWidget
{
    Q_OBJECT
public:
    // The main tabs, in order.
    enum Pestana { Actualidad, Polizas, Recibos, Siniestros, Entregas, Comunicados, Archivex };

    struct Lista; // one list of a sub-tab

    explicit TFormVenCliGestion(QWidget *owner = nullptr);
    ~TFormVenCliGestion() override;

    // Components.
    ui::WrappingToolBar *BarraHerramientas;
    QComboBox *ComboBoxBus, *ComboBoxOpe, *DBLookupComboBoxBus;
    QLabel *LabelArg;
    QLineEdit *EditBus;
    QLabel *LabelMas;
    QListWidget *ListBoxMas;
    QTabBar *TabControlMas, *TabControlDet;
    QStackedWidget *Paneles;
    QWidget *PanelInf, *PanelDet;
    TValueListEditor *ValueListEditorMas, *ValueListEditorRes;
    QLabel *LabelResumen, *LabelTar, *LabelDet;
    QPlainTextEdit *DBMemoNot;
    ui::DBGrid *DBGridDet, *DBGridTar;
    std::unique_ptr<db::Query> cdsMas, cdsDet, cdsTar;
    QMenu *pmMas, *pmEnv, *pmPro, *pmPol, *pmRec, *pmSin, *pmEnt, *pmCom, *pmDoc, *pmTar;
    ui::ActionList *alMas;

    // State.
    TCifrasCliente Cifras;
    QDateTime FechaDatos; // the last data read, printed on the reports
    bool Refrescando = false;

    ui::Action *Accion(const QString &nombre) const;
    // Key and operator by their texts; the search with the argument typed in EditBus
    // (true when one client is shown or several are offered).
    void PonClave(const QString &clave, const QString &operador = {});
    bool Busca();
    void BuscaCodigo(int codigo);
    // Picks the client of row fila of the offered list.
    void Escoge(int fila);
    // The client shown: nothing while none is.
    bool HayCliente() const;
    int Codigo() const;
    QString Cliente() const;
    // The first column of the current list's current row; 0 when none.
    int PrimeraColumna() const;
    QString ValorDet(const QString &campo) const;

    void SeleccionaMas(int pestana);
    void SeleccionaDet(int subpestana);
    void Actualizar();
    void Enviar();
    void Resumen();
    // Runs the default item of the current list's (or the task list's) menu.
    void EjecutaDefecto(bool tareas = false);
    QMenu *MenuActual() const { return m_menu; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void construye();
    void construyeAcciones();
    void conecta();
    void cambiaClave();
    void cierraMas();
    void abiertoMas();
    void nuevaBusqueda();
    void reiniciaPantalla();
    void cabecera();
    void cargaCliente();
    void capturasMas();
    void filaDet(int seleccion);
    void cargaLista(const Lista &l);
    void ordenaLista(const QString &campo, Qt::SortOrder orden);
    void abreTareas();
    void tareaActual();
    void muestraInformacion();
    void habilita();
    void ponMenu(QMenu *menu);
    void servicio(const QString &rutina, const ArgumentosGestion &a);

    db::DataSource *m_dsDet = nullptr, *m_dsTar = nullptr;
    std::unique_ptr<report::DatasetRows> m_filas;
    const Lista *m_lista = nullptr;
    QString m_orden, m_campoOrden;
    QMenu *m_menu = nullptr;
    bool m_cambiando = false;
    int m_pestana = 0;
};

// A new window as an MDI child, searching for the client when codigo is not 0; nullptr when
// the user may not open it.
TFormVenCliGestion *AbreGestionCliente(int codigo);
// The same shown modally, for windows that are themselves modal.
void AbreGestionClienteModal(int codigo);
