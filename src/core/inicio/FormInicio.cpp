/*
 * Builds the application's main window and hosts the windows that other units register. A table of
 * definitions becomes actions, and menus, navigation bar and shortcuts all act through those
 * actions; triggering one runs the common step ActionListExecute and then the opener registered
 * under its name. Permissions decide which actions show, so they are applied once the actions
 * exist. Two recurring hooks keep the state current: an idle handler and a one-minute timer that
 * also looks for due tasks and retries a database reopening that failed. Closing, exclusive jobs
 * and currency changes work on the shared databases, so their order of steps matters.
 */
#include "FormInicio.h"

#include "accounting/core/DCnt.h"
#include "core/Acciones.h"
#include "core/Ayuda.h"
#include "core/BarraNavegacion.h"
#include "core/Calcula.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/DMCur.h"
#include "core/Ejercicio.h"
#include "core/FormAcerca.h"
#include "core/FormMedidor.h"
#include "core/FormatoMoneda.h"
#include "core/Herramientas.h"
#include "core/Moneda.h"
#include "core/Permisos.h"
#include "core/TrabajoEnCurso.h"
#include "core/TrataExcepcion.h"
#include "platform/db/Dataset.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "platform/sys/Formats.h"
#include "platform/ui/Action.h"
#include "platform/ui/AvisoSinEspera.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/KeypadDecimalFilter.h"
#include "platform/ui/MdiHelpers.h"
#include "platform/ui/Modal.h"
#include "ui/FormRegistro.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

TFormInicio *FormInicio = nullptr;

namespace {

// The windows' host is the main window FormInicio holds: set when the first one is made (or
// by whoever runs it) and cleared when it goes.
const bool regAnfitrion =
    (EstableceFuenteAnfitrion([]() -> TAnfitrion * { return FormInicio; }), true);

// Permission areas of the quick searches.
constexpr int kAreaClientes = 15;
constexpr int kAreaPolizas = 22;
constexpr int kAreaRecibos = 35;
constexpr int kAreaSiniestros = 48;

// The first code of a table whose field equals the text, without regard to case.
int primerCodigo(db::Database &base, const QString &tabla, const QString &campo,
                 const QString &texto)
{
    // The table and field names are pasted into the statement, so callers must pass fixed names;
    // the typed text travels as a bound value. With several matches the lowest code wins.
    const QVariant v = base.scalar(QStringLiteral("SELECT Codigo FROM %1 WHERE UPPER(%2) = :v "
                                                  "ORDER BY Codigo")
                                       .arg(tabla, campo),
                                   {{QStringLiteral(":v"), texto.toUpper()}});
    // No row gives an invalid value, returned as 0. The callers read 0 as "not found", so it
    // cannot stand for a record.
    return v.isValid() ? v.toInt() : 0;
}

// The code itself when the text is a whole number and that record exists; 0 otherwise.
int porCodigo(db::Database &base, const QString &tabla, const QString &texto, bool *esNumero)
{
    // The whole text must convert: "123" gives 123, while "123A", or digits too large for an int,
    // leave ok false and the text is treated as something other than a code.
    bool ok = false;
    const int n = texto.toInt(&ok);
    *esNumero = ok;
    if (!ok)
        return 0;
    // The number is looked up instead of being returned as it is, so that a code with no record
    // comes back as 0 and nobody opens a window on it.
    const QVariant v =
        base.scalar(QStringLiteral("SELECT Codigo FROM %1 WHERE Codigo = :c").arg(tabla),
                    {{QStringLiteral(":c"), n}});
    return v.isValid() ? v.toInt() : 0;
}

// The shared progress window follows the creation of a fiscal year.
void progresoMedidor(int posicion, int maximo, const QString &texto)
{
    // The progress window is made by the main window and cleared when that window goes, so a
    // report may find none.
    if (!FormMedidor)
        return;
    // Position 0 starts the bar and each later call moves it one step, whatever its position. With
    // a maximum of 12, call 0 sets title, text and range, calls 1 to 11 advance, and call 12
    // advances and hides the window.
    if (posicion == 0) {
        FormMedidor->setWindowTitle(QStringLiteral("Contabilidad"));
        FormMedidor->PonTexto(texto);
        FormMedidor->PonMaximo(maximo);
        FormMedidor->Reinicia();
        FormMedidor->show();
    } else {
        FormMedidor->Avanza();
    }
    if (posicion >= maximo)
        FormMedidor->hide();
}

} // namespace

// ---------------------------------------------------------------------------------------
// Creation

TFormInicio::TFormInicio(QWidget *owner) : QMainWindow(owner)
{
    setObjectName(QStringLiteral("FormInicio"));
    // A second instance does not take over the global pointer, and the destructor clears it only
    // for the instance it points to.
    if (!FormInicio)
        FormInicio = this;
    // Every amount shows in the working currency from its first display, in any dataset.
    db::setCurrencyHandlers(
        {[](const db::Field &c, bool mostrar) { return ImporteGetText(c, mostrar); },
         [](db::Field &c, const QString &t) { ImporteSetText(c, t); }});

    // The about box stands as the splash while the window is being made.
    m_presentacion = new TFormAcerca(this);
    m_presentacion->ComoPresentacion();
    m_presentacion->RellenaDatos();
    m_presentacion->show();
    // The constructor does not return to the event loop until everything is built, so the splash
    // gets its chance to paint here.
    QCoreApplication::processEvents();

    ui::KeypadDecimalFilter::install();
    // Idle: when the event loop is about to wait for the next event.
    m_reposo = connect(QAbstractEventDispatcher::instance(),
                       &QAbstractEventDispatcher::aboutToBlock, this, &TFormInicio::EnReposo);

    const QString titulo =
        QStringLiteral("KESTOVANDA ") + TituloAplicacion + QStringLiteral(" v") + VersionAplicacion;
    setWindowTitle(titulo);

    MDIArea = new QMdiArea(this);
    MDIArea->setObjectName(QStringLiteral("MDIArea"));
    MDIArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MDIArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MDIArea->setBackground(QColor(0x8f, 0xa3, 0xb8));

    // The actions come first: the navigation bar and the menus look them up by name and use the
    // result straight away.
    creaAcciones();
    creaBarraNavegacion();
    AdvNavBarMas->PonTitulos(QStringLiteral("Acceso rápido"), titulo);
    auto *central = new QWidget(this);
    auto *h = new QHBoxLayout(central);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    h->addWidget(AdvNavBarMas);
    h->addWidget(MDIArea, 1);
    setCentralWidget(central);
    creaMenus();
    creaBarraEstado();

    // Only prepared here. It starts in primeraVez, once the window is on screen, and then ticks
    // every 60000 ms, that is, once a minute.
    TImerReloj = new QTimer(this);
    TImerReloj->setObjectName(QStringLiteral("TImerReloj"));
    TImerReloj->setInterval(60000);
    connect(TImerReloj, &QTimer::timeout, this, &TFormInicio::TImerRelojTimer);

    // The table of due tasks stays closed until revisaAvisos first needs it. Its calculated field
    // has to be declared before that opening.
    tAvi = std::make_unique<db::Table>(&DApp->Base(), QStringLiteral("tblTarea"));
    tAvi->SetLockRecords(false);
    tAvi->AddCalcField({QStringLiteral("Vence"), db::FieldType::String, 30});
    tAvi->OnCalcFields = [this](db::Dataset &ds) { calculaVence(ds); };

    // Created closed; AbreEjercicio is given this database further down and works with it for the
    // chosen year.
    BasEmp = std::make_unique<db::Database>(QStringLiteral("DBEMP"));

    // The quick searches need the right to open their records.
    AdvEditClienteBuscar->setEnabled(TienePermiso(kAreaClientes, 0) &&
                                     AbridorRegistroDe(QStringLiteral("GestionCliente")));
    AdvEditPolizaBuscar->setEnabled(TienePermiso(kAreaPolizas, 0) &&
                                    AbridorRegistroDe(QStringLiteral("Poliza")));
    AdvEditReciboBuscar->setEnabled(TienePermiso(kAreaRecibos, 0) &&
                                    AbridorRegistroDe(QStringLiteral("Recibo")));
    AdvEditSiniestroBuscar->setEnabled(TienePermiso(kAreaSiniestros, 0) &&
                                       AbridorRegistroDe(QStringLiteral("Siniestro")));

    // Must exist before AbreEjercicio below, whose progress reports go to it. Being a child of
    // this window marks it as ours to delete.
    if (!FormMedidor)
        FormMedidor = new TFormMedidor(this);

    // Runs after creaAcciones has registered the window's own actions, because an action without a
    // registered opener is hidden.
    AplicaPermisos();
    // The posting module exists before the books are opened and posts from then on.
    if (!DCnt) {
        // The member owns the module and the global only points to it. If a module already
        // existed, m_dcnt stays empty and the destructor leaves that module alone.
        m_dcnt = std::make_unique<TDCnt>(DApp->Base());
        DCnt = m_dcnt.get();
    }
    AbreEjercicio(0, false);
    (void)DCnt->AbreContabilidad();
    // The cancellation-motive dialog lives from here to the end of the program.
    if (const CreadorVentana crea = CreadorVentanaInicio(QStringLiteral("FormMotivoAnula")))
        crea(*this);
}

TFormInicio::~TFormInicio()
{
    // The idle handler uses the actions, the area and the progress window, so it is cut before any
    // of them is taken down.
    disconnect(m_reposo);
    TImerReloj->stop();
    if (tAvi)
        tAvi->Close();
    // Deleted by hand, like the windows below: Qt would delete the children only in the base class
    // destructor, after the databases have been released.
    delete m_dmcur;
    m_dmcur = nullptr;
    // Only the progress window this instance made is deleted; one with another parent belongs to
    // someone else.
    if (FormMedidor && FormMedidor->parent() == this) {
        delete FormMedidor;
        FormMedidor = nullptr;
    }
    // Children go before the databases they may have datasets on.
    const auto hijas = MDIArea->subWindowList();
    for (QMdiSubWindow *s : hijas)
        delete s;
    tAvi.reset();
    // The books are closed while the databases still exist, and BasEmp is released after them.
    if (m_dcnt) {
        m_dcnt->CierraContabilidad();
        m_dcnt.reset();
    }
    BasEmp.reset();
    if (FormInicio == this)
        FormInicio = nullptr;
}

// Creates one action for each entry of the table, in a provisional state that AplicaPermisos later
// corrects, and ties each to its opener.
void TFormInicio::creaAcciones()
{
    ActionList = new ui::ActionList(this);
    ActionList->setObjectName(QStringLiteral("ActionList"));
    for (const TAccionDef &def : TablaAcciones()) {
        ui::Action *a =
            ActionList->add(QString::fromUtf8(def.nombre), QString::fromUtf8(def.titulo), def.tag,
                            0, QKeySequence(QString::fromLatin1(def.atajo)));
        // The tag doubles as the permission area, and bit 0 is the right to open. An action with
        // tag 22 therefore asks for bit 0 of area 22, the one the policy search uses.
        a->setPermission(def.tag, 0);
        a->setProperty("Categoria", CategoriaAccion(def));
        a->setProperty("Tag", def.tag);
        // The key has to answer from whichever window of the application has the focus, not just
        // from the main one.
        a->setShortcutContext(Qt::ApplicationShortcut);
        // Without this Qt may move entries to the application menu on macOS, guessing their role
        // from their text.
        a->setMenuRole(QAction::NoRole);
        // At design time only the navigation bar, "Cerrar todas las ventanas" and three
        // entries of later versions are visible; the permission pass decides the rest.
        const QString nombre = a->objectName();
        const bool visible =
            QLatin1String(def.padre ? def.padre : "") == QLatin1String("BarraVertical") ||
            nombre == QLatin1String("ActionVentanaCerrarTodas") ||
            nombre == QLatin1String("ActionInfPolInspector") ||
            nombre == QLatin1String("ActionInfRecInspector") ||
            nombre == QLatin1String("ActionMensajePredefinido");
        // Of the visible actions, these three start disabled; hidden ones are disabled as well.
        const bool activa = visible && nombre != QLatin1String("ActionInfPolInspector") &&
                            nombre != QLatin1String("ActionInfRecInspector") &&
                            nombre != QLatin1String("ActionMensajePredefinido");
        a->setVisible(visible);
        a->setStateEnabled(activa);
        // Actions take effect from the window; grouping actions carry only the common part.
        connect(a, &QAction::triggered, this, [this, nombre] {
            // The common part goes first because it may have to reopen the databases the opener
            // reads. The opener is looked up at each trigger, so one registered after this
            // connection is still found.
            ActionListExecute();
            if (const AbridorAccion abre = AbridorDe(nombre))
                abre(*this);
        });
        // Adding the action to the window keeps its shortcut working even when no menu or button
        // carries it.
        addAction(a);
    }
    conectaAcciones();
}

// Registers openers that receive the host as an argument instead of capturing this window, so that
// a registered entry never holds a pointer to a window that has gone.
void TFormInicio::conectaAcciones()
{
    // The actions that are the main window's own work, run on the window that triggers them.
    auto propia = [](const QString &nombre, std::function<void(TFormInicio &)> hace) {
        // The opener is given a generic host; a host that is not this class of window makes the
        // entry do nothing.
        RegistraAccionPropia(nombre, [hace = std::move(hace)](TAnfitrion &a) {
            if (auto *f = dynamic_cast<TFormInicio *>(&a))
                hace(*f);
        });
    };
    auto metodo = [&propia](const char *nombre, void (TFormInicio::*m)()) {
        propia(QString::fromLatin1(nombre), [m](TFormInicio &f) { (f.*m)(); });
    };
    propia(QStringLiteral("ActionSalir"), [](TFormInicio &f) { f.close(); });
    propia(QStringLiteral("ActionVentanaCerrarTodas"),
           [](TFormInicio &f) { f.CerrarTodasLasVentanas(); });
    metodo("ActionCamMoneda", &TFormInicio::CambiaMoneda);
    metodo("ActionActualizar", &TFormInicio::ActionActualizarExecute);
    metodo("ActionAyuSoporteRemoto", &TFormInicio::ActionAyuSoporteRemotoExecute);
    metodo("ActionAyuAcerca", &TFormInicio::ActionAyuAcercaExecute);
    for (const char *pagina : {"ActionAyuMediador", "ActionAyuCasopractico", "ActionAyuConsulta",
                               "ActionAyuActualizacion", "ActionAyuSugerencia"}) {
        const QString nombre = QString::fromLatin1(pagina);
        propia(nombre, [nombre](TFormInicio &f) { AbreEnlace(&f, DireccionPaginaAyuda(nombre)); });
    }
    propia(QStringLiteral("ActionCalculadora"), [](TFormInicio &f) { MuestraCalculadora(&f); });
    propia(QStringLiteral("ActionLetNif"), [](TFormInicio &f) { MuestraLetraNif(&f); });
    propia(QStringLiteral("ActionDigControl"), [](TFormInicio &f) { MuestraDigitoControl(&f); });
    // The four search actions only unfold the bar and put the cursor in the box. The search itself
    // runs when the user presses Enter there.
    propia(QStringLiteral("ActionClienteBuscar"),
           [](TFormInicio &f) { f.expandeYEnfoca(f.AdvEditClienteBuscar); });
    propia(QStringLiteral("ActionPolizaBuscar"),
           [](TFormInicio &f) { f.expandeYEnfoca(f.AdvEditPolizaBuscar); });
    propia(QStringLiteral("ActionReciboBuscar"),
           [](TFormInicio &f) { f.expandeYEnfoca(f.AdvEditReciboBuscar); });
    propia(QStringLiteral("ActionSiniestroBuscar"),
           [](TFormInicio &f) { f.expandeYEnfoca(f.AdvEditSiniestroBuscar); });
}

// Walks the action table once, turning entries without a parent into menus of the bar, grouping
// entries into submenus and the rest into items.
void TFormInicio::creaMenus()
{
    // Menus made so far, by action name. A parent must precede its children in the table: an entry
    // whose parent is not here yet is left out of the menus.
    QHash<QString, QMenu *> menus;
    for (const TAccionDef &def : TablaAcciones()) {
        const QString nombre = QString::fromUtf8(def.nombre);
        ui::Action *a = Accion(nombre);
        if (!def.padre) {
            QMenu *m = menuBar()->addMenu(QString::fromUtf8(def.titulo));
            m->setObjectName(
                QString(nombre).replace(QLatin1String("Action"), QLatin1String("Menu")));
            m->menuAction()->setVisible(a->isVisible());
            // The permission pass runs after the menus are built, so each menu follows later
            // changes in the visibility of its action.
            connect(a, &QAction::changed, m,
                    [m, a] { m->menuAction()->setVisible(a->isVisible()); });
            menus.insert(nombre, m);
            if (nombre == QLatin1String("ActionMenUtilidad")) {
                // The window list sits between the utilities and the help.
                Ventanas1 = menuBar()->addMenu(QStringLiteral("Ventana"));
                Ventanas1->setObjectName(QStringLiteral("Ventanas1"));
                // Registered like any other menu so that table entries naming "Ventanas1" as their
                // parent land in it, above the list of open windows.
                menus.insert(QStringLiteral("Ventanas1"), Ventanas1);
            }
            continue;
        }
        QMenu *padre = menus.value(QString::fromUtf8(def.padre));
        if (!padre)
            continue; // the navigation bar and the grouping actions no menu uses
        if (def.grupo) {
            QMenu *m = padre->addMenu(QString::fromUtf8(def.titulo));
            m->setObjectName(
                QString(nombre).replace(QLatin1String("Action"), QLatin1String("Menu")));
            m->menuAction()->setVisible(a->isVisible());
            connect(a, &QAction::changed, m,
                    [m, a] { m->menuAction()->setVisible(a->isVisible()); });
            menus.insert(nombre, m);
        } else {
            padre->addAction(a);
        }
    }
    // The open windows, listed each time the menu opens.
    connect(Ventanas1, &QMenu::aboutToShow, this, [this] {
        // A copy is walked because removing entries changes the menu's own list. The "Hija" mark
        // tells the entries added at the last opening from the fixed ones, which stay.
        const QList<QAction *> viejas = Ventanas1->actions();
        for (QAction *v : viejas)
            if (v->property("Hija").toBool()) {
                Ventanas1->removeAction(v);
                v->deleteLater();
            }
        const auto hijas = MDIArea->subWindowList();
        if (!hijas.isEmpty()) {
            QAction *sep = Ventanas1->addSeparator();
            sep->setProperty("Hija", true);
        }
        int n = 0;
        for (QMdiSubWindow *s : hijas) {
            // The number after the ampersand is the access key: the first window reads "&1 ..."
            // and answers to 1. The tenth reads "&10 ...", whose key is again 1, so the two share
            // it.
            QAction *v =
                Ventanas1->addAction(QStringLiteral("&%1 %2").arg(++n).arg(s->windowTitle()));
            v->setProperty("Hija", true);
            v->setCheckable(true);
            v->setChecked(s == MDIArea->activeSubWindow());
            // The sub-window is the context of the connection, so the entry does nothing if that
            // window is destroyed while the menu is open.
            connect(v, &QAction::triggered, s, [s] { ui::bringToFront(s); });
        }
    });
    // Ctrl+F4 closes the active window on every desktop. A sub-window's own close key is the
    // platform's (Ctrl+W alone on a desktop without its theme): Ctrl+F4 is added where it is
    // missing, and only there, since two shortcuts on one key would leave it doing nothing.
    const QKeySequence ctrlF4(Qt::CTRL | Qt::Key_F4);
    if (!QKeySequence::keyBindings(QKeySequence::Close).contains(ctrlF4)) {
        auto *cierra = new QShortcut(ctrlF4, this);
        connect(cierra, &QShortcut::activated, this, [this] {
            if (QMdiSubWindow *s = MDIArea->activeSubWindow())
                s->close();
        });
    }
}

void TFormInicio::creaBarraNavegacion()
{
    AdvNavBarMas = new TBarraNavegacion(windowTitle(), this);
    AdvNavBarMas->setObjectName(QStringLiteral("AdvNavBarMas"));

    // Makes one panel with a search box and its buttons underneath, and returns the box so that
    // the caller can keep it in its member.
    auto grupo = [this](const char *panel, const QString &titulo, const char *edit,
                        const QString &ayuda, std::initializer_list<const char *> acciones,
                        void (TFormInicio::*buscar)()) {
        QVBoxLayout *v = AdvNavBarMas->AnadeGrupo(QString::fromLatin1(panel), titulo);
        auto *e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(edit));
        e->setPlaceholderText(ayuda);
        e->setClearButtonEnabled(true);
        // Enter starts the search; there is no search while typing, so the database is asked once
        // per text.
        connect(e, &QLineEdit::returnPressed, this, buscar);
        v->addWidget(e);
        for (const char *nombre : acciones) {
            auto *b = new QToolButton;
            // The button takes its text, enabled state and trigger from the action, so a change of
            // permissions reaches it without further code. The name must be in the action table.
            b->setDefaultAction(Accion(QString::fromLatin1(nombre)));
            b->setToolButtonStyle(Qt::ToolButtonTextOnly);
            b->setAutoRaise(true);
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            v->addWidget(b);
        }
        return e;
    };
    AdvEditClienteBuscar =
        grupo("AdvPanelCliente", QStringLiteral("Clientes"), "AdvEditClienteBuscar",
              QStringLiteral("Código, NIF, teléfono o nombre"),
              {"ActionClienteBuscarExtendido", "ActionClienteNuevo"}, &TFormInicio::ClienteBuscar);
    AdvEditPolizaBuscar = grupo("AdvPanelPoliza", QStringLiteral("Pólizas"), "AdvEditPolizaBuscar",
                                QStringLiteral("Código, número o matrícula"), {"ActionPolizaNueva"},
                                &TFormInicio::PolizaBuscar);
    AdvEditReciboBuscar =
        grupo("AdvPanelRecibo", QStringLiteral("Recibos"), "AdvEditReciboBuscar",
              QStringLiteral("Código o número"), {"ActionReciboNuevo"}, &TFormInicio::ReciboBuscar);
    AdvEditSiniestroBuscar = grupo("AdvPanelSiniestro", QStringLiteral("Siniestros"),
                                   "AdvEditSiniestroBuscar", QStringLiteral("Código o número"),
                                   {"ActionSiniestroNuevo"}, &TFormInicio::SiniestroBuscar);
}

void TFormInicio::creaBarraEstado()
{
    QStatusBar *barra = statusBar();
    barra->setObjectName(QStringLiteral("AdvOfficeStatusBarMas"));
    barra->setSizeGripEnabled(false);
    // Minimum widths in pixels of the five panels. The 0 sets no minimum for the last one, which
    // takes the remaining width through its stretch factor.
    const int anchos[5] = {140, 90, 120, 260, 0};
    for (int i = 0; i < 5; ++i) {
        auto *l = new QLabel(barra);
        l->setObjectName(QStringLiteral("Panel%1").arg(i));
        l->setTextFormat(Qt::RichText);
        l->setContentsMargins(8, 1, 8, 1);
        if (anchos[i])
            l->setMinimumWidth(anchos[i]);
        barra->addWidget(l, i == 4 ? 1 : 0);
        m_paneles[i] = l;
    }
    // The holder panel is written once.
    m_paneles[4]->setText(QStringLiteral("<b>Titular</b><br>") + NombreTitular.toHtmlEscaped());
}

// ---------------------------------------------------------------------------------------
// Showing

void TFormInicio::showEvent(QShowEvent *event)
{
    // Show events also arrive when the window is shown again, so m_mostrada lets the start-up work
    // through just once. The zero timer puts it off until this event has been dealt with.
    QMainWindow::showEvent(event);
    if (m_mostrada)
        return;
    m_mostrada = true;
    QTimer::singleShot(0, this, &TFormInicio::primeraVez);
}

// The part of the start-up that needs the window on screen: maximizing, the first task list, the
// clock and the assistant.
void TFormInicio::primeraVez()
{
    QCoreApplication::processEvents();
    if (!isVisible())
        return; // closed before its first turn of the event loop
    // No notice counted yet, so the first check below announces any task already due.
    AvisosMostrados = 0;
    if (!m_dmcur) {
        m_dmcur = new TDMCur(DApp->Base(), this);
        DMCur = m_dmcur;
    }
    // Override cursors are stacked and each call removes one, so the loop goes on until the normal
    // cursor is back.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    showMaximized();
    RefrescaEstado();
    // The task list opens by itself only for a user whose permissions leave its action visible and
    // enabled.
    if (ui::Action *tarea = Accion(QStringLiteral("ActionTarea"));
        tarea && tarea->isVisible() && tarea->isEnabled())
        EjecutaAccion(QStringLiteral("ActionTarea"));
    TImerReloj->start();
    // Called directly so that the first check for due tasks does not wait for the first minute to
    // pass.
    TImerRelojTimer();
    // The action run above may already have closed the splash through ActionListExecute; the
    // second call then does nothing.
    cierraPresentacion();
    QCoreApplication::processEvents();
    // Opened last so that it comes up after the task list. The creator may be missing or return no
    // window, and the program starts without the assistant.
    if (const CreadorVentana crea = CreadorVentanaInicio(QStringLiteral("FormAsistenteAccion"))) {
        if (QWidget *w = crea(*this))
            w->show();
    }
}

void TFormInicio::cierraPresentacion()
{
    if (!m_presentacion)
        return;
    m_presentacion->close();
    m_presentacion->deleteLater();
    // Cleared at once, though the object is deleted later from the event loop, so that later calls
    // find nothing to close.
    m_presentacion = nullptr;
}

void TFormInicio::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The decision depends on the width, so it is taken again at each change of size.
    PliegaNavegador();
}

// ---------------------------------------------------------------------------------------
// Actions

ui::Action *TFormInicio::Accion(const QString &nombre) const
{
    return ActionList->action(nombre);
}

bool TFormInicio::EjecutaAccion(const QString &nombre)
{
    ui::Action *a = Accion(nombre);
    // False both when no action has that name and when the action itself reports that it did not
    // run.
    return a && a->execute();
}

// Takes the same two steps as triggering the action, but directly, so it does not depend on the
// action being enabled or visible.
void TFormInicio::ActionEntregaExecute()
{
    ActionListExecute();
    if (const AbridorAccion abre = AbridorDe(QStringLiteral("ActionEntrega")))
        abre(*this);
}

void TFormInicio::ActionListExecute()
{
    // Comes first so that the databases are open again, if the server allows it, before the opener
    // reads from them.
    reabreSiPendiente();
    // Any new action drops an earlier request to update on exit. ActionActualizarExecute sets the
    // flag after this point, since the opener runs after the common part.
    ActualizarAlSalir = false;
    cierraPresentacion();
    PliegaNavegador();
}

// Can be run again: it first puts every action back to visible and allowed, then restricts each,
// so nothing remains from an earlier pass.
void TFormInicio::AplicaPermisos()
{
    const QList<ui::Action *> acciones = ActionList->actions();
    // Every action visible, grouping actions included; then each one is enabled when the user
    // may open its area and hidden otherwise.
    for (ui::Action *a : acciones) {
        a->applyPermission([](int, int) { return true; });
        a->setVisible(true);
    }
    for (ui::Action *a : acciones) {
        if (!a->isVisible())
            continue;
        const TAccionDef *def = BuscaAccion(a->objectName());
        // A grouping action stands for its menu; any other needs something to run: an action
        // whose window is not part of the program yet stays hidden.
        const bool existe = (def && def->grupo) || bool(AbridorDe(a->objectName()));
        // Area 0 asks for no right. An action with area 35 and a registered opener, for example,
        // is allowed only if TienePermiso(35, 0) holds; without an opener it is refused whatever
        // the user's rights.
        a->applyPermission([existe](int area, int bit) {
            return existe && (area == 0 || TienePermiso(area, bit));
        });
        // Replaces the provisional disabled state given at creation. Refused actions are left to
        // applyPermission.
        if (a->allowed())
            a->setStateEnabled(true);
    }
    // The key of an action hidden for want of its right still answers, with the refusal its
    // other routes give.
    for (QShortcut *s :
         findChildren<QShortcut *>(QStringLiteral("AtajoNoAutorizado"), Qt::FindDirectChildrenOnly))
        delete s;
    // The shortcuts of an earlier pass have just been removed; two on the same key would make it
    // ambiguous and neither would fire. Allowed actions are skipped for the same reason, as they
    // hold their own key, and so are those with no opener, which have nothing to refuse.
    for (ui::Action *a : acciones) {
        if (a->allowed() || a->shortcut().isEmpty() || a->permissions().isEmpty() ||
            !AbridorDe(a->objectName()))
            continue;
        auto *s = new QShortcut(a->shortcut(), this);
        s->setObjectName(QStringLiteral("AtajoNoAutorizado"));
        // The refusal must answer from the same windows as the action's own key would.
        s->setContext(a->shortcutContext());
        connect(s, &QShortcut::activated, this,
                [area = a->permissions().first().area] { AutorizadoAbrir(area); });
    }
    // The "add" entries of the quick-search bar need the right to create.
    const std::pair<const char *, int> nuevas[] = {{"ActionClienteNuevo", kAreaClientes},
                                                   {"ActionPolizaNueva", kAreaPolizas},
                                                   {"ActionReciboNuevo", kAreaRecibos},
                                                   {"ActionSiniestroNuevo", kAreaSiniestros}};
    // Bit 1 is the right to create. This has to come after the loop above, which enabled these
    // entries on bit 0, the right to open, alone.
    for (const auto &[nombre, area] : nuevas)
        Accion(QString::fromLatin1(nombre))->setStateEnabled(TienePermiso(area, 1));
}

void TFormInicio::ActionActualizarExecute()
{
    const QString texto =
        QStringLiteral("Actualizar aplicación\n\nSe va a cerrar la aplicación para proceder "
                       "con la actualización. \n\nCOMPRUEBE QUE NO HAY USUARIOS UTILIZANDO LA "
                       "APLICACIÓN\n\n¿Desea continuar?");
    if (ui::message(ui::Icon::Question, texto, ui::Yes | ui::No, this) == ui::No)
        return;
    // Set before closing because closeEvent clears it again if the user keeps a window open or
    // decides not to leave while jobs are running.
    ActualizarAlSalir = true;
    close();
}

// Runs a task with the databases closed, and opens them again however the task ends. If the
// preparation is refused, the task does not run.
void TFormInicio::EjecutaExclusivo(const std::function<void()> &tarea)
{
    if (!PreparaExclusivo())
        return;
    // A tick during the task would find the databases closed and could try to use them, so the
    // clock rests until they have been reopened.
    TImerReloj->stop();
    // Not reopened here: revisaAvisos opens the table itself when it finds it inactive.
    tAvi->Close();
    struct Reabre
    {
        TFormInicio *f;
        ~Reabre()
        {
            // Thrown from here it would end the program (another workstation may hold the
            // data by now): shown instead.
            try {
                f->ReabreBases();
            } catch (const db::ConnectionLost &) {
                // Nothing of the task is lost: the program connects again by itself.
                TrataExcepcionDeFondo(std::current_exception());
                ui::info(MensajeEsperandoServidor(), f);
            } catch (...) {
                TrataExcepcion(std::current_exception(), f);
            }
            // Restarted even when reopening failed, because the timer is what tries again, once a
            // minute, while the reopening is pending.
            f->TImerReloj->start();
        }
    } reabre{this};
    // An exception from the task still reaches the caller, after the guard above has reopened the
    // databases.
    tarea();
}

void TFormInicio::ActionAyuSoporteRemotoExecute()
{
    if (!ui::confirm(QStringLiteral("Abrir conexión remota, ¿desea continuar?"), this))
        return;
    // Started as an independent process, so it goes on when this application closes.
    QProcess::startDetached(ProgramaSoporteRemoto(), {});
}

void TFormInicio::ActionAyuAcercaExecute()
{
    TFormAcerca acerca(this);
    acerca.RellenaDatos();
    ui::EjecutaModal(acerca);
}

void TFormInicio::expandeYEnfoca(QLineEdit *edit)
{
    // The bar is unfolded before the box takes the focus, since a hidden box cannot receive it.
    // Selecting the text lets the user type a new search over the old one.
    AdvNavBarMas->Expande();
    edit->setFocus();
    edit->selectAll();
}

// ---------------------------------------------------------------------------------------
// Windows

QString TFormInicio::NombreVentana(const QString &entidad, int codigo)
{
    // Entity "Poliza" with code 12 gives "FormPolizaId12". Open record windows are looked up by
    // this name, which is how the same record is kept from opening twice.
    return QStringLiteral("Form") + entidad + QStringLiteral("Id") + QString::number(codigo);
}

bool TFormInicio::ActivaVentanaAbierta(const QString &entidad, int codigo)
{
    return ui::activateMdiChild(MDIArea, NombreVentana(entidad, codigo));
}

// Puts a form in the area, or brings it forward if it is already there. Returns null when the form
// was shown in front of a modal window instead, so callers must not count on a sub-window.
QMdiSubWindow *TFormInicio::MuestraHija(QWidget *form)
{
    if (QMdiSubWindow *s = ui::mdiSubWindowOf(form)) {
        ui::bringToFront(s);
        return s;
    }
    // Opened from a modal window: in front of it, modal too, not behind it in the area.
    form->setAttribute(Qt::WA_DeleteOnClose);
    if (ui::MuestraDelanteDeModal(form))
        return nullptr;
    // A form keeps the size it gave itself (one that gave none, what its layout asks); the
    // sub-window adds its frame around it.
    const QSize tamano = form->testAttribute(Qt::WA_Resized)
                             ? form->size()
                             : form->sizeHint().expandedTo(form->minimumSizeHint());
    form->setAttribute(Qt::WA_DeleteOnClose);
    // The wanted size was read before this line because joining the area can change the size of
    // the form.
    QMdiSubWindow *s = MDIArea->addSubWindow(form);
    s->setAttribute(Qt::WA_DeleteOnClose);
    // A window without an icon of its own reports the application's, so equal keys mean none was
    // set. The transparent picture keeps the application's icon off the sub-window.
    if (form->windowIcon().cacheKey() == QApplication::windowIcon().cacheKey()) {
        QPixmap vacio(16, 16);
        vacio.fill(Qt::transparent);
        s->setWindowIcon(QIcon(vacio));
    }
    // The sub-window goes with its form.
    connect(form, &QObject::destroyed, s, [s] {
        if (!s->property("Cerrando").toBool())
            s->deleteLater();
    });
    // One window fewer can change the count, so the bar is looked at again after each closing.
    connect(s, &QObject::destroyed, this, [this] { PliegaNavegador(); });
    // Shown first so that the frame can be measured below as the difference between both sizes.
    // With a wanted form of 600x400, a sub-window of 512x336 and a form now at 500x300, the frame
    // is 12x36 and the sub-window gets 612x436.
    form->show();
    // Within the area it opens in (the navigation bar open); the frame goes around the form.
    ui::showNewMdiChild(MDIArea, s,
                        [s, form, tamano] { return tamano + (s->size() - form->size()); });
    ui::bringToFront(s);
    return s;
}

void TFormInicio::MuestraExistente(QWidget *form)
{
    if (QMdiSubWindow *s = ui::mdiSubWindowOf(form)) {
        // Also brings a minimized window back. A form outside the area is restored and activated
        // as a window of the desktop.
        s->showNormal();
        ui::bringToFront(s);
    } else {
        form->showNormal();
        form->raise();
        form->activateWindow();
    }
}

// The main window and the progress window are counted even when the latter is hidden, so with
// nothing open the result is 2. That is why callers compare with "> 2" to know whether some other
// window is open.
int TFormInicio::CuentaFormularios() const
{
    int n = 1 + MDIArea->subWindowList().size();
    if (FormMedidor)
        ++n;
    const auto tops = QApplication::topLevelWidgets();
    for (QWidget *w : tops)
        if (w != this && w != FormMedidor && w->isVisible() && qobject_cast<QDialog *>(w))
            ++n;
    return n;
}

// Has three outcomes: put off while jobs run, refused if a window stays open, or accepted.
void TFormInicio::closeEvent(QCloseEvent *event)
{
    // A window's job would be cut under it: the program closes once the jobs have ended,
    // if the user wants so (SalirSiTerminado).
    if (TrabajoEnCurso::Hay()) {
        event->ignore();
        // Asked without waiting: the job goes on under the question, and holds no other
        // workstation while it waits. Asked once: another close brings it up.
        if (m_preguntaSalir) {
            m_preguntaSalir->raise();
            m_preguntaSalir->activateWindow();
            return;
        }
        m_preguntaSalir = ui::messageWithoutWaiting(ui::Icon::Question, textoTrabajos(true),
                                                    ui::Yes | ui::No, this, [this](int r) {
                                                        // A yes only leaves a mark, and the idle handler
                                                        // closes the program when the jobs are done. A no
                                                        // also withdraws a pending update.
                                                        m_salirAlTerminar = r == ui::Yes;
                                                        if (!m_salirAlTerminar)
                                                            ActualizarAlSalir = false;
                                                        // Answered once the jobs have ended: the
                                                        // program closes now.
                                                        SalirSiTerminado();
                                                    });
        return;
    }
    if (!CerrarTodasLasVentanas()) {
        // The user kept a record window open: the program goes on, without the updater.
        ActualizarAlSalir = false;
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

// Names the windows at work. With one job called X the text begins "La ventana «X» está realizando
// un proceso."; with several it uses the plural and joins the names with commas. The parameter
// chooses between a question about leaving and a plain notice.
QString TFormInicio::textoTrabajos(bool salir) const
{
    const QStringList procesos = TrabajoEnCurso::Procesos();
    QStringList citados;
    for (const QString &p : procesos)
        citados << QStringLiteral("«") + p + QStringLiteral("»");
    QString texto =
        citados.size() == 1
            ? QStringLiteral("La ventana %1 está realizando un proceso.").arg(citados.first())
            : QStringLiteral("Las ventanas %1 están realizando procesos.")
                  .arg(citados.join(QStringLiteral(", ")));
    texto += salir ? QStringLiteral("\n\n¿Desea salir de la aplicación cuando termine?")
                   : QStringLiteral("\nPodrá cerrar las ventanas cuando termine.");
    return texto;
}

void TFormInicio::SalirSiTerminado()
{
    // Back in the program's own loop: no job, no modal window, no open menu.
    if (!m_salirAlTerminar || TrabajoEnCurso::Hay() || QApplication::activeModalWidget() ||
        QApplication::activePopupWidget())
        return;
    // Cleared before closing so that the idle handler, which calls this time and again, asks for a
    // single close. If a window then refuses, the user has to ask to leave again.
    m_salirAlTerminar = false;
    // Deferred because this runs inside the idle handler or the answer to the question, and
    // closing windows there would cut under the code still running.
    QTimer::singleShot(0, this, [this] { close(); });
}

// Returns true when all the sub-windows have closed. The answers of top-level windows are not
// counted.
bool TFormInicio::CerrarTodasLasVentanas()
{
    // Closing the window of a job, or its progress box, would cut the job under it.
    if (TrabajoEnCurso::Hay()) {
        ui::messageWithoutWaiting(ui::Icon::Warning, textoTrabajos(false), ui::Ok, this);
        return false;
    }
    const auto tops = QApplication::topLevelWidgets();
    for (auto it = tops.crbegin(); it != tops.crend(); ++it) {
        QWidget *w = *it;
        // Neither the main window nor the shared progress window is closed here; both last as long
        // as the program.
        if (w == this || w == FormMedidor || !w->isVisible())
            continue;
        // Rejecting a modal dialog ends its own loop as a cancel.
        if (auto *dlg = qobject_cast<QDialog *>(w); dlg && dlg->isModal())
            dlg->reject();
        else
            w->close();
    }
    // Listed after the dialogs have gone, because closing them may have changed which sub-windows
    // are open.
    const auto hijas = MDIArea->subWindowList();
    bool todas = true;
    // A refusal does not stop the loop: the other windows are still closed and only the result
    // tells that one remained.
    for (auto it = hijas.crbegin(); it != hijas.crend(); ++it)
        if (!(*it)->close())
            todas = false;
    return todas;
}

void TFormInicio::PliegaNavegador()
{
    // At 1280 pixels or less, a single open window is enough to fold the bar (1 + 1 + 1 = 3, more
    // than 2); at 1281 it is left alone. Nothing here unfolds it again.
    if (width() <= 1280 && CuentaFormularios() > 2)
        AdvNavBarMas->Pliega();
}

// Runs each time the event loop is about to wait, so it has to stay short and must not wait for
// the user.
void TFormInicio::EnReposo()
{
    // The question of "Salir" left open past the jobs no longer speaks of them.
    if (m_preguntaSalir && !TrabajoEnCurso::Hay())
        ui::setMessageText(m_preguntaSalir, QStringLiteral("¿Desea salir de la aplicación?"));
    SalirSiTerminado();
    if (ui::Action *a = Accion(QStringLiteral("ActionVentanaCerrarTodas")))
        a->setStateEnabled(CuentaFormularios() > 2);
    RefrescaTablas();
}

void TFormInicio::RefrescaTablas()
{
    // Every statement reaches the database when it runs: there is no buffer to write.
}

// Closes all the databases for a job that needs them to itself. When it returns false nothing has
// been closed, so there is nothing to reopen.
bool TFormInicio::PreparaExclusivo()
{
    if (!MDIArea->subWindowList().isEmpty()) {
        ui::error(QStringLiteral("Para abrir esta opción, deben estar cerradas todas las "
                                 "ventanas.\nCompruebe que todas las ventanas están cerradas."),
                  this);
        return false;
    }
    // Noted before closing, because ReabreBases needs the same locations and user name later,
    // possibly several attempts later.
    m_ubicacionSeg = DApp->Base().location();
    m_ubicacionTmp = DApp->DBTemp().location();
    m_usuarioSeg = DApp->Base().userName();
    // The accounting module works on these databases, so it is closed before them.
    if (DCnt)
        DCnt->CierraContabilidad();
    BasEmp->close();
    DApp->DBTemp().close();
    DApp->Base().close();
    return true;
}

// Can be called again after a failure: what is already open is skipped and the rest is tried once
// more.
void TFormInicio::ReabreBases()
{
    // Raised before the first opening and lowered only on the last line, so an exception on the
    // way leaves the reopening pending for the next action or tick.
    m_reabrePendiente = true;
    if (!DApp->DBTemp().isOpen())
        DApp->DBTemp().open(m_ubicacionTmp);
    if (!DApp->Base().isOpen()) {
        // The user name has to be in place before the connection is made.
        DApp->Base().setUserName(m_usuarioSeg);
        try {
            DApp->Base().open(m_ubicacionSeg);
        } catch (const db::ConnectionLost &) {
            // The year's books wait on their location too: no window finds them closed.
            if (!BasEmp->isOpen() && !BasEmp->awaitsServer()) {
                try {
                    BasEmp->open(UbicacionEjercicio(m_ubicacionSeg, EjercicioActual,
                                                    EjercicioAbierto.LibrosB));
                } catch (const db::ConnectionLost &) {
                }
            }
            // Passes on the failure of the main database; one raised by the year's books has been
            // absorbed by the inner catch.
            throw;
        }
    }
    // Returns to the year and set of books that were in use before the closing.
    AbreEjercicio(EjercicioActual, EjercicioAbierto.LibrosB);
    if (DCnt)
        (void)DCnt->AbreContabilidad();
    m_reabrePendiente = false;
}

// Does nothing unless a reopening is pending. Connection errors are reported in the background and
// the action goes on; other errors reach the caller.
void TFormInicio::reabreSiPendiente()
{
    if (!m_reabrePendiente)
        return;
    try {
        ReabreBases();
    } catch (const db::ConnectionError &) {
        // Still no server: what the action reads says so, and an action that reads nothing
        // (closing the program) is not held up.
        TrataExcepcionDeFondo(std::current_exception());
    }
}

// ---------------------------------------------------------------------------------------
// Status bar and clock

void TFormInicio::RefrescaEstado()
{
    // Fixed to Spanish so that day and month names match the rest of the text on any system
    // language. It is built once, since the bar is refreshed every minute.
    static const QLocale es(QLocale::Spanish, QLocale::Spain);
    // The panels show rich text, so a name containing "<" or "&" has to be escaped to appear as
    // written.
    m_paneles[0]->setText(QStringLiteral("<b>Usuario</b><br>") + NombreUsuario.toHtmlEscaped());
    m_paneles[1]->setText(MonedaPesetas ? QStringLiteral("<b>Moneda</b><br>Peseta")
                                        : QStringLiteral("<b>Moneda</b><br>Euro"));
    m_paneles[2]->setText(QStringLiteral("<b>Ejercicio contable</b><br>") +
                          QString::number(EjercicioActual));
    m_paneles[3]->setText(QStringLiteral("<b>Hora - Fecha</b><br>") +
                          es.toString(QDateTime::currentDateTime(),
                                      QStringLiteral("HH:mm' - 'dddd', 'dd' de 'MMMM' de 'yyyy")));
}

QString TFormInicio::TextoPanel(int panel) const
{
    // Returns the panel's markup, tags included; a number outside 0 to 4 gives an empty text.
    return panel >= 0 && panel < 5 ? m_paneles[panel]->text() : QString();
}

// Tells the distance between two moments in the largest unit that fits, rounded down, with
// "atrasado" added when the start has passed.
QString TFormInicio::Vence(const QDateTime &inicio, const QDateTime &ahora)
{
    // The sign is dropped here so that the same units serve past and future; the direction is
    // tested again at the end.
    const qint64 s = qAbs(inicio.secsTo(ahora));
    struct Unidad
    {
        qint64 n;
        const char *plural;
        const char *singular;
    };
    // Ordered from largest to smallest, since the first unit that is not zero wins. Ten days are
    // 864000 s: 0 years, then 864000 / 604800 = 1, so the text is "1 semana" and the remaining
    // days are dropped.
    const Unidad unidades[] = {
        {qint64(s / (365.25 * 86400)), " años", "1 año"},
        {s / (7 * 86400), " semanas", "1 semana"},
        {s / 86400, " días", "1 día"},
        {s / 3600, " horas", "1 hora"},
        {s / 60, " minutos", "1 minuto"},
        {s, " segundos", "1 segundo"},
    };
    QString texto;
    for (const Unidad &u : unidades) {
        // Seconds are accepted even at zero, so two equal moments give "0 segundos" and not an
        // empty text. Comparing the plural pointers is how the last row is recognised.
        if (u.n == 0 && u.plural != unidades[5].plural)
            continue;
        texto = u.n == 1 ? QString::fromUtf8(u.singular)
                         : QString::number(u.n) + QString::fromUtf8(u.plural);
        break;
    }
    // A start 45 minutes ago reads "45 minutos atrasado"; one exactly now is not late.
    if (inicio < ahora)
        texto += QStringLiteral(" atrasado");
    return texto;
}

void TFormInicio::calculaVence(db::Dataset &ds)
{
    const db::Field &inicio = ds.FieldByName(QStringLiteral("FechaHoraInicio"));
    // A task without a start time gets an empty text, as there is nothing to measure from.
    ds.FieldByName(QStringLiteral("Vence"))
        .SetAsString(inicio.IsNull() ? QString() : Vence(inicio.AsDateTime(), Ahora()));
}

// The clock is refreshed outside the try block, so the time keeps moving even when the database
// fails.
void TFormInicio::TImerRelojTimer()
{
    RefrescaEstado();
    try {
        // The pending reopening goes first, because the check for notices reads from the database.
        // An exception must not escape into the event loop, so every kind is caught here.
        reabreSiPendiente();
        revisaAvisos();
    } catch (...) {
        TrataExcepcionDeFondo(std::current_exception());
    }
}

// Counts the current user's due tasks and makes the notice window match: it appears when there are
// some, comes forward when there are more and goes when none are left.
void TFormInicio::revisaAvisos()
{
    // A database waiting for its server is let through, unlike one that is simply closed, so that
    // the access below can deal with the connection.
    if (!DApp || (!DApp->Base().isOpen() && !DApp->Base().awaitsServer()))
        return;
    // Keeps the controls from following each intermediate step. Every way out must enable them
    // again, which is why the catch below does so before throwing again.
    tAvi->DisableControls();
    int filas = 0;
    try {
        // The task on which the user stands, or 0, kept so that the refresh does not move the
        // cursor away from it.
        const int actual = tAvi->Active() && !tAvi->IsEmpty()
                               ? tAvi->FieldByName(QStringLiteral("IDTarea")).AsInteger()
                               : 0;
        if (!tAvi->Active()) {
            // The range below is set on the key of this index, so it is chosen before opening.
            tAvi->SetIndexName(QStringLiteral("Alarma"));
            tAvi->Open();
        }
        // Limits the rows to this user, from 1900 up to the present moment. The upper end moves
        // with the clock, so the range is set anew at each check and tasks enter it as their time
        // comes.
        tAvi->SetRange({UsuarioActual, QDateTime(QDate(1900, 1, 1), QTime(0, 0))},
                       {UsuarioActual, Ahora()});
        tAvi->Refresh();
        if (actual)
            tAvi->Locate(QStringLiteral("IDTarea"), actual);
        filas = tAvi->RecordCount();
    } catch (...) {
        tAvi->EnableControls();
        throw;
    }
    tAvi->EnableControls();

    // Looked up by name at each check, so no pointer is kept that could outlive a window the user
    // has closed.
    QWidget *aviso = findChild<QWidget *>(QStringLiteral("FormVenTareaAviso"));
    if (!aviso && filas > 0) {
        if (const CreadorVentana crea = CreadorVentanaInicio(QStringLiteral("FormVenTareaAviso"))) {
            aviso = crea(*this);
            // The name is set here so that the next check finds this window and does not create a
            // second one.
            if (aviso)
                aviso->setObjectName(QStringLiteral("FormVenTareaAviso"));
        }
    }
    // Deleting the sub-window takes the form inside it along; a form outside the area is deleted
    // on its own.
    if (aviso && filas == 0) {
        if (QMdiSubWindow *s = ui::mdiSubWindowOf(aviso))
            delete s;
        else
            delete aviso;
        aviso = nullptr;
    }
    if (filas == AvisosMostrados)
        return;
    // Going from 2 to 3 brings the notice forward, restores a minimized program and beeps. Going
    // from 3 to 1 only records the new count, so finishing tasks does not disturb the user.
    if (filas > AvisosMostrados) {
        if (aviso)
            MuestraExistente(aviso);
        if (isMinimized())
            showNormal();
        QApplication::beep();
    }
    AvisosMostrados = filas;
}

// ---------------------------------------------------------------------------------------
// Fiscal year

namespace {

// The shared progress window of a job that was cut goes away with it: left up, it would show
// a job that no longer runs (it has no button to close it).
template <class F> auto conMedidor(F &&trabajo)
{
    // The bar turns the event loop: the window that asked (the fiscal years' dialog) stays.
    const TrabajoEnCurso enCurso(QApplication::activeModalWidget(), QStringLiteral("Contabilidad"));
    try {
        // Passes on whatever the job returns: nothing when opening a year, a bool when creating
        // one.
        return trabajo();
    } catch (...) {
        if (FormMedidor)
            FormMedidor->hide();
        throw;
    }
}

} // namespace

void TFormInicio::AbreEjercicio(int anio, bool libroB)
{
    // The leading :: calls the free function; without it the name would be looked up in this
    // class. The panel is refreshed afterwards because the year in use may have changed.
    conMedidor([&] { ::AbreEjercicio(DApp->Base(), *BasEmp, anio, libroB, progresoMedidor); });
    RefrescaEstado();
}

// Only creates the year and returns the outcome. It does not open it, so the status bar stays as
// it was.
bool TFormInicio::CreaEjercicio(int anio, int idTipo, bool libroB)
{
    return conMedidor(
        [&] { return ::CreaEjercicio(DApp->Base(), anio, idTipo, libroB, progresoMedidor); });
}

// ---------------------------------------------------------------------------------------
// Currency

namespace {

// The datasets of the three databases whose controls show data now.
std::vector<db::Dataset *> datasetsVisibles(db::Database *emp)
{
    // Plain pointers to datasets owned elsewhere, so the list is meant for immediate use. Those
    // with disabled controls are left out, as they have nothing on screen to repaint.
    std::vector<db::Dataset *> r;
    for (db::Database *base : {&DApp->Base(), &DApp->DBTemp(), emp}) {
        if (!base)
            continue;
        for (db::Dataset *ds : base->datasets())
            if (ds->Active() && !ds->ControlsDisabled())
                r.push_back(ds);
    }
    return r;
}

} // namespace

void TFormInicio::CambiaMoneda()
{
    // Works as a switch between euros and pesetas: the flag changes first because the status bar,
    // the formats and the money handlers follow it.
    MonedaPesetas = !MonedaPesetas;
    RefrescaEstado();
    sys::RegionalFormats &f = sys::formats();
    if (MonedaPesetas) {
        // The global formats are settled before the datasets are refreshed, so the rows are drawn
        // again with the new symbol and decimals: none for pesetas, two for euros.
        f.currencyDecimals = 0;
        f.currencySymbol = QStringLiteral("Pts");
    } else {
        f.currencySymbol = QStringLiteral("€");
        f.currencyDecimals = 2;
    }
    // Amounts on screen are converted, not only relabelled: the money fields take the
    // working currency's handlers, and the datasets show their rows again.
    for (db::Dataset *ds : datasetsVisibles(BasEmp.get())) {
        ::AplicaFormatoMoneda(*ds);
        // A row being edited is not reread, as that could lose what the user has typed; its fields
        // still take the new format.
        if (!ds->Editing())
            ds->Refresh();
    }
}

// Applies the working currency again without switching it, and leaves the global formats alone.
void TFormInicio::AplicaFormatoMoneda()
{
    RefrescaEstado();
    for (db::Dataset *ds : datasetsVisibles(BasEmp.get())) {
        ::AplicaFormatoMoneda(*ds);
        if (!ds->Editing())
            ds->Refresh();
    }
}

// ---------------------------------------------------------------------------------------
// Quick searches

int TFormInicio::BuscaCliente(const QString &texto)
{
    db::Database &base = DApp->Base();
    bool numero = false;
    const int codigo = porCodigo(base, QStringLiteral("Cliente"), texto, &numero);
    if (numero)
        return codigo;
    // At most nine characters are compared, the length of a Spanish NIF.
    if (int c = primerCodigo(base, QStringLiteral("Cliente"), QStringLiteral("Nif"), texto.left(9)))
        return c;
    for (const char *campo : {"Telefono1", "Telefono2", "Movil"})
        if (int c =
                primerCodigo(base, QStringLiteral("Cliente"), QString::fromLatin1(campo), texto))
            return c;
    // The name is compared by its beginning. "gar" gives n = 3 and v = "GAR", which matches
    // "Garrido". As SUBSTR is used and not LIKE, a typed "%" or "_" counts as an ordinary
    // character.
    const QString prefijo = texto.left(77).toUpper();
    const QVariant v =
        base.scalar(QStringLiteral("SELECT Codigo FROM Cliente WHERE "
                                   "SUBSTR(UPPER(Cliente), 1, :n) = :v "
                                   "ORDER BY Codigo"),
                    {{QStringLiteral(":n"), int(prefijo.size())}, {QStringLiteral(":v"), prefijo}});
    return v.isValid() ? v.toInt() : 0;
}

int TFormInicio::BuscaPoliza(const QString &texto)
{
    db::Database &base = DApp->Base();
    bool numero = false;
    // A record code takes precedence over a policy number written with the same digits. A number
    // that is no code goes on to be tried as a policy number and then in MatRef.
    if (int c = porCodigo(base, QStringLiteral("Poliza"), texto, &numero))
        return c;
    if (int c =
            primerCodigo(base, QStringLiteral("Poliza"), QStringLiteral("Poliza"), texto.left(18)))
        return c;
    return primerCodigo(base, QStringLiteral("Poliza"), QStringLiteral("MatRef"), texto.left(10));
}

int TFormInicio::BuscaRecibo(const QString &texto)
{
    db::Database &base = DApp->Base();
    bool numero = false;
    // As with policies, the record code is tried first and a number without a record is then
    // looked for in RecCia.
    if (int c = porCodigo(base, QStringLiteral("Recibo"), texto, &numero))
        return c;
    return primerCodigo(base, QStringLiteral("Recibo"), QStringLiteral("RecCia"), texto.left(18));
}

int TFormInicio::BuscaSiniestro(const QString &texto)
{
    db::Database &base = DApp->Base();
    bool numero = false;
    // The code goes first here too, and SinCia is tried with at most 18 characters of the text.
    if (int c = porCodigo(base, QStringLiteral("Siniestr"), texto, &numero))
        return c;
    return primerCodigo(base, QStringLiteral("Siniestr"), QStringLiteral("SinCia"), texto.left(18));
}

// Common path of the four searches: the finder turns the text into a code and the opener shows
// that record.
void TFormInicio::busca(QLineEdit *edit, const AbridorRegistro &abre,
                        int (TFormInicio::*buscador)(const QString &), const QString &noEncontrado)
{
    // Surrounding blanks are dropped, so a box with only spaces counts as empty and Enter does
    // nothing, not even a message.
    const QString texto = edit->text().trimmed();
    if (texto.isEmpty())
        return;
    const int codigo = (this->*buscador)(texto);
    if (codigo == 0) {
        ui::info(noEncontrado, this);
        return;
    }
    // The opener is empty when no window is registered for the entity; calling it then would
    // throw.
    if (abre)
        abre(codigo);
}

void TFormInicio::ClienteBuscar()
{
    busca(AdvEditClienteBuscar, AbridorRegistroDe(QStringLiteral("GestionCliente")),
          &TFormInicio::BuscaCliente, QStringLiteral("No se ha encontrado ningún cliente."));
}

void TFormInicio::PolizaBuscar()
{
    busca(AdvEditPolizaBuscar, AbridorRegistroDe(QStringLiteral("Poliza")),
          &TFormInicio::BuscaPoliza, QStringLiteral("No se ha encontrado ninguna póliza."));
}

void TFormInicio::ReciboBuscar()
{
    busca(AdvEditReciboBuscar, AbridorRegistroDe(QStringLiteral("Recibo")),
          &TFormInicio::BuscaRecibo, QStringLiteral("No se ha encontrado ningún recibo."));
}

void TFormInicio::SiniestroBuscar()
{
    // Every claim opened by code outside the claim list opens modally.
    busca(AdvEditSiniestroBuscar, AbridorRegistroModalDe(QStringLiteral("Siniestro")),
          &TFormInicio::BuscaSiniestro, QStringLiteral("No se ha encontrado ningún siniestro."));
}
