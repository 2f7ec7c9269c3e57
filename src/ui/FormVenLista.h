#pragma once
// The browse window of one kind of record over its table: a search bar (mode and text), a
// read-only grid read page by page, and the actions that open, create, print or send the
// records shown. Each entity's list is a declaration (DeclaracionLista) given to this one
// window; the main window's action opens it once and brings it to the front afterwards.
// A table list reads the columns it shows, its key and the fields its modes and names use.

#include "core/FiltroGuardado.h"
#include "platform/db/Database.h"
#include "platform/report/Report.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/WrappingToolBar.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QToolBar;
class TFormVenLista;

namespace db {
class DataSource;
class Dataset;
class Query;
class Table;
} // namespace db
namespace ui {
class Action;
class DBGrid;
} // namespace ui

// How a search mode narrows the table.
enum class BusquedaLista {
    Clave,        // key range: start and end the typed text
    Nombre,       // name range on an index: from the text to the text + fin
    Prefijo,      // the field begins with the text
    Estado,       // Estado equals the text's first letter in upper case
    Cercano,      // nearest name in another table, then the rows linked to it
    PrimeraLetra, // range on an index: the text's first letter in upper case
    Fecha,        // the date field equals the typed date
};

// The conditions of the query lists' modes; every typed value is bound.
using CondicionLista = std::function<QString(const QString &texto, db::Params &params)>;

struct ModoLista
{
    QString titulo;
    BusquedaLista tipo = BusquedaLista::Nombre;
    QString campo; // the index or field searched (the link field for Cercano)
    QString fin = QStringLiteral("z");
    // Cercano: the table searched, its name index and its key.
    QString relTabla, relIndice, relClave = QStringLiteral("Codigo");
    bool porDefecto = false;
    // Query lists: the condition of the typed text ("WHERE ...", values bound in params).
    // A mode without one is "(Todos)": it lists every row at once.
    CondicionLista condicion = {};
    // A query-list mode over other rows (the insured persons of the policies): its own
    // statement, columns and initial order, and the field of the row the record actions
    // open. Printing, sending, saved filters and the main view's own actions are hidden.
    QString consulta, orden, claveAbrir;
    // Nothing found: every row of the mode shows (with the not-found message), not none.
    bool vacioMuestraTodo = false;
    QList<ui::GridColumn> columnas;
};

// A mode of a query list by its condition; no condition makes it "(Todos)".
ModoLista ModoConsulta(const QString &titulo, CondicionLista condicion, bool porDefecto = false);

// A display name computed from a code of the row: "EstadoNombre" from "Estado", a looked-up
// name from another table, "Sí"/"No" from a flag.
struct NombreLista
{
    QString campo;  // the calculated field
    QString origen; // the field of the row it reads
    int tamano = 16;
    QHash<QString, QString> textos; // fixed texts by value; empty: looked up
    QString tabla, clave = QStringLiteral("Codigo"), resultado; // the looked-up name
    std::function<QString(const db::Dataset &)> compone = {};   // composed from the row
};

// What a listed row brings into a correspondence batch.
struct FilaCorrespondencia
{
    int cliente = 0, poliza = 0, recibo = 0, siniestro = 0;
};

// The row's values of these fields (nullptr or a field the row lacks: 0).
FilaCorrespondencia CorrespondenciaDeFila(const db::Dataset &d, const char *cliente,
                                          const char *poliza, const char *recibo,
                                          const char *siniestro);

struct DeclaracionLista
{
    QString nombre; // object name ("FormVenProveedorLista")
    QString titulo; // caption
    QString tabla, clave = QStringLiteral("Codigo");
    // Query lists: the base statement; nothing shows until a search. orden: its initial
    // order (a field of the result).
    QString consulta, orden;
    // Optional: the same rows and columns with the names the list only shows (never searches)
    // looked up row by row, which PostgreSQL plans in a fraction of the time a join of every
    // named table takes. Used on PostgreSQL in the list's own order; a sort by a name reads
    // `consulta`, and so does SQLite (whose plans of the joined statement are as quick).
    QString consultaPagina;
    int area = 0;
    QList<ui::GridColumn> columnas;
    QList<NombreLista> nombres;
    QList<ModoLista> modos;
    // Record openers; empty: the entity's registered record window (AbridoresDe(entidad)).
    QString entidad;
    std::function<void()> nuevo;
    std::function<void(int clave)> abre;
    QList<report::ReportClass> informes; // empty: no Imprimir
    // The print-options dialog handed to the print window with the reports, when any.
    std::function<QDialog *(QWidget *owner)> opciones;
    bool enviar = false; // merged documents for the listed records
    QString ayuda;
    QString pista;        // the grid hint's first line
    QString noEncontrado; // the not-found message
    // Hints of Nuevo, Abrir, Imprimir, Enviar, Cerrar, Ayuda, Actualizar.
    QStringList pistas;
    // Further actions of the window (added after it is built).
    std::function<void(TFormVenLista &)> completa;
    // Saved filters of the rows held (query lists): the predicate chosen over the columns
    // of alias mas, empty when none was chosen. Set: "Activar filtro" and "Quitar filtro".
    std::function<PredicadoFiltro()> filtro;
    QString noEncontradoFiltro; // no row passes the filter
    // Correspondence batches: what the current row brings into one, and the plural of the
    // question of "Incluir todos en ..." (" pólizas. ¿Continuar?" is asked with "pólizas").
    // Empty: no such actions.
    std::function<FilaCorrespondencia(const db::Dataset &)> correspondencia;
    QString pluralCorrespondencia;
    // The hint of "Acceso &directo", the tool button that drops down the list's shortcuts:
    // what the grid's right-click offers beyond the record actions, the correspondence
    // actions in their own submenu. Empty: no such button.
    QString accesoDirecto;
};

class TFormVenLista : public QWidget
{
    Q_OBJECT
public:
    explicit TFormVenLista(const DeclaracionLista &decl, QWidget *owner = nullptr);
    ~TFormVenLista() override;

    const DeclaracionLista &declaracion() const { return m_decl; }
    db::Table &tabla() const { return *m_tabla; }
    db::Query &consulta() const { return *m_consulta; }
    bool EsConsulta() const { return !m_decl.consulta.isEmpty(); }
    // The rows listed: the table, or the query of a query list.
    db::Dataset &datos() const;
    // The key of the current row; 0 when none.
    int claveActual() const;
    // A field of the current row; null when no row is listed or the rows lack that field.
    QVariant valorActual(const QString &campo) const;

    // Adds an action on the current row after another one (nullptr: before Cerrar); enabled
    // while rows are listed and, with habilitada, only when it holds for the current row.
    // Without enBarra it is offered by the grid's menu and the shortcuts only.
    ui::Action *AgregaAccion(const QString &texto, const QString &nombre, const QString &pista,
                             std::function<void(int clave)> ejecuta,
                             std::function<bool(const db::Dataset &)> habilitada = {},
                             ui::Action *despuesDe = nullptr, bool soloVistaPrincipal = false,
                             bool enBarra = true);

    // Chooses a mode by its caption (or index) and resets the search as the user would.
    void CambiaModo(int indice);
    void CambiaModo(const QString &titulo);
    // Runs the search of the current mode; false when nothing was found (the whole table
    // shows again) or the text is empty.
    bool Busca();
    // The keys of the listed rows, in the list's order.
    report::CodeFilter FiltroCodigos() const;
    void Abrir();
    void Nuevo();
    void Imprimir();
    // The merged-document window on the current row, with the listed rows as its filter.
    void Enviar();
    // "Incluir en ...": the current row into a batch chosen from the pick list.
    void IncluirCorrespondencia();
    // "Incluir todos en ...": every listed row into a batch chosen from the pick list.
    void IncluirTodosCorrespondencia();
    void Actualizar();
    // The saved filter narrows the rows held (a search's, or every row before any search).
    void ActivarFiltro();
    void QuitarFiltro();
    bool FiltroActivo() const { return !m_filtro.vacio(); }
    // A mode over other rows than the list's own (ModoLista::consulta) is shown.
    bool VistaSecundaria() const;

    QComboBox *ComboBoxBus;
    QLineEdit *EditBus;
    QLabel *LabelCriterio; // query lists: the prompt of the mode
    ui::DBGrid *DBAdvGridMas;
    ui::WrappingToolBar *ToolBar2;
    ui::Action *ActionNuevo, *ActionAbrir, *ActionActualizar, *ActionImprimir, *ActionEnviar,
        *ActionCerrar, *ActionAyuda;
    ui::Action *ActionActivarFiltro = nullptr, *ActionQuitarFiltro = nullptr;
    ui::Action *ActionIncluirCorrespondencia = nullptr,
               *ActionIncluirTodosCorrespondencia = nullptr;
    ui::Action *ActionAccesoDirecto = nullptr;
    QMenu *MenuAccesoDirecto = nullptr;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void aplicaPermisos();
    // "Acceso &directo" over the grid's shortcuts, the correspondence drop-down a submenu.
    void creaAccesoDirecto(ui::Action *correspondencia);
    void reinicia();
    void habilitaAcciones(bool abierta);
    void cargaNombres();
    const ModoLista &modo() const;
    bool buscaConsulta(const QString &texto);
    void abreConsulta(const QString &condicion, const db::Params &params);
    void restableceConsulta();
    void ordenaConsulta(const QString &campo, Qt::SortOrder orden);

    DeclaracionLista m_decl;
    std::unique_ptr<db::Table> m_tabla;
    std::unique_ptr<db::Query> m_consulta;
    db::DataSource *m_fuente;
    QString m_condicion, m_orden; // query lists: the last search and the grid's order
    db::Params m_params;
    struct Extra
    {
        ui::Action *accion;
        std::function<bool(const db::Dataset &)> habilitada;
        bool soloVistaPrincipal;
    };
    PredicadoFiltro m_filtro;
    QString m_vista; // the statement of the mode shown
    void cambiaVista();
    QList<Extra> m_extras;
    QHash<QString, QHash<QString, QString>> m_buscados; // looked-up names by field
    bool m_mostrada = false;
    // A table list narrowed by a search (a range or a filter): showing every row again reads
    // the table again; otherwise it already shows every row and nothing is read.
    bool m_acotada = false;
    quint64 m_avisos = 0; // the last change notice when the rows were read
    void alVolver();
};

// Every word of the text in each field of a group, or the whole text at the start of
// prefijos or inside contienen: "WHERE (words in A) OR (words in B) OR C LIKE ...", every
// side compared through the search fold (TextoBusqueda/ColumnaBusqueda). The whole
// condition is first narrowed to the rows the word index finds, where it serves all of them
// (AcotaPalabras; tabla is the table of the alias mas).
struct PalabrasLista
{
    QStringList grupos, prefijos, contienen;
    QString tabla;
};
CondicionLista CondicionPalabrasLista(const PalabrasLista &p);
// Every word of the text in one column, accents folded on both sides ("garcía" and "GARCIA"
// find "García").
// tabla: that of the alias mas, when the column is one of it.
CondicionLista CondicionPalabrasCampo(const QString &campo, const QString &tabla = QString());
// "WHERE expr LIKE text%": the column starts with the text; with mayusculas, expr is a column
// and both sides are compared in upper case, as a range an index on UPPER(column) serves.
CondicionLista CondicionPrefijoLista(const QString &expr, bool mayusculas);
// "WHERE campo = n": a text that is no whole number searches for 0.
CondicionLista CondicionNumeroLista(const QString &campo);
// "WHERE campo = date"; a text that is no date is refused with a message.
CondicionLista CondicionFechaLista(const QString &campo);
// "WHERE expr <op> letter": the text's first letter in upper case.
CondicionLista CondicionLetraLista(const QString &expr, const QString &operador);

// Opens the list of a declaration in its global, or brings the open one to the front.
void AbreLista(QPointer<TFormVenLista> &global, const DeclaracionLista &decl);

// The hints of a list's actions (DeclaracionLista::pistas) for a record spoken of as uno
// ("Alta nuevo <uno>", "Abrir <uno>", "Imprimir <varios>", ..., "Cerrar ventana <ventana>",
// "Ayuda <uno>", "Actualizar información <ventana>"); "Alta nueva" when not masculino.
QStringList PistasLista(const QString &uno, const QString &varios, const QString &ventana,
                        bool masculino = true);

// Registers the main window's action that opens the list of a declaration, one window at a
// time: a second use brings the open list to the front.
struct RegistroLista
{
    RegistroLista(const char *accion, const DeclaracionLista &(*declaracion)());
};
// Makes known the declaration of a list whose main-window action its unit registers itself.
struct RegistroDeclaracionLista
{
    RegistroDeclaracionLista(const char *accion, const DeclaracionLista &(*declaracion)());
};
// The declarations registered by either, by their action's name.
QMap<QString, const DeclaracionLista &(*)()> ListasRegistradas();
