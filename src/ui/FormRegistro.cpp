/*
 * Runs the window of one database record: reading it, editing it with its detail rows, checking,
 * saving, deleting and printing it. A window is built by Prepara and then filled by AbreNuevo or
 * AbreClave; the openers near the end make these calls and put the result in the MDI area or in a
 * modal dialog. Work then flows through the events of the master table Mas, which EnlazaEventos
 * sets up: detail rows wait in a cache and are written or dropped together with the master row.
 * The key in m_clave is empty for a new record and decides what lists, counts and closing do. A
 * shared route object follows running actions, so that a record deleted on another workstation
 * stops their writes and closes the window once they have ended. Lookup combos, the document and
 * communication tabs and the postal code search complete it.
 */
#include "ui/FormRegistro.h"
#include "ui/AvisoTablas.h"
#include "ui/FrameDBLookupComboBox.h"

#include "core/Anfitrion.h"
#include "core/Ayuda.h"
#include "core/DApp.h"
#include "core/Dominio.h"
#include "core/Permisos.h"
#include "core/Registros.h"
#include "core/Rejilla.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dialect.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/WriteCondition.h"
#include "platform/ui/Action.h"
#include "platform/ui/CarpetaDialogos.h"
#include "platform/ui/CompactTabs.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBImage.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FieldLink.h"
#include "platform/ui/FieldRow.h"
#include "platform/ui/HourglassGuard.h"
#include "platform/ui/MdiHelpers.h"
#include "ui/AccionesRegistro.h"
#include "ui/FormImprimir.h"
#include "ui/IntroCampos.h"
#include "ui/Modal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <optional>
#include <utility>

namespace {

// A required field with nothing in it (null, or only blanks).
bool FaltaValor(const db::Field &f)
{
    return f.IsNull() || f.AsString().trimmed().isEmpty();
}

// The one box that refuses a save, a line for each check it failed.
void RehusaGuardar(QWidget *ventana, const QString &entidad, const QStringList &lineas)
{
    ui::message(ui::Icon::Error,
                QStringLiteral("No se puede guardar ") + entidad +
                    QStringLiteral(", revise los errores:"),
                ui::Ok, ventana, {}, lineas.join(QLatin1Char('\n')));
}

db::Database &base()
{
    return DApp->Base();
}

// The modal frame of a record window: closing it goes through the window's close prompt.
class DialogoRegistro : public QDialog
{
public:
    // The form becomes a child of this dialog and is destroyed with it. The openers therefore turn
    // off WA_DeleteOnClose on the form and read its key while the dialog still exists.
    explicit DialogoRegistro(TFormRegistro *form) : m_form(form)
    {
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        form->setParent(this);
        l->addWidget(form);
        setWindowTitle(form->windowTitle());
        QObject::connect(form, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
        // Cerrar has already asked about pending changes when it emits cerrado, so this calls the
        // base done directly. Going through the override below would ask a second time.
        QObject::connect(form, &TFormRegistro::cerrado, this, [this] { QDialog::done(Accepted); });
    }
    // Esc, the title bar's close button and a reject() from code all end here, as QDialog routes
    // them through done. If the prompt is not settled the dialog stays open, which
    // CierraDialogosDeLaRuta has to allow for.
    void done(int r) override
    {
        if (m_form->PreguntaGuardarRegistro())
            QDialog::done(r);
    }

    void setVisible(bool visible) override
    {
        // The size the window gave itself, as it opens in the MDI area, within the program's
        // window (or the screen): at its layout's least it would cut times and names.
        if (visible && !m_medido && m_form->testAttribute(Qt::WA_Resized)) {
            // Measured once only: a later show keeps whatever size the user has given the dialog.
            m_medido = true;
            QSize cabe = QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->availableSize()
                             : m_form->size();
            if (QMdiArea *area = AreaMdi(); area && area->window()->isVisible())
                cabe = area->window()->size();
            // The limit comes first and the layout's minimum last, so the minimum wins. A form of
            // 900 x 700 in a main window of 800 x 600 opens at 800 x 600, but at 850 x 600 if its
            // layout needs 850.
            resize(m_form->size().boundedTo(cabe).expandedTo(minimumSizeHint()));
        }
        QDialog::setVisible(visible);
    }

private:
    TFormRegistro *m_form;
    bool m_medido = false;
};

// With the root "FormCliente" and key 12 the name is "FormClienteId12". ActivaVentanaAbierta
// builds the same text from "Form", the entity and the key, so a window's root must be "Form" plus
// the entity its opener passes, or an open window is not found again.
QString nombreVentana(const QString &raiz, const QVariant &clave)
{
    return raiz + QStringLiteral("Id") + clave.toString();
}

// Runs the shortcuts of a tab's actions while its grid has the focus, ahead of any window
// shortcut on the same keys; a hidden or refused action does not run.
class AtajosLocales : public QObject
{
public:
    // The filter is a child of the widget it watches and goes away with it. It keeps plain
    // pointers to the actions, which therefore must live as long as the grid does.
    AtajosLocales(QWidget *w, const QList<QAction *> &acciones) : QObject(w), m_acciones(acciones)
    {
        w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        // Qt first offers a key as ShortcutOverride and, if that is accepted, sends it as an
        // ordinary KeyPress instead of firing a shortcut. Both steps are needed: the first claims
        // the key for the grid, the second runs the action. Both events are QKeyEvents, which the
        // cast below relies on.
        if (e->type() != QEvent::ShortcutOverride && e->type() != QEvent::KeyPress)
            return false;
        const QKeySequence tecla(static_cast<QKeyEvent *>(e)->keyCombination());
        for (QAction *a : m_acciones) {
            if (a->shortcut().isEmpty() || a->shortcut() != tecla)
                continue;
            if (e->type() == QEvent::ShortcutOverride) {
                e->accept();
                return true;
            }
            if (auto *ua = qobject_cast<ui::Action *>(a))
                ua->execute();
            else if (a->isVisible() && a->isEnabled())
                a->trigger();
            // The key is used up even when the action was hidden or disabled. Letting it through
            // would hand it to the grid as if no tab action had that shortcut.
            return true;
        }
        return false;
    }

private:
    QList<QAction *> m_acciones;
};

const QString kAyudaGrid = QStringLiteral(
    "Haga clic derecho con ratón o pulse tecla de menú contextual para más opciones.");

// Area of the communications register.
constexpr int kAreaComunicados = 67;

} // namespace

// ---- lookup combo -----------------------------------------------------------------------

QList<QPair<QString, QString>> PistasRegistroDel(const QString &nombre, bool ayuda)
{
    // The first text of each pair is the object name under which CreaAcciones registers an action;
    // the second becomes its tooltip. The pairing is by that name alone, so a renamed action
    // silently loses its hint.
    QList<QPair<QString, QString>> p{
        {QStringLiteral("ActionNuevo"), QStringLiteral("Alta nuevo ") + nombre},
        {QStringLiteral("ActionGuardar"), QStringLiteral("Guardar información del ") + nombre},
        {QStringLiteral("ActionGuardarCerrar"),
         QStringLiteral("Guardar información y cerrar ventana del ") + nombre},
        {QStringLiteral("ActionCancelar"),
         QStringLiteral("Cancelar cambios realizados del ") + nombre},
        {QStringLiteral("ActionEliminar"), QStringLiteral("Eliminar ") + nombre},
        {QStringLiteral("ActionActualizar"), QStringLiteral("Actualizar información ") + nombre},
        {QStringLiteral("ActionImprimir"), QStringLiteral("Imprimir ") + nombre},
        {QStringLiteral("ActionEnviar"),
         QStringLiteral("Enviar documento combinado con ") + nombre},
        {QStringLiteral("ActionCerrar"), QStringLiteral("Cerrar ventana ") + nombre},
    };
    if (ayuda)
        p.append({QStringLiteral("ActionAyuda"), QStringLiteral("Ayuda ") + nombre});
    return p;
}

QSize TComboBusqueda::sizeHint() const
{
    return QComboBox::sizeHint().expandedTo(minimumSizeHint());
}

// Measures the widest text in the list and lets the style add frame and arrow, so no name is cut
// in the closed box. The result depends on the items loaded so far and can grow once recarga has
// filled the list.
QSize TComboBusqueda::minimumSizeHint() const
{
    QSize s = QComboBox::minimumSizeHint();
    int texto = 0;
    for (int i = 0; i < count(); ++i)
        texto = std::max(texto, fontMetrics().horizontalAdvance(itemText(i)));
    QStyleOptionComboBox o;
    initStyleOption(&o);
    const QSize necesita =
        style()->sizeFromContents(QStyle::CT_ComboBox, &o, QSize(texto, s.height()), this);
    s.setWidth(std::max(s.width(), necesita.width()));
    return s;
}

// campo is the field of the record that holds the code; clave and mostrado are the code and name
// columns of the lookup table. The table is not read here but by recarga, so until then only the
// empty row and names added by muestraCampo are present.
TComboBusqueda::TComboBusqueda(db::DataSource *source, const QString &campo, const QString &tabla,
                               const QString &clave, const QString &mostrado, QWidget *parent)
    : QComboBox(parent), m_source(source), m_campo(campo), m_tabla(tabla), m_clave(clave),
      m_mostrado(mostrado)
{
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The first row is the empty one, also before the list is first read: a record with no
    // choice shows nothing rather than the row shown last.
    addItem(QString(), 0);
    connect(source, &db::DataSource::dataChanged, this, &TComboBusqueda::muestraCampo);
    connect(source, &db::DataSource::stateChanged, this, &TComboBusqueda::muestraCampo);
    connect(source, &db::DataSource::fieldChanged, this, [this](db::Field *f) {
        if (f && f->FieldName().compare(m_campo, Qt::CaseInsensitive) == 0)
            muestraCampo();
    });
    // activated tells of a choice made by the user, not of an index set from code, so showing
    // another record does not write to it. The flag also keeps out anything that arrives while the
    // list is being rebuilt.
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        if (!m_cargando)
            elige(itemData(i).toInt());
    });
}

// Only stores the condition. The rows already in the list stay until recarga runs, which showPopup
// does at each opening.
void TComboBusqueda::setFiltro(const QString &filtro)
{
    m_filtro = filtro;
}

// Rebuilds the list from the table, with the empty row first, and then selects the field's code
// again because clear() has lost the current row. If reading fails, guarded ends the block and the
// combo is left with the rows read so far.
void TComboBusqueda::recarga()
{
    m_cargando = true;
    clear();
    addItem(QString(), 0);
    ui::guarded(this, [&] {
        db::Table t(&base(), m_tabla);
        t.SetLockRecords(false);
        t.SetIndexFieldNames(m_mostrado);
        t.Open();
        if (!m_filtro.isEmpty()) {
            t.SetFilter(m_filtro);
            t.SetFiltered(true);
        }
        // The formats have to be in place before the loop, since the extra cells are filled from
        // DisplayText.
        for (const auto &[campo, formato] : m_columnasLista)
            if (!formato.isEmpty())
                t.FieldByName(campo).SetDisplayFormat(formato);
        auto *modelo = qobject_cast<QStandardItemModel *>(model());
        for (t.First(); !t.Eof(); t.Next()) {
            addItem(t.FieldByName(m_mostrado).AsString(), t.FieldByName(m_clave).AsInteger());
            // Column 0 holds the name set by addItem, so the extra fields start at column 1 of the
            // row just added. With two list fields a row fills columns 0, 1 and 2; the empty row
            // has only column 0.
            for (int c = 0; modelo && c < m_columnasLista.size(); ++c)
                modelo->setItem(
                    count() - 1, c + 1,
                    new QStandardItem(t.FieldByName(m_columnasLista.at(c).first).DisplayText()));
        }
    });
    if (auto *vista = qobject_cast<QTableView *>(view()))
        vista->resizeColumnsToContents();
    m_cargando = false;
    muestraCampo();
}

// Gives the key, the shown field and the list fields, each name once whatever its case. If the
// list repeats the shown field, that field still appears a single time.
QStringList TComboBusqueda::columnasTabla() const
{
    QStringList l{m_clave, m_mostrado};
    for (const auto &c : m_columnasLista)
        if (!l.contains(c.first, Qt::CaseInsensitive))
            l << c.first;
    return l;
}

// Swaps the plain drop-down list for a table view without headers or grid lines, in which a click
// picks the whole row. It does not reload the rows: the new columns are filled at the next
// recarga.
void TComboBusqueda::setColumnasLista(const QList<QPair<QString, QString>> &campos)
{
    m_columnasLista = campos;
    auto *vista = new QTableView(this);
    vista->horizontalHeader()->hide();
    vista->verticalHeader()->hide();
    vista->setSelectionBehavior(QAbstractItemView::SelectRows);
    vista->setShowGrid(false);
    setView(vista);
    // The open list is as wide as its columns, not as the closed box.
    vista->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Allows 60 pixels for each column, counting the name column that is not in campos: two extra
    // fields give at least 180.
    vista->setMinimumWidth(60 * (campos.size() + 1));
}

// Reading the table at each opening brings in rows added meanwhile and applies the filter last
// set, for instance after the country or province has changed.
void TComboBusqueda::showPopup()
{
    recarga();
    QComboBox::showPopup();
}

// Writes the picked code into the record, starting an edit if there is none. The answer is false
// when the combo is read-only, the edit is refused or the write fails.
bool TComboBusqueda::elige(int codigo)
{
    const bool hecha = !m_soloLectura && ui::guarded(this, [&] {
        db::Dataset *ds = m_source->dataset();
        // Abort leaves the guarded block, which then answers false, and the box goes back to the
        // field's value below.
        if (!ds || !m_source->Edit())
            throw db::Abort{};
        db::Field &f = ds->FieldByName(m_campo);
        // Writing an equal value would mark the record as changed for nothing. A null field is
        // written even for code 0, so picking the empty row stores an explicit 0.
        if (f.AsInteger() != codigo || f.IsNull())
            f.SetAsInteger(codigo);
    });
    // A pick refused leaves the box showing the field, not the row picked.
    if (!hecha)
        muestraCampo();
    return hecha;
}

// Answers null when there is no dataset, when it is closed or when it lacks the field;
// muestraCampo then treats the code as 0 and shows the empty row.
db::Field *TComboBusqueda::campoDatos() const
{
    db::Dataset *ds = m_source->dataset();
    return ds && ds->Active() ? ds->FindField(m_campo) : nullptr;
}

// Puts the box on the row of the field's code. Code 7 in the list selects its row; code 7 left out
// by the filter but stored in the table gets a row added for it; code 7 with no row in the table
// ends on the empty row, while the field keeps its 7.
void TComboBusqueda::muestraCampo()
{
    db::Field *f = campoDatos();
    const int codigo = f ? f->AsInteger() : 0;
    int i = findData(codigo);
    if (i < 0 && codigo != 0 && ExisteRegistro(m_tabla, m_clave, codigo)) {
        // The chosen row may be outside the filtered list (an inactive one): show it too.
        // A code with no row in the table has no name to show: a second empty row would be
        // all it added.
        const QString texto = LeeTexto(m_tabla, m_clave, codigo, m_mostrado);
        m_cargando = true;
        addItem(texto, codigo);
        m_cargando = false;
        i = count() - 1;
    }
    if (i < 0)
        i = findData(0); // no choice: the empty row
    m_cargando = true;
    setCurrentIndex(i);
    m_cargando = false;
}

// ---- the record window ------------------------------------------------------------------

struct TFormRegistro::RutaEnCurso
{
    TFormRegistro *ventana = nullptr; // none once the window is destroyed
    // Counts the actions now running over this window, nested ones included. While it is above
    // zero the window must not close, because their code still uses it.
    int corriendo = 0;
    // The modal window over which the routes began: those above it are theirs.
    QPointer<QWidget> modalAlEmpezar;
    // The record found gone by a write: the refusal, until it is reported.
    std::exception_ptr rechazo;
    bool borrado = false; // told so: the window closes once the routes have ended
    // The route of another record window that opened this one (a payment of a claim): what
    // this window writes goes under that window's record too.
    std::weak_ptr<RutaEnCurso> padre;
    // The routes of every record window running now, the innermost last.
    static std::vector<std::weak_ptr<RutaEnCurso>> &enCurso()
    {
        // Holds weak pointers, so the list never keeps the state of a destroyed window alive. The
        // same window can be in it more than once when one of its actions runs inside another.
        static std::vector<std::weak_ptr<RutaEnCurso>> rutas;
        return rutas;
    }
};

// Builds the frame shared by the record windows: toolbar, header, body with the detail tabs, and
// the listeners for changes made elsewhere. Nothing is read and no entity field exists yet; that
// is left to Prepara and the two Abre methods.
TFormRegistro::TFormRegistro(const ParametrosRegistro &p, QWidget *parent) : QWidget(parent), m_p(p)
{
    // The modal openers and EliminaRegistro switch this off again, because there the form has
    // another owner.
    setAttribute(Qt::WA_DeleteOnClose);
    MasTabla = std::make_unique<db::Table>(&base(), p.tabla);
    Mas = MasTabla.get();
    dsMas = new db::DataSource(Mas, this);
    alMas = new ui::ActionList(this);

    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(4, 4, 4, 4);
    BarraHerramientas = new ui::WrappingToolBar(this);
    BarraHerramientas->setToolButtonStyle(Qt::ToolButtonTextOnly);
    l->addWidget(BarraHerramientas);
    m_cabecera = new QWidget(this);
    l->addWidget(m_cabecera);
    m_cuerpo = new QVBoxLayout;
    l->addLayout(m_cuerpo, 1);
    PageControlDet = new ui::PageControl(this);
    m_cuerpo->addWidget(PageControlDet, 1);
    CreaAcciones();
    connect(&AvisoTablas::instancia(), &AvisoTablas::cambiada, this,
            [this](const QString &tabla, QObject *origen) {
                // A window's own notice is skipped: Guardar has already refreshed its lists and
                // counts, and after Eliminar the window is closing.
                if (origen != this)
                    TablaCambiada(tabla);
            });
    // Another workstation deleted the record: once the user has read so (whichever action of
    // this window or of another met it), the window has nothing left to show.
    // So does a window opened under it, once what it wrote found that record gone.
    ui::onRecordGone(this, [this](const db::RecordGone &borrado) {
        // The second test covers a window opened from another one's action. Its write was refused
        // because the parent's record is gone, and that refusal is kept in this window's own
        // route, so it recognises the parent's record and closes as well.
        const std::shared_ptr<RutaEnCurso> padre = m_ruta->padre.lock();
        if (Mas->CurrentRecordIs(borrado.table(), borrado.key()) ||
            (padre && padre->ventana && m_ruta->rechazo &&
             padre->ventana->Mas->CurrentRecordIs(borrado.table(), borrado.key())))
            RegistroBorrado();
    });
    // The window's actions run over the record read, not over another one stored under its key
    // meanwhile; its own file actions check the record as they write it, and "Nuevo" leaves it.
    // While a route runs (its dialogs open), what it writes is written under that record only
    // while it is still stored.
    auto propia = [this](const ui::Action &a) {
        static const QStringList propias{
            QStringLiteral("ActionNuevo"),         QStringLiteral("ActionGuardar"),
            QStringLiteral("ActionGuardarCerrar"), QStringLiteral("ActionCancelar"),
            QStringLiteral("ActionEliminar"),      QStringLiteral("ActionActualizar"),
            QStringLiteral("ActionCerrar"),        QStringLiteral("ActionAyuda")};
        // The parent is compared as well as the name, so an action that a tab or a derived window
        // creates with one of these names is still treated as a route.
        return a.parent() == alMas && propias.contains(a.objectName());
    };
    // Shared because a running route can outlive the window. The destructor clears ventana, and
    // the route's code tests it before touching the form.
    m_ruta = std::make_shared<RutaEnCurso>();
    m_ruta->ventana = this;
    // A window built while some action is running takes the innermost running route as its parent.
    // A payment window opened by a claim's action thus checks the claim before it writes.
    if (!RutaEnCurso::enCurso().empty())
        m_ruta->padre = RutaEnCurso::enCurso().back();
    // The first function decides whether an action may start; the second returns an object whose
    // lifetime marks the action as running and whose destructor does the closing work.
    ui::setActionGate(
        this, [this, propia](ui::Action &a) { return propia(a) || CompruebaRegistroLeido(); },
        [this, propia](ui::Action &a) { return RetieneRegistroLeido(propia(a)); });
    // Another workstation changed it since it was read: the save or delete wrote nothing, and
    // the window shows the record as it is stored now.
    ui::onRecordChanged(this, [this](const db::RecordChanged &cambiado) {
        if (!Mas->CurrentRecordIs(cambiado.table(), cambiado.key()))
            return;
        // The edit is dropped before the reread, so that the stored values replace what was typed.
        // Details and title follow because both depend on the row just read.
        ui::guarded(this, [&] {
            Mas->Cancel();
            Mas->RereadRecord();
            ActualizaDetalles();
            ActualizaTitulo();
        });
    });
}

// Rereads the shown record before an action works on it and answers whether the action may go on.
// It says yes without reading when there is no stored row to compare: the window is closing, the
// table is closed or empty, an edit is in progress or the key is still empty.
bool TFormRegistro::CompruebaRegistroLeido()
{
    // Found gone by what a route wrote: told once, the window closes once the route ends.
    if (m_ruta->borrado || m_ruta->rechazo)
        return false;
    if (m_cerrando || !Mas->Active() || Mas->Editing() || Mas->IsEmpty() || ClaveVacia(m_clave))
        return true;
    bool borrado = false;
    ui::guarded(this, [&] {
        try {
            Mas->RereadRecord();
        } catch (const db::RecordGone &) {
            // The flag notes the case and the rethrow lets guarded tell the user. That message
            // also reaches the listener set in the constructor, which normally closes the window,
            // hence the test of m_cerrando below.
            borrado = true;
            throw;
        }
        ActualizaTitulo();
    });
    // Told, the window closed through the record's listener; closed it is all the same.
    if (borrado && !m_cerrando)
        CierraSinPreguntar();
    return !borrado;
}

// Returns the object that accompanies one action. For the window's own file actions it holds at
// most the parent record's check and does not count as a route; for other actions it also adds
// this record's check and registers the route. Null means there is nothing to watch.
std::shared_ptr<void> TFormRegistro::RetieneRegistroLeido(bool propia)
{
    const std::shared_ptr<RutaEnCurso> padre = m_ruta->padre.lock();
    if (!Mas->database() || (propia && !padre))
        return nullptr;
    struct Retencion
    {
        std::shared_ptr<RutaEnCurso> ruta; // none: one of the window's own file actions
        std::optional<db::WriteCondition> condicion, delPadre;
        ~Retencion()
        {
            // The checks are lifted before anything is reported or closed, so that work done while
            // the window closes is no longer tested against a record known to be gone.
            condicion.reset();
            delPadre.reset();
            if (!ruta)
                return;
            auto &rutas = RutaEnCurso::enCurso();
            // Searched from the end and erased only once: if the window has two nested routes, the
            // inner one leaves and the outer one's entry stays.
            for (auto it = rutas.end(); it != rutas.begin();)
                if ((--it)->lock() == ruta) {
                    rutas.erase(it);
                    break;
                }
            // Only the end of the outermost route closes the window. With two nested actions the
            // count goes from 2 to 1 and returns here; the second release brings it to 0 and goes
            // on. A destroyed window needs nothing more.
            if (--ruta->corriendo > 0 || !ruta->ventana)
                return;
            TFormRegistro *f = ruta->ventana;
            // exchange empties both marks before acting on them, so a later route starts without
            // them. A deletion already told only closes the window; a stored refusal still has to
            // be shown first.
            const bool borrado = std::exchange(ruta->borrado, false);
            const std::exception_ptr rechazo = std::exchange(ruta->rechazo, nullptr);
            if (borrado)
                ui::guarded(f, [f] { f->RegistroBorrado(); });
            else if (rechazo)
                ui::reportException(rechazo, f); // told now, the window closes
        }
    };
    auto r = std::make_shared<Retencion>();
    // The check is made on the parent window, but a refusal is recorded in this window's route.
    // The weak pointer lets the check lapse once the parent's route state is gone, and the window
    // pointer is tested apart because the form may go first.
    if (padre)
        r->delPadre.emplace(*Mas->database(),
                            [padre = std::weak_ptr<RutaEnCurso>(padre), ruta = m_ruta] {
                                if (const auto p = padre.lock(); p && p->ventana)
                                    p->ventana->CompruebaRegistroParaEscribir(*ruta);
                            });
    if (propia)
        return r;
    r->ruta = m_ruta;
    // Only the outermost route notes the modal window in front. A nested one would note a dialog
    // of its own route, and CierraDialogosDeLaRuta would stop too soon.
    if (m_ruta->corriendo++ == 0)
        m_ruta->modalAlEmpezar = QApplication::activeModalWidget();
    RutaEnCurso::enCurso().push_back(m_ruta);
    r->condicion.emplace(*Mas->database(), [ruta = m_ruta] {
        if (ruta->ventana)
            ruta->ventana->CompruebaRegistroParaEscribir(*ruta);
    });
    return r;
}

// Called before a write made during a route, with the route that makes the write. It rereads the
// record and throws RecordGone if it has been deleted, which stops that write.
void TFormRegistro::CompruebaRegistroParaEscribir(RutaEnCurso &ruta)
{
    // After the first refusal later writes stop with Abort, so one deleted record does not bring a
    // message for each write.
    if (ruta.rechazo || ruta.borrado)
        throw db::Abort{};
    if (m_cerrando || !Mas->Active() || Mas->Editing() || Mas->IsEmpty() || ClaveVacia(m_clave))
        return;
    try {
        Mas->RereadRecord();
    } catch (const db::RecordGone &) {
        // The exception is kept as well as thrown: should the code in between swallow it, the end
        // of the route still reports it and the window closes.
        ruta.rechazo = std::current_exception();
        throw;
    }
}

// Closes the modal windows from the top down until it meets the one that was in front when the
// route began, or until none is left if there was none. Each closing lets the code that waits on
// that dialog return.
void TFormRegistro::CierraDialogosDeLaRuta()
{
    for (QWidget *w = QApplication::activeModalWidget(); w && w != m_ruta->modalAlEmpezar;
         w = QApplication::activeModalWidget()) {
        if (auto *d = qobject_cast<QDialog *>(w))
            d->reject();
        else
            w->close();
        // A dialog may refuse to close, for example a record window whose save prompt is
        // cancelled. Without this test the loop would ask the same dialog for ever.
        if (QApplication::activeModalWidget() == w)
            break;
    }
}

// Closes the window of a deleted record, in two stages if an action is running. The first call
// only marks the route and shuts its dialogs; when the last route ends, its destructor calls here
// again with the count at zero and the closing goes through.
void TFormRegistro::RegistroBorrado()
{
    if (m_ruta && m_ruta->corriendo > 0) {
        m_ruta->borrado = true;
        m_ruta->rechazo = nullptr;
        CierraDialogosDeLaRuta();
        return;
    }
    // What was typed can no longer be saved: it is dropped, as "No" of the close prompt does.
    if (Mas->Editing())
        DescartaEdicion();
    CierraSinPreguntar();
}

// m_cerrando goes first because Cerrar and closeEvent read it to skip the save prompt. Any path
// that has already settled the pending edit closes through here.
void TFormRegistro::CierraSinPreguntar()
{
    m_cerrando = true;
    Cerrar();
}

// Another window saved or deleted in a table. Only tabs whose counter uses that table react: their
// queries are closed, the visible one is opened again and the counters are recalculated once at
// the end.
void TFormRegistro::TablaCambiada(const QString &tabla)
{
    if (!Mas->Active() || ClaveVacia(m_clave))
        return;
    bool cuenta = false;
    for (const PestanaContada &p : TodasLasPestanasContadas()) {
        if (p.tabla.compare(tabla, Qt::CaseInsensitive) != 0)
            continue;
        cuenta = true;
        // Its list is read again now when it is in view, otherwise when it is next shown.
        for (const ConsultaDePestana &c : m_consultasPestana)
            if (c.pagina == p.pagina && c.consulta->Active())
                ui::guarded(this, [&] { c.consulta->Close(); });
        if (PageControlDet && PageControlDet->currentWidget() == p.pagina)
            abreConsultasDe(p.pagina);
    }
    if (cuenta)
        ui::guarded(this, [&] { ActualizaPestanas(); });
}

TFormRegistro::~TFormRegistro()
{
    // Routes and write checks that still hold the shared state see null from here on and leave the
    // form alone.
    if (m_ruta)
        m_ruta->ventana = nullptr;
    // The datasets close while the window is whole and nobody listens any more.
    for (db::DataSource *s : findChildren<db::DataSource *>())
        s->blockSignals(true);
    qDoc.reset();
    qCom.reset();
    if (Mas)
        Mas->Close();
}

// Builds the action for e-mail or SMS. It returns an empty function when the master table is not
// in the list or the service is not registered; CreaAcciones then marks the action and
// AplicaPermisos hides it.
std::function<void()> TFormRegistro::EfectoMensaje(bool sms)
{
    // The records a message is sent about, by their master table.
    static const QHash<QString, QString> prefijos{
        {"Cliente", "Cli"},  {"Poliza", "Pol"},   {"Recibo", "Rec"},       {"Siniestr", "Sin"},
        {"Proveedo", "Pro"}, {"Compania", "Cia"}, {"tblInspector", "Ins"}, {"Subagent", "Sub"},
        {"Perito", "Per"},   {"Taller", "Tal"}};
    QString prefijo = prefijos.value(m_p.tabla);
    // The SMS dialog names a sub-agent "Col".
    if (sms && prefijo == QLatin1String("Sub"))
        prefijo = QStringLiteral("Col");
    ServiciosEnlace &s = ServiciosDeEnlace();
    // A pointer to member picks the e-mail or the SMS service, so both share one body. The service
    // is fetched again when the action runs instead of being copied here.
    auto ServiciosEnlace::*servicio =
        sms ? &ServiciosEnlace::enviaSMS : &ServiciosEnlace::enviaCorreo;
    if (prefijo.isEmpty() || !(s.*servicio))
        return {};
    return [this, prefijo, servicio] {
        // The prompt comes first because the service gets only the key and works from the stored
        // record. Actualizar follows to bring the window's counts and lists up to date.
        if (!PreguntaGuardarRegistro())
            return;
        ui::guarded(
            this, [&] { (ServiciosDeEnlace().*servicio)(this, prefijo, m_p.campoClave, Clave()); });
        Actualizar();
    };
}

// Like EfectoMensaje, returns an empty function without its service. The last argument of the
// service is passed empty.
std::function<void()> TFormRegistro::EfectoCombinado()
{
    if (!ServiciosDeEnlace().enviaCombinado)
        return {};
    return [this] {
        if (!PreguntaGuardarRegistro())
            return;
        ui::guarded(
            this, [&] { ServiciosDeEnlace().enviaCombinado(this, m_p.tabla, Clave(), QString()); });
    };
}

// Builds the standard actions and puts them on the toolbar in the order of the table. An action
// with no effect is created too, but marked sinServicio so that AplicaPermisos hides it; code that
// looks it up by name still finds it.
void TFormRegistro::CreaAcciones()
{
    struct Def
    {
        const char *nombre, *texto, *atajo;
        int bit;
        std::function<void()> efecto;
    };
    const int a = m_p.area;
    const QList<Def> defs{
        {"ActionNuevo", "&Nuevo", "", 1, [this] { AccionNuevo(); }},
        {"ActionGuardar", "&Guardar", "", 2, [this] { Guardar(); }},
        {"ActionGuardarCerrar", "G&uardar y cerrar", "", 2,
         [this] {
             if (Guardar())
                 Cerrar();
         }},
        {"ActionCancelar", "C&ancelar", "", 2, [this] { Cancelar(); }},
        {"ActionEliminar", "&Eliminar", "", 3, [this] { Eliminar(); }},
        {"ActionActualizar", "Actuali&zar", "", -1, [this] { Actualizar(); }},
        {"ActionImprimir", "&Imprimir", "", 4, [this] { Imprimir(); }},
        {"ActionEnviar", "En&viar", "", 5, EfectoCombinado()},
        {"ActionEnviarCorreo", "C&orreo", "", 5, EfectoMensaje(false)},
        {"ActionEnviarSMS", "S&MS", "", 5, EfectoMensaje(true)},
        {"ActionCerrar", "&Cerrar", "", -1, [this] { Cerrar(); }},
        {"ActionAyuda", "F1 Ayuda", "F1", -1, [this] { Ayuda(); }},
    };
    for (const Def &d : defs) {
        // A bit of -1 means the action needs no right of the window's area, and it is registered
        // with area 0 and bit 0. With area 12, for example, Guardar asks for bit 2 of area 12
        // while Cerrar gets 0 and 0.
        ui::Action *act =
            alMas->add(QString::fromLatin1(d.nombre), QString::fromUtf8(d.texto), d.bit < 0 ? 0 : a,
                       d.bit < 0 ? 0 : d.bit, QKeySequence(QString::fromLatin1(d.atajo)));
        for (const auto &pista : m_p.pistas)
            if (pista.first == act->objectName())
                act->setToolTip(pista.second);
        if (d.efecto)
            connect(act, &QAction::triggered, this, d.efecto);
        else
            act->setProperty("sinServicio", true);
        BarraHerramientas->addAction(act);
    }
}

// Must run once before AbreNuevo or AbreClave. The order matters: Construye creates the controls,
// the shared tabs come next, and rights and events are applied last, when the actions, data
// sources and details they look for exist.
void TFormRegistro::Prepara(bool modal)
{
    m_modal = modal;
    Construye();
    // A derived window may add these tabs itself in Construye to give them another place among its
    // own; then they are not added again.
    if (!m_pestanasEnlace)
        AgregaPestanasEnlace();
    // Captions are never cut: the fields give way instead.
    for (QLabel *l : findChildren<QLabel *>())
        l->setMinimumWidth(l->sizeHint().width());
    for (QGridLayout *g : findChildren<QGridLayout *>())
        for (int i = 0; i < g->count(); ++i)
            if (auto *l = qobject_cast<QLabel *>(g->itemAt(i)->widget())) {
                int fila, columna, filas, columnas;
                g->getItemPosition(i, &fila, &columna, &filas, &columnas);
                // A label spanning several columns is left out, since its full width would be
                // forced on its first column alone. The minimum already set is kept if larger, so
                // the column ends up as wide as its widest single caption.
                if (columnas == 1)
                    g->setColumnMinimumWidth(columna, std::max(g->columnMinimumWidth(columna),
                                                               l->sizeHint().width() + 2));
            }
    // Room for eleven characters, one more than a date such as 31/12/2024 takes, plus a margin of
    // 8 pixels.
    for (ui::DBDateEdit *d : findChildren<ui::DBDateEdit *>())
        d->lineEdit()->setMinimumWidth(
            d->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 8);
    PageControlDet->setCurrentIndex(0);
    AplicaPermisos();
    EnlazaEventos();
}

// Applies the user's rights to actions and data sources, then hides what cannot work. The hiding
// must come after applyPermissions, so that a granted right does not show an action without a
// service.
void TFormRegistro::AplicaPermisos()
{
    const int a = m_p.area;
    // Every action of the window, the detail tabs' included, carries its own right.
    ui::applyPermissions(this, [](int area, int bit) { return TienePermiso(area, bit); });
    const bool modifica = TienePermiso(a, 2);
    dsMas->SetAutoEdit(modifica);
    // Matches by dataset because a detail table may have several data sources on it. Without right
    // 2, typing in a detail grid does not start an edit either.
    for (db::DataSource *s : findChildren<db::DataSource *>())
        for (const Detalle &d : m_detalles)
            if (s->dataset() == d.tabla)
                s->SetAutoEdit(modifica);
    // The picture can be used with right 1 or right 2, since it is filled in both on new records
    // and on stored ones. PanelImagen applies the same rule to its buttons.
    if (Imagen)
        Imagen->setEnabled(TienePermiso(a, 1) || TienePermiso(a, 2));
    // Sending comes with its services; until then it stays out of sight, as do the tab
    // actions whose service does not exist yet and help without a topic.
    for (ui::Action *act : findChildren<ui::Action *>())
        if (act->property("sinServicio").toBool())
            act->setVisible(false);
    if (m_p.ayuda.isEmpty())
        alMas->action(QStringLiteral("ActionAyuda"))->setVisible(false);
}

// Hangs the window's rules on the events of the master table, so they also hold for an edit, save
// or delete that does not start from the toolbar. The details must be registered before these
// events fire.
void TFormRegistro::EnlazaEventos()
{
    // A numbered record starts with key 0, which ClaveVacia reads as no key yet; the real number
    // is taken at the save. Forgetting the last NIF checked lets the same NIF be questioned again
    // on the new record.
    Mas->OnNewRecord = [this](db::Dataset &ds) {
        if (m_p.claveNumerada)
            ds.FieldByName(m_p.campoClave).SetAsInteger(0);
        m_nifComprobado.clear();
        NuevoRegistro(ds);
    };
    Mas->BeforeInsert = [this](db::Dataset &) {
        if (isVisible())
            if (QWidget *w = PrimerControl())
                w->setFocus();
    };
    // "Nuevo" can be used in a window that was showing another record. The key is cleared and the
    // old record's lists are closed, so that none of its rows are seen under the new one.
    Mas->AfterInsert = [this](db::Dataset &) {
        m_clave = QVariant();
        for (const Detalle &d : m_detalles)
            if (!d.tabla->Active())
                d.tabla->Open();
        CierraListas();
        cierraConsultasPestana();
        for (db::Query *q : {qDoc.get(), qCom.get()})
            if (q && q->Active())
                q->Close();
        ActualizaAccionesEnlace();
    };
    Mas->BeforeEdit = [this](db::Dataset &) {
        AntesDeEditar();
        // The details are opened before the edit begins, because the save and the cancel only look
        // at detail tables that are open.
        for (const Detalle &d : m_detalles)
            if (!d.tabla->Active())
                d.tabla->Open();
    };
    Mas->BeforePost = [this](db::Dataset &ds) {
        // Guardar sets m_validado after checking, so its own Post does not repeat the checks. A
        // Post from anywhere else is checked here, where an Abort stops it.
        if (!m_validado)
            ValidaAntesDeGuardar();
        // A save that did not come through Guardar still gets its number.
        db::Field &c = ds.FieldByName(m_p.campoClave);
        // Through Guardar the number is already in place when a new record gets here, so this
        // serves direct posts: key 0 becomes the next code, and a key of 1 or more is left alone.
        if (m_p.claveNumerada && ds.State() == db::DatasetState::Insert && c.AsInteger() < 1)
            c.SetAsInteger(SiguienteCodigo(m_p.tabla, m_p.campoClave));
        AntesDeEscribir();
        if (ds.State() == db::DatasetState::Insert)
            m_creadoAqui = true;
    };
    Mas->AfterPost = [this](db::Dataset &) {
        DespuesDeGuardar();
        // Last, so that nothing after it can fail once the rows count as written; should
        // the transaction still roll back, the rows become pending again.
        std::vector<db::Dataset *> pendientes;
        // The pending details go to ApplyUpdates in a single call and after the master row, which
        // they refer to. A detail without changes is left out.
        for (const Detalle &d : m_detalles)
            if (d.tabla->Active() && d.tabla->UpdatesPending())
                pendientes.push_back(d.tabla);
        if (!pendientes.empty())
            db::Dataset::ApplyUpdates(pendientes);
    };
    Mas->AfterCancel = [this](db::Dataset &) {
        // The detail rows wait in a cache and would otherwise survive the cancel, to be written by
        // the next save.
        for (const Detalle &d : m_detalles)
            if (d.tabla->Active())
                d.tabla->CancelUpdates();
        if (ClaveVacia(m_clave)) {
            // A new record that is given up: the window has nothing left to show.
            QMetaObject::invokeMethod(
                this, [this] { CierraSinPreguntar(); }, Qt::QueuedConnection);
            return;
        }
        // A stored record stays on screen after the cancel. Counts, buttons, title and filters are
        // worked out again because the edit may have changed the fields they depend on.
        ActualizaPestanas();
        ActualizaDetalles();
        ActualizaTitulo();
        CargaFiltros();
        FiltrosGeografia();
    };
    Mas->BeforeDelete = [this](db::Dataset &) {
        // Eliminar asks before its transaction; a delete that comes another way asks here.
        if (!m_borradoConfirmado)
            CompruebaBorrado();
        // The detail rows are deleted first, but only in their cache; AfterDelete writes those
        // deletions once the master row is gone. Controls are disabled in the loop so that a grid
        // does not repaint for each row.
        for (const Detalle &d : m_detalles) {
            if (!d.tabla->Active())
                d.tabla->Open();
            d.tabla->DisableControls();
            while (!d.tabla->IsEmpty())
                d.tabla->Delete();
            d.tabla->EnableControls();
        }
        AntesDeBorrar();
    };
    Mas->AfterDelete = [this](db::Dataset &) {
        std::vector<db::Dataset *> pendientes;
        for (const Detalle &d : m_detalles)
            if (d.tabla->Active() && d.tabla->UpdatesPending())
                pendientes.push_back(d.tabla);
        if (!pendientes.empty())
            db::Dataset::ApplyUpdates(pendientes);
        // Comes after the details' deletions have been applied, so a derived window finds the rows
        // already removed.
        DespuesDeBorrar();
    };
    // Whatever starts a write (a key, a picker, the window's own code) needs its right; the
    // maker of a record may go on with it.
    GuardaDerechos(*Mas, {.area = m_p.area, .propio = [this] { return m_creadoAqui; }});
    connect(dsMas, &db::DataSource::stateChanged, this, &TFormRegistro::CambioEstado);
    connect(dsMas, &db::DataSource::fieldChanged, this, &TFormRegistro::CampoCambiado);
    if (EditNif) {
        NifConLetra(EditNif);
        // Leaving the edit or Enter has written the NIF, with its letter, before the edit
        // tells that it finished; a finish told by the program itself writes it here.
        connect(EditNif, &ui::DBEdit::editingFinished, this, [this] {
            // The question takes the focus and the edit finishes again: one question for
            // one value of the field.
            if (m_preguntandoNif || !Mas->Active() || !Mas->Editing())
                return;
            if (EditNif->pending())
                ui::guarded(this, [&] { EditNif->commit(); });
            const QString nif = Mas->FieldByName(m_p.campoNif).AsString();
            if (nif == m_nifComprobado)
                return;
            // Noted before the question is asked, so an edit that finishes again with the same
            // text stops at the comparison above. Another NIF, or a new record, is checked afresh.
            m_nifComprobado = nif;
            ui::guarded(this, [&] { CompruebaNif(); });
        });
    }
}

void TFormRegistro::NifEscrito()
{
    // A typed NIF is kept in capitals and an eight-digit one gets its letter.
    if (!Mas->Editing() || m_p.campoNif.isEmpty())
        return;
    PonLetraNif(Mas->FieldByName(m_p.campoNif));
}

// Registers a detail table and switches it to cached updates, so its rows are written or dropped
// with the master record. It belongs in Construye: AplicaPermisos reads the list right afterwards.
void TFormRegistro::AgregaDetalle(db::Table *detalle, ui::Action *modificar, ui::Action *eliminar,
                                  const QString &nombre, const QList<CampoRequerido> &requeridos)
{
    detalle->SetCachedUpdates(true);
    m_detalles.append({detalle, modificar, eliminar, nombre, requeridos});
}

// Lists the required fields missing from the detail row being typed. Rows already in the cache are
// not looked at; when no row is in edit the answer is empty.
QList<CampoRequerido> TFormRegistro::FaltanEnDetalle(const Detalle &d)
{
    QList<CampoRequerido> faltan;
    if (!d.tabla->Active() || !d.tabla->Editing())
        return faltan;
    // What a cell's editor holds counts: the grids over the detail give it.
    for (db::DataSource *s : findChildren<db::DataSource *>())
        if (s->dataset() == d.tabla)
            emit s->updateRecord();
    for (const CampoRequerido &r : d.requeridos) {
        if (FaltaValor(d.tabla->FieldByName(r.campo)))
            faltan.append(r);
    }
    return faltan;
}

// Posts a row for a grid. A detail row with missing fields is refused in one box and left in edit,
// and the answer is false; any other dataset is posted as it is.
bool TFormRegistro::saveRow(db::Dataset &ds)
{
    for (const Detalle &d : m_detalles) {
        if (d.tabla != &ds)
            continue;
        const QList<CampoRequerido> faltan = FaltanEnDetalle(d);
        if (!faltan.isEmpty()) {
            QStringList lineas;
            for (const CampoRequerido &r : faltan)
                lineas << r.mensaje;
            RehusaGuardar(this, d.nombre, lineas);
            return false;
        }
        break;
    }
    ds.Post();
    return true;
}

void TFormRegistro::AgregaGeografia(const CamposGeograficos &campos, TComboBusqueda *,
                                    TComboBusqueda *provincia, TComboBusqueda *poblacion)
{
    // The stored functions hide which kind of combo is used, so FiltrosGeografia and CampoCambiado
    // serve both overloads. The country combo is not kept because nothing filters it.
    m_geografias.append({campos, [provincia](const QString &f) { provincia->setFiltro(f); },
                         [poblacion](const QString &f) { poblacion->setFiltro(f); }});
}

void TFormRegistro::AgregaGeografia(const CamposGeograficos &campos, TFrameDBLookupComboBox *,
                                    TFrameDBLookupComboBox *provincia,
                                    TFrameDBLookupComboBox *poblacion)
{
    m_geografias.append({campos, [provincia](const QString &f) { provincia->EstableceFiltro(f); },
                         [poblacion](const QString &f) { poblacion->EstableceFiltro(f); }});
}

// Limits the provinces to the record's country and the towns to its province. With country 5 and
// province 28 the conditions are "IDPais = 5" and "Provincia = 28". Called after loading a record,
// when no field change has announced the values.
void TFormRegistro::FiltrosGeografia()
{
    if (!Mas->Active())
        return;
    for (const Geografia &g : m_geografias) {
        g.filtroProvincia(QStringLiteral("IDPais = ") +
                          QString::number(Mas->FieldByName(g.campos.pais).AsInteger()));
        g.filtroPoblacion(QStringLiteral("Provincia = ") +
                          QString::number(Mas->FieldByName(g.campos.provincia).AsInteger()));
    }
}

// Keeps country, province and town in agreement while the record is edited. A window may have
// several address groups, so every group is compared with the changed field.
void TFormRegistro::CampoCambiado(db::Field *f)
{
    if (!f || !Mas->Editing())
        return;
    const QString n = f->FieldName();
    auto es = [&](const QString &campo) { return n.compare(campo, Qt::CaseInsensitive) == 0; };
    for (const Geografia &g : m_geografias) {
        if (es(g.campos.postal)) {
            ui::guarded(this, [&] { BuscaCodigoPostal(g.campos); });
        } else if (es(g.campos.pais)) {
            // A province of the old country makes no sense under the new one, so it goes back to
            // 0. That is itself a field change, which clears the town through the branch below.
            // Testing for 0 first avoids a needless change.
            db::Field &prv = Mas->FieldByName(g.campos.provincia);
            if (prv.AsInteger() != 0)
                prv.SetAsInteger(0);
            g.filtroProvincia(QStringLiteral("IDPais = ") + QString::number(f->AsInteger()));
        } else if (es(g.campos.provincia)) {
            db::Field &pob = Mas->FieldByName(g.campos.poblacion);
            if (pob.AsInteger() != 0)
                pob.SetAsInteger(0);
            g.filtroPoblacion(QStringLiteral("Provincia = ") + QString::number(f->AsInteger()));
        }
    }
}

void TFormRegistro::BuscaCodigoPostal(const CamposGeograficos &campos)
{
    BuscaPostal(*Mas, campos);
}

db::Field &TFormRegistro::CampoClave() const
{
    return Mas->FieldByName(m_p.campoClave);
}

// Says whether a key stands for no record yet. For numbered tables 0 counts as empty; for text
// keys only blanks do, so "0" is a valid text key there.
bool TFormRegistro::ClaveVacia(const QVariant &v) const
{
    if (v.isNull())
        return true;
    if (m_p.claveNumerada)
        return v.toLongLong() == 0;
    return v.toString().trimmed().isEmpty();
}

// Uses each label's buddy to find the field it names: "&Dirección:" becomes "Dirección". Fields of
// other datasets are skipped. It runs after the table is open, when the controls can reach their
// fields.
void TFormRegistro::EtiquetasDeCampos()
{
    // Messages about a field name it as the window shows it: its caption's text.
    for (QLabel *l : findChildren<QLabel *>()) {
        QWidget *control = l->buddy();
        if (!control)
            continue;
        auto *link = control->findChild<ui::FieldLink *>();
        db::Field *f = link ? link->field() : nullptr;
        if (!f || &f->dataset() != Mas)
            continue;
        QString texto = l->text();
        texto.remove(QLatin1Char('&'));
        if (texto.endsWith(QLatin1Char(':')))
            texto.chop(1);
        if (!texto.trimmed().isEmpty())
            f->SetDisplayLabel(texto.trimmed());
    }
}

// Starts the window on a new record. Prepara must have run, because Insert fires the events that
// set the provisional key and the defaults.
void TFormRegistro::AbreNuevo()
{
    m_clave = QVariant();
    // Nothing of the table is read for a new record: a range no row falls in.
    Mas->SetIndexFieldNames(m_p.campoClave);
    // Both ranges begin after they end: 1 to 0 for numbers and "~" to "!" for text, as "~" has the
    // higher character code. The table opens with its structure but without rows.
    if (m_p.claveNumerada)
        Mas->SetRange({1}, {0});
    else
        Mas->SetRange({QStringLiteral("~")}, {QStringLiteral("!")});
    Mas->Open();
    EtiquetasDeCampos();
    for (const Detalle &d : m_detalles)
        if (!d.tabla->Active())
            d.tabla->Open();
    Mas->Insert();
    CargaFiltros();
    FiltrosGeografia();
    CambioEstado();
    if (QWidget *w = PrimerControl())
        w->setFocus();
}

// Shows the record with that key and answers false if there is none, leaving the message to the
// caller. An empty key opens the table and takes its first row, whose key becomes the window's; if
// the table is empty the key stays empty.
bool TFormRegistro::AbreClave(const QVariant &clave)
{
    m_clave = clave;
    m_creadoAqui = false;
    if (!ClaveVacia(clave)) {
        // The window reads its own row, not the table.
        Mas->SetIndexFieldNames(m_p.campoClave);
        Mas->SetRange({clave}, {clave});
        Mas->Open();
        if (Mas->IsEmpty())
            return false;
    } else {
        Mas->Open();
        Mas->First();
        m_clave = Mas->IsEmpty() ? QVariant() : CampoClave().Value();
    }
    EtiquetasDeCampos();
    for (const Detalle &d : m_detalles)
        if (!d.tabla->Active())
            d.tabla->Open();
    // The name lets ActivaVentanaAbierta find this window instead of opening a second one. A modal
    // window is not in the MDI area and needs no name.
    if (!m_modal && !ClaveVacia(m_clave))
        setObjectName(nombreVentana(m_p.raiz, m_clave));
    ActualizaTitulo();
    ActualizaPestanas();
    // The tab in view shows its list at once; the others read theirs when first shown.
    if (PageControlDet) {
        // The tab in view was already current when the signals were connected, so no tab change
        // will open its lists; it is done here by hand.
        abreConsultasDe(PageControlDet->currentWidget());
        AbreListaEnlace(PageControlDet->currentWidget());
    }
    ActualizaDetalles();
    CargaFiltros();
    FiltrosGeografia();
    CambioEstado();
    if (QWidget *w = PrimerControl())
        w->setFocus();
    return true;
}

// Sets title, actions and tabs for the state of the master table. It runs at every state change
// and is also called directly after loading and saving.
void TFormRegistro::CambioEstado()
{
    ActualizaTitulo();
    const bool insertando = Mas->State() == db::DatasetState::Insert;
    const bool editando = Mas->Editing();
    // The key can be typed only on a new record; on a stored one the details and the window's name
    // already depend on it.
    if (EditCodigo)
        EditCodigo->setFieldReadOnly(!insertando);
    auto habilita = [&](const char *nombre, bool on) {
        if (ui::Action *a = alMas->action(QString::fromLatin1(nombre)))
            a->setStateEnabled(on);
    };
    for (const char *n : {"ActionGuardar", "ActionGuardarCerrar", "ActionCancelar"})
        habilita(n, editando);
    // Nuevo and Actualizar are off during an edit, which has to be saved or cancelled first.
    // Delete, print and send stay available while editing but need a stored row.
    habilita("ActionNuevo", !editando);
    habilita("ActionActualizar", !editando);
    for (const char *n : {"ActionEliminar", "ActionImprimir", "ActionEnviar", "ActionEnviarSMS",
                          "ActionEnviarCorreo"})
        habilita(n, !insertando && !Mas->IsEmpty());
    QList<QWidget *> detalle = PestanasDetalle();
    detalle << TabSheetArchivex << TabSheetComunicados;
    for (QWidget *p : detalle) {
        // While a record is being inserted it has no key that rows could refer to, so its detail
        // tabs are hidden. A window lacking one of the shared tabs has null there and gets index
        // -1, which is passed over.
        const int i = p ? PageControlDet->indexOf(p) : -1;
        if (i >= 0)
            PageControlDet->setTabVisible(i, !insertando);
    }
}

// With the title "Cliente", key 12 and name "Norte", the caption is "Cliente Nº12 - Norte", and an
// edit adds the modified mark. Without an open record, or with a new one, only title and new mark
// are used, because key and name have nothing to show.
QString TFormRegistro::TextoTitulo()
{
    if (!Mas->Active() || Mas->State() == db::DatasetState::Insert)
        return m_p.titulo +
               (m_p.masculino ? QStringLiteral(" (Nuevo)") : QStringLiteral(" (Nueva)"));
    QString t = m_p.titulo + QStringLiteral(" Nº") + CampoClave().AsString() +
                QStringLiteral(" - ") + Mas->FieldByName(m_p.campoNombre).AsString();
    if (Mas->State() == db::DatasetState::Edit)
        t += QStringLiteral(" - ") +
             (m_p.masculino ? QStringLiteral(" (Modificado)") : QStringLiteral(" (Modificada)"));
    return t;
}

void TFormRegistro::ActualizaTitulo()
{
    setWindowTitle(TextoTitulo());
}

// Adds the documents tab to those the window declares, counted by its link number and the record's
// key. A window with its own document condition is left out, since one field is not enough to
// count it; ActualizaPestanas handles that case.
QList<PestanaContada> TFormRegistro::TodasLasPestanasContadas()
{
    QList<PestanaContada> l = PestanasContadas();
    if (TabSheetArchivex && !DocumentosVariosDe(this))
        l.append(
            {TabSheetArchivex, m_p.tituloDocumentos, QStringLiteral("tblDocumento"),
             QStringLiteral("IDEnlace"),
             QStringLiteral("And IDDocumentoEnlace = ") + QString::number(m_p.enlaceDocumento)});
    return l;
}

// Writes the row counts into the tab captions, for example "Recibos (3)". With an empty key no
// count is made and only the title is shown; the same goes for a tab without a table name.
void TFormRegistro::ActualizaPestanas()
{
    const QVariant clave = Mas->Active() ? CampoClave().Value() : QVariant();
    const bool vacia = ClaveVacia(clave);
    for (const PestanaContada &p : TodasLasPestanasContadas()) {
        const int i = PageControlDet->indexOf(p.pagina);
        if (i < 0)
            continue;
        QString t = p.titulo;
        if (!vacia && !p.tabla.isEmpty())
            t += QStringLiteral(" (") +
                 QString::number(DApp->CuentaRegistros(p.tabla, p.campo, clave, p.extra)) +
                 QLatin1Char(')');
        PageControlDet->setTabText(i, t);
    }
    if (const DocumentosVarios *varios = TabSheetArchivex ? DocumentosVariosDe(this) : nullptr) {
        QString t = m_p.tituloDocumentos;
        if (!vacia)
            t += QStringLiteral(" (") +
                 QString::number(DApp->CuentaRegistrosDonde(
                     QStringLiteral("tblDocumento"), QStringLiteral("WHERE ") + varios->condicion,
                     varios->parametros())) +
                 QLatin1Char(')');
        PageControlDet->setTabText(PageControlDet->indexOf(TabSheetArchivex), t);
    }
    // The counts of the linking fields are added up: 3 rows through one field and 2 through
    // another give "(5)".
    if (TabSheetComunicados) {
        // A communication linked through two fields counts once per field.
        QString t = m_p.tituloComunicados;
        if (!vacia) {
            int n = 0;
            for (const QString &campo : m_p.camposComunicado)
                n += DApp->CuentaRegistros(QStringLiteral("RegCom"), campo, clave);
            t += QStringLiteral(" (") + QString::number(n) + QLatin1Char(')');
        }
        PageControlDet->setTabText(PageControlDet->indexOf(TabSheetComunicados), t);
    }
}

// Modify and delete of a detail need at least one row. Either action may be null when a detail
// does not offer it.
void TFormRegistro::ActualizaDetalles()
{
    for (const Detalle &d : m_detalles) {
        const bool filas = d.tabla->Active() && !d.tabla->IsEmpty();
        if (d.modificar)
            d.modificar->setStateEnabled(filas);
        if (d.eliminar)
            d.eliminar->setStateEnabled(filas);
    }
}

// Looks for another record with the same NIF and answers true if the save must stop. It also stops
// when the NIF typed is not accepted or the question is already on screen. A duplicate stops the
// save whether or not the user opens the other record.
bool TFormRegistro::CompruebaNif()
{
    if (!EditNif || m_p.campoNif.isEmpty())
        return false;
    if (m_preguntandoNif)
        return true;
    if (EditNif->pending() && !EditNif->commit())
        return true;
    NifEscrito();
    if (!Mas->Editing())
        return false;
    const QString nif = Mas->FieldByName(m_p.campoNif).AsString();
    if (nif.isEmpty())
        return false;
    // Another row of the table with that NIF (the key and NIF fields are the program's own).
    const QVariant propia = CampoClave().Value();
    // Only table and column names from the window's own parameters are put into the text; the
    // typed NIF and the key travel as bound parameters.
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :nif")
                      .arg(m_p.campoClave, m_p.tabla, m_p.campoNif);
    db::Params params{{QStringLiteral("nif"), nif}};
    // A stored record must not find itself, so its key is excluded. A new one has no key yet, and
    // any row with that NIF is another record.
    if (!ClaveVacia(propia)) {
        sql += QStringLiteral(" AND %1 <> :propia").arg(m_p.campoClave);
        params.append({QStringLiteral("propia"), propia});
    }
    const db::ResultSet r =
        base().select(sql + QStringLiteral(" ORDER BY ") + m_p.campoClave, params);
    if (r.rows.isEmpty())
        return false;
    const QVariant otro = r.rows.first().first();
    EditNif->setFocus();
    m_preguntandoNif = true;
    // Clears the mark however the function ends, an exception included. If it stayed set, later
    // saves would be stopped as if the question were still open.
    struct Fin
    {
        bool &b;
        ~Fin() { b = false; }
    } fin{m_preguntandoNif};
    if (ui::message(ui::Icon::Question,
                    QStringLiteral("Ya existe %1 con NIF %2. ¿Abrir %1?").arg(m_p.nombreNif, nif),
                    ui::Yes | ui::No, this) == ui::Yes &&
        AbreModal)
        AbreModal(otro);
    return true;
}

// One rule of the checks, in two ways. While ValidaAntesDeGuardar is collecting, a failed rule
// adds its line and the first control given is remembered. Otherwise the message is shown at once,
// the control gets the focus and Abort ends the save.
void TFormRegistro::Comprueba(bool ok, const QString &mensaje, QWidget *control)
{
    if (ok)
        return;
    if (m_errores) {
        m_errores->append(mensaje);
        if (!m_primerError)
            m_primerError = control;
        return;
    }
    {
        // The rules run under an hourglass set by ValidaAntesDeGuardar; the arrow is put back
        // while the box waits for an answer.
        ui::HourglassGuard normal(Qt::ArrowCursor);
        ui::error(mensaje, this);
    }
    if (control)
        control->setFocus();
    throw db::Abort{};
}

// Runs the checks from the duplicate NIF to the entity's own rules and throws Abort if one fails.
// Only when all pass are the detail rows in edit posted to their cache, so a refused save leaves
// them as they were typed.
void TFormRegistro::ValidaAntesDeGuardar()
{
    if (CompruebaNif())
        throw db::Abort{};
    QStringList errores;
    if (!m_p.entidadErrores.isEmpty()) {
        m_errores = &errores;
        m_primerError = nullptr;
    }
    // m_errores points to a local list. It is cleared on any way out, or a later Comprueba would
    // write to a list that no longer exists.
    struct Fin
    {
        QStringList *&l;
        ~Fin() { l = nullptr; }
    } fin{m_errores};
    for (const CampoRequerido &r : Requeridos())
        Comprueba(!FaltaValor(Mas->FieldByName(r.campo)), r.mensaje, r.control);
    // A detail row still being typed is saved with the record: what it lacks is refused too.
    for (const Detalle &d : m_detalles)
        for (const CampoRequerido &r : FaltanEnDetalle(d))
            Comprueba(false, d.nombre + QStringLiteral(": ") + r.mensaje, r.control);
    {
        ui::HourglassGuard reloj;
        ReglasEntidad();
    }
    // The list fills only if the window gives an entity name for the box; without one the first
    // failed rule has already thrown from Comprueba.
    if (!errores.isEmpty()) {
        RehusaGuardar(this, m_p.entidadErrores, errores);
        if (m_primerError)
            m_primerError->setFocus();
        throw db::Abort{};
    }
    // The detail rows still being typed go to the cache, to be written with the record.
    for (const Detalle &d : m_detalles)
        if (d.tabla->Active() && d.tabla->Editing())
            d.tabla->CheckBrowseMode();
}

// Saves the record and answers whether the window may go on, so true also when nothing was being
// edited. Everything that can be refused happens in the first guarded block; once that has passed,
// a failure while refreshing no longer changes the answer.
bool TFormRegistro::Guardar()
{
    if (!Mas->Editing())
        return true;
    const bool insertando = Mas->State() == db::DatasetState::Insert;
    db::Field &clave = CampoClave();
    const bool ok = ui::guarded(this, [&] {
        // Typed text first, then the checks, before any transaction: the duplicate-NIF
        // question may open another record window.
        emit dsMas->updateRecord();
        ValidaAntesDeGuardar();
        // Lets BeforePost skip the checks just made. The small struct takes the mark back even if
        // Post throws, so the next save is checked again.
        m_validado = true;
        struct Reset
        {
            bool &b;
            ~Reset() { b = false; }
        } reset{m_validado};
        // A number taken for a save that fails is given back (the next try takes a fresh one).
        if (insertando && m_p.claveNumerada)
            GuardaConCodigo(*Mas, m_p.tabla, m_p.campoClave, [&] { Mas->Post(); });
        else
            Mas->Post();
    });
    if (!ok)
        return false;
    // m_clave is still empty if the record had not been stored before, whatever state the table is
    // in after the Post.
    const bool nuevo = ClaveVacia(m_clave);
    if (nuevo) {
        m_clave = clave.Value();
        // From now on the window shows this record alone.
        ui::guarded(this, [&] {
            // A new record was opened on an empty range. The range moves to its own key, so later
            // refreshes read this row.
            Mas->SetIndexFieldNames(m_p.campoClave);
            Mas->SetRange({m_clave}, {m_clave});
        });
        if (!m_modal)
            setObjectName(nombreVentana(m_p.raiz, m_clave));
    }
    // Every save, not only a new record's first: the detail rows and cascades it wrote show
    // in the tabs' counts and lists. The list in view is read again where it stands (its row
    // stays picked); the others are read when next shown.
    ui::guarded(this, [&] {
        QWidget *aLaVista = PageControlDet ? PageControlDet->currentWidget() : nullptr;
        for (const ConsultaDePestana &c : m_consultasPestana)
            if (c.consulta->Active()) {
                if (c.pagina == aLaVista)
                    c.consulta->Refresh();
                else
                    c.consulta->Close();
            }
        abreConsultasDe(aLaVista);
        RefrescaListas();
        RefrescaListasEnlace();
        ActualizaPestanas();
    });
    ActualizaDetalles();
    CambioEstado();
    // Passing itself as the origin makes this window ignore the notice, while other record windows
    // refresh their tabs.
    AvisoTablas::Cambiada(m_p.tabla, this);
    // Questions that follow a save come once it has committed.
    ui::guarded(this, [&] { DespuesDeConfirmar(nuevo); });
    return true;
}

void TFormRegistro::AccionNuevo()
{
    ui::guarded(this, [&] { Mas->Insert(); });
}

// Gives up the edit. For a new record AfterCancel arranges the closing of the window, so the
// method ends after Cancel; a stored one is read again.
void TFormRegistro::Cancelar()
{
    ui::guarded(this, [&] {
        const bool edicion = Mas->State() == db::DatasetState::Edit;
        Mas->Cancel();
        if (!edicion)
            return;
        // The record is shown again as stored: its lock may have been freed meanwhile (by the
        // supervisor, or by a restart of the server) and the record changed or deleted by
        // another workstation. Gone, the user is told once and the window closes.
        Mas->RereadRecord();
        ActualizaTitulo();
    });
}

void TFormRegistro::DescartaEdicion()
{
    ui::guarded(this, [&] { Mas->Cancel(); });
}

// Collects a line for each kind of related row that exists, and is empty if the record can be
// deleted. A relation with a second field counts only rows that match both.
QString TFormRegistro::TextoRelaciones()
{
    ui::HourglassGuard reloj;
    const QVariant clave = CampoClave().Value();
    QString lineas;
    for (const RelacionBorrado &r : Relaciones()) {
        const bool hay = r.campo2.isEmpty()
                             ? ExisteRegistro(r.tabla, r.campo, clave)
                             : ExisteRegistroY(r.tabla, r.campo, clave, r.campo2, r.valor2);
        if (hay)
            lineas += QStringLiteral("\r\t") + r.etiqueta;
    }
    return lineas;
}

// Throws Abort if related rows exist or the user says no. The relations are looked at first, so
// nobody is asked to confirm a delete that would be refused.
void TFormRegistro::CompruebaBorrado()
{
    const QString lineas = TextoRelaciones();
    if (!lineas.isEmpty()) {
        ui::error(m_p.cabeceraBorrado + QLatin1Char('\r') + lineas + QStringLiteral("\r\r") +
                      QStringLiteral("Para eliminar el registro seleccionado, ") +
                      QStringLiteral("tendrá que eliminar primero los registros relacionados."),
                  this);
        throw db::Abort{};
    }
    if (!ConfirmaBorrado())
        throw db::Abort{};
}

bool TFormRegistro::ConfirmaBorrado()
{
    return ui::confirm(m_p.preguntaBorrar, this);
}

// Deletes the record and its details in one transaction and closes the window. It answers false
// with no table open, without a row, on a record not yet stored, after a refusal and after a
// failure.
bool TFormRegistro::Eliminar()
{
    if (!Mas->Active() || Mas->IsEmpty() || Mas->State() == db::DatasetState::Insert)
        return false;
    // The guard and the question come first: no box is shown inside a transaction.
    if (!ui::guarded(this, [&] { CompruebaBorrado(); }))
        return false;
    bool borrado = false;
    // Tells BeforeDelete that the questions are already answered, as it would otherwise ask them
    // inside the transaction. It is taken back when the block ends.
    m_borradoConfirmado = true;
    ui::guarded(this, [&] {
        struct Reset
        {
            bool &b;
            ~Reset() { b = false; }
        } reset{m_borradoConfirmado};
        db::Transaction t(base());
        Mas->Delete();
        t.commit();
        // Set only after the commit, so an error there gives no notice of deletion and leaves the
        // window open.
        borrado = true;
    });
    if (!borrado)
        return false;
    AvisoTablas::Cambiada(m_p.tabla, this);
    ui::info(m_p.avisoBorrado, this);
    CierraSinPreguntar();
    return true;
}

// Reads everything the window shows again: record, details, lists, counts and filters. An edit in
// progress is not touched, since the master row is refreshed only when it is not being edited.
void TFormRegistro::Actualizar()
{
    // Read again by its key, the window would show whatever is stored under it now: a record
    // deleted, or replaced by a new one, is told and the window closes.
    if (!CompruebaRegistroLeido())
        return;
    bool borrado = false;
    ui::guarded(this, [&] {
        ui::HourglassGuard reloj;
        if (Mas->Active() && !Mas->Editing()) {
            Mas->Refresh();
            // The window shows its record alone: read again and gone, another workstation
            // deleted it. The user is told once and the window closes, as when saving it.
            if (!ClaveVacia(m_clave) && Mas->IsEmpty()) {
                borrado = true;
                // The exception carries table and key so that the listener set in the constructor
                // recognises the record. The flag makes sure of the closing after guarded has told
                // the user.
                throw db::RecordGone(
                    QStringLiteral("El registro ya no existe: otro usuario lo ha borrado."),
                    m_p.tabla, m_clave.toString());
            }
        }
        for (const Detalle &d : m_detalles) {
            if (!d.tabla->Active())
                d.tabla->Open();
            else if (!d.tabla->UpdatesPending())
                d.tabla->Refresh();
        }
        cierraConsultasPestana();
        if (PageControlDet)
            abreConsultasDe(PageControlDet->currentWidget());
        RefrescaListas();
        RefrescaListasEnlace();
        ActualizaPestanas();
        ActualizaDetalles();
        ActualizaTitulo();
        CargaFiltros();
        FiltrosGeografia();
    });
    if (borrado)
        CierraSinPreguntar();
}

// Settles pending changes first, as the report is filtered by key over stored data.
void TFormRegistro::Imprimir()
{
    if (!PreguntaGuardarRegistro())
        return;
    const QDateTime ahora = QDateTime::currentDateTime();
    const QVariant clave = CampoClave().Value();
    // The filter is a code list; a text key is written as a quoted literal.
    const QString valor =
        m_p.claveNumerada || clave.typeId() != QMetaType::QString
            ? clave.toString()
            : QLatin1Char('\'') +
                  clave.toString().replace(QLatin1Char('\''), QStringLiteral("''")) +
                  QLatin1Char('\'');
    // Held here because only a plain pointer is passed on; the options stay alive until the print
    // window returns.
    const std::unique_ptr<QDialog> opciones(CreaOpcionesImprimir());
    TFormImprimir::CreateFiltro(this, ahora, ahora, m_p.campoClave + QLatin1Char('=') + valor,
                                QString(), Informes(), opciones.get());
}

void TFormRegistro::Ayuda()
{
    if (!m_p.ayuda.isEmpty())
        AbreAyuda(this, m_p.ayuda);
}

// Runs the common save prompt with this window's way of saving and of discarding. Most actions
// that open something else or close the window pass through here first.
bool TFormRegistro::PreguntaGuardarRegistro()
{
    return ::PreguntaGuardar(
        *Mas, this, [this] { return Guardar(); },
        [this] {
            // Discarding a new record leaves nothing to show, so the window counts as closing from
            // this moment. On a stored record the value does not change, and the window can stay
            // open with the stored data.
            m_cerrando = m_cerrando || ClaveVacia(m_clave);
            DescartaEdicion();
        });
}

// Closes the window in whichever form it is shown. An MDI child or a loose window goes through
// closeEvent, which asks there; in a dialog the form is only a child widget, so the question is
// asked here and cerrado ends the dialog.
void TFormRegistro::Cerrar()
{
    if (QMdiSubWindow *sub = ui::mdiSubWindowOf(this))
        sub->close();
    else if (m_modal) {
        if (m_cerrando || PreguntaGuardarRegistro())
            emit cerrado();
    } else
        close();
}

void TFormRegistro::closeEvent(QCloseEvent *e)
{
    // The save of the close prompt may find the record gone: the window closes all the same.
    if (!m_cerrando && !PreguntaGuardarRegistro() && !m_cerrando) {
        e->ignore();
        return;
    }
    m_cerrando = true;
    // The lists are closed as soon as the closing is accepted, without waiting for the window to
    // be destroyed.
    CierraListas();
    cierraConsultasPestana();
    if (qDoc && qDoc->Active())
        qDoc->Close();
    if (qCom && qCom->Active())
        qCom->Close();
    e->accept();
}

// Lays out the header as an optional picture beside one grid. It installs the header's layout, so
// a window uses either this, once, or BandaCabecera.
QGridLayout *TFormRegistro::RejillaCabecera(QWidget *imagen)
{
    auto *h = new QHBoxLayout(Cabecera());
    h->setContentsMargins(0, 0, 0, 0);
    if (imagen)
        h->addWidget(imagen);
    auto *g = new QGridLayout;
    g->setHorizontalSpacing(4);
    g->setVerticalSpacing(4);
    h->addLayout(g, 1);
    return g;
}

ui::DBEdit *TFormRegistro::EditCabecera(const QString &campo, int digitos)
{
    auto *e = new ui::DBEdit(dsMas, campo, Cabecera());
    // Digits times the width of a "0" plus 12 for the frame: six digits of 8 pixels give 60. With
    // no digits given the edit keeps its own minimum.
    if (digitos > 0)
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('0')) * digitos + 12);
    return e;
}

// The object name is made from the field, such as "DBEditNombre" for Nombre. MemoCampo and
// FechaCampo follow the same pattern, so a control can be found by its field. A width of 0 leaves
// the edit unlimited.
ui::DBEdit *TFormRegistro::EditCampo(const QString &campo, QWidget *padre, int ancho)
{
    auto *e = new ui::DBEdit(dsMas, campo, padre);
    e->setObjectName(QStringLiteral("DBEdit") + campo);
    if (ancho > 0)
        e->setMaximumWidth(ancho);
    return e;
}

ui::DBMemo *TFormRegistro::MemoCampo(const QString &campo, QWidget *padre)
{
    auto *m = new ui::DBMemo(dsMas, campo, padre);
    m->setObjectName(QStringLiteral("DBMemo") + campo);
    return m;
}

ui::DBDateEdit *TFormRegistro::FechaCampo(const QString &campo, QWidget *padre)
{
    auto *d = new ui::DBDateEdit(dsMas, campo, padre);
    d->setObjectName(QStringLiteral("DBDateEdit") + campo);
    return d;
}

// Each call adds a new band below the earlier ones, with a grid of its own, so the columns of one
// row do not force their widths on the next. The first call creates the stacking layout.
QGridLayout *TFormRegistro::BandaCabecera()
{
    QWidget *cab = Cabecera();
    auto *v = qobject_cast<QVBoxLayout *>(cab->layout());
    if (!v) {
        v = new QVBoxLayout(cab);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(2);
    }
    auto *w = new QWidget(cab);
    auto *g = new QGridLayout(w);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(1);
    v->addWidget(w);
    return g;
}

// Moves the tabs out of the body into a splitter, with notes and tasks at their right. The tabs
// get three parts of the extra width against one, and the tasks twice the height of the notes.
void TFormRegistro::PestanasConNotas(const QString &campoNota, QWidget *tareas, int anchoMinimo)
{
    Cuerpo()->removeWidget(PageControlDet);
    auto *divisor = new QSplitter(Qt::Horizontal, this);
    divisor->addWidget(PageControlDet);
    auto *derecha = new QWidget(divisor);
    auto *ld = new QVBoxLayout(derecha);
    ld->setContentsMargins(0, 0, 0, 0);
    auto *notas = new QGroupBox(QStringLiteral("Notas"), derecha);
    (new QVBoxLayout(notas))->addWidget(MemoCampo(campoNota, notas));
    ld->addWidget(notas, 1);
    ld->addWidget(tareas, 2);
    derecha->setMinimumWidth(anchoMinimo);
    divisor->addWidget(derecha);
    divisor->setStretchFactor(0, 3);
    divisor->setStretchFactor(1, 1);
    Cuerpo()->addWidget(divisor, 1);
}

// Makes the lookup frame with its caption and button, already linked to the master record. nombre
// is the object name and campo the field that receives the code.
TFrameDBLookupComboBox *TFormRegistro::ComboCampo(const QString &nombre, const QString &campo,
                                                  const QString &rotulo, const QString &tabla,
                                                  const QString &clave,
                                                  const QStringList &camposTabla,
                                                  const QStringList &columnas, QWidget *padre)
{
    auto *f = new TFrameDBLookupComboBox(padre);
    f->setObjectName(nombre);
    f->Configura(dsMas, tabla, campo, rotulo, clave, camposTabla, columnas);
    return f;
}

// Sets EditNif and EditCodigo, which other parts rely on: EnlazaEventos connects the NIF checks
// and CambioEstado locks the key. It must therefore be called from Construye.
void TFormRegistro::NifYCodigo(QGridLayout *g, const QString &campoNif, const QString &rotuloCodigo)
{
    EditNif = EditCabecera(campoNif, 11);
    EditNif->setObjectName(QStringLiteral("DBEditNif"));
    ui::addFieldRow(g, 0, QStringLiteral("Nif"), EditNif, 0);
    EditCodigo = EditCabecera(m_p.campoClave, 6);
    EditCodigo->setObjectName(QStringLiteral("DBEditCod"));
    ui::addFieldRow(g, 0, rotuloCodigo, EditCodigo, 2);
}

// Caption and control take neighbouring columns, and the address spans columnas of them. With 3,
// its caption is in column 2, the edit in 3 to 5 and the postal code's caption in 3 + 3 = 6.
ui::DBComboBox *TFormRegistro::FilaDireccion(QGridLayout *g, int fila, const QString &campoPostal,
                                             int columnas)
{
    auto *via = new ui::DBComboBox(dsMas, QStringLiteral("Via"), Cabecera());
    via->setNameValueItems(ListaTiposVia());
    via->setMaxVisibleItems(16);
    ui::addFieldRow(g, fila, QStringLiteral("Vía"), via, 0);
    ui::addFieldRow(g, fila, QStringLiteral("Dirección"), EditCabecera(QStringLiteral("Direccion")),
                    2, columnas);
    ui::addFieldRow(g, fila, QStringLiteral("C. postal"), EditCabecera(campoPostal, 6),
                    3 + columnas);
    return via;
}

// Only creates the three combos and hands them back through the reference parameters. They filter
// one another once the caller passes them to AgregaGeografia.
void TFormRegistro::CombosGeografia(const CamposGeograficos &c, QWidget *padre,
                                    TComboBusqueda *&pais, TComboBusqueda *&provincia,
                                    TComboBusqueda *&poblacion)
{
    pais = new TComboBusqueda(dsMas, c.pais, QStringLiteral("tblPais"), QStringLiteral("IDPais"),
                              QStringLiteral("Pais"), padre);
    provincia = new TComboBusqueda(dsMas, c.provincia, QStringLiteral("Provinci"),
                                   QStringLiteral("Codigo"), QStringLiteral("Provincia"), padre);
    poblacion = new TComboBusqueda(dsMas, c.poblacion, QStringLiteral("Poblacio"),
                                   QStringLiteral("Codigo"), QStringLiteral("Poblacion"), padre);
}

// Makes the picture with its attach and delete buttons. Setting Imagen is what enables CargaImagen
// and BorraImagen, which answer false in a window without a picture.
QWidget *TFormRegistro::PanelImagen(const QString &campo, const QSize &tamano, const QString &pista,
                                    const QString &tituloDialogo)
{
    auto *panel = new QWidget(Cabecera());
    auto *l = new QVBoxLayout(panel);
    l->setContentsMargins(0, 0, 0, 0);
    Imagen = new ui::DBImage(dsMas, campo, panel);
    Imagen->setFixedSize(tamano);
    Imagen->setToolTip(pista);
    l->addWidget(Imagen);
    auto *botones = new QHBoxLayout;
    auto *adjuntar = new QPushButton(QStringLiteral("Adjuntar"), panel);
    adjuntar->setObjectName(QStringLiteral("BitBtnFotoAdjuntar"));
    auto *borrar = new QPushButton(QStringLiteral("Borrar"), panel);
    borrar->setObjectName(QStringLiteral("BitBtnFotoBorrar"));
    botones->addWidget(adjuntar);
    botones->addWidget(borrar);
    l->addLayout(botones);
    l->addStretch();
    // Shared by the button and by activating the picture. A cancelled file dialog gives an empty
    // name, and the stored picture is left as it was.
    auto adjunta = [this, tituloDialogo] {
        const QString archivo = ui::PideArchivoAbrir(
            this, tituloDialogo,
            {QStringLiteral("JPEG Bitmap (JPG;JPEG;JPE) (*.jpg *.jpeg *.jpe)")});
        if (!archivo.isEmpty())
            CargaImagen(archivo);
    };
    connect(adjuntar, &QPushButton::clicked, this, adjunta);
    connect(Imagen, &ui::DBImage::activated, this, adjunta);
    connect(borrar, &QPushButton::clicked, this, [this] { BorraImagen(); });
    const bool permitido = TienePermiso(m_p.area, 1) || TienePermiso(m_p.area, 2);
    adjuntar->setEnabled(permitido);
    borrar->setEnabled(permitido);
    return panel;
}

// Loading changes a field, so the record must be in edit first. If the edit is refused, the file
// is not read and the answer is false.
bool TFormRegistro::CargaImagen(const QString &archivo)
{
    if (!Imagen)
        return false;
    if (!Mas->Editing() && !ui::guarded(this, [&] { Mas->Edit(); }))
        return false;
    return Imagen->loadFromFile(archivo);
}

bool TFormRegistro::BorraImagen()
{
    if (!Imagen)
        return false;
    return ui::guarded(this, [&] {
        if (!Mas->Editing())
            Mas->Edit();
        // The picture is deleted by setting its field to null, which takes effect in the table
        // when the record is saved.
        for (db::Field *f : {Imagen->field()})
            if (f)
                f->SetValue(QVariant());
    });
}

// ---- documents and communications tabs ------------------------------------------------

ServiciosEnlace &ServiciosDeEnlace()
{
    // One set of services for the whole program, created at first use. They must be registered
    // before a window is built, because the window looks then at which ones exist to decide which
    // actions it shows.
    static ServiciosEnlace s;
    return s;
}

// Builds the page of a tab: a toolbar if there are actions, and the grid with the same actions in
// its context menu. The page has no parent yet; the tab control takes it over when it is added.
QWidget *TFormRegistro::PestanaGrid(ui::DBGrid *grid, const QList<QAction *> &acciones,
                                    ui::Action *abrir, const QString &segundaAyuda)
{
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(4, 4, 4, 4);
    if (!acciones.isEmpty()) {
        auto *bar = new ui::WrappingToolBar(w);
        bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addActions(acciones);
        l->addWidget(bar);
        grid->setContextMenuPolicy(Qt::ActionsContextMenu);
        grid->addActions(acciones);
        // A tab's shortcuts belong to its grid: there they win over the window's and
        // the main window's (Ctrl+E deletes a row there, switches the currency elsewhere).
        for (QAction *a : acciones)
            a->setShortcutContext(Qt::WidgetShortcut);
        new AtajosLocales(grid, acciones);
    }
    grid->setToolTip(segundaAyuda.isEmpty() ? kAyudaGrid
                                            : kAyudaGrid + QStringLiteral("\r\n") + segundaAyuda);
    grid->setParent(w);
    l->addWidget(grid);
    if (abrir) {
        // The row opens through its action: refused or hidden, nothing runs.
        connect(grid, &ui::DBGrid::activated, abrir, [abrir] { abrir->execute(); });
        QFont f = abrir->font();
        f.setBold(true); // the pop-up's default item
        abrir->setFont(f);
    }
    return w;
}

// Adds the documents and communications tabs that the window's parameters ask for. The queries are
// only prepared here; AbreListaEnlace opens them when their tab is shown.
void TFormRegistro::AgregaPestanasEnlace()
{
    if (m_pestanasEnlace)
        return;
    m_pestanasEnlace = true;
    const ServiciosEnlace &srv = ServiciosDeEnlace();
    // Makes a tab action whose parent is the window, so ActualizaAccionesEnlace can find it by
    // name. It starts disabled until its list has been read, and without a service it is marked to
    // be hidden.
    auto accion = [&](const char *nombre, const char *texto, const char *pista, int area, int bit,
                      bool servicio, const std::function<void()> &efecto) {
        auto *a = new ui::Action(QString::fromUtf8(texto), area, bit, this);
        a->setObjectName(QString::fromLatin1(nombre));
        a->setToolTip(QString::fromUtf8(pista));
        a->setStateEnabled(false);
        if (!servicio)
            a->setProperty("sinServicio", true);
        connect(a, &QAction::triggered, this, efecto);
        return a;
    };
    auto consulta = [&](const QString &sql) {
        auto q = std::make_unique<db::Query>(Mas->database(), sql);
        q->SetLockRecords(false);
        return q;
    };
    // Tab actions that open another window ask first about the record's pending edit.
    auto conPregunta = [this](const std::function<void()> &f) {
        return [this, f] {
            if (PreguntaGuardarRegistro()) {
                ui::guarded(this, f);
                Actualizar();
            }
        };
    };
    // A link number of 0 means that the window has no documents tab, and qDoc, dsDoc and the grid
    // then stay null.
    if (m_p.enlaceDocumento != 0) {
        const DocumentosVarios *varios = DocumentosVariosDe(this);
        // The condition is either the window's own, with its own parameters and order, or the link
        // number together with :ID for the record's key. AbreListaEnlace makes the same choice
        // when it fills in the parameters.
        qDoc =
            consulta(QStringLiteral("SELECT mas.IDDocumento, mas.FechaHora, mas.Documento, "
                                    "mas.IDDocumentoEnlace, mas.IDEnlace,\n"
                                    "cla.DocumentoClase\n"
                                    "FROM tblDocumento mas\n"
                                    "INNER JOIN tblDocumentoClase cla ON cla.IDDocumentoClase = "
                                    "mas.IDDocumentoClase\n"
                                    "WHERE %1\n"
                                    "ORDER BY %2")
                         .arg(varios ? varios->condicion
                                     : QStringLiteral("IDDocumentoEnlace = %1\nAND IDEnlace = :ID")
                                           .arg(m_p.enlaceDocumento),
                              varios ? varios->orden : QStringLiteral("mas.FechaHora DESC")));
        dsDoc = new db::DataSource(qDoc.get(), this);
        DBGridDoc = new ui::DBGrid(dsDoc);
        DBGridDoc->setObjectName(QStringLiteral("DBGridDoc"));
        DBGridDoc->setEditTriggers(QAbstractItemView::NoEditTriggers);
        DBGridDoc->setColumns({{QStringLiteral("IDDocumento"), QStringLiteral("Nº documento"), 90},
                               {QStringLiteral("FechaHora"), QStringLiteral("Fecha/Hora"), 130},
                               {QStringLiteral("DocumentoClase"), QStringLiteral("Clase"), 140},
                               {QStringLiteral("Documento"), QStringLiteral("Documento"), 300}});
        const int enlace = m_p.enlaceDocumento;
        auto idDoc = [this] {
            return qDoc->FieldByName(QStringLiteral("IDDocumento")).AsInteger();
        };
        ui::Action *digitaliza =
            accion("ActionArchivexDigitalizar", "Digitalizar", "Escanear documento",
                   m_p.areaDocumentos, 1, bool(srv.digitaliza), conPregunta([this, enlace] {
                       ServiciosDeEnlace().digitaliza(this, enlace, CodigoRegistro());
                   }));
        ui::Action *importa =
            accion("ActionArchivexImportar", "Importar", "Importar fichero con documento",
                   m_p.areaDocumentos, 1, bool(srv.importa), conPregunta([this, enlace] {
                       ServiciosDeEnlace().importa(this, enlace, CodigoRegistro());
                   }));
        ui::Action *abre = accion(
            "ActionArchivexAbrir", "Abrir", "Abrir detalle documento", m_p.areaDocumentos, 0,
            bool(srv.abreDocumento),
            conPregunta([this, idDoc] { ServiciosDeEnlace().abreDocumento(this, idDoc()); }));
        ui::Action *elimina = accion("ActionArchivexEliminar", "Eliminar", "Eliminar documento",
                                     m_p.areaDocumentos, 3, true, [this] { DocumentoEliminar(); });
        ui::Action *documento =
            accion("ActionArchivexDocumento", "Documento", "Ver documento", m_p.areaDocumentos, 0,
                   true, [this] { DocumentoAbrirFichero(); });
        ui::Action *envia = accion(
            "ActionArchivexEnviar", "Enviar", "Enviar documento", m_p.areaDocumentos, 4,
            bool(srv.enviaDocumento), [this, idDoc] {
                if (PreguntaGuardarRegistro())
                    ui::guarded(this, [&] { ServiciosDeEnlace().enviaDocumento(this, idDoc()); });
            });
        // Without the detail window of a document, a double click shows the document.
        ui::Action *alAbrir = srv.abreDocumento ? abre : documento;
        TabSheetArchivex = PestanaGrid(
            DBGridDoc, {digitaliza, importa, abre, elimina, documento, envia}, alAbrir,
            QStringLiteral("Haga doble clic o pulse 'Intro' para abrir Documento seleccionado."));
        PageControlDet->addTab(TabSheetArchivex, m_p.tituloDocumentos);
        connect(dsDoc, &db::DataSource::dataChanged, this, &TFormRegistro::ActualizaAccionesEnlace);
    }
    if (!m_p.camposComunicado.isEmpty()) {
        // All linking fields are compared with the same parameter: fields A and B give "A = :ID Or
        // B = :ID", so the key is set only once.
        QStringList condiciones;
        for (const QString &c : m_p.camposComunicado)
            condiciones << c + QStringLiteral(" = :ID");
        qCom = consulta(QStringLiteral("SELECT Codigo, Fecha, Hora, Asunto, Medio, Destino\n"
                                       "FROM RegCom\n"
                                       "WHERE ") +
                        condiciones.join(QStringLiteral(" Or ")) +
                        QStringLiteral("\nORDER BY Fecha desc, Hora desc"));
        dsCom = new db::DataSource(qCom.get(), this);
        DBGridCom = new ui::DBGrid(dsCom);
        DBGridCom->setObjectName(QStringLiteral("DBGridCom"));
        DBGridCom->setEditTriggers(QAbstractItemView::NoEditTriggers);
        DBGridCom->setColumns({{QStringLiteral("Codigo"), QStringLiteral("Nº comunicado"), 90},
                               {QStringLiteral("Fecha"), QStringLiteral("Fecha"), 80},
                               {QStringLiteral("Hora"), QStringLiteral("Hora"), 60},
                               {QStringLiteral("Medio"), QStringLiteral("Medio"), 80},
                               {QStringLiteral("Destino"), QStringLiteral("Destino"), 180},
                               {QStringLiteral("Asunto"), QStringLiteral("Asunto"), 280}});
        auto idCom = [this] { return qCom->FieldByName(QStringLiteral("Codigo")).AsInteger(); };
        ui::Action *abre = accion(
            "ActionComunicadoAbrir", "Abrir", "Abrir registro del comunicado", kAreaComunicados, 0,
            bool(srv.abreComunicado),
            conPregunta([this, idCom] { ServiciosDeEnlace().abreComunicado(this, idCom()); }));
        abre->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
        ui::Action *elimina =
            accion("ActionComunicadoEliminar", "Eliminar", "Eliminar registro del comunicado ",
                   kAreaComunicados, 3, true, [this] { ComunicadoEliminar(); });
        elimina->setShortcut(QKeySequence(QStringLiteral("Ctrl+E")));
        TabSheetComunicados = PestanaGrid(
            DBGridCom, {abre, elimina}, abre,
            QStringLiteral("Haga doble clic o pulse 'Intro' para abrir Comunicado seleccionado."));
        PageControlDet->addTab(TabSheetComunicados, m_p.tituloComunicados + QStringLiteral(" (0)"));
        connect(dsCom, &db::DataSource::dataChanged, this, &TFormRegistro::ActualizaAccionesEnlace);
    }
    // Opens the list of the tab just shown and moves the focus to its grid, where the tab's own
    // shortcuts work.
    connect(PageControlDet, &QTabWidget::currentChanged, this, [this](int i) {
        QWidget *p = PageControlDet->widget(i);
        AbreListaEnlace(p);
        if (p && p == TabSheetArchivex)
            DBGridDoc->setFocus();
        else if (p && p == TabSheetComunicados)
            DBGridCom->setFocus();
    });
}

// Enables the tab actions by what their lists hold. It runs when either list changes its data, on
// a new record and after each refresh; with a closed list or a missing tab the row actions are
// off.
void TFormRegistro::ActualizaAccionesEnlace()
{
    auto sigue = [this](db::Query *q, const QStringList &nombres) {
        const bool filas = q && q->Active() && !q->IsEmpty();
        for (const QString &n : nombres)
            if (auto *a = findChild<ui::Action *>(n))
                a->setStateEnabled(filas);
    };
    sigue(qDoc.get(),
          {QStringLiteral("ActionArchivexAbrir"), QStringLiteral("ActionArchivexEliminar"),
           QStringLiteral("ActionArchivexDocumento"), QStringLiteral("ActionArchivexEnviar")});
    // Scanning and importing need a saved record, not rows.
    const bool guardado = !ClaveVacia(m_clave) && Mas->State() != db::DatasetState::Insert;
    for (const char *n : {"ActionArchivexDigitalizar", "ActionArchivexImportar"})
        if (auto *a = findChild<ui::Action *>(QString::fromLatin1(n)))
            a->setStateEnabled(guardado && qDoc && qDoc->Active());
    sigue(qCom.get(),
          {QStringLiteral("ActionComunicadoAbrir"), QStringLiteral("ActionComunicadoEliminar")});
}

// Opens the list of the given page if it is one of the two shared tabs and not yet open. A new
// record is passed over, as it has no key to look for.
void TFormRegistro::AbreListaEnlace(QWidget *pagina)
{
    // The page is tested before each comparison: a window without one of the tabs has null there,
    // and a null page would otherwise match it.
    db::Query *q = pagina && pagina == TabSheetArchivex      ? qDoc.get()
                   : pagina && pagina == TabSheetComunicados ? qCom.get()
                                                             : nullptr;
    if (!q || q->Active() || !Mas->Active() || Mas->State() == db::DatasetState::Insert)
        return;
    ui::guarded(this, [&] {
        if (const DocumentosVarios *varios = q == qDoc.get() ? DocumentosVariosDe(this) : nullptr)
            for (const auto &[nombre, valor] : varios->parametros())
                q->ParamByName(nombre).SetValue(valor);
        else
            q->ParamByName(QStringLiteral("ID")).SetValue(CampoClave().Value());
        q->Open();
        if (q == qCom.get())
            q->FieldByName(QStringLiteral("Medio")).OnGetText = [](const db::Field &f) {
                // The means of sending is stored as a number and shown as a word; a number outside
                // 1 to 4 shows nothing.
                switch (f.AsInteger()) {
                case 1:
                    return QStringLiteral("Impresora");
                case 2:
                    return QStringLiteral("Fax");
                case 3:
                    return QStringLiteral("Correo");
                case 4:
                    return QStringLiteral("SMS");
                default:
                    return QString();
                }
            };
        // Columns as wide as their contents.
        AjustaColumnas(q == qCom.get() ? *DBGridCom : *DBGridDoc, 0);
    });
    ActualizaAccionesEnlace();
}

// Closes both lists so that old rows are not kept, and reopens only the one in view.
void TFormRegistro::RefrescaListasEnlace()
{
    // A list not yet shown stays closed until its tab is.
    for (db::Query *q : {qDoc.get(), qCom.get()})
        if (q && q->Active())
            q->Close();
    AbreListaEnlace(PageControlDet->currentWidget());
    ActualizaAccionesEnlace();
}

void TFormRegistro::DocumentoAbrirFichero()
{
    if (!qDoc || !qDoc->Active() || qDoc->IsEmpty())
        return;
    // The file's path is worked out from the document's number and its date, so both are read from
    // the selected row.
    const QString ruta =
        RutaDocumento(qDoc->FieldByName(QStringLiteral("IDDocumento")).AsInteger(),
                      qDoc->FieldByName(QStringLiteral("FechaHora")).AsDateTime().date());
    AbreFichero(this, ruta);
}

// A pending edit is settled before the question, because the refresh that follows reloads the
// window. Number and date identify the document, as they do for its file.
void TFormRegistro::DocumentoEliminar()
{
    if (!qDoc || !qDoc->Active() || qDoc->IsEmpty() || !PreguntaGuardarRegistro())
        return;
    if (!ui::confirm(QStringLiteral("¿Eliminar documento?"), this))
        return;
    ui::guarded(this, [&] {
        ui::HourglassGuard reloj;
        EliminaDocumento(base(), qDoc->FieldByName(QStringLiteral("IDDocumento")).AsInteger(),
                         qDoc->FieldByName(QStringLiteral("FechaHora")).AsDateTime().date());
    });
    Actualizar();
}

// The code is read once, before the two questions, and the same value is named to the user and
// deleted.
void TFormRegistro::ComunicadoEliminar()
{
    if (!qCom || !qCom->Active() || qCom->IsEmpty() || !PreguntaGuardarRegistro())
        return;
    const int codigo = qCom->FieldByName(QStringLiteral("Codigo")).AsInteger();
    if (!ui::confirm(QStringLiteral("¿Eliminar Registro del comunicado <Nº") +
                         QString::number(codigo) + QStringLiteral(">?"),
                     this) ||
        !ui::confirm(QStringLiteral("¿Está seguro?"), this))
        return;
    ui::guarded(this, [&] {
        ui::HourglassGuard reloj;
        DApp->BorraComunicado(codigo);
    });
    Actualizar();
}

// ---- openers ----------------------------------------------------------------------------

QMdiArea *AreaMdi()
{
    // The host of the program is asked first; without it or its area, the first top-level main
    // window with an MDI area as its central widget is used. Null means there is no area, and
    // callers then show windows on their own.
    if (AnfitrionActual() && AnfitrionActual()->AreaMDI())
        return AnfitrionActual()->AreaMDI();
    // Without the program's main window (tests), a main window with an MDI area at its centre.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *mw = qobject_cast<QMainWindow *>(w))
            if (auto *area = qobject_cast<QMdiArea *>(mw->centralWidget()))
                return area;
    return nullptr;
}

// An MDI child is restored and raised through its frame, a loose window directly. The answer is
// false only for a null window.
bool TraeAlFrenteMdi(QWidget *f)
{
    if (!f)
        return false;
    if (QMdiSubWindow *s = ui::mdiSubWindowOf(f)) {
        s->showNormal();
        ui::bringToFront(s);
    } else {
        f->showNormal();
        f->raise();
    }
    return true;
}

// Shows any widget as an MDI child, in front of a modal dialog if one is open, or loose when there
// is no area. Name and title are copied once to the frame; muestraMdi is the one that follows
// later changes.
void MuestraEnAreaMdi(QWidget *f, bool arriba)
{
    if (ui::MuestraDelanteDeModal(f))
        return;
    QMdiArea *area = AreaMdi();
    if (!area) {
        f->show();
        return;
    }
    QMdiSubWindow *s = area->addSubWindow(f);
    s->setAttribute(Qt::WA_DeleteOnClose);
    s->setObjectName(f->objectName());
    s->setWindowTitle(f->windowTitle());
    s->resize(f->size());
    const QSize quiere = s->size();
    ui::showNewMdiChild(
        area, s, [quiere] { return quiere; }, arriba);
}

// Looks for a window named as nombreVentana does: entity "Cliente" and key 12 give
// "FormClienteId12". The answer is false when there is no such window or no MDI area.
bool ActivaVentanaAbierta(const QString &entidad, const QVariant &clave)
{
    QMdiArea *area = AreaMdi();
    return area && ui::activateMdiChild(area, QStringLiteral("Form") + entidad +
                                                  QStringLiteral("Id") + clave.toString());
}

// Lists only record windows held by the MDI area; modal and loose ones are not included.
QList<TFormRegistro *> VentanasRegistro()
{
    QList<TFormRegistro *> l;
    if (QMdiArea *area = AreaMdi())
        for (QMdiSubWindow *s : area->subWindowList())
            if (auto *f = qobject_cast<TFormRegistro *>(s->widget()))
                l << f;
    return l;
}

namespace {

void muestraMdi(TFormRegistro *f)
{
    if (ui::MuestraDelanteDeModal(f))
        return;
    if (QMdiArea *area = AreaMdi()) {
        QMdiSubWindow *sub = area->addSubWindow(f);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowTitle(f->windowTitle());
        QObject::connect(f, &QWidget::windowTitleChanged, sub, &QWidget::setWindowTitle);
        // A new record gets its object name at its first save, after it has been shown. The frame
        // has to take that name too, since windows are looked up through the area's children.
        QObject::connect(f, &QObject::objectNameChanged, sub,
                         [sub](const QString &n) { sub->setObjectName(n); });
        sub->setObjectName(f->objectName());
        // The window fits the area it opens in (a small screen with the navigation bar
        // open): nothing of it starts hidden behind the area's edges.
        const QSize quiere = sub->sizeHint();
        ui::showNewMdiChild(area, sub, [quiere] { return quiere; });
    } else {
        f->show();
    }
}

// Decides by the type of the key, because it is used before there is a window to ask: blank text
// and number 0 are empty. ClaveVacia goes by the table's kind of key instead.
bool vacia(const QVariant &v)
{
    return v.isNull() || (v.typeId() == QMetaType::QString ? v.toString().trimmed().isEmpty()
                                                           : v.toLongLong() == 0);
}

} // namespace

// Opens a window on a new record if the user holds right 1 of the area. presets runs after
// AbreNuevo, when the record exists and its fields can be filled. If a step fails, the window is
// deleted without having been shown.
void NuevoRegistro(int area, const CreaRegistro &crea,
                   const std::function<void(TFormRegistro &)> &presets)
{
    if (!Autorizado(area, 1))
        return;
    TFormRegistro *f = crea();
    if (!ui::guarded(nullptr, [&] {
            f->Prepara(false);
            f->AbreNuevo();
            if (presets)
                presets(*f);
        })) {
        delete f;
        return;
    }
    muestraMdi(f);
}

// Brings forward the window already open on that record, or builds one. The first check is made
// before building, which spares the reading; a missing record is told and the new window is
// deleted.
void AbreRegistro(int area, const QString &entidad, const QVariant &clave, const CreaRegistro &crea)
{
    if (!AutorizadoAbrir(area))
        return;
    if (!vacia(clave) && ActivaVentanaAbierta(entidad, clave))
        return;
    TFormRegistro *f = crea();
    bool hallado = false;
    const bool ok = ui::guarded(nullptr, [&] {
        f->Prepara(false);
        hallado = f->AbreClave(clave);
    });
    if (!ok || !hallado) {
        // Only when the opening ran without an error: otherwise guarded has already told the user,
        // and a second message would add nothing.
        if (ok)
            ui::error(f->Parametros().noExiste);
        delete f;
        return;
    }
    // Key 0 showed the first row: a window of that record may be open already.
    if (vacia(clave) && !vacia(f->Clave()) && ActivaVentanaAbierta(entidad, f->Clave())) {
        delete f;
        return;
    }
    muestraMdi(f);
}

// Opens a new record in a dialog and returns its key, or an empty value when the right is missing,
// the preparation fails or the user gives it up.
QVariant NuevoRegistroModalClave(int area, const CreaRegistro &crea,
                                 const std::function<void(TFormRegistro &)> &presets)
{
    if (!Autorizado(area, 1))
        return {};
    TFormRegistro *f = crea();
    // The dialog on the stack owns the form from the next line on. If the form also deleted itself
    // on closing, Clave() below would read a destroyed object.
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    DialogoRegistro d(f);
    if (!ui::guarded(nullptr, [&] {
            f->Prepara(true);
            f->AbreNuevo();
            if (presets)
                presets(*f);
        }))
        return {};
    ui::EjecutaModal(d);
    return f->Clave();
}

int NuevoRegistroModal(int area, const CreaRegistro &crea,
                       const std::function<void(TFormRegistro &)> &presets)
{
    return NuevoRegistroModalClave(area, crea, presets).toInt();
}

// Returns the key the window holds when it closes, which is another one if a new record was saved
// there. If the window could not be opened, the caller gets its own key back, so a field that
// depends on it keeps its value.
QVariant AbreRegistroModal(int area, const QVariant &clave, const CreaRegistro &crea)
{
    if (!AutorizadoAbrir(area))
        return clave;
    TFormRegistro *f = crea();
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    DialogoRegistro d(f);
    bool hallado = false;
    if (!ui::guarded(nullptr, [&] {
            f->Prepara(true);
            hallado = f->AbreClave(clave);
        }))
        return clave;
    if (!hallado) {
        ui::error(f->Parametros().noExisteModal);
        return clave;
    }
    ui::EjecutaModal(d);
    return f->Clave();
}

int AbreRegistroModal(int area, int codigo, const CreaRegistro &crea)
{
    // The QVariant is spelled out to choose the other overload; with a plain int this function
    // would call itself.
    return AbreRegistroModal(area, QVariant(codigo), crea).toInt();
}

// Builds the window without showing it, to delete a record with all the rules, questions and
// cascades of its type. It is prepared as modal, so the closing at the end of Eliminar only emits
// cerrado and the unique_ptr remains the owner.
bool EliminaRegistro(const QVariant &clave, const CreaRegistro &crea, QWidget *parent)
{
    std::unique_ptr<TFormRegistro> f(crea());
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    bool hallado = false;
    if (!ui::guarded(parent,
                     [&] {
                         f->Prepara(true);
                         hallado = f->AbreClave(clave);
                     }) ||
        !hallado)
        return false;
    return f->Eliminar();
}

// ---- shared lists and the postal lookup -------------------------------------------------

QStringList ListaTiposVia()
{
    static const char *const kVias[] = {
        "AL ALAMEDA",     "AD ALDEA",       "AP APARTAMENTO",  "AR AREA",         "AY ARROYO",
        "AV AVENIDA",     "BJ BAJADA",      "BR BARRANCO",     "BO BARRIO",       "BL BLOQUE",
        "CL CALLE",       "CJ CALLEJA",     "CM CAMINO",       "CR CARRETERA",    "CS CASERIO",
        "CG COLEGIO",     "CO COLONIA",     "CN CONJUNTO",     "CT CUESTA",       "CH CHALET",
        "ED EDIFICIO",    "EN ENTRADA",     "ES ESCALINATA",   "EX EXPLANADA",    "EM EXTRAMUROS",
        "ER EXTRARRADIO", "FC FERROCARRIL", "GL GLORIETA",     "GV GRAN VIA",     "GR GRUPO",
        "HT HUERTA",      "JR JARDINES",    "LD LADO",         "LG LUGAR",        "MZ MANZANA",
        "MS MASIA",       "MC MERCADO",     "MT MONTE",        "ML MUELLE",       "MN MUNICIPIO",
        "PA PARCELA",     "PQ PARQUE",      "PD PARTIDA",      "PJ PASAJE",       "PS PASEO",
        "PZ PLAZA",       "PB POBLADO",     "PG POLIGONO",     "PR PROLONGACION", "PT PUENTE",
        "PU PUERTA",      "QT QUINTA",      "RM RAMAL",        "RB RAMBLA",       "RP RAMPA",
        "RR RIERA",       "RC RINCON",      "RD RONDA",        "RU RUA",          "SA SALIDA",
        "SC SECTOR",      "SD SENDA",       "SL SOLAR",        "SB SUBIDA",       "TN TERRENOS",
        "TO TORRENTE",    "TR TRAVESIA",    "UR URBANIZACION", "VI VIA",          "VP VIA PUBLICA"};
    // The items are name=value pairs: "CL CALLE" becomes "CL CALLE=CL", so the first two letters
    // of each entry are the stored code and must be unique. The lone "=" is the empty choice.
    QStringList l{QStringLiteral("=")};
    for (const char *v : kVias)
        l << QString::fromLatin1(v) + QLatin1Char('=') + QString::fromLatin1(v).left(2);
    return l;
}

QStringList EstadosRegistro()
{
    // Name=value pairs again: the user sees the word, and the letter after the sign is the value.
    return {QStringLiteral("Activo=A"), QStringLiteral("Cancelado=C"),
            QStringLiteral("Mantenimiento=M")};
}

// Fills country, province and town from the postal code. If the code is unknown it is shortened
// from the right: 12345 is looked up whole, then as 1234 and 123 at the start of a code, and the
// search ends at two digits. A code of two characters or fewer changes nothing.
void BuscaPostal(db::Dataset &ds, const CamposGeograficos &c)
{
    QString p = ds.FieldByName(c.postal).AsString();
    if (p.size() <= 2)
        return;
    ui::HourglassGuard reloj;
    const QString sql = QStringLiteral("SELECT pob.Codigo, pob.Postal, pob.Provincia, prv.IDPais\n"
                                       "FROM Poblacio pob\n"
                                       "INNER JOIN Provinci prv ON prv.Codigo = pob.Provincia\n"
                                       "WHERE pob.Codigo = -1\n"
                                       "OR pob.Postal LIKE :p ESCAPE '!'");
    db::ResultSet r;
    bool hallado = false;
    while (p.size() > 2) {
        r = base().select(sql, {{QStringLiteral("p"), p.size() == 5 ? db::sql::likeLiteral(p)
                                                                    : db::sql::likePrefix(p)}});
        // The query also lets in the row with code -1, so having rows does not prove a match. The
        // first row counts only if it carries a postal code.
        if (!r.rows.isEmpty() && !r.rows.first().value(1).toString().isEmpty()) {
            hallado = true;
            break;
        }
        p.chop(1);
    }
    // A record that keeps only the town names no country or province field.
    auto pon = [&](const QString &campo, int valor) {
        if (campo.isEmpty())
            return;
        db::Field &f = ds.FieldByName(campo);
        if (f.AsInteger() != valor || f.IsNull())
            f.SetAsInteger(valor);
    };
    if (hallado) {
        const auto &fila = r.rows.first();
        // The order goes from the widest to the narrowest. In a record window a change of country
        // clears the province and a change of province clears the town, so the town has to be
        // written last to remain.
        pon(c.pais, fila.value(3).toInt());
        pon(c.provincia, fila.value(2).toInt());
        pon(c.poblacion, fila.value(0).toInt());
    } else {
        // No match clears the place fields that are not already 0, so the record does not keep a
        // town belonging to the previous code.
        for (const QString &campo : {c.pais, c.provincia, c.poblacion})
            if (!campo.isEmpty() && ds.FieldByName(campo).AsInteger() != 0)
                ds.FieldByName(campo).SetAsInteger(0);
    }
}

// Ties a query to a tab, to be opened with the record's key in the given parameter when the tab is
// shown. The connection is made only at the first registration, as it serves all of them. The
// query is not owned here and must outlive the window's use of it.
void TFormRegistro::ConsultaPestana(QWidget *pagina, db::Query *consulta, const QString &parametro)
{
    if (m_consultasPestana.isEmpty() && PageControlDet)
        connect(PageControlDet, &QTabWidget::currentChanged, this,
                [this](int i) { abreConsultasDe(PageControlDet->widget(i)); });
    m_consultasPestana.append({pagina, consulta, parametro});
}

// Opens only queries that are closed, so a caller that wants fresh rows closes them first. Each
// one is guarded by itself, and a failing query does not keep the page's others from opening.
void TFormRegistro::abreConsultasDe(QWidget *pagina)
{
    if (!Mas || !Mas->Active() || Mas->State() == db::DatasetState::Insert || !m_clave.isValid())
        return;
    for (const ConsultaDePestana &c : m_consultasPestana)
        if (c.pagina == pagina && !c.consulta->Active())
            ui::guarded(this, [&] {
                c.consulta->ParamByName(c.parametro).SetValue(m_clave);
                c.consulta->Open();
            });
}

// Closing is enough to have the lists read again: each one reopens when its tab is next shown, or
// at once if the caller then calls abreConsultasDe.
void TFormRegistro::cierraConsultasPestana()
{
    for (const ConsultaDePestana &c : m_consultasPestana)
        if (c.consulta->Active())
            c.consulta->Close();
}
