#pragma once
// The shape shared by every record window: a form over one master table with a tool bar of
// actions, a header of fields, detail tabs and notes; its openers, permissions, caption, tab
// counts, save pipeline, delete guard, close prompt, postal lookup and geography chain. A
// window declares its fields and rules on top of it.

#include "platform/report/Report.h"
#include "platform/ui/PendingEdit.h"
#include "platform/ui/WrappingToolBar.h"

#include <QComboBox>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>

class QGridLayout;
class QMdiArea;
class TFrameDBLookupComboBox;
class QTabWidget;
class QToolBar;
class QVBoxLayout;

namespace db {
class DataSource;
class Dataset;
class Field;
class Query;
class Table;
} // namespace db

namespace ui {
class DBDateEdit;
class Action;
class ActionList;
class DBComboBox;
class DBEdit;
class DBGrid;
class DBImage;
class DBMemo;
} // namespace ui

// A related table of the delete guard: rows of tabla whose campo equals the record's code
// (and whose campo2 equals valor2 when campo2 is given) keep the record from being deleted.
struct RelacionBorrado
{
    QString tabla, campo, etiqueta;
    QString campo2 = {};
    QVariant valor2 = {};
};

// A field that must hold a value before a save, its message and the control to focus.
struct CampoRequerido
{
    QString campo;
    QString mensaje;
    QWidget *control = nullptr;
};

// A tab whose caption carries the count of rows of tabla whose campo equals the code.
struct PestanaContada
{
    QWidget *pagina = nullptr;
    QString titulo; // "&2 Contactos"
    QString tabla, campo;
    QString extra = {}; // program text: "And IDDocumentoEnlace = 2"
};

// The fields of one address's country, province and town.
struct CamposGeograficos
{
    QString postal, pais, provincia, poblacion;
};

// The texts and numbers that set one record window apart.
struct ParametrosRegistro
{
    QString raiz;            // window name stem: "FormCompania"
    QString entidad;         // entity word of the open-window lookup: "Compania"
    QString tabla;           // master table: "Compania"
    QString campoNombre;     // display field of the caption: "Compania"
    QString titulo;          // caption word: "Compañía"
    QString nombreNif;       // word of the duplicate-NIF question: "compañía"
    QString campoNif;        // NIF field; empty: no duplicate check
    int area = 0;            // permission area
    QString noExiste;        // "Compania no existe" (MDI opener)
    QString noExisteModal;   // "Compañía no existe" (modal opener)
    QString cabeceraBorrado; // "Operación cancelada. La compañía seleccionada está ..."
    QString preguntaBorrar;  // "¿Eliminar Compañía?"
    QString avisoBorrado;    // "Compania eliminada."
    // Hints of the file actions, by action name ("ActionNuevo" -> "Alta nueva compañía").
    QList<QPair<QString, QString>> pistas;

    // The key: its field, and whether a new record numbers it "highest plus one" when it
    // is below 1 (integer keys); false for keys the user types (text keys) or the
    // database gives.
    QString campoClave = QStringLiteral("Codigo");
    bool claveNumerada = true;
    // Caption: "(Nuevo)" / "(Modificado)" instead of "(Nueva)" / "(Modificada)".
    bool masculino = false;
    // Help topic of "F1 Ayuda"; empty hides the action.
    QString ayuda;
    // Checks of a save: with an entity word, every failed check is collected and shown in
    // one box ("No se puede guardar Cliente, revise los errores:" and one line per check);
    // empty, the first failed check stops the save with its own box.
    QString entidadErrores;
    // Documents tab: the record's link code in the document store; 0: no tab.
    int enlaceDocumento = 0;
    int areaDocumentos = 114; // permission area of the documents tab's actions
    // Communications tab: the link fields of the register ("Cia"; "Sub", "Cob"); none: no tab.
    QStringList camposComunicado;
    QString tituloDocumentos = QStringLiteral("&5 Archivex");
    QString tituloComunicados = QStringLiteral("&6 Comunicados");
};

// The hints of the file actions of a window whose record is spoken of as "del <nombre>"
// ("Alta nuevo <nombre>", "Guardar información del <nombre>", ...); "Ayuda <nombre>" too when
// the window has help.
QList<QPair<QString, QString>> PistasRegistroDel(const QString &nombre, bool ayuda);

// The services the documents and communications tabs call; set by the document store and
// the communications register. An action whose service is not set stays hidden.
struct ServiciosEnlace
{
    std::function<void(QWidget *padre, int enlace, int codigo)> digitaliza, importa;
    std::function<void(QWidget *padre, int documento)> abreDocumento, enviaDocumento;
    std::function<void(QWidget *padre, int comunicado)> abreComunicado;
    // The e-mail dialog over a record: its prefix ("Cli", "Pol"...), key field and key.
    std::function<void(QWidget *padre, const QString &prefijo, const QString &campo,
                       const QVariant &clave)>
        enviaCorreo;
    // The SMS dialog over a record, called the same way ("Col" for a sub-agent).
    std::function<void(QWidget *padre, const QString &prefijo, const QString &campo,
                       const QVariant &clave)>
        enviaSMS;
    // The merged-document window over a record: its master table, key and the list filter.
    std::function<void(QWidget *padre, const QString &tabla, const QVariant &clave,
                       const QString &filtro)>
        enviaCombinado;
    // The document browser of a record's documents (link kind, record code) beside its window.
    std::function<void(QWidget *owner, int enlace, int codigo)> muestraArchivex;
};
ServiciosEnlace &ServiciosDeEnlace();

// A drop-down over a reference table bound to an integer field: shows the display column,
// stores the key; its list honours an engine filter set from the record ("IDPais = 3").
class TComboBusqueda : public QComboBox
{
    Q_OBJECT
public:
    TComboBusqueda(db::DataSource *source, const QString &campo, const QString &tabla,
                   const QString &clave, const QString &mostrado, QWidget *parent = nullptr);
    void setFiltro(const QString &filtro); // applied when the list is next shown
    QString filtro() const { return m_filtro; }
    // The table the box lists and the columns of it that it names: key, shown and listed.
    QString tabla() const { return m_tabla; }
    QStringList columnasTabla() const;
    void recarga();         // reads the list again and shows the field
    bool elige(int codigo); // chooses a key as the user would
    // The record's field the box edits; nullptr while the record is closed.
    db::Field *campoDatos() const;
    void setSoloLectura(bool on) { m_soloLectura = on; }
    // Further fields of each row listed beside the shown one while the list is open, each
    // with its display format ("0.00 %"; empty: as the field shows).
    void setColumnasLista(const QList<QPair<QString, QString>> &campos);

    // Room for the longest name of the list as it is now (read again after the window shows).
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void showPopup() override;

private:
    void muestraCampo();
    db::DataSource *m_source;
    QString m_campo, m_tabla, m_clave, m_mostrado, m_filtro;
    QList<QPair<QString, QString>> m_columnasLista;
    bool m_cargando = false;
    bool m_soloLectura = false;
};

// The MDI record window. Subclasses build their controls in Construye() and declare their
// rules through the virtual hooks; the openers below create, position and show them.
//
// A new window declares: its ParametrosRegistro (key field, caption word and gender, area,
// help topic, document link code and communications fields, texts of the messages), then
// overrides Construye (fields and its own tabs), NuevoRegistro (defaults), Requeridos and
// ReglasEntidad (checks, through Comprueba), Relaciones (delete guard), PestanasContadas and
// PestanasDetalle (its own tabs), DespuesDeGuardar (inside the save's transaction) and
// DespuesDeConfirmar (after the commit, questions allowed), Informes (printing).
class TFormRegistro : public QWidget, public ui::RowSaver
{
    Q_OBJECT
public:
    explicit TFormRegistro(const ParametrosRegistro &p, QWidget *parent = nullptr);
    ~TFormRegistro() override;

    const ParametrosRegistro &Parametros() const { return m_p; }
    std::unique_ptr<db::Table> MasTabla; // owns the master
    db::Table *Mas = nullptr;
    db::DataSource *dsMas = nullptr;
    ui::ActionList *alMas = nullptr;
    ui::WrappingToolBar *BarraHerramientas = nullptr;
    QTabWidget *PageControlDet = nullptr;

    // The documents and communications tabs, when the window declares them.
    std::unique_ptr<db::Query> qDoc, qCom;
    db::DataSource *dsDoc = nullptr, *dsCom = nullptr;
    ui::DBGrid *DBGridDoc = nullptr, *DBGridCom = nullptr;
    QWidget *TabSheetArchivex = nullptr, *TabSheetComunicados = nullptr;

    // The key the window is on: null (or 0) for a new record until its first save.
    QVariant Clave() const { return m_clave; }
    int CodigoRegistro() const { return m_clave.toInt(); }
    bool EsModal() const { return m_modal; }

    // Builds the controls and gates the actions (once, before opening).
    void Prepara(bool modal);
    // Opens the master on a new row, or on a key (false when no row has it). The master
    // reads that row alone; key 0 shows the table's first row.
    void AbreNuevo();
    bool AbreClave(const QVariant &clave);
    bool AbreCodigo(int codigo) { return AbreClave(codigo); }

    // The file actions.
    // The save pipeline; false when refused or failed. A window whose save may be written
    // twice (once more without what failed) wraps it.
    virtual bool Guardar();
    void Cancelar();   // "Cancelar": drops the edit and shows the record as stored
    bool Eliminar();   // the delete guard and the question, then the delete
    void Actualizar(); // refresh
    // The check every route that writes under the record shown passes first (the window's
    // actions, through their gate): the record read is still the one stored under its key.
    // Gone (deleted, or a new record took its key), the user is told once and the window
    // closes: false. Changed by another workstation, it is shown as stored and the route goes
    // on over it. While the record is being edited (its lock held) or entered, nothing to check.
    bool CompruebaRegistroLeido();
    void Imprimir();
    void Ayuda();
    void Cerrar(); // closes the window (through the close prompt)
    // The close prompt: Yes saves, No discards, Cancel (or closing the box) stays.
    bool PreguntaGuardarRegistro();

    // The caption and tab counts as the rules give them.
    void ActualizaTitulo();
    void ActualizaPestanas();
    // Another window wrote rows of tabla: the tabs counting them count again and the lists
    // they show are read again.
    void TablaCambiada(const QString &tabla);
    // Duplicate NIF check; true when the save must stop.
    bool CompruebaNif();
    // Delete guard text; empty when nothing refers to the record.
    QString TextoRelaciones();

    // Picture field: loads a JPEG file (the master goes into edit) or clears it.
    bool CargaImagen(const QString &archivo);
    bool BorraImagen();

    // A detail row left in its grid goes to the cache with the record (its required fields
    // first); any other row is posted.
    bool saveRow(db::Dataset &ds) override;

    // Opens the modal record of a key; set by the subclass (the duplicate-NIF question).
    std::function<void(const QVariant &clave)> AbreModal;

    // The documents and communications tabs' row actions.
    void DocumentoAbrirFichero();
    void DocumentoEliminar();
    void ComunicadoEliminar();

signals:
    void cerrado();

protected:
    // Hooks of the entity.
    virtual void Construye() = 0;                // fields, tabs and their actions
    virtual void NuevoRegistro(db::Dataset &) {} // defaults of a new row
    // What "Nuevo" of the tool bar does; the default inserts a row in this window.
    virtual void AccionNuevo();
    virtual QList<CampoRequerido> Requeridos() { return {}; }
    virtual void ReglasEntidad() {} // checks through Comprueba
    virtual QList<RelacionBorrado> Relaciones() { return {}; }
    virtual QList<PestanaContada> PestanasContadas() { return {}; }
    virtual QList<QWidget *> PestanasDetalle() { return {}; } // hidden while inserting
    virtual void CargaFiltros() {}                            // lookup filters from the record
    // A tab listing rows of the record through a query whose parameter takes the record's
    // key: opened when the tab is first shown, read again by Actualizar, closed while a new
    // record is entered and when the window closes.
    void ConsultaPestana(QWidget *pagina, db::Query *consulta,
                         const QString &parametro = QStringLiteral("ID"));
    virtual void RefrescaListas() {}   // re-reads the tab queries
    virtual void CierraListas() {}     // closes them (after insert)
    virtual void AntesDeEscribir() {}  // the row is about to be written, its key given
    virtual void DespuesDeGuardar() {} // cascades, inside the save
    // After the save has committed (no transaction open): questions to the user and the
    // work they lead to. nuevo: the record's first save.
    virtual void DespuesDeConfirmar(bool nuevo) { Q_UNUSED(nuevo); }
    // Before the row goes into edit: throw to refuse the edit (a closed record).
    virtual void AntesDeEditar() {}
    // The questions of a delete once the guard found nothing (no transaction open); false
    // keeps the record. The default asks preguntaBorrar.
    virtual bool ConfirmaBorrado();
    // Inside the delete's transaction: before the row goes (its detail rows are gone) and
    // after it went. Throw to keep everything.
    virtual void AntesDeBorrar() {}
    virtual void DespuesDeBorrar() {}
    virtual QList<report::ReportClass> Informes() { return {}; }
    // The print options window handed to the print dialog, freed after it; none by default.
    virtual QDialog *CreaOpcionesImprimir() { return nullptr; }
    virtual QWidget *PrimerControl() { return nullptr; }
    // The lookup a changed postal code of an address runs; the default is BuscaPostal.
    virtual void BuscaCodigoPostal(const CamposGeograficos &campos);
    // The caption; the default is "<titulo> (Nueva)", "<titulo> Nº<clave> - <nombre>" and
    // " - " + " (Modificada)" while editing (masculine forms when declared).
    virtual QString TextoTitulo();

    // A check of the save: refused, it shows mensaje (or adds it to the collected list)
    // and focuses control; in first-failure order it stops the save at once.
    void Comprueba(bool ok, const QString &mensaje, QWidget *control = nullptr);

    // Building helpers.
    QWidget *Cabecera() const { return m_cabecera; }
    QVBoxLayout *Cuerpo() const { return m_cuerpo; }
    // A detail table saved with the record (cached): its row actions, and the name of a row
    // with its required fields, which a row left or saved without them lacks in the list of
    // the refusal ("No se puede guardar <nombre>, revise los errores:").
    void AgregaDetalle(db::Table *detalle, ui::Action *modificar, ui::Action *eliminar,
                       const QString &nombre = {}, const QList<CampoRequerido> &requeridos = {});
    // "Modificar" and "Eliminar" of each detail follow its row count.
    void ActualizaDetalles();
    void AgregaGeografia(const CamposGeograficos &campos, TComboBusqueda *pais,
                         TComboBusqueda *provincia, TComboBusqueda *poblacion);
    void AgregaGeografia(const CamposGeograficos &campos, TFrameDBLookupComboBox *pais,
                         TFrameDBLookupComboBox *provincia, TFrameDBLookupComboBox *poblacion);
    // The picture of a field with its "Adjuntar" and "Borrar" buttons (enabled with the
    // area's bits 1 or 2); sets Imagen. tituloDialogo captions the file dialog.
    QWidget *PanelImagen(const QString &campo, const QSize &tamano, const QString &pista,
                         const QString &tituloDialogo);
    // The header's grid of fields, spaced 4 points, at the right of imagen when given.
    QGridLayout *RejillaCabecera(QWidget *imagen);
    // An edit of the header over the master's field, at least as wide as digitos digits.
    ui::DBEdit *EditCabecera(const QString &campo, int digitos = 0);
    // Controls over the master's fields anywhere in the window, named after their field
    // ("DBEditRiesgo", "DBMemoDes"); ancho > 0 caps an edit's width.
    ui::DBEdit *EditCampo(const QString &campo, QWidget *padre, int ancho = 0);
    ui::DBMemo *MemoCampo(const QString &campo, QWidget *padre);
    ui::DBDateEdit *FechaCampo(const QString &campo, QWidget *padre);
    // A header laid out in bands, one under the other, each a grid of its own: the next band.
    QGridLayout *BandaCabecera();
    // The tabs on the left and, on the right of a splitter, the record's notes (a memo over
    // campoNota) above its task panel, at least anchoMinimo wide.
    void PestanasConNotas(const QString &campoNota, QWidget *tareas, int anchoMinimo);
    // A lookup drop-down over a field: its name, caption, table and key, the fields read
    // (the first names the order) and the list's columns.
    TFrameDBLookupComboBox *ComboCampo(const QString &nombre, const QString &campo,
                                       const QString &rotulo, const QString &tabla,
                                       const QString &clave, const QStringList &camposTabla,
                                       const QStringList &columnas, QWidget *padre);
    // The header's first row: the NIF (EditNif) and the record number (EditCodigo).
    void NifYCodigo(QGridLayout *g, const QString &campoNif, const QString &rotuloCodigo);
    // An address's street type, street and postal code on row fila of the header, the
    // street over columnas columns; answers the street type's drop-down.
    ui::DBComboBox *FilaDireccion(QGridLayout *g, int fila, const QString &campoPostal,
                                  int columnas);
    // The country, province and town drop-downs over an address's fields.
    void CombosGeografia(const CamposGeograficos &campos, QWidget *padre, TComboBusqueda *&pais,
                         TComboBusqueda *&provincia, TComboBusqueda *&poblacion);
    // Adds the declared documents and communications tabs here (otherwise they come last).
    void AgregaPestanasEnlace();
    // A grid with its hint and a tool bar of the tab's actions; a double click or Enter
    // runs abrir through its action (nothing when the action is hidden or refused).
    QWidget *PestanaGrid(ui::DBGrid *grid, const QList<QAction *> &acciones,
                         ui::Action *abrir = nullptr, const QString &segundaAyuda = {});
    ui::DBEdit *EditNif = nullptr;    // the NIF edit, when the entity has one
    ui::DBEdit *EditCodigo = nullptr; // read-only except while inserting
    ui::DBImage *Imagen = nullptr;

    void closeEvent(QCloseEvent *e) override;

private:
    struct Detalle
    {
        db::Table *tabla;
        ui::Action *modificar, *eliminar;
        QString nombre;
        QList<CampoRequerido> requeridos;
    };
    // The required fields the detail's row being edited lacks (its grid's typed text taken).
    QList<CampoRequerido> FaltanEnDetalle(const Detalle &d);
    // An address's chain: the filters of its province and town lists.
    struct Geografia
    {
        CamposGeograficos campos;
        std::function<void(const QString &)> filtroProvincia, filtroPoblacion;
    };
    void CreaAcciones();
    // Closes the window without the close prompt (nothing left to save or to show).
    void CierraSinPreguntar();
    // Drops the edit without reading the record again (the window is closing).
    void DescartaEdicion();
    // The record shown was deleted by another workstation and the user told so: the edit is
    // dropped and the window closes; during a route, the dialogs it opened close now and the
    // window once the route has ended.
    void RegistroBorrado();
    // The routes of the window running now (the dialogs they opened included): every write
    // they make first finds the record read still stored under its key (see
    // CompruebaRegistroParaEscribir).
    struct RutaEnCurso;
    std::shared_ptr<RutaEnCurso> m_ruta;
    // What a route holds while it runs (for one of the window's own file actions, only the
    // check of the record of the window that opened it, if any).
    std::shared_ptr<void> RetieneRegistroLeido(bool propia);
    // Run before each write while a route runs (of this window, or of one it opened): gone, it
    // throws db::RecordGone, noted in that route (what it writes after is refused silently);
    // changed by another workstation, the record is read again and the write goes on under it.
    void CompruebaRegistroParaEscribir(RutaEnCurso &ruta);
    // The dialogs opened since the routes running began, closed.
    void CierraDialogosDeLaRuta();
    // The e-mail or SMS action, empty without its dialog.
    std::function<void()> EfectoMensaje(bool sms);
    // "En&viar": the merged-document window over the record, when it is there.
    std::function<void()> EfectoCombinado();
    void AplicaPermisos();
    void EnlazaEventos();
    void CambioEstado();
    void CampoCambiado(db::Field *f);
    void FiltrosGeografia();
    void ValidaAntesDeGuardar();
    void CompruebaBorrado();
    void EtiquetasDeCampos();
    void NifEscrito();
    void AbreListaEnlace(QWidget *pagina);
    void RefrescaListasEnlace();
    void ActualizaAccionesEnlace();
    QList<PestanaContada> TodasLasPestanasContadas();
    db::Field &CampoClave() const;
    bool ClaveVacia(const QVariant &v) const;

    ParametrosRegistro m_p;
    QWidget *m_cabecera = nullptr;
    QVBoxLayout *m_cuerpo = nullptr;
    QList<Detalle> m_detalles;
    QList<Geografia> m_geografias;
    QVariant m_clave;
    struct ConsultaDePestana
    {
        QWidget *pagina;
        db::Query *consulta;
        QString parametro;
    };
    QList<ConsultaDePestana> m_consultasPestana;
    void abreConsultasDe(QWidget *pagina);
    void cierraConsultasPestana();
    bool m_modal = false;
    bool m_validado = false;          // the checks ran for the save in progress
    bool m_borradoConfirmado = false; // the guard and the question ran for the delete
    bool m_creadoAqui = false;        // the record shown was made in this window
    bool m_cerrando = false;
    bool m_pestanasEnlace = false;
    bool m_preguntandoNif = false;
    QString m_nifComprobado;          // the NIF last checked when the edit was left
    QStringList *m_errores = nullptr; // collected checks of the save in progress
    QWidget *m_primerError = nullptr;
};

// Where MDI record windows go: the main window's MDI area; nullptr when there is none.
QMdiArea *AreaMdi();
// A window that exists once: restored and brought to the front (true) when it exists.
bool TraeAlFrenteMdi(QWidget *f);
// Shows a new window as an MDI child of its own size, at the top left corner when arriba.
void MuestraEnAreaMdi(QWidget *f, bool arriba);
// Brings forward the MDI child "Form" + entidad + "Id" + clave; true when it exists.
bool ActivaVentanaAbierta(const QString &entidad, const QVariant &clave);
// The record windows open in the MDI area (the main window asks each before closing).
QList<TFormRegistro *> VentanasRegistro();

using CreaRegistro = std::function<TFormRegistro *()>;
// The four openers of every record window (permission of the area tested first).
void NuevoRegistro(int area, const CreaRegistro &crea,
                   const std::function<void(TFormRegistro &)> &presets = {});
void AbreRegistro(int area, const QString &entidad, const QVariant &clave,
                  const CreaRegistro &crea);
int NuevoRegistroModal(int area, const CreaRegistro &crea,
                       const std::function<void(TFormRegistro &)> &presets = {});
// The new record's key (null when nothing was saved), for windows with text keys.
QVariant NuevoRegistroModalClave(int area, const CreaRegistro &crea,
                                 const std::function<void(TFormRegistro &)> &presets = {});
int AbreRegistroModal(int area, int codigo, const CreaRegistro &crea);
// Deletes a record under its window's rules (guard, questions, cascades) without showing the
// window, as a list's "Eliminar" does; true when it was deleted.
bool EliminaRegistro(const QVariant &clave, const CreaRegistro &crea, QWidget *parent = nullptr);
QVariant AbreRegistroModal(int area, const QVariant &clave, const CreaRegistro &crea);

// The four openers of one entity, registered once by its window's unit so that other
// windows (document store, duplicate questions, pending actions) reach it by entity word:
//   static RegistroVentanaRegistro reg("Compania", {NuevaCompania, AbreCompania, ...});
// Registering an entity twice stops the program at start.
struct AbridoresRegistro
{
    std::function<void()> nuevo;
    std::function<void(int codigo)> abre;
    std::function<int()> nuevoModal;
    std::function<int(int codigo)> abreModal;
};
const AbridoresRegistro *AbridoresDe(const QString &entidad);
struct RegistroVentanaRegistro
{
    RegistroVentanaRegistro(const char *entidad, AbridoresRegistro abridores);
};
// The entity words of the record windows registered, in upper case.
QStringList VentanasRegistradas();

// Street types and record states of the record windows' combos ("=" first, "AL ALAMEDA=AL").
QStringList ListaTiposVia();
QStringList EstadosRegistro();

// Looks a postal code up in the towns and sets country, province and town of the record
// (exact for five characters, then by shorter prefixes down to three; cleared when none).
// An empty field name leaves that level out.
void BuscaPostal(db::Dataset &ds, const CamposGeograficos &campos);
