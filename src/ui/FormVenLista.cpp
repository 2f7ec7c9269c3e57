/*
 * Runs the list windows of the program from a DeclaracionLista, which supplies the columns, search
 * modes, names, reports and callbacks. A window reads its rows either from a db::Table opened
 * whole or from a db::Query built per search; EsConsulta() tells which, and datos() hands the
 * dataset in use to the code that serves both. The combo box picks a mode and Enter in EditBus
 * runs Busca(), which sets a range or filter on the table, or goes through buscaConsulta() to
 * abreConsulta(), where the SQL is put together. m_condicion, m_params, m_filtro and m_orden hold
 * the last search, so that sorting, filtering and refreshing can run it again. m_avisos holds the
 * change serial the rows were read at, and alVolver() compares it when the window comes back to
 * the front. The rest registers lists as actions and builds the condition functions that query
 * modes use.
 */
#include "ui/FormVenLista.h"

#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Ayuda.h"
#include "core/Busqueda.h"
#include "core/DApp.h"
#include "core/Dominio.h"
#include "core/Permisos.h"
#include "platform/db/ChangeNotices.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/sys/Formats.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/HourglassGuard.h"
#include "platform/ui/StandardIcons.h"
#include "ui/FormImprimir.h"
#include "ui/FormInformeCriterios.h"
#include "ui/FormLis.h"
#include "ui/FormLisBusca.h"
#include "ui/FormRegistro.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Quotes a value for a table filter, doubling inner quotes so they don't end the literal:
// O'Donnell becomes 'O''Donnell'. The copy is needed because QString::replace() changes the string
// it is called on.
QString entreComillas(const QString &texto)
{
    QString t = texto;
    return QLatin1Char('\'') + t.replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

// The columns a table list reads: those it shows, its key, the fields its modes search and
// its names are made from; none when a name is composed from the row (all are read then).
QStringList columnasLeidas(const DeclaracionLista &decl)
{
    // The table's own columns carry no prefix, so a key declared as "mas.Codigo" is read as
    // "Codigo".
    QStringList c{decl.clave.section(QLatin1Char('.'), -1)};
    for (const ui::GridColumn &g : decl.columnas)
        c << g.field;
    for (const NombreLista &n : decl.nombres) {
        // The composing function may look at whichever field it likes, so no narrower set of
        // columns can be worked out.
        if (n.compone)
            return {};
        c << n.origen;
    }
    for (const ModoLista &m : decl.modos) {
        c << m.campo;
        // Busca() filters this kind of mode on the literal column Estado, whatever campo says, so
        // the column has to be read too.
        if (m.tipo == BusquedaLista::Estado)
            c << QStringLiteral("Estado");
    }
    // Modes and names may leave their field blank; a blank is not a column.
    c.removeAll(QString());
    return c;
}

// The grid column an order shows on: a name computed from the ordered field, if shown.
QString columnaOrden(const DeclaracionLista &decl, const QString &orden)
{
    // With the order "mas.Cliente" and a shown name NombreCliente whose origen is Cliente, the
    // sort mark goes on NombreCliente. If that name is not among the grid's columns, the result is
    // Cliente itself.
    const QString campo = orden.section(QLatin1Char('.'), -1);
    for (const NombreLista &n : decl.nombres)
        if (n.origen.compare(campo, Qt::CaseInsensitive) == 0)
            for (const ui::GridColumn &c : decl.columnas)
                if (c.field == n.campo)
                    return n.campo;
    return campo;
}

} // namespace

// Builds the window in an order that later steps lean on: datasets before the data source,
// calculated fields and names before the rows are opened, and the standard actions and the grid
// before decl.completa, which may add actions next to them. Permissions are applied last, when the
// optional actions exist.
TFormVenLista::TFormVenLista(const DeclaracionLista &decl, QWidget *owner)
    : QWidget(owner), m_decl(decl)
{
    setObjectName(decl.nombre);
    setWindowTitle(decl.titulo);
    // Closing destroys the window, which turns the QPointer held by AbreLista() null, so the next
    // request builds a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    m_tabla = std::make_unique<db::Table>(&DApp->Base(), decl.tabla);
    m_tabla->SetLockRecords(false);
    m_tabla->SetColumns(columnasLeidas(decl));
    m_consulta = std::make_unique<db::Query>(&DApp->Base());
    m_consulta->SetLockRecords(false);
    m_orden = decl.orden;
    m_vista = decl.consulta;
    // The source is bound to one dataset for the life of the window; changing mode swaps the SQL
    // inside the query, not the dataset.
    m_fuente = new db::DataSource(&datos(), this);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    ToolBar2 = new ui::WrappingToolBar;
    ToolBar2->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar2->setIconSize(QSize(20, 20));
    // Creates an action and adds it to the window, so its shortcut works there. pista is a
    // position in decl.pistas, in the order PistasLista() returns; a position past the end, such
    // as the 99 of the filter actions, leaves the tooltip for the caller to set.
    auto accion = [&](const QString &texto, const char *nombre, QStyle::StandardPixmap icono,
                      int pista) {
        auto *a = new ui::Action(texto, this);
        a->setObjectName(QString::fromLatin1(nombre));
        a->setIcon(ui::standardIcon(this, icono));
        if (pista < decl.pistas.size())
            a->setToolTip(decl.pistas.at(pista));
        addAction(a);
        return a;
    };
    ActionNuevo = accion(QStringLiteral("&Nuevo"), "ActionNuevo", QStyle::SP_FileIcon, 0);
    ActionAbrir = accion(QStringLiteral("&Abrir"), "ActionAbrir", QStyle::SP_DialogOpenButton, 1);
    ActionActualizar =
        accion(QStringLiteral("Actuali&zar"), "ActionActualizar", QStyle::SP_BrowserReload, 6);
    ActionImprimir =
        accion(QStringLiteral("&Imprimir"), "ActionImprimir", QStyle::SP_FileDialogDetailedView, 2);
    ActionEnviar = accion(QStringLiteral("En&viar"), "ActionEnviar", QStyle::SP_ArrowForward, 3);
    ActionCerrar =
        accion(QStringLiteral("&Cerrar"), "ActionCerrar", QStyle::SP_DialogCloseButton, 4);
    ActionAyuda = accion(QStringLiteral("F1 Ayuda"), "ActionAyuda", QStyle::SP_DialogHelpButton, 5);
    ActionAyuda->setShortcut(QKeySequence(Qt::Key_F1));
    ActionAyuda->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    for (ui::Action *a : {ActionNuevo, ActionAbrir, ActionActualizar, ActionImprimir, ActionEnviar,
                          ActionCerrar, ActionAyuda})
        ToolBar2->addAction(a);
    // Outside a filterable query list both pointers stay null, so the other methods test them
    // before use.
    if (decl.filtro && EsConsulta()) {
        ActionActivarFiltro = accion(QStringLiteral("Activar filtro"), "ActionActivarFiltro",
                                     QStyle::SP_FileDialogContentsView, 99);
        ActionActivarFiltro->setToolTip(QStringLiteral("Activar filtro"));
        ActionQuitarFiltro = accion(QStringLiteral("Quitar filtro"), "ActionQuitarFiltro",
                                    QStyle::SP_DialogResetButton, 99);
        ActionQuitarFiltro->setToolTip(QStringLiteral("Quitar filtro"));
        // Both go in before Cerrar, one after the other, which gives the order Activar, Quitar,
        // Cerrar.
        ToolBar2->insertAction(ActionCerrar, ActionActivarFiltro);
        ToolBar2->insertAction(ActionCerrar, ActionQuitarFiltro);
        connect(ActionActivarFiltro, &QAction::triggered, this, [this] { ActivarFiltro(); });
        connect(ActionQuitarFiltro, &QAction::triggered, this, [this] { QuitarFiltro(); });
    }
    lay->addWidget(ToolBar2);

    auto *bus = new QHBoxLayout;
    auto *lBus = new QLabel(QStringLiteral("&Buscar"));
    ComboBoxBus = new QComboBox;
    QStringList modos;
    for (const ModoLista &m : decl.modos)
        modos << m.titulo;
    // The combo is sorted for the user's language, so a combo index is not an index into
    // decl.modos. modo() therefore finds the mode by its title.
    std::sort(modos.begin(), modos.end(),
              [](const QString &a, const QString &b) { return a.localeAwareCompare(b) < 0; });
    ComboBoxBus->addItems(modos);
    // As wide as its longest mode from its first show on: the modes never change, and asking
    // to follow them later makes the drop-down's list view on every open.
    ComboBoxBus->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    EditBus = new QLineEdit;
    // Lets eventFilter() see Enter in the search box before the line edit does.
    EditBus->installEventFilter(this);
    lBus->setBuddy(EditBus);
    LabelCriterio = new QLabel;
    bus->addWidget(lBus);
    bus->addWidget(ComboBoxBus);
    bus->addWidget(LabelCriterio);
    bus->addWidget(EditBus, 1);
    bus->addStretch(0);
    LabelCriterio->setVisible(EsConsulta());
    lay->addLayout(bus);

    // Names shown in the grid, computed from the row's codes.
    for (const NombreLista &n : decl.nombres)
        datos().AddCalcField({n.campo, db::FieldType::String, n.tamano});
    // Fills the calculated fields from one of three sources: the declaration's compone function,
    // its fixed texts, or the map cargaNombres() read from another table. A code found in neither
    // texts nor map gives an empty name.
    if (!decl.nombres.isEmpty())
        datos().OnCalcFields = [this](db::Dataset &ds) {
            for (const NombreLista &n : m_decl.nombres) {
                if (n.compone) {
                    ds.FieldByName(n.campo).SetValue(n.compone(ds));
                    continue;
                }
                // A mode over other rows may lack the field.
                const db::Field *origen = ds.FindField(n.origen);
                const QString valor = origen ? origen->AsString() : QString();
                ds.FieldByName(n.campo).SetValue(n.textos.isEmpty()
                                                     ? m_buscados.value(n.campo).value(valor)
                                                     : n.textos.value(valor));
            }
        };
    // Read before any row is opened, since the calculated fields look their names up in
    // m_buscados.
    cargaNombres();

    DBAdvGridMas = new ui::DBGrid(m_fuente);
    DBAdvGridMas->setColumns(decl.columnas);
    DBAdvGridMas->setToolTip(decl.pista + QStringLiteral("\nClic derecho con ratón para más "
                                                         "opciones."));
    DBAdvGridMas->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (ui::Action *a : {ActionNuevo, ActionAbrir, ActionActualizar, ActionImprimir, ActionEnviar})
        DBAdvGridMas->addAction(a);
    lay->addWidget(DBAdvGridMas, 1);
    if (EsConsulta()) {
        // The grid orders the rows found by a click on a column title.
        DBAdvGridMas->setSortable(true, [this](const QString &campo, Qt::SortOrder orden) {
            ordenaConsulta(campo, orden);
        });
        DBAdvGridMas->setSortIndicatorFor(columnaOrden(decl, decl.orden), Qt::AscendingOrder);
        // An added action may depend on the current row, so its state is worked out again on each
        // move in the query.
        m_consulta->AfterScroll = [this](db::Dataset &) { habilitaAcciones(m_consulta->Active()); };
    }

    // activated comes from the user's choice and not from setCurrentIndex(), so CambiaModo() can
    // set the index without calling itself.
    connect(ComboBoxBus, &QComboBox::activated, this, [this](int i) { CambiaModo(i); });
    // Typing drops the previous result at once. textEdited is not sent for setText(), so putting
    // the prompt in the box doesn't count as typing.
    connect(EditBus, &QLineEdit::textEdited, this, [this] { reinicia(); });
    // Runs the action and not Abrir() directly, so the grid and the tool bar open a record by the
    // same route.
    connect(DBAdvGridMas, &ui::DBGrid::activated, this, [this] { ActionAbrir->execute(); });
    connect(ActionNuevo, &QAction::triggered, this, [this] { Nuevo(); });
    connect(ActionAbrir, &QAction::triggered, this, [this] { Abrir(); });
    connect(ActionActualizar, &QAction::triggered, this, [this] { Actualizar(); });
    connect(ActionImprimir, &QAction::triggered, this, [this] { Imprimir(); });
    connect(ActionEnviar, &QAction::triggered, this, [this] { Enviar(); });
    connect(ActionCerrar, &QAction::triggered, this, [this] { close(); });
    connect(ActionAyuda, &QAction::triggered, this, [this] { AbreAyuda(this, m_decl.ayuda); });

    aplicaPermisos();
    // Starts from the closed state; a failed Open() below then leaves the record actions disabled,
    // while Actualizar stays on in a table list so the read can be tried again.
    habilitaAcciones(false);
    // A table list shows every row at once; a query list nothing until a search.
    if (!EsConsulta())
        ui::guarded(this, [&] {
            m_tabla->Open();
            habilitaAcciones(true);
        });
    // The declaration adds its own actions here, with AgregaAccion(), once the tool bar, Cerrar
    // and the grid exist.
    if (decl.completa)
        decl.completa(*this);
    ui::Action *grupo = nullptr;
    if (decl.correspondencia && ServiciosCorrespondencia::registrados()) {
        // The two inclusions share a drop-down (of the tool bar, or a submenu of the
        // shortcuts) and the grid's menu.
        auto *menu = new QMenu(this);
        ActionIncluirCorrespondencia =
            new ui::Action(QStringLiteral("Incluir en ..."), 64, 0, this);
        ActionIncluirCorrespondencia->setObjectName(QStringLiteral("ActionIncluirCorrespondencia"));
        ActionIncluirTodosCorrespondencia =
            new ui::Action(QStringLiteral("Incluir todos en ..."), 64, 0, this);
        ActionIncluirTodosCorrespondencia->setObjectName(
            QStringLiteral("ActionIncluirTodosCorrespondencia"));
        menu->addActions({ActionIncluirCorrespondencia, ActionIncluirTodosCorrespondencia});
        grupo = new ui::Action(QStringLiteral("Co&rrespondencia"), this);
        grupo->setObjectName(QStringLiteral("ActionCorrespondencia"));
        grupo->setIcon(ui::standardIcon(this, QStyle::SP_FileDialogListView));
        grupo->setMenu(menu);
        // With a shortcut menu declared, the group goes inside that menu through
        // creaAccesoDirecto() and not on the tool bar.
        if (decl.accesoDirecto.isEmpty())
            ToolBar2->insertAction(ActionCerrar, grupo);
        DBAdvGridMas->addActions({ActionIncluirCorrespondencia, ActionIncluirTodosCorrespondencia});
        connect(ActionIncluirCorrespondencia, &QAction::triggered, this,
                [this] { ui::guarded(this, [&] { IncluirCorrespondencia(); }); });
        connect(ActionIncluirTodosCorrespondencia, &QAction::triggered, this,
                [this] { ui::guarded(this, [&] { IncluirTodosCorrespondencia(); }); });
        grupo->setVisible(!VistaSecundaria());
    }
    // Must come after decl.completa and the inclusions, because the menu is filled from the
    // actions the grid has at this moment.
    if (!decl.accesoDirecto.isEmpty())
        creaAccesoDirecto(grupo);
    // The actions that carry a right, the inclusions and a declaration's own among them,
    // are tested once all exist: a refused one runs by no route.
    ui::applyPermissions(this, [](int area, int bit) { return TienePermiso(area, bit); });
    resize(900, 460);
}

// Gathers the grid's extra actions in one drop-down on the tool bar, leaving out the five standard
// ones that already have a button. The menu is filled once, so an action added to the grid
// afterwards is not in it. correspondencia may be null.
void TFormVenLista::creaAccesoDirecto(ui::Action *correspondencia)
{
    MenuAccesoDirecto = new QMenu(this);
    MenuAccesoDirecto->setObjectName(QStringLiteral("MenuAccesoDirecto"));
    const QList<QAction *> registro{ActionNuevo, ActionAbrir, ActionActualizar, ActionImprimir,
                                    ActionEnviar};
    for (QAction *a : DBAdvGridMas->actions()) {
        if (registro.contains(a))
            continue;
        // The two inclusions are replaced by their shared submenu: the first one met adds it, and
        // the second finds it already there.
        if (a == ActionIncluirCorrespondencia || a == ActionIncluirTodosCorrespondencia) {
            if (correspondencia && !MenuAccesoDirecto->actions().contains(correspondencia))
                MenuAccesoDirecto->addAction(correspondencia);
            continue;
        }
        MenuAccesoDirecto->addAction(a);
    }
    ActionAccesoDirecto = new ui::Action(QStringLiteral("Acceso &directo"), this);
    ActionAccesoDirecto->setObjectName(QStringLiteral("ActionAccesoDirecto"));
    ActionAccesoDirecto->setToolTip(m_decl.accesoDirecto);
    ActionAccesoDirecto->setIcon(ui::standardIcon(this, QStyle::SP_ArrowDown));
    ActionAccesoDirecto->setMenu(MenuAccesoDirecto);
    ToolBar2->insertAction(ActionCerrar, ActionAccesoDirecto);
}

// Closes both datasets while the grid and m_fuente still exist: as children of this widget they
// are deleted by the base destructor, after the members of this class are gone.
TFormVenLista::~TFormVenLista()
{
    m_consulta->Close();
    m_tabla->Close();
}

// The one place that chooses between query and table; code that must work for both kinds of list
// goes through it.
db::Dataset &TFormVenLista::datos() const
{
    return EsConsulta() ? static_cast<db::Dataset &>(*m_consulta)
                        : static_cast<db::Dataset &>(*m_tabla);
}

// Adds a declaration's own action to the grid's menu and, if enBarra, to the tool bar. habilitada
// may be empty, which means the action needs just an open list. The action is kept in m_extras so
// that habilitaAcciones() and aplicaPermisos() can update it later. The new action belongs to the
// window; the returned pointer is for the caller to adjust it.
ui::Action *TFormVenLista::AgregaAccion(const QString &texto, const QString &nombre,
                                        const QString &pista,
                                        std::function<void(int clave)> ejecuta,
                                        std::function<bool(const db::Dataset &)> habilitada,
                                        ui::Action *despuesDe, bool soloVistaPrincipal,
                                        bool enBarra)
{
    auto *a = new ui::Action(texto, this);
    a->setObjectName(nombre);
    a->setToolTip(pista);
    a->setIcon(ui::standardIcon(this, QStyle::SP_FileDialogNewFolder));
    addAction(a);
    QAction *antes = ActionCerrar;
    // QToolBar inserts before a given action, so "after X" means before X's neighbour. On a bar of
    // Nuevo, Abrir, Actualizar, asking for after Abrir (position 1) inserts before Actualizar. A
    // null antes appends, which covers an action that is last or not on the bar.
    if (despuesDe) {
        const QList<QAction *> todas = ToolBar2->actions();
        const int i = todas.indexOf(despuesDe);
        antes = i >= 0 && i + 1 < todas.size() ? todas.at(i + 1) : nullptr;
    }
    if (enBarra)
        ToolBar2->insertAction(antes, a);
    DBAdvGridMas->addAction(a);
    connect(a, &QAction::triggered, this, [this, ejecuta] {
        // The key is read when the action is triggered, not when it is added; with no current row
        // it is 0 and nothing runs.
        if (const int clave = claveActual(); clave != 0)
            ejecuta(clave);
    });
    // habilitada is moved away here, so it must not be used below this line.
    m_extras.append({a, std::move(habilitada), soloVistaPrincipal});
    a->setVisible(!soloVistaPrincipal || !VistaSecundaria());
    // Gives the new action its first state, since the list may already be open.
    habilitaAcciones(datos().Active());
    return a;
}

// Sets visibility, while habilitaAcciones() sets the enabled state, and the two are kept apart.
// cambiaVista() calls this again because Imprimir, Enviar, the filter pair and some added actions
// are offered in the main view alone.
void TFormVenLista::aplicaPermisos()
{
    // Decided once, at creation; Actualizar, Cerrar and Ayuda are always offered.
    ActionNuevo->setVisible(TienePermiso(m_decl.area, 1));
    ActionAbrir->setVisible(TienePermiso(m_decl.area, 0));
    const bool principal = !VistaSecundaria();
    ActionImprimir->setVisible(principal && !m_decl.informes.isEmpty() &&
                               TienePermiso(m_decl.area, 4));
    ActionEnviar->setVisible(principal && m_decl.enviar && ServiciosDeEnlace().enviaCombinado &&
                             TienePermiso(m_decl.area, 5));
    for (ui::Action *a : {ActionActivarFiltro, ActionQuitarFiltro})
        if (a)
            a->setVisible(principal);
    for (const Extra &e : m_extras)
        if (e.soloVistaPrincipal)
            e.accion->setVisible(principal);
}

// True when the chosen mode brings its own SQL, whose rows may be of another kind than the list's.
// Then the key to open comes from the mode's claveAbrir. The test for modes comes before modo(),
// which needs at least one.
bool TFormVenLista::VistaSecundaria() const
{
    return EsConsulta() && !m_decl.modos.isEmpty() && !modo().consulta.isEmpty();
}

// Switches the SQL, order and columns to those of the chosen mode, or back to the declaration's.
// If the view stays the same it returns early, which keeps an order the user set by clicking a
// title.
void TFormVenLista::cambiaVista()
{
    const ModoLista &m = modo();
    const QString vista = m.consulta.isEmpty() ? m_decl.consulta : m.consulta;
    if (vista == m_vista)
        return;
    // Closed before the columns change, so the grid doesn't show the new columns over rows of the
    // old statement.
    m_consulta->Close();
    m_vista = vista;
    m_orden = m.consulta.isEmpty() ? m_decl.orden : m.orden;
    DBAdvGridMas->setColumns(m.consulta.isEmpty() ? m_decl.columnas : m.columnas);
    DBAdvGridMas->setSortIndicatorFor(columnaOrden(m_decl, m_orden), Qt::AscendingOrder);
    aplicaPermisos();
}

// Sets the enabled state of the actions; abierta tells whether the dataset is open, even if it has
// no rows. An added action with its own test also needs a current row, so the test is not called
// on an empty dataset.
void TFormVenLista::habilitaAcciones(bool abierta)
{
    // Nuevo stays offered in a query list that lists nothing yet.
    ActionNuevo->setStateEnabled(abierta || EsConsulta());
    for (ui::Action *a : {ActionAbrir, ActionImprimir, ActionEnviar})
        a->setStateEnabled(abierta);
    ActionActualizar->setStateEnabled(abierta || !EsConsulta());
    for (const Extra &e : m_extras)
        e.accion->setStateEnabled(abierta &&
                                  (!e.habilitada || (!datos().IsEmpty() && e.habilitada(datos()))));
    if (ActionActivarFiltro) {
        ActionActivarFiltro->setStateEnabled(true);
        ActionQuitarFiltro->setStateEnabled(FiltroActivo());
    }
}

// Reads the code-to-name maps for names that come from another table; fixed texts and composed
// names need no read. Each map is cleared first, so a name deleted from its table disappears here
// too. If a code came twice, the last row would win.
void TFormVenLista::cargaNombres()
{
    for (const NombreLista &n : m_decl.nombres) {
        if (!n.textos.isEmpty() || n.compone)
            continue;
        QHash<QString, QString> &mapa = m_buscados[n.campo];
        mapa.clear();
        for (const auto &r :
             DApp->Base()
                 .select(QStringLiteral("SELECT %1, %2 FROM %3").arg(n.clave, n.resultado, n.tabla))
                 .rows)
            mapa.insert(r.value(0).toString(), r.value(1).toString());
    }
}

void TFormVenLista::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // The rest is for the first show: a repeat would connect alVolver() again and put the mode
    // back to the default.
    if (m_mostrada)
        return;
    m_mostrada = true;
    m_avisos = db::lastChangeSerial();
    // The window filters its own events, to catch the WindowActivate handled in eventFilter().
    installEventFilter(this);
    if (auto *s = qobject_cast<QMdiSubWindow *>(parentWidget()))
        connect(s, &QMdiSubWindow::aboutToActivate, this, [this] { alVolver(); });
    // The title goes through the overload that searches the combo, as the position in m_decl.modos
    // differs from the sorted one. If several modes were marked as default, the last would stay.
    for (const ModoLista &m : m_decl.modos)
        if (m.porDefecto)
            CambiaModo(m.titulo);
    EditBus->setFocus();
}

// Finds the chosen mode by title; of two with the same title the first is returned. The
// declaration must have at least one mode, because first() on an empty list is not defined.
const ModoLista &TFormVenLista::modo() const
{
    const QString titulo = ComboBoxBus->currentText();
    for (const ModoLista &m : m_decl.modos)
        if (m.titulo == titulo)
            return m;
    return m_decl.modos.first();
}

void TFormVenLista::CambiaModo(const QString &titulo)
{
    const int i = ComboBoxBus->findText(titulo);
    if (i >= 0)
        CambiaModo(i);
}

// Selects a mode and drops the current search. A query list shows the prompt in LabelCriterio and
// hides it, with the search box, in a mode without a condition; a table list writes the prompt in
// the search box itself. For a mode called Nombre it reads: Escriba Nombre y pulse 'Intro'.
void TFormVenLista::CambiaModo(int indice)
{
    ComboBoxBus->setCurrentIndex(indice);
    const QString aviso = QStringLiteral("Escriba ") + ComboBoxBus->currentText() +
                          QStringLiteral(" y pulse 'Intro'");
    if (EsConsulta()) {
        const bool todos = !modo().condicion;
        // Before restableceConsulta(), which may open the query at once and must find the new SQL
        // in m_vista.
        cambiaVista();
        LabelCriterio->setText(aviso);
        LabelCriterio->setVisible(!todos);
        EditBus->setVisible(!todos);
        EditBus->selectAll();
        restableceConsulta();
        return;
    }
    EditBus->setText(aviso);
    // Selected, so the first key typed replaces the prompt.
    EditBus->selectAll();
    reinicia();
}

void TFormVenLista::reinicia()
{
    if (EsConsulta()) {
        restableceConsulta();
        return;
    }
    // The whole table shows again, in the order of the last search.
    if (!m_acotada)
        return;
    ui::guarded(this, [&] {
        m_tabla->CancelRange();
        m_tabla->SetFiltered(false);
        m_acotada = false;
    });
}

void TFormVenLista::restableceConsulta()
{
    // Empty again, or every row in the mode "(Todos)".
    ui::HourglassGuard reloj;
    m_consulta->Close();
    // Forgets the search and the saved filter together; otherwise a later sort or refresh would
    // run them again.
    m_condicion.clear();
    m_params.clear();
    m_filtro = {};
    habilitaAcciones(false);
    if (!m_decl.modos.isEmpty() && !modo().condicion)
        ui::guarded(this, [&] { abreConsulta(QString(), {}); });
}

// Builds the statement and opens it; searches, sorts, filters and refreshes come through here.
// condicion is empty or starts with "WHERE ", and params holds its values. Both are stored first,
// so the same call with m_condicion and m_params repeats the search. The saved filter m_filtro is
// added to whatever comes in. Errors go to the caller, which has to guard the call.
void TFormVenLista::abreConsulta(const QString &condicion, const db::Params &params)
{
    m_consulta->Close();
    m_condicion = condicion;
    m_params = params;
    // consultaPagina stands in for the main view on PostgreSQL, and just while the list keeps its
    // declared order; a click on another title goes back to m_vista.
    QString sql = !VistaSecundaria() && !m_decl.consultaPagina.isEmpty() &&
                          m_orden == m_decl.orden &&
                          DApp->Base().dialect() == db::Dialect::PostgreSQL
                      ? m_decl.consultaPagina
                      : m_vista;
    // The key breaks ties in the order, so rows with equal values keep a fixed place from one page
    // to the next. A key without a table name gets the prefix: "Codigo" becomes "mas.Codigo".
    const QString desempate = VistaSecundaria() ? QStringLiteral("mas.Codigo")
                              : m_decl.clave.contains(QLatin1Char('.'))
                                  ? m_decl.clave
                                  : QStringLiteral("mas.") + m_decl.clave;
    // A word search that finds a few thousand rows gives the page their keys (on PostgreSQL),
    // which stand for its values.
    QString donde = condicion;
    if (!m_orden.isEmpty() && !donde.isEmpty())
        donde = CandidatosPalabras(DApp->Base(), sql, condicion, params, desempate);
    // A changed text means keys have replaced the condition. Its parameters are then no longer in
    // the statement and must not be bound below.
    const bool porClaves = donde != condicion;
    // The saved filter narrows the search's rows; alone, it picks from every row.
    if (!m_filtro.vacio())
        donde = donde.isEmpty()
                    ? QStringLiteral("WHERE ") + m_filtro.sql
                    : QStringLiteral("WHERE (") + donde.mid(donde.indexOf(QLatin1Char(' ')) + 1) +
                          QStringLiteral(") AND ") + m_filtro.sql;
    if (!donde.isEmpty())
        sql += QLatin1Char(' ') + donde;
    // "Nombre DESC" gives "ORDER BY Nombre DESC, mas.Codigo": the tie-break stays ascending.
    if (!m_orden.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + m_orden + QStringLiteral(", ") + desempate;
    m_consulta->SetSQL(sql);
    // Read a page at a time in that order: the first page shows at once on any number of
    // rows (a statement without an order is read whole).
    m_consulta->SetPagingKey(m_orden.isEmpty() ? QString() : desempate);
    if (!porClaves)
        for (const auto &p : params)
            m_consulta->ParamByName(p.first).SetValue(p.second);
    if (!m_filtro.vacio())
        for (const auto &p : m_filtro.params)
            m_consulta->ParamByName(p.first).SetValue(p.second);
    // Taken before the read: a change saved while the rows come in has a later serial, so
    // alVolver() still sees it. Taken afterwards, it would be missed.
    m_avisos = db::lastChangeSerial();
    m_consulta->Open();
    habilitaAcciones(true);
}

// Handles a click on a column title. With no search open the order is just stored for the next
// one. Otherwise the same search runs again and the cursor returns to the record it was on.
void TFormVenLista::ordenaConsulta(const QString &campo, Qt::SortOrder orden)
{
    // A name computed from a code sorts by that code.
    QString columna = campo;
    for (const NombreLista &n : m_decl.nombres)
        if (n.campo == campo)
            columna = n.origen;
    // For a name NombreCliente computed from Cliente, sorted downwards, this gives "Cliente DESC".
    // The calculated field is unknown to the database, so it can't be named in ORDER BY.
    m_orden = columna + (orden == Qt::DescendingOrder ? QStringLiteral(" DESC") : QString());
    if (!m_consulta->Active())
        return;
    const int clave = claveActual();
    abreConsulta(m_condicion, m_params);
    const QString campoClave = VistaSecundaria() ? modo().claveAbrir : m_decl.clave;
    if (clave != 0)
        m_consulta->Locate(campoClave.section(QLatin1Char('.'), -1), clave);
}

// Runs the chosen mode's search and returns whether it found rows. The mode's condition function
// fills params and may throw on text it can't read, such as a bad date, so it is called inside the
// guard.
bool TFormVenLista::buscaConsulta(const QString &texto)
{
    const ModoLista &m = modo();
    db::Params params;
    bool hallado = false;
    const bool hecho = ui::guarded(this, [&] {
        ui::HourglassGuard reloj;
        m_consulta->Close();
        const QString condicion = m.condicion ? m.condicion(texto, params) : QString();
        abreConsulta(condicion, params);
        hallado = !m_consulta->IsEmpty();
    });
    if (hecho && hallado) {
        DBAdvGridMas->setFocus();
        return true;
    }
    // An empty result leaves either the whole list or an empty one, as the mode says; a search
    // that failed ends empty.
    if (hecho && m.vacioMuestraTodo)
        ui::guarded(this, [&] {
            abreConsulta(QString(), {});
            habilitaAcciones(true);
        });
    else
        restableceConsulta();
    // Shown just when the search ran and found nothing; a failure is a different case and doesn't
    // get this message.
    if (hecho)
        ui::error(m_decl.noEncontrado, this);
    EditBus->setFocus();
    return false;
}

// Searches for the text in the box and returns true if rows were found, with the focus moved to
// the grid. Query lists also refuse text made of blanks. For a table the mode's type decides
// between a range on an ordered column and a filter, and a fruitless or failed search shows the
// whole table again.
bool TFormVenLista::Busca()
{
    const QString texto = EditBus->text();
    if (texto.isEmpty() || m_decl.modos.isEmpty())
        return false;
    if (EsConsulta())
        return !texto.trimmed().isEmpty() && buscaConsulta(texto);
    const ModoLista &m = modo();
    bool hallado = false;
    const bool hecho = ui::guarded(this, [&] {
        // A range or filter left by the last search would otherwise combine with the new one.
        if (m_acotada) {
            m_tabla->CancelRange();
            m_tabla->SetFiltered(false);
        }
        // Set before the work starts, so that if a step below throws, reinicia() knows there is
        // something to undo.
        m_acotada = true;
        switch (m.tipo) {
        case BusquedaLista::Clave: {
            bool numero = false;
            const int clave = texto.trimmed().toInt(&numero);
            // Overflow counts as not a number as well: "12" is searched, "12a" and "99999999999"
            // are refused.
            if (!numero)
                throw db::Error(QStringLiteral("'%1' no es un valor entero válido.").arg(texto));
            // The range applies to the order in force, so the order comes first here and in the
            // other cases that set a range.
            OrdenaTabla(*m_tabla, m_decl.clave);
            m_tabla->SetRange({clave}, {clave});
            break;
        }
        case BusquedaLista::Nombre:
            OrdenaTabla(*m_tabla, m.campo);
            // The upper limit is the typed text plus the mode's ending. If fin were "zz", typing
            // GAR would list from "GAR" to "GARzz".
            m_tabla->SetRange({texto}, {texto + m.fin});
            break;
        case BusquedaLista::Prefijo:
            // The asterisk asks for values that start with the text: GAR gives the filter campo =
            // 'GAR*'.
            m_tabla->SetFilter(m.campo + QStringLiteral(" = ") +
                               entreComillas(texto + QLatin1Char('*')));
            m_tabla->SetFiltered(true);
            break;
        case BusquedaLista::Estado:
            // The state is matched by its first letter in upper case, so "pendiente" searches for
            // 'P'.
            m_tabla->SetFilter(QStringLiteral("Estado = ") +
                               entreComillas(texto.left(1).toUpper()));
            m_tabla->SetFilterOptions(db::FilterNoPartialCompare);
            m_tabla->SetFiltered(true);
            break;
        // Looks the text up in a related table, goes to the nearest entry there, and lists the
        // rows whose campo holds that entry's code. The code is read from relClave, or from Codigo
        // if the mode names none.
        case BusquedaLista::Cercano: {
            db::Table rel(&DApp->Base(), m.relTabla);
            rel.SetLockRecords(false);
            rel.Open();
            OrdenaTabla(rel, m.relIndice);
            if (rel.IsEmpty())
                break;
            rel.FindNearest({texto});
            const QVariant codigo =
                rel.FieldByName(m.relClave.isEmpty() ? QStringLiteral("Codigo") : m.relClave)
                    .Value();
            OrdenaTabla(*m_tabla, m.campo);
            m_tabla->SetRange({codigo}, {codigo});
            break;
        }
        case BusquedaLista::PrimeraLetra:
            OrdenaTabla(*m_tabla, m.campo);
            m_tabla->SetRange({texto.left(1).toUpper()}, {texto.left(1).toUpper()});
            break;
        case BusquedaLista::Fecha:
            m_tabla->SetFilter(m.campo + QStringLiteral(" = ") + entreComillas(texto));
            m_tabla->SetFiltered(true);
            break;
        }
        // The option that an Estado search switches on stays set on the table, so the other types
        // clear it; the asterisk of a prefix filter relies on partial comparison.
        if (m.tipo != BusquedaLista::Estado)
            m_tabla->SetFilterOptions(db::FilterNone);
        hallado = !m_tabla->IsEmpty();
    });
    if (!hecho) {
        reinicia();
        return false;
    }
    habilitaAcciones(true);
    if (hallado) {
        DBAdvGridMas->setFocus();
        return true;
    }
    reinicia();
    ui::error(m_decl.noEncontrado, this);
    EditBus->setFocus();
    return false;
}

// Collects the keys of the rows listed, for the print and send windows. A closed list gives the
// field name with no values. The walk moves the real cursor, so its place is saved first and
// restored at the end.
report::CodeFilter TFormVenLista::FiltroCodigos() const
{
    report::CodeFilter f;
    const QString clave = m_decl.clave.section(QLatin1Char('.'), -1);
    f.field = clave;
    db::Dataset &d = datos();
    if (!d.Active())
        return f;
    ui::HourglassGuard reloj;
    const db::Bookmark marca = d.GetBookmark();
    // Keeps the grid from following the walk row by row. Both ways out must call EnableControls(),
    // or the grid would stay frozen.
    d.DisableControls();
    try {
        for (d.First(); !d.Eof(); d.Next())
            f.values << qint64(d.FieldByName(clave).AsInteger());
        if (marca.valid())
            d.GotoBookmark(marca);
    } catch (...) {
        d.EnableControls();
        throw;
    }
    d.EnableControls();
    return f;
}

// Returns the key of the current row, or 0 for no row; callers treat 0 as nothing to do. The
// prefix is cut because the result field has just the column's name.
int TFormVenLista::claveActual() const
{
    db::Dataset &d = datos();
    if (!d.Active() || d.IsEmpty())
        return 0;
    const QString clave = VistaSecundaria() ? modo().claveAbrir : m_decl.clave;
    return d.FieldByName(clave.section(QLatin1Char('.'), -1)).AsInteger();
}

// Gives an invalid QVariant when there is no row, and also when the present view lacks the field,
// as a mode with its own SQL may.
QVariant TFormVenLista::valorActual(const QString &campo) const
{
    db::Dataset &d = datos();
    if (!d.Active() || d.IsEmpty())
        return {};
    const db::Field *f = d.FindField(campo);
    return f ? f->Value() : QVariant();
}

void TFormVenLista::ActivarFiltro()
{
    if (!m_decl.filtro)
        return;
    PredicadoFiltro p;
    // Leaving the filter dialog with nothing chosen changes nothing: a filter already on stays on.
    if (!ui::guarded(this, [&] { p = m_decl.filtro(); }) || p.vacio())
        return;
    bool hallado = false;
    const bool hecho = ui::guarded(this, [&] {
        ui::HourglassGuard reloj;
        // Assigned before the call, because abreConsulta() reads the filter from the member. The
        // search itself is kept, and the filter narrows it.
        m_filtro = p;
        abreConsulta(m_condicion, m_params);
        hallado = !m_consulta->IsEmpty();
    });
    if (hecho && hallado) {
        habilitaAcciones(true);
        DBAdvGridMas->setFocus();
        return;
    }
    // Nothing passes: the filter is switched off and the rows held show again.
    m_filtro = {};
    if (hecho)
        ui::error(m_decl.noEncontradoFiltro, this);
    const QString condicion = m_condicion;
    const db::Params params = m_params;
    // Without a search, a mode that asks for text goes back to an empty list, not to every row. In
    // other cases the held search is opened again without the filter.
    if (condicion.isEmpty() && modo().condicion)
        restableceConsulta();
    else
        ui::guarded(this, [&] { abreConsulta(condicion, params); });
    habilitaAcciones(m_consulta->Active());
}

void TFormVenLista::QuitarFiltro()
{
    // Choosing the same mode again drops the filter through restableceConsulta(). The search goes
    // with it, so the box is emptied too.
    CambiaModo(ComboBoxBus->currentIndex());
    EditBus->clear();
    EditBus->setFocus();
}

// The declaration's own opener comes first; otherwise the one registered for its entidad is used,
// if there is one. Nuevo() follows the same rule.
void TFormVenLista::Abrir()
{
    const int clave = claveActual();
    if (clave == 0)
        return;
    if (m_decl.abre) {
        m_decl.abre(clave);
    } else if (const AbridoresRegistro *a = AbridoresDe(m_decl.entidad); a && a->abre) {
        a->abre(clave);
    }
}

void TFormVenLista::Nuevo()
{
    if (m_decl.nuevo) {
        m_decl.nuevo();
    } else if (const AbridoresRegistro *a = AbridoresDe(m_decl.entidad); a && a->nuevo) {
        a->nuevo();
    }
}

void TFormVenLista::Imprimir()
{
    if (m_decl.informes.isEmpty())
        return;
    report::CodeFilter codigos;
    if (!ui::guarded(this, [&] { codigos = FiltroCodigos(); }))
        return;
    const QDateTime ahora = QDateTime::currentDateTime();
    // The dialog is owned here and destroyed when the method returns; the print window gets a
    // plain pointer that must not be kept longer.
    std::unique_ptr<QDialog> opciones(m_decl.opciones ? m_decl.opciones(this) : nullptr);
    TFormImprimir::CreateCodigos(this, ahora, ahora, codigos, QString(), m_decl.informes,
                                 opciones.get());
}

void TFormVenLista::Enviar()
{
    const auto &envia = ServiciosDeEnlace().enviaCombinado;
    const int clave = claveActual();
    if (!envia || clave == 0)
        return;
    // The send window offers the current row or every row listed.
    report::CodeFilter codigos;
    if (!ui::guarded(this, [&] { codigos = FiltroCodigos(); }))
        return;
    ui::guarded(this, [&] { envia(this, m_decl.tabla, clave, codigos.toText()); });
    // Read again whether or not the sending worked, since it may have changed rows of the list.
    Actualizar();
}

// Reads the four codes of a row by field name. A null name, or a field the row lacks, gives 0, so
// a list passes null for the codes it doesn't have.
FilaCorrespondencia CorrespondenciaDeFila(const db::Dataset &d, const char *cliente,
                                          const char *poliza, const char *recibo,
                                          const char *siniestro)
{
    auto valor = [&d](const char *campo) {
        const db::Field *f = campo ? d.FindField(QString::fromLatin1(campo)) : nullptr;
        return f ? f->AsInteger() : 0;
    };
    return {valor(cliente), valor(poliza), valor(recibo), valor(siniestro)};
}

void TFormVenLista::IncluirCorrespondencia()
{
    if (!ServiciosCorrespondencia::registrados() || !m_decl.correspondencia || claveActual() == 0)
        return;
    const FilaCorrespondencia f = m_decl.correspondencia(datos());
    IncluyeEnCorrespondencia(f.cliente, f.poliza, f.recibo, f.siniestro);
}

// Adds the listed rows to a batch the user picks, then opens that batch. Choosing no batch (0) or
// declining the question ends it before anything is written.
void TFormVenLista::IncluirTodosCorrespondencia()
{
    const ServiciosCorrespondencia *s = ServiciosCorrespondencia::registrados();
    db::Dataset &d = datos();
    if (!s || !m_decl.correspondencia || !d.Active() || d.IsEmpty())
        return;
    const int lote = s->eligeLote(0);
    if (lote == 0)
        return;
    const int n = d.RecordCount();
    if (!ui::confirm(QStringLiteral("Se van ha incluir %1 %2. ¿Continuar?")
                         .arg(n)
                         .arg(m_decl.pluralCorrespondencia),
                     this))
        return;
    {
        ui::HourglassGuard reloj;
        const db::Bookmark marca = d.GetBookmark();
        d.DisableControls();
        // Puts the cursor back and wakes the grid however the block is left, by an exception too.
        // It is declared before the transaction, so it is destroyed after it: the transaction has
        // ended by the time the grid shows rows again.
        struct Vuelve
        {
            db::Dataset &d;
            const db::Bookmark &marca;
            ~Vuelve()
            {
                if (marca.valid())
                    d.GotoBookmark(marca);
                d.EnableControls();
            }
        } vuelve{d, marca};
        // The rows of one inclusion go in together.
        db::Transaction t(DApp->Base());
        for (d.First(); !d.Eof(); d.Next()) {
            const FilaCorrespondencia f = m_decl.correspondencia(d);
            s->anadeCliente(lote, f.cliente, f.poliza, f.recibo, f.siniestro);
        }
        // Reached when every row has been added; an exception in the loop skips it.
        t.commit();
    }
    // Outside the block, so the batch opens after the commit and with this list's cursor restored.
    s->abre(lote);
}

void TFormVenLista::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    // Covers the list as a window of its own. Inside an MDI area isWindow() is false, and the
    // sub-window's signal and eventFilter() call alVolver() instead.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && isWindow())
        alVolver();
}

namespace {

// The tables a statement reads (after FROM and JOIN), in lower case.
QSet<QString> tablasDe(const QString &sql)
{
    // "FROM Clientes mas LEFT JOIN Polizas p" gives clientes and polizas. For a subquery the outer
    // FROM is followed by a bracket and doesn't match, but the FROM inside it does.
    static const QRegularExpression re(
        QStringLiteral("\\b(?:FROM|JOIN)\\s+([A-Za-z_][A-Za-z0-9_]*)"),
        QRegularExpression::CaseInsensitiveOption);
    QSet<QString> t;
    for (auto it = re.globalMatch(sql); it.hasNext();)
        t.insert(it.next().captured(1).toLower());
    return t;
}

} // namespace

// Back in front: what was saved meanwhile shows without asking. The rows held that were
// saved elsewhere are read again; rows that may be new to the list (added, deleted, a row
// not held that may now match, a whole table changed by a batch job) read the list again
// from the current row; names of other tables read everything again.
void TFormVenLista::alVolver()
{
    // Until the first show m_avisos has no starting serial to compare with.
    if (!m_mostrada)
        return;
    std::vector<db::ChangeNotice> avisos;
    // False means the notices kept no longer reach back to m_avisos, so what changed is unknown
    // and everything is read again.
    const bool completos = db::changesSince(m_avisos, &avisos);
    if (completos && avisos.empty())
        return;
    // Moved forward before reading, so changes that arrive during the read are left for the next
    // time.
    m_avisos = db::lastChangeSerial();
    const QString propia = m_decl.tabla.toLower();
    QSet<QString> nombres;
    // Names with fixed texts or composed from the row don't depend on another table's rows, so
    // those are left out.
    for (const NombreLista &n : m_decl.nombres)
        if (!n.tabla.isEmpty() && n.textos.isEmpty() && !n.compone)
            nombres.insert(n.tabla.toLower());
    QSet<QString> leidas = EsConsulta() ? tablasDe(m_vista) : QSet<QString>{};
    // The list's own table is handled by key in the loop below, which can often avoid reading the
    // whole list.
    leidas.remove(propia);
    bool todo = !completos, releer = false;
    QVariantList claves;
    for (const db::ChangeNotice &a : avisos) {
        if (a.table == propia) {
            if (a.kind == db::ChangeKind::Updated)
                claves << a.key;
            else
                releer = true;
        } else if (nombres.contains(a.table)) {
            todo = true;
        } else if (leidas.contains(a.table)) {
            releer = true;
        }
    }
    if (todo) {
        Actualizar();
        return;
    }
    if (!releer && claves.isEmpty())
        return;
    ui::guarded(this, [&] {
        db::Dataset &d = datos();
        // A row being edited must not be replaced under the user.
        if (!d.Active() || d.Editing())
            return;
        const QString campo = m_decl.clave.section(QLatin1Char('.'), -1);
        // Only rows held are read in place; one not held may now belong to the list.
        if (!releer && EsConsulta() && !VistaSecundaria()) {
            QSet<QString> tenidas;
            // Compares keys as text, since the notice and the field may hold the same number in
            // different QVariant types.
            for (int i = 0; i < d.DisplayRowCount(); ++i)
                tenidas.insert(d.ValueAt(i, d.FieldByName(campo)).toString());
            for (const QVariant &c : std::as_const(claves))
                releer = releer || !tenidas.contains(c.toString());
            // When the rows can't be read in place, it goes on to the full Refresh() below.
            if (!releer && d.RefreshRows(campo, claves))
                return;
        }
        d.Refresh();
        habilitaAcciones(true);
    });
}

// Loads the names again and then the rows. In a query list with no search open just the names are
// read, so the list stays empty.
void TFormVenLista::Actualizar()
{
    m_avisos = db::lastChangeSerial();
    ui::guarded(this, [&] {
        cargaNombres();
        if (!EsConsulta()) {
            // Opened while the data could not be read (the server did not answer): read now.
            if (m_tabla->Active())
                m_tabla->Refresh();
            else
                m_tabla->Open();
            habilitaAcciones(true);
        } else if (m_consulta->Active()) {
            // The same search again, back on the same row.
            const int clave = claveActual();
            // Through abreConsulta(), so the saved filter and the current order still apply.
            abreConsulta(m_condicion, m_params);
            const QString campo = VistaSecundaria() ? modo().claveAbrir : m_decl.clave;
            if (clave != 0)
                m_consulta->Locate(campo.section(QLatin1Char('.'), -1), clave);
        }
    });
}

bool TFormVenLista::eventFilter(QObject *o, QEvent *e)
{
    // Back from a dialog or another program while this list is the window in front of its
    // area: the main window's activation reaches the list through its sub-window.
    if (o == this && e->type() == QEvent::WindowActivate && !isWindow()) {
        auto *s = qobject_cast<QMdiSubWindow *>(parentWidget());
        if (s && s->mdiArea() && s->mdiArea()->activeSubWindow() == s)
            alVolver();
        return false;
    }
    if (o == EditBus && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        // Both Enter keys search, and the event is consumed. With an empty box the key follows its
        // normal course.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
            !EditBus->text().isEmpty()) {
            Busca();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

// Opens the list, with global holding its one window. The lambda takes decl by reference, so the
// declaration has to live at least until AbreUnica() returns.
void AbreLista(QPointer<TFormVenLista> &global, const DeclaracionLista &decl)
{
    if (!AnfitrionActual())
        return;
    AnfitrionActual()->AbreUnica(global, [&decl] { return new TFormVenLista(decl); });
    // Chosen again, a table list that could not read its rows when it opened reads them.
    if (global && !global->EsConsulta() && !global->datos().Active())
        global->Actualizar();
}

// Returns the tooltips by position, and the constructor relies on that order: 0 Nuevo, 1 Abrir, 2
// Imprimir, 3 Enviar, 4 Cerrar, 5 Ayuda, 6 Actualizar. Actualizar is last here though its button
// is the third. masculino picks "nuevo" or "nueva".
QStringList PistasLista(const QString &uno, const QString &varios, const QString &ventana,
                        bool masculino)
{
    return {(masculino ? QStringLiteral("Alta nuevo ") : QStringLiteral("Alta nueva ")) + uno,
            QStringLiteral("Abrir ") + uno,
            QStringLiteral("Imprimir ") + varios,
            QStringLiteral("Enviar documento combinado con ") + varios,
            QStringLiteral("Cerrar ventana ") + ventana,
            QStringLiteral("Ayuda ") + uno,
            QStringLiteral("Actualizar información ") + ventana};
}

namespace {
// The map lives inside a function so that it exists on first use. Registration objects that are
// globals in different source files are built in no fixed order, and a global map might not be
// ready for them.
QMap<QString, const DeclaracionLista &(*)()> &listas()
{
    static QMap<QString, const DeclaracionLista &(*)()> m;
    return m;
}
} // namespace

QMap<QString, const DeclaracionLista &(*)()> ListasRegistradas()
{
    return listas();
}

RegistroDeclaracionLista::RegistroDeclaracionLista(const char *accion,
                                                   const DeclaracionLista &(*declaracion)())
{
    // A second registration under the same action name replaces the first.
    listas().insert(QString::fromLatin1(accion), declaracion);
}

// Registers the declaration and an action that opens its list. The two local objects are needed
// just for what their constructors do. The lambda keeps abierta alive, so the action remembers its
// own window, and declaracion() is called when the action runs, not during start-up.
RegistroLista::RegistroLista(const char *accion, const DeclaracionLista &(*declaracion)())
{
    const RegistroDeclaracionLista conocida(accion, declaracion);
    auto abierta = std::make_shared<QPointer<TFormVenLista>>();
    const RegistroAccion registro(
        accion, [abierta, declaracion](TAnfitrion &) { AbreLista(*abierta, declaracion()); });
}

// Builds a mode of a query list. The fields not set here keep their defaults; with consulta empty,
// the mode works on the list's main view.
ModoLista ModoConsulta(const QString &titulo, CondicionLista condicion, bool porDefecto)
{
    ModoLista m;
    m.titulo = titulo;
    m.condicion = std::move(condicion);
    m.porDefecto = porDefecto;
    return m;
}

// Returns a condition that finds the text in any of the declared columns: the words in grupos, the
// whole text at the start of prefijos or anywhere in contienen. The tests are joined with OR. The
// result starts with "WHERE ", which abreConsulta() counts on when it adds a filter.
CondicionLista CondicionPalabrasLista(const PalabrasLista &p)
{
    return [p](const QString &texto, db::Params &params) {
        const QStringList palabras = PalabrasBusqueda(TextoBusqueda(texto));
        // Text that leaves no words gives no condition and no parameters.
        if (palabras.isEmpty())
            return QString();
        const QString entero = TextoBusqueda(texto);
        const db::Dialect d = DApp->Base().dialect();
        QStringList partes;
        int n = 0;
        for (const QString &campo : p.grupos)
            partes << QLatin1Char('(') +
                          GrupoPalabras(campo, palabras, QStringLiteral("w%1_").arg(n++), params) +
                          QLatin1Char(')');
        // Each parameter once, however many columns compare with it.
        db::Params unaVez;
        auto compara = [&](const QString &campo, const QString &patron, const QString &nombre) {
            // This p hides the PalabrasLista of the outer lambda; it holds the parameters of one
            // comparison.
            db::Params p;
            partes << LikePalabras(d, ColumnaPalabras(d, campo), patron, nombre, p);
            for (const auto &x : p)
                if (!unaVez.contains(x))
                    unaVez.append(x);
        };
        for (const QString &campo : p.prefijos)
            compara(campo, db::sql::likePrefix(entero), QStringLiteral("inicio"));
        for (const QString &campo : p.contienen)
            compara(campo, db::sql::likeContains(entero), QStringLiteral("dentro"));
        params.append(unaVez);
        // Describes the same columns and texts again for AcotaPalabras(), which may return an
        // extra condition to narrow the rows first. The true in the second loop marks the
        // prefixes.
        QList<PalabrasEnColumna> indexadas;
        for (const QString &campo : p.grupos)
            indexadas.append({campo, palabras});
        for (const QString &campo : p.prefijos)
            indexadas.append({campo, {entero}, true});
        for (const QString &campo : p.contienen)
            indexadas.append({campo, {entero}});
        const QString acota =
            AcotaPalabras(DApp->Base(), p.tabla, indexadas, params, QStringLiteral("indice"));
        const QString todas = partes.join(QStringLiteral(" OR "));
        // The brackets keep the AND over the whole OR chain: "WHERE acota AND (a OR b)", not
        // "(acota AND a) OR b".
        return QStringLiteral("WHERE ") +
               (acota.isEmpty() ? todas
                                : acota + QStringLiteral(" AND (") + todas + QLatin1Char(')'));
    };
}

// The short form for one column searched by words.
CondicionLista CondicionPalabrasCampo(const QString &campo, const QString &tabla)
{
    PalabrasLista p;
    p.grupos = {campo};
    p.tabla = tabla;
    return CondicionPalabrasLista(p);
}

CondicionLista CondicionPrefijoLista(const QString &expr, bool mayusculas)
{
    return [expr, mayusculas](const QString &texto, db::Params &params) {
        // Both sides in upper case: the start as a range, which an index on UPPER(column)
        // serves. As typed, LIKE keeps SQLite's own comparison without regard to ASCII case.
        if (mayusculas)
            return QStringLiteral("WHERE ") + EmpiezaPorMayusculas(DApp->Base().dialect(), expr,
                                                                   texto, params,
                                                                   QStringLiteral("prefijo"));
        params.append({QStringLiteral("prefijo"), db::sql::likePrefix(texto)});
        return QStringLiteral("WHERE ") + db::sql::like(expr, QStringLiteral("prefijo"));
    };
}

// Compares a column with a whole number. Text that isn't one, or doesn't fit an int, searches for
// 0 and raises no error: "15" binds 15, "15a" binds 0.
CondicionLista CondicionNumeroLista(const QString &campo)
{
    return [campo](const QString &texto, db::Params &params) {
        bool ok = false;
        const int n = texto.trimmed().toInt(&ok);
        params.append({QStringLiteral("numero"), ok ? n : 0});
        return QStringLiteral("WHERE %1 = :numero").arg(campo);
    };
}

// A date that can't be read throws, which ends the search inside the guard of buscaConsulta().
CondicionLista CondicionFechaLista(const QString &campo)
{
    return [campo](const QString &texto, db::Params &params) {
        QDate fecha;
        if (!sys::parseDate(texto.trimmed(), &fecha))
            throw db::Error(QStringLiteral("'%1' no es una fecha válida.").arg(texto));
        params.append({QStringLiteral("fecha"), fecha});
        return QStringLiteral("WHERE %1 = :fecha").arg(campo);
    };
}

// Compares with the first letter typed, in upper case: " pendiente" with the operator "=" gives
// "WHERE expr = :letra" bound to "P". The operator goes into the SQL as it stands, so it comes
// from the declaration and not from typed text.
CondicionLista CondicionLetraLista(const QString &expr, const QString &operador)
{
    return [expr, operador](const QString &texto, db::Params &params) {
        params.append({QStringLiteral("letra"), texto.trimmed().left(1).toUpper()});
        return QStringLiteral("WHERE %1 %2 :letra").arg(expr, operador);
    };
}
