/*
 * Runs the edit window of one code table: a searchable grid beside the fields of the current
 * record, both fed by dsMas over the table Mas. The constructor builds the fixed frame; Prepara
 * must follow, once, to open the table, add the record's fields, hook the table's events and place
 * the cursor. The events hooked in EnlazaEventos carry the checks, so a post or delete begun
 * outside Guardar and Eliminar meets them too. The flags m_validado, m_escribiendo, m_confirmado
 * and m_cerrando tell the handlers what has already been done. The closing functions run a window
 * modally or as a child and supply combo lists.
 */
#include "reference/FormMaestro.h"

#include "core/Anfitrion.h"
#include "core/Ayuda.h"
#include "core/DApp.h"
#include "core/Dominio.h"
#include "core/Permisos.h"
#include "core/Registros.h"
#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FieldRow.h"
#include "platform/ui/HourglassGuard.h"
#include "platform/ui/Modal.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

db::Database &base()
{
    return DApp->Base();
}

// Enter in the search edit runs the search instead of closing the dialog.
class FiltroIntro : public QObject
{
public:
    // The edit is the parent, so the filter is freed with it and the constructor of TFormMaestro
    // can create one without keeping a pointer. The cast in eventFilter relies on this object
    // being installed on that line edit alone.
    FiltroIntro(QLineEdit *edit, std::function<void()> f) : QObject(edit), m_f(std::move(f))
    {
        edit->installEventFilter(this);
    }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(e);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                // With an empty edit Enter searches nothing, but it is still consumed, so it does
                // not reach the dialog.
                if (!static_cast<QLineEdit *>(o)->text().isEmpty())
                    m_f();
                return true;
            }
        }
        return false;
    }

private:
    std::function<void()> m_f;
};

// Makes a push button that stands for an action: a click executes the action, and each change of
// the action copies its visibility and enabled state to the button. Caption and tooltip are copied
// once, here. The action ActionAce gives the object name BotonActionAce.
QPushButton *boton(QWidget *padre, ui::Action *a)
{
    auto *b = new QPushButton(a->text(), padre);
    b->setObjectName(QStringLiteral("Boton") + a->objectName());
    b->setToolTip(a->toolTip());
    // QDialog makes its push buttons auto-default, and Enter in a field would then click one of
    // them.
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, a, [a] { a->execute(); });
    QObject::connect(a, &QAction::changed, b, [a, b] {
        b->setVisible(a->isVisible());
        b->setEnabled(a->isEnabled());
    });
    return b;
}

} // namespace

// Only the parts common to every code table are built here. A virtual call in a constructor would
// not reach the derived window, so ConstruyeRegistro, FiltroFijo and the other hooks wait for
// Prepara.
TFormMaestro::TFormMaestro(const ParametrosMaestro &p, QWidget *parent) : QDialog(parent), m_p(p)
{
    setObjectName(p.nombre);
    setWindowTitle(p.titulo);
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowTitleHint);
    MasTabla = std::make_unique<db::Table>(&base(), p.tabla);
    Mas = MasTabla.get();
    dsMas = new db::DataSource(Mas, this);
    alMas = new ui::ActionList(this);

    auto *raiz = new QVBoxLayout(this);
    ToolBarMas = new ui::WrappingToolBar(this);
    ToolBarMas->setObjectName(QStringLiteral("ToolBarMas"));
    ToolBarMas->setToolButtonStyle(Qt::ToolButtonTextOnly);
    raiz->addWidget(ToolBarMas);

    auto *paneles = new QHBoxLayout;
    raiz->addLayout(paneles, 1);
    PanelLista = new QWidget(this);
    PanelLista->setObjectName(QStringLiteral("PanelLista"));
    auto *lista = new QVBoxLayout(PanelLista);
    lista->setContentsMargins(0, 0, 0, 0);
    auto *etiqueta = new QLabel(QStringLiteral("&Buscar"), PanelLista);
    lista->addWidget(etiqueta);
    auto *fila = new QHBoxLayout;
    EditBus = new QLineEdit(PanelLista);
    EditBus->setObjectName(QStringLiteral("EditBus"));
    etiqueta->setBuddy(EditBus);
    BitBtnBuscar = new QPushButton(QStringLiteral("Buscar"), PanelLista);
    BitBtnBuscar->setObjectName(QStringLiteral("BitBtnBuscar"));
    // A click on the button leaves the focus where it was, so the user can go on typing the
    // search.
    BitBtnBuscar->setFocusPolicy(Qt::NoFocus);
    BitBtnBuscar->setAutoDefault(false);
    fila->addWidget(EditBus, 1);
    fila->addWidget(BitBtnBuscar);
    lista->addLayout(fila);
    DBGridMas = new ui::DBGrid(dsMas, PanelLista);
    DBGridMas->setObjectName(QStringLiteral("DBGridMas"));
    DBGridMas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridMas->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridMas->setMinimumWidth(330);
    DBGridMas->setMinimumHeight(260);
    lista->addWidget(DBGridMas, 1);
    paneles->addWidget(PanelLista, 1);

    PanelMas = new QWidget(this);
    PanelMas->setObjectName(QStringLiteral("PanelMas"));
    auto *registro = new QVBoxLayout(PanelMas);
    registro->setContentsMargins(0, 0, 0, 0);
    m_rejilla = new QGridLayout;
    m_rejilla->setColumnStretch(2, 1); // fields keep their width at the left
    registro->addLayout(m_rejilla);
    registro->addStretch(1);
    paneles->addWidget(PanelMas);
    // The record's panel hides while the list is empty; its room stays, so that the first
    // new record shows its captions whole in a window sized at opening.
    QSizePolicy politica = PanelMas->sizePolicy();
    politica.setRetainSizeWhenHidden(true);
    PanelMas->setSizePolicy(politica);

    PanelBoton = new QWidget(this);
    PanelBoton->setObjectName(QStringLiteral("PanelBoton"));
    raiz->addWidget(PanelBoton);

    CreaAcciones();
    // textEdited reports typing only; a setText from code does not lift the search.
    connect(EditBus, &QLineEdit::textEdited, this, [this] { BusquedaCambiada(); });
    connect(BitBtnBuscar, &QPushButton::clicked, this, [this] { Buscar(); });
    new FiltroIntro(EditBus, [this] { Buscar(); });
}

TFormMaestro::~TFormMaestro()
{
    // The table is a member, so it is destroyed before dsMas and the child widgets, which go with
    // the QObject base. Cancelling and closing here ends its work while they are all alive. The
    // derived window is already gone, so hooks called from the events now resolve to the versions
    // of this class.
    if (Mas && Mas->Active()) {
        if (Mas->Editing())
            Mas->Cancel();
        Mas->Close();
    }
}

void TFormMaestro::CreaAcciones()
{
    const int a = m_p.area;
    // Adds an action and ties it to its handler. A negative bit means that no permission applies:
    // area and bit are both passed as 0, as for ActionActualizar and ActionCerrar. Otherwise the
    // action carries the table's area with its bit, such as 3 for ActionEliminar.
    auto crea = [&](const char *nombre, const char *texto, int bit, std::function<void()> f) {
        ui::Action *act = alMas->add(QString::fromLatin1(nombre), QString::fromUtf8(texto),
                                     bit < 0 ? 0 : a, bit < 0 ? 0 : bit);
        connect(act, &QAction::triggered, this, std::move(f));
        return act;
    };
    ActionNuevo = crea("ActionNuevo", "&Nuevo", 1, [this] { Nuevo(); });
    ActionGuardar = crea("ActionGuardar", "&Guardar", 2, [this] { Guardar(); });
    ActionCancelar = crea("ActionCancelar", "C&ancelar", 2, [this] { Cancelar(); });
    ActionEliminar = crea("ActionEliminar", "&Eliminar", 3, [this] { Eliminar(); });
    ActionActualizar = crea("ActionActualizar", "Actuali&zar", -1, [this] { Actualizar(); });
    ActionCerrar = crea("ActionCerrar", "&Cerrar", -1, [this] { close(); });
    for (ui::Action *act : {ActionNuevo, ActionGuardar, ActionCancelar, ActionEliminar,
                            ActionActualizar, ActionCerrar})
        ToolBarMas->addAction(act);
    // The button panel has actions of its own because Prepara shows either the toolbar (list) or
    // the panel (single record).
    ActionAce = alMas->add(QStringLiteral("ActionAce"), QStringLiteral("&Aceptar"));
    ActionAce->setToolTip(QStringLiteral("Guardar cambios y cerrar"));
    connect(ActionAce, &QAction::triggered, this, &TFormMaestro::Aceptar);
    ActionGua = alMas->add(QStringLiteral("ActionGua"), QStringLiteral("&Guardar"));
    ActionGua->setToolTip(QStringLiteral("Guardar cambios"));
    connect(ActionGua, &QAction::triggered, this, [this] { Guardar(); });
    ActionCan = alMas->add(QStringLiteral("ActionCan"), QStringLiteral("&Cancelar"));
    ActionCan->setToolTip(QStringLiteral("Cancelar cambios y cerrar"));
    connect(ActionCan, &QAction::triggered, this, &TFormMaestro::CancelarYCerrar);

    auto *botones = new QHBoxLayout(PanelBoton);
    botones->setContentsMargins(0, 0, 0, 0);
    botones->addStretch(1);
    for (ui::Action *act : {ActionAce, ActionGua, ActionCan})
        botones->addWidget(boton(PanelBoton, act));
    if (!m_p.ayuda.isEmpty()) {
        ActionAyuda = alMas->add(QStringLiteral("ActionAyuda"), QStringLiteral("F1 Ayuda"), 0, 0,
                                 QKeySequence(Qt::Key_F1));
        // Among the main window's children F1 belongs to the window that has the focus.
        ActionAyuda->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(ActionAyuda, &QAction::triggered, this, &TFormMaestro::Ayuda);
        ToolBarMas->addAction(ActionAyuda);
        // This second help action has no shortcut of its own, since two active actions on F1 would
        // be ambiguous to Qt and neither would be triggered.
        ActionAyu = alMas->add(QStringLiteral("ActionAyu"), QStringLiteral("F1 Ayuda"));
        connect(ActionAyu, &QAction::triggered, this, &TFormMaestro::Ayuda);
        botones->addWidget(boton(PanelBoton, ActionAyu));
        // With its widget-and-children context the shortcut works where the focus is inside a
        // widget that holds the action. Adding it to the window makes F1 answer in every field,
        // not just in the toolbar.
        addAction(ActionAyuda);
    }
}

void TFormMaestro::AplicaPermisos()
{
    const int a = m_p.area;
    ActionNuevo->applyPermission(TienePermiso);
    for (ui::Action *act : {ActionGuardar, ActionCancelar, ActionEliminar})
        act->applyPermission(TienePermiso);
    // Bit 2 is the one ActionGuardar carries: a user without it cannot start an edit just by
    // typing in a field.
    dsMas->SetAutoEdit(TienePermiso(a, 2));
}

// The order matters. Permissions, index and filter are set before the table opens, the controls
// exist before EnlazaEventos lets events reach them, and the events are hooked before Insert, so
// that NuevoRegistro fills the new record. A second call would add the rows of fields to the grid
// again.
void TFormMaestro::Prepara(Modo modo, int codigo)
{
    m_modo = modo;
    m_aceptado = 0;
    AplicaPermisos();
    // The list opens in name order until the opener asks for key order; typed keys are
    // always listed by key.
    Mas->SetIndexFieldNames(m_p.claveTecleada ? m_p.campoClave : m_p.campoNombre);
    QuitaBusqueda();
    Mas->Open();

    int fila = 0;
    DBEditID = ui::addEditRow(m_rejilla, fila++, m_p.etiquetaClave, dsMas, m_p.campoClave, 8);
    DBEditID->setObjectName(QStringLiteral("DBEditID"));
    DBEditID->setFieldReadOnly(!m_p.claveTecleada);
    DBEditMas = ui::addEditRow(m_rejilla, fila++, m_p.etiquetaNombre, dsMas, m_p.campoNombre,
                               m_p.anchoNombre);
    DBEditMas->setObjectName(QStringLiteral("DBEditMas"));
    ConstruyeRegistro(m_rejilla, fila);
    if (!m_p.columnas.isEmpty()) {
        DBGridMas->setColumns(m_p.columnas);
        // The grid asks for its columns' widths plus 24, and never less than 330. Columns of 60
        // and 200 give 284, so 330 is used; columns of 80 and 300 give 404.
        int ancho = 24;
        for (const ui::GridColumn &c : m_p.columnas)
            ancho += c.width;
        DBGridMas->setMinimumWidth(std::max(ancho, 330));
    }
    EnlazaEventos();

    const bool lista = modo == Modo::Lista;
    PanelLista->setVisible(lista);
    ToolBarMas->setVisible(lista);
    PanelBoton->setVisible(!lista);
    // FindKey below searches by the current index, so the order must be the key's before the
    // lookup. Typed keys already have that order, and a new record needs no lookup and keeps the
    // name order.
    if (modo != Modo::Nuevo && !m_p.claveTecleada)
        Mas->SetIndexFieldNames(m_p.campoClave);
    if (modo == Modo::Nuevo) {
        Mas->Insert();
        DBEditMas->setFocus();
    } else if (modo == Modo::Abrir) {
        // Code 0 stands for no code and skips the lookup. A code that is not found leaves the
        // window on the first record instead of failing.
        bool hallado = false;
        if (codigo != 0)
            hallado =
                m_p.claveTexto ? Mas->FindKey({QString::number(codigo)}) : Mas->FindKey({codigo});
        if (!hallado)
            Mas->First();
        DBEditMas->setFocus();
    } else {
        Mas->First(); // the list starts at its first code
        EditBus->setFocus();
    }
    CambioEstado();
    DatosCambiados();
    adjustSize();
    // A child window can be resized by the user; a modal one is fixed at the size its contents ask
    // for.
    if (m_hija)
        resize(sizeHint());
    else
        setFixedSize(sizeHint());
}

bool TFormMaestro::PreparaHija()
{
    m_hija = true;
    return ui::guarded(nullptr, [&] { Prepara(Modo::Lista); });
}

void TFormMaestro::EnlazaEventos()
{
    Mas->OnNewRecord = [this](db::Dataset &ds) { NuevoRegistro(ds); };
    // The search is lifted before an insertion, so that the new record is not subject to a
    // condition its name may not meet. A fixed filter stays in force.
    Mas->BeforeInsert = [this](db::Dataset &ds) {
        if (ds.Filtered())
            QuitaBusqueda();
    };
    Mas->AfterInsert = [this](db::Dataset &) {
        // During Prepara the window is not yet visible and Prepara sets the focus itself.
        if (isVisible())
            if (QWidget *w = ControlInicial())
                w->setFocus();
    };
    // Guardar has already run the checks and says so with m_validado. A post that comes from
    // elsewhere, with the flag down, is checked here, and a throw from Comprueba stops it. A new
    // record with a generated key still below 1 then takes its code; a code of 1 or more is kept.
    Mas->BeforePost = [this](db::Dataset &ds) {
        if (!m_validado)
            Comprueba();
        if (ds.State() == db::DatasetState::Insert && !m_p.claveTecleada) {
            db::Field &c = ds.FieldByName(m_p.campoClave);
            if (c.AsInteger() < 1)
                c.SetAsInteger(SiguienteCodigo(m_p.tabla, m_p.campoClave));
        }
    };
    // Post calls this before it returns, so in Guardar the cascade of DespuesDeGuardar runs ahead
    // of the commit and belongs to the same transaction.
    Mas->AfterPost = [this](db::Dataset &) {
        ui::HourglassGuard reloj;
        DespuesDeGuardar();
    };
    // Refuses the delete by throwing db::Abort, either because related rows exist or because the
    // user says no. Eliminar calls this handler itself and then raises m_confirmado, so that the
    // call made by Delete passes without asking twice.
    Mas->BeforeDelete = [this](db::Dataset &) {
        if (m_confirmado)
            return;
        const QString lineas = TextoRelaciones();
        if (!lineas.isEmpty()) {
            ui::error(m_p.cabeceraBorrado + QLatin1Char('\r') + lineas + QStringLiteral("\r\r") +
                          QStringLiteral("Para eliminar el registro seleccionado, ") +
                          QStringLiteral("tendrá que eliminar primero los registros relacionados."),
                      this);
            throw db::Abort{};
        }
        if (!ui::confirm(m_p.preguntaBorrar, this))
            throw db::Abort{};
    };
    connect(dsMas, &db::DataSource::stateChanged, this, [this] { CambioEstado(); });
    // While a save writes, the record and its rows are not reread: the save tells afterwards.
    connect(dsMas, &db::DataSource::dataChanged, this, [this] {
        if (m_escribiendo)
            return;
        CambioEstado();
        DatosCambiados();
    });
    connect(dsMas, &db::DataSource::fieldChanged, this, [this] {
        if (!m_escribiendo)
            DatosCambiados();
    });
}

void TFormMaestro::CambioEstado()
{
    if (!Mas->Active())
        return;
    const bool editando = Mas->Editing();
    // The test of editando matters for the first record of an empty table: its fields must show
    // before any row is stored.
    PanelMas->setVisible(editando || !Mas->IsEmpty());
    ActionGuardar->setStateEnabled(editando);
    ActionCancelar->setStateEnabled(editando);
    ActionNuevo->setStateEnabled(!editando);
    // Deleting stays available during an insertion into an empty table, because Eliminar then
    // drops the new record.
    ActionEliminar->setStateEnabled(!Mas->IsEmpty() || editando);
    if (m_p.claveTecleada)
        DBEditID->setFieldReadOnly(false);
}

int TFormMaestro::CodigoActual() const
{
    // An insertion into an empty table counts as a current record; otherwise an empty or closed
    // table gives 0. A text key that is not a number also gives 0, through toInt.
    if (!Mas->Active() || (Mas->IsEmpty() && !Mas->Editing()))
        return 0;
    const db::Field &c = Mas->FieldByName(m_p.campoClave);
    return m_p.claveTexto ? c.AsString().toInt() : c.AsInteger();
}

QWidget *TFormMaestro::ControlInicial()
{
    return m_p.claveTecleada ? static_cast<QWidget *>(DBEditID) : DBEditMas;
}

bool TFormMaestro::Vacio(const QString &campo) const
{
    const db::Field &f = Mas->FieldByName(campo);
    // A value made only of spaces counts as empty.
    return f.IsNull() || f.AsString().trimmed().isEmpty();
}

// Does not return: the throw leaves the checks at the first failure, so one message is shown per
// attempt and nothing after the call runs.
void TFormMaestro::Rechaza(const QString &mensaje, QWidget *control)
{
    ui::error(mensaje, this);
    if (control)
        control->setFocus();
    throw db::Abort{};
}

void TFormMaestro::ComprobacionesCampos()
{
    if (Vacio(m_p.campoNombre))
        Rechaza(m_p.faltaNombre, DBEditMas);
}

// Counts the other rows with the same name and refuses the save if there are any. For table
// Motivo, name field Motivo and folded accents, a new record asks: SELECT Count(*) as Contador
// FROM Motivo WHERE SINACENTOS(UPPER(Motivo)) = SINACENTOS(UPPER(:n)). Without mensajeDuplicado
// names may repeat and nothing is asked.
void TFormMaestro::CompruebaDuplicado()
{
    if (!m_p.mensajeDuplicado)
        return;
    const QString nombre = Mas->FieldByName(m_p.campoNombre).AsString();
    // Both sides folded by the database, so that the stored and the typed name compare alike.
    const QString col = m_p.pliegaAcentos
                            ? QStringLiteral("SINACENTOS(UPPER(%1))").arg(m_p.campoNombre)
                            : QStringLiteral("UPPER(%1)").arg(m_p.campoNombre);
    const QString val =
        m_p.pliegaAcentos ? QStringLiteral("SINACENTOS(UPPER(:n))") : QStringLiteral("UPPER(:n)");
    QString sql = QStringLiteral("SELECT Count(*) as Contador FROM %1 WHERE %2 = %3")
                      .arg(m_p.tabla, col, val);
    db::Params params{
        {QStringLiteral("n"), m_p.pliegaAcentos ? MayusculasSinAcentos(nombre) : nombre.toUpper()}};
    if (!m_p.campoAmbito.isEmpty()) {
        const db::Field &a = Mas->FieldByName(m_p.campoAmbito);
        // In SQL a comparison with NULL is never true, so a record without scope needs IS NULL to
        // be compared with the other rows that have none.
        if (a.IsNull() || a.AsString().isEmpty())
            sql += QStringLiteral(" AND (%1 IS NULL)").arg(m_p.campoAmbito);
        else
            sql += QStringLiteral(" AND %1 = :a").arg(m_p.campoAmbito);
        params.append({QStringLiteral("a"), a.Value()});
        // The IS NULL form has no :a in its text, so the value just added is taken out again to
        // keep parameters and statement in step.
        if (a.IsNull() || a.AsString().isEmpty())
            params.removeLast();
    }
    // A stored record must not count itself, or saving it with its name unchanged would be
    // refused. A new one has no row yet to leave out.
    if (Mas->State() == db::DatasetState::Edit) {
        sql += QStringLiteral(" AND %1 <> :k").arg(m_p.campoClave);
        // The record as it was read: a typed key may have been changed in this edit.
        params.append({QStringLiteral("k"), Mas->FieldByName(m_p.campoClave).OldValue()});
    }
    if (base().scalar(sql, params).toInt() > 0)
        Rechaza(m_p.mensajeDuplicado(*Mas), DBEditMas);
}

// Required fields come first, as they need no query. AntesDeEscribir runs last, on a record that
// has passed; what it changes is not checked again here.
void TFormMaestro::Comprueba()
{
    ComprobacionesCampos();
    {
        ui::HourglassGuard reloj;
        CompruebaDuplicado();
    }
    AntesDeEscribir();
}

bool TFormMaestro::Guardar()
{
    if (!Mas->Editing())
        return true;
    // Read now, because a successful Post takes the table out of the insert state.
    const bool insertando = Mas->State() == db::DatasetState::Insert;
    const bool generado = insertando && !m_p.claveTecleada;
    const bool ok = ui::guarded(this, [&] {
        // The checks ask nothing once the transaction is open: they run first.
        emit dsMas->updateRecord();
        Comprueba();
        // Lowers both flags on every way out, a throw included. If m_validado stayed up, the next
        // post from outside Guardar would skip its checks; if m_escribiendo did, the window would
        // stop following the data.
        struct Reset
        {
            bool &a, &b;
            ~Reset() { a = b = false; }
        } reset{m_validado, m_escribiendo};
        m_validado = true;
        m_escribiendo = true;
        if (generado) {
            // A save that fails gives its number back.
            Mas->FieldByName(m_p.campoClave).SetAsInteger(0);
            GuardaConCodigo(*Mas, m_p.tabla, m_p.campoClave, [&] { Mas->Post(); });
        } else {
            db::Transaction t(base());
            Mas->Post();
            t.commit();
        }
    });
    // The data events were ignored while m_escribiendo was up, so the window is brought up to date
    // here, after a failed save as well.
    CambioEstado();
    DatosCambiados();
    return ok;
}

void TFormMaestro::Cancelar()
{
    ui::guarded(this, [&] { Mas->Cancel(); });
}

// Builds one line for each related table that holds the key. Hits in tables labelled A and B give
// "\r\tA\r\tB"; the leading \r ends the line before it in the guard's message.
QString TFormMaestro::TextoRelaciones()
{
    ui::HourglassGuard reloj;
    const QVariant clave = Mas->FieldByName(m_p.campoClave).Value();
    QString lineas;
    for (const RelacionMaestro &r : m_p.relaciones) {
        bool hay = ExisteRegistro(r.tabla, r.campo, clave);
        if (!hay && !r.campoSiNo.isEmpty())
            hay = ExisteRegistro(r.tabla, r.campoSiNo, clave);
        if (hay)
            lineas += QStringLiteral("\r\t") + r.etiqueta;
    }
    return lineas;
}

bool TFormMaestro::Eliminar()
{
    if (!Mas->Active())
        return false;
    // A record not yet stored has nothing to delete: dropping the insertion is enough and counts
    // as success.
    if (Mas->State() == db::DatasetState::Insert) {
        Cancelar();
        return true;
    }
    if (Mas->IsEmpty())
        return false;
    return ui::guarded(this, [&] {
        Mas->CheckBrowseMode();
        // Guard and question before the transaction: no box while it is open.
        m_confirmado = false;
        // Called directly so that the guard and the question come now. A refusal throws, and the
        // transaction below is never opened.
        Mas->BeforeDelete(*Mas);
        m_confirmado = true;
        struct Reset
        {
            bool &b;
            ~Reset() { b = false; }
        } reset{m_confirmado};
        // The key is read before the delete, since afterwards the cursor no longer stands on that
        // record and DespuesDeEliminar still needs it.
        const QVariant clave = Mas->FieldByName(m_p.campoClave).Value();
        db::Transaction t(base());
        Mas->Delete();
        DespuesDeEliminar(clave);
        t.commit();
    });
}

// A failed save leaves the window open with the edit pending. The code is taken after the save, as
// a generated number is only final then. Raising m_cerrando keeps the pending-edit prompt from
// appearing on the way out.
void TFormMaestro::Aceptar()
{
    if (Mas->Editing() && !Guardar())
        return;
    m_aceptado = CodigoActual();
    m_cerrando = true;
    QDialog::accept();
}

void TFormMaestro::CancelarYCerrar()
{
    if (Mas->Editing())
        Cancelar();
    m_cerrando = true;
    // The base version is named so that the override below is bypassed; m_aceptado stays 0, and
    // the opener gets no code.
    QDialog::reject();
}

void TFormMaestro::Nuevo()
{
    ui::guarded(this, [&] {
        // A pending edit is finished first. If its save fails, VerificaNavegacion throws and no
        // new record is begun.
        VerificaNavegacion();
        Mas->Insert();
    });
}

void TFormMaestro::Actualizar()
{
    ui::guarded(this, [&] {
        ui::HourglassGuard reloj;
        Mas->Refresh();
    });
}

// Edits that changed something are saved, and a failed save throws so that the caller's move does
// not happen. An edit or insertion left untouched is cancelled, so opening a new record and going
// elsewhere stores nothing.
void TFormMaestro::VerificaNavegacion()
{
    if (!Mas->Editing())
        return;
    // Gives the linked controls the chance to hand over text still being typed, before Modified is
    // asked.
    emit dsMas->updateRecord();
    if (Mas->Modified()) {
        if (!Guardar())
            throw db::Abort{};
    } else {
        Mas->Cancel();
    }
}

bool TFormMaestro::PreguntaGuardar()
{
    // The leading :: picks the free function; without it the name would mean this method.
    return ::PreguntaGuardar(
        *Mas, this, [this] { return Guardar(); }, [this] { Cancelar(); });
}

void TFormMaestro::BusquedaCambiada()
{
    ui::guarded(this, [&] {
        // The first key typed after a search brings back the plain listing. With a fixed filter
        // Filtered() stays true without a search, so this branch then runs at each key.
        if (Mas->Filtered()) {
            VerificaNavegacion();
            QuitaBusqueda();
        }
        if (!PreguntaGuardar())
            if (QWidget *w = ControlInicial())
                w->setFocus();
    });
}

void TFormMaestro::Buscar()
{
    ui::guarded(this, [&] {
        if (!PreguntaGuardar()) {
            if (QWidget *w = ControlInicial())
                w->setFocus();
            return;
        }
        VerificaNavegacion();
        AplicaBusqueda(EditBus->text());
    });
}

// Doubles the quotes inside the text, so that they do not end the literal: l'aire becomes
// 'l''aire'.
QString TFormMaestro::TextoFiltro(const QString &texto)
{
    QString t = texto;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// Afterwards the table is unfiltered, or filtered by FiltroFijo alone. Filtered() therefore does
// not by itself mean that a search is on.
void TFormMaestro::QuitaBusqueda()
{
    const QString fijo = FiltroFijo();
    Mas->SetFiltered(false);
    if (fijo.isEmpty())
        return;
    Mas->SetFilter(fijo);
    Mas->SetFiltered(true);
}

void TFormMaestro::AplicaBusqueda(const QString &texto)
{
    Mas->SetFiltered(false);
    Mas->SetFilterOptions(db::FilterCaseInsensitive);
    // The asterisk makes it a search by beginning: typing imp over the field Motivo gives Motivo =
    // 'imp*', which finds Impago because case is ignored.
    Mas->SetFilter(m_p.campoNombre + QStringLiteral(" = ") + TextoFiltro(texto + QLatin1Char('*')));
    Mas->SetFiltered(true);
}

void TFormMaestro::Ayuda()
{
    AbreAyuda(this, m_p.ayuda);
}

// Asks about a pending edit unless Aceptar, CancelarYCerrar or reject has already settled it, so
// one closing never prompts twice.
void TFormMaestro::closeEvent(QCloseEvent *e)
{
    if (!m_cerrando && !PuedeCerrar()) {
        e->ignore();
        return;
    }
    m_cerrando = true;
    QDialog::closeEvent(e);
}

void TFormMaestro::reject()
{
    // Esc and the system menu go through the pending-edit prompt and give no code.
    if (!m_cerrando && !PuedeCerrar())
        return;
    m_cerrando = true;
    QDialog::reject();
}

int EjecutaMaestro(TFormMaestro *f, TFormMaestro::Modo modo, int codigo,
                   const std::function<void(db::Dataset &)> &presets)
{
    // Ownership is taken before anything can fail, so the window is freed even when Prepara does
    // not succeed; the answer is then 0, as if nothing had been accepted.
    std::unique_ptr<TFormMaestro> dueno(f);
    if (!ui::guarded(nullptr, [&] {
            f->Prepara(modo, codigo);
            // The presets need a record being edited, such as the one Modo::Nuevo inserts. They
            // are written after NuevoRegistro, so they override its defaults.
            if (presets && f->Mas->Editing())
                presets(*f->Mas);
        }))
        return 0;
    ui::EjecutaModal(*f);
    // The code is read before dueno frees the window.
    return f->CodigoAceptado();
}

void VentanaMaestro(TFormMaestro *f)
{
    EjecutaMaestro(f, TFormMaestro::Modo::Lista);
}

void MuestraMaestroHija(TFormMaestro *f)
{
    if (AnfitrionActual())
        AnfitrionActual()->MuestraHija(f);
    else
        f->show();
}

// The numbers are not positions: 2, 5 and 9 are not used, so the third entry, Impago, has the
// value 3 and the last has 10. The value after the = is what counts, not the index.
QStringList MotivosAnulacionEstandar()
{
    return {QStringLiteral("No especificado=0"),       QStringLiteral("Reemplazo (nulo)=1"),
            QStringLiteral("Impago (baja)=3"),         QStringLiteral("Venta/Cese riesgo (baja)=4"),
            QStringLiteral("Orden cliente (baja)=6"),  QStringLiteral("Competencia (baja)=7"),
            QStringLiteral("Siniestralidad (baja)=8"), QStringLiteral("Otro (baja)=10")};
}

// Each kind has its own letter, which is not always its initial: Embarcación holds E, so Evento
// uses C, and Capital in turn uses L. A new kind needs a letter not yet in the list.
QStringList TiposRiesgo()
{
    return {QStringLiteral("Personal=P"),     QStringLiteral("Terceros=T"),
            QStringLiteral("Organización=O"), QStringLiteral("Vehículos=V"),
            QStringLiteral("Inmueble=I"),     QStringLiteral("Embarcación=E"),
            QStringLiteral("Maquinaria=M"),   QStringLiteral("Evento=C"),
            QStringLiteral("Aeronave=A"),     QStringLiteral("Objeto=B"),
            QStringLiteral("Ser vivo=S"),     QStringLiteral("Propiedad intelectual=D"),
            QStringLiteral("Capital=L")};
}

// Here the values run from 0 to 6 in the order of the list, so value and position agree; an entry
// inserted midway would break that.
QStringList Continentes()
{
    return {QStringLiteral("No especificado=0"),
            QStringLiteral("Europa=1"),
            QStringLiteral("Asia=2"),
            QStringLiteral("África=3"),
            QStringLiteral("América=4"),
            QStringLiteral("Oceanía=5"),
            QStringLiteral("Antartida=6")};
}
