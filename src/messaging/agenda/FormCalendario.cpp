/*
 * Shows the current user's tasks in a five-day planner beside a month calendar, and lets them be
 * created, opened, deleted, printed or finished in bulk. Actualizar is the centre: it narrows
 * tTarea by user, state and days, and cargaElementos turns the rows into planner items keyed by
 * IDTarea. In the other direction, the planner's selected key goes through enTarea, which puts the
 * tTarea cursor on that row before a handler reads its fields. The cursor is shared state that a
 * reload moves, so a handler has to locate its task again first.
 */
#include "messaging/agenda/FormCalendario.h"

#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Ayuda.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Permisos.h"
#include "core/Registros.h"
#include "messaging/agenda/AccionesTarea.h"
#include "messaging/agenda/FormDlgTarea.h"
#include "messaging/agenda/QRTarea.h"
#include "messaging/agenda/Tarea.h"
#include "platform/db/Table.h"
#include "platform/ui/Action.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/HourglassGuard.h"
#include "platform/ui/MdiHelpers.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Planificador.h"
#include "ui/CamposRegistro.h"
#include "ui/FormImprimir.h"
#include "ui/FormRegistro.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

// The window deletes itself on closing; a QPointer then turns null by itself, so no dangling
// address is left for the next opening.
QPointer<TFormCalendario> FormCalendario;

namespace {

using namespace campos;

// Used both for the planner's columns and for the date range read from the table, which have to
// agree. The days are consecutive from the first one shown, weekends included.
constexpr int kDias = 5;

QString nombreUsuario(int codigo)
{
    return LeeTexto(QStringLiteral("Usuario"), QStringLiteral("Codigo"), codigo,
                    QStringLiteral("Nombre"));
}

// The planner's notes of a task: the client, then the linked record's number and risk.
QString notaTarea(const db::Dataset &t)
{
    // This runs for every row loaded, with one lookup for the client and another for a linked
    // record, so its cost grows with the number of tasks on screen.
    QString nota = LeeTexto(QStringLiteral("Cliente"), QStringLiteral("Codigo"),
                            entero(t, "IDCliente"), QStringLiteral("Cliente"));
    const int enlace = entero(t, "IDEnlace");
    if (enlace >= TareaPoliza && enlace <= TareaSiniestro) {
        // The empty first word lets the link code index the array directly, without the minus one
        // that kRelacionados needs. For link 2 and number 1050 the note reads as the client's
        // name, " Recibo 1050 " and the risk.
        static const char *const palabras[] = {"", " Póliza ", " Recibo ", " Siniestro "};
        const DatosEnlaceTarea d = LeeEnlaceTarea(enlace, entero(t, "ID"));
        nota += QString::fromUtf8(palabras[enlace]) + d.numero + QLatin1Char(' ') + d.riesgo;
    }
    return nota.left(255);
}

RegistroAccion regAccion("ActionTarea", [](TAnfitrion &f) {
    f.AbreUnica(FormCalendario, [] { return new TFormCalendario; });
});

} // namespace

TFormCalendario::TFormCalendario(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormCalendario"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1200, 720);
    tTarea = std::make_unique<db::Table>(&DApp->Base(), QStringLiteral("tblTarea"));
    // This window just reads through tTarea. Changes are made elsewhere, by the task dialog,
    // BorraRegistros and the global PonerTareasTerminadas, and are picked up by a reload.
    tTarea->SetLockRecords(false);
    // The range set in Actualizar holds values for FechaHoraInicio, so this index must be chosen
    // before the first call.
    tTarea->SetIndexName(QStringLiteral("FechaHoraInicio"));
    construye();
    // Everything from here on needs the widgets made by construye, and Actualizar needs the state
    // and first day set before it builds its filter and range.
    ComboBoxEstado->setCurrentIndex(0);
    Planner->setDias(kDias);
    Planner->setMinutosFranja(30);
    Planner->setFormatoCabecera(QStringLiteral("dddd dd/MM"));
    Planner->setPrimerDia(QDate::currentDate());
    Calendario->setSelectedDate(QDate::currentDate());
    PonTitulo();
    Actualizar();
    Planner->muestraHora(8);
    // Coming back to this window reloads the tasks, so changes made in other windows show up. The
    // signal passes null when no sub-window is active, hence the test on s.
    if (AnfitrionActual() && AnfitrionActual()->AreaMDI())
        connect(AnfitrionActual()->AreaMDI(), &QMdiArea::subWindowActivated, this,
                [this](QMdiSubWindow *s) {
                    if (s && s == ui::mdiSubWindowOf(this))
                        Actualizar();
                });
}

TFormCalendario::~TFormCalendario()
{
    if (tTarea && tTarea->Active())
        tTarea->Close();
}

void TFormCalendario::construye()
{
    // Creates one action, stores it in the member passed by reference and ties it to a slot. The
    // text is read as UTF-8 for captions such as "Gesti&ón cliente"; the object name is plain
    // ASCII.
    auto accion = [this](ui::Action *&a, const char *nombre, const char *texto,
                         void (TFormCalendario::*slot)()) {
        a = new ui::Action(QString::fromUtf8(texto), this);
        a->setObjectName(QString::fromLatin1(nombre));
        connect(a, &QAction::triggered, this, slot);
    };
    accion(ActionNueva, "ActionNueva", "&Nueva", &TFormCalendario::Nueva);
    ActionNueva->setToolTip(QStringLiteral("Alta nueva tarea"));
    accion(ActionAbrir, "ActionAbrir", "&Abrir", &TFormCalendario::Abrir);
    accion(ActionEliminar, "ActionEliminar", "Eliminar", &TFormCalendario::Eliminar);
    accion(ActionActualizar, "ActionActualizar", "Actuali&zar", &TFormCalendario::Actualizar);
    accion(ActionImprimir, "ActionImprimir", "&Imprimir", &TFormCalendario::Imprimir);
    accion(ActionCliente, "ActionCliente", "C&liente", &TFormCalendario::AbreCliente);
    accion(ActionGestionCliente, "ActionGestionCliente", "Gesti&ón cliente",
           &TFormCalendario::AbreGestionCliente);
    accion(ActionRelacionado, "ActionRelacionado", "&Póliza", &TFormCalendario::AbreRelacionado);
    accion(ActionTerminadas, "ActionTerminadas", "Poner tareas terminadas",
           &TFormCalendario::PonerTareasTerminadas);
    // This must come before the toolbar and the menus are filled, since both take ActionAyuda and
    // the toolbar takes ActionCerrar too.
    AccionesCerrarAyuda(this, QStringLiteral("Ayuda"), QStringLiteral("calendario"), ActionCerrar,
                        ActionAyuda);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(2, 2, 2, 2);
    BarraHerramientas = new ui::WrappingToolBar(this);
    BarraHerramientas->setToolButtonStyle(Qt::ToolButtonTextOnly);
    BarraHerramientas->addAction(ActionNueva);
    BarraHerramientas->addAction(ActionActualizar);
    BarraHerramientas->addAction(ActionImprimir);
    auto *acceso = new QMenu(this);
    acceso->addAction(ActionTerminadas);
    // This action does nothing by itself; it carries the drop-down menu with the bulk finishing of
    // tasks.
    auto *accesoDirecto = new QAction(QStringLiteral("Acceso &directo"), this);
    accesoDirecto->setObjectName(QStringLiteral("ActionAccesoDirecto"));
    accesoDirecto->setMenu(acceso);
    BarraHerramientas->addAction(accesoDirecto);
    BarraHerramientas->addAction(ActionCerrar);
    BarraHerramientas->addAction(ActionAyuda);
    v->addWidget(BarraHerramientas);

    auto *h = new QHBoxLayout;
    v->addLayout(h, 1);
    Planner = new ui::Planificador(this);
    h->addWidget(Planner, 1);
    auto *derecha = new QVBoxLayout;
    Calendario = new QCalendarWidget(this);
    Calendario->setObjectName(QStringLiteral("Calendario"));
    Calendario->setLocale(QLocale(QLocale::Spanish, QLocale::Spain));
    Calendario->setFirstDayOfWeek(Qt::Monday);
    Calendario->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    Calendario->setMaximumWidth(280);
    derecha->addWidget(Calendario);
    auto *estado = new QGroupBox(QStringLiteral("Estado"), this);
    auto *ve = new QVBoxLayout(estado);
    ComboBoxEstado = new QComboBox(estado);
    ComboBoxEstado->setObjectName(QStringLiteral("ComboBoxEstado"));
    ComboBoxEstado->addItems(
        {QStringLiteral("Todas"), QStringLiteral("Pendientes"), QStringLiteral("Terminadas")});
    ve->addWidget(ComboBoxEstado);
    derecha->addWidget(estado);
    derecha->addStretch();
    h->addLayout(derecha);

    // Two menus, one for a right click on a task and one for empty space. They share their actions
    // with the toolbar, so enabling or hiding an action takes effect wherever it appears.
    pmElemento = new QMenu(this);
    pmElemento->addActions({ActionNueva, ActionAbrir, ActionEliminar, ActionActualizar,
                            ActionImprimir, ActionCliente, ActionGestionCliente, ActionRelacionado,
                            ActionAyuda});
    pmVacio = new QMenu(this);
    pmVacio->addActions({ActionNueva, ActionActualizar, ActionImprimir, ActionAyuda});

    // activated is sent when the user picks an entry, not when code sets the index, so the
    // constructor's setCurrentIndex does not start a load too early.
    connect(ComboBoxEstado, &QComboBox::activated, this, [this] { Actualizar(); });
    connect(Calendario, &QCalendarWidget::clicked, this, &TFormCalendario::MuestraDia);
    // The planner can change its days by itself, and calendar, title and tasks have to follow.
    // Setting the selected date in code does not emit clicked, so this does not run back into
    // MuestraDia.
    connect(Planner, &ui::Planificador::diasCambiados, this, [this](const QDate &dia) {
        Calendario->setSelectedDate(dia);
        PonTitulo();
        Actualizar();
    });
    connect(Planner, &ui::Planificador::elementoActivado, this, [this] { Abrir(); });
    // The client and related entries depend on the task under the menu, so they are brought up to
    // date before it opens.
    connect(Planner, &ui::Planificador::menuElemento, this, [this](qint64, const QPoint &p) {
        PreparaMenuElemento();
        pmElemento->popup(p);
    });
    connect(Planner, &ui::Planificador::menuVacio, this,
            [this](const QDateTime &, const QPoint &p) { pmVacio->popup(p); });
    connect(Planner, &ui::Planificador::seleccionCambiada, this, [this] { PreparaMenuElemento(); });
}

void TFormCalendario::PonTitulo()
{
    static const QLocale es(QLocale::Spanish, QLocale::Spain);
    // The quotes in the pattern keep the "d" of "de" from being read as a day field. For 5 March
    // 2024 the date part is "martes, 05 de marzo de 2024".
    setWindowTitle(
        QLatin1Char(' ') + NombreUsuario + QStringLiteral(" - ") +
        es.toString(Planner->primerDia(), QStringLiteral("dddd, dd' de 'MMMM' de 'yyyy")));
}

void TFormCalendario::MuestraDia(const QDate &dia)
{
    // The day clicked becomes the first column. It has to be set before the other two calls, as
    // both read primerDia.
    Planner->setPrimerDia(dia);
    PonTitulo();
    Actualizar();
}

QString TFormCalendario::Condicion() const
{
    const QString u = QString::number(UsuarioActual);
    // The parentheses are needed because AND binds tighter than OR: without them the state would
    // restrict just the IDUsuario1 half. User 7 with "Pendientes" gives "(IDUsuario = 7 OR
    // IDUsuario1 = 7) AND Estado = 'P'".
    QString c = QStringLiteral("(IDUsuario = ") + u + QStringLiteral(" OR IDUsuario1 = ") + u +
                QStringLiteral(") ");
    // The indexes follow the order of the combo's entries in construye: 1 is "Pendientes", 2 is
    // "Terminadas", and 0, "Todas", adds no condition.
    if (ComboBoxEstado->currentIndex() == 1)
        c += QStringLiteral("AND Estado = 'P'");
    else if (ComboBoxEstado->currentIndex() == 2)
        c += QStringLiteral("AND Estado = 'T'");
    return c.trimmed();
}

void TFormCalendario::Actualizar()
{
    ui::guarded(this, [&] {
        const QDate dia = Planner->primerDia();
        // Filter and range are set before the table is opened or refreshed, so the rows read
        // already match them. With 4 March as first day, the range runs from 4 March 00:00:00 to 8
        // March 23:59:59, and a task is placed by its start.
        tTarea->SetFilter(Condicion());
        tTarea->SetFiltered(true);
        // The days shown, from the first one's midnight to the last one's end.
        tTarea->SetRange({QDateTime(dia, QTime(0, 0))},
                         {QDateTime(dia.addDays(kDias), QTime(0, 0)).addSecs(-1)});
        if (!tTarea->Active())
            tTarea->Open();
        else
            tTarea->Refresh();
        cargaElementos();
    });
    // Loading leaves the cursor past the last row and the selected task may have gone, so the
    // actions are worked out again from the planner's selection.
    PreparaMenuElemento();
}

void TFormCalendario::cargaElementos()
{
    // The list is built in full and handed over in one call, replacing the earlier items instead
    // of merging with them.
    QList<ui::ElementoPlanificador> l;
    for (tTarea->First(); !tTarea->Eof(); tTarea->Next()) {
        ui::ElementoPlanificador e;
        // This key is what seleccionado gives back later, and so the one link between a planner
        // item and its row.
        e.clave = entero(*tTarea, "IDTarea");
        e.inicio = campo(*tTarea, "FechaHoraInicio").AsDateTime();
        e.fin = campo(*tTarea, "FechaHoraFin").AsDateTime();
        const QString estado = texto(*tTarea, "Estado");
        // The cut applies to the whole caption, so with a long task name it is the state in
        // brackets that gets lost first.
        e.asunto = (texto(*tTarea, "Tarea") + QStringLiteral(" (") + NombreEstadoTarea(estado) +
                    QLatin1Char(')'))
                       .left(93);
        e.notas = notaTarea(*tTarea);
        // Someone else's task: silver caption; a finished one: silver body.
        if (entero(*tTarea, "IDUsuario1") != UsuarioActual)
            e.colorTitulo = QColor(Qt::lightGray);
        e.colorFondo = estado == QLatin1String("T") ? QColor(0xc0, 0xc0, 0xc0) : QColor(Qt::white);
        l << e;
    }
    Planner->setElementos(l);
}

int TFormCalendario::TareaSeleccionada() const
{
    // The keys come from the integer IDTarea, so narrowing back to int loses nothing. The callers
    // take 0 as no task selected.
    return int(Planner->seleccionado());
}

void TFormCalendario::PreparaMenuElemento()
{
    // Besides answering, enTarea puts the cursor on the selected row, which the entero calls below
    // rely on. Without a task both codes are passed as 0, which hides the client and related
    // entries.
    const bool hay = enTarea();
    ActionAbrir->setEnabled(hay);
    ActionEliminar->setEnabled(hay);
    PreparaAccionesTarea(hay ? entero(*tTarea, "IDCliente") : 0,
                         hay ? entero(*tTarea, "IDEnlace") : 0, ActionCliente, ActionGestionCliente,
                         ActionRelacionado);
}

void TFormCalendario::Nueva()
{
    // Client 0 starts a task without a client. The reload follows whether or not a task was
    // created.
    ui::guarded(this, [] { NuevaTareaCliente(0); });
    Actualizar();
}

void TFormCalendario::Abrir()
{
    // The dialog needs no more than the id, so the row is not located here. The reload comes after
    // the dialog, since the task may have changed its day, state or user.
    if (const int id = TareaSeleccionada()) {
        ui::guarded(this, [id] { AbreTarea(id); });
        Actualizar();
    }
}

void TFormCalendario::Eliminar()
{
    const int id = TareaSeleccionada();
    // With no selection, or with a task no longer found in the table, there is nothing to delete.
    // Past this point the cursor is on the task.
    if (!enTarea())
        return;
    // Name and owner are copied out before a message box appears, because a reload would move the
    // cursor. The deletion likewise goes by id and not by the current row.
    const QString tarea = texto(*tTarea, "Tarea");
    const int dueno = entero(*tTarea, "IDUsuario");
    // Deleting is reserved to the user in IDUsuario, whereas the silver caption in the planner
    // goes by IDUsuario1. A task assigned to the current user by someone else is thus listed
    // normally but refused here.
    if (dueno != UsuarioActual) {
        ui::error(QStringLiteral("Tarea '") + tarea + QStringLiteral("' pertenece al usuario '") +
                      nombreUsuario(dueno) + QStringLiteral("'. Sólo él puede eliminada."),
                  this);
        return;
    }
    if (!ui::confirm(QStringLiteral("Se va a eliminar tarea '") + tarea +
                         QStringLiteral("'. ¿Continuar?"),
                     this))
        return;
    ui::guarded(this, [&] {
        DApp->BorraRegistros(QStringLiteral("tblTarea"), QStringLiteral("IDTarea"), id);
    });
    Actualizar();
}

void TFormCalendario::Imprimir()
{
    // Every task of the first day shown, whoever it belongs to.
    const QDateTime ahora = QDateTime::currentDateTime();
    // The day travels inside ClaseTarListado, and the planner's state choice is not passed on, so
    // the listing does not follow ComboBoxEstado.
    TFormImprimir::CreateFiltro(this, ahora, ahora, QString(), QString(),
                                {ClaseTarListado(Planner->primerDia())}, nullptr);
}

bool TFormCalendario::enTarea()
{
    const int id = TareaSeleccionada();
    // The order of the tests matters: no search is made without a key or on a closed table. A
    // successful Locate leaves the cursor on the task, so callers may read its fields straight
    // away.
    return id != 0 && tTarea->Active() && tTarea->Locate(QStringLiteral("IDTarea"), id);
}

void TFormCalendario::AbreRelacionado()
{
    // The link kind and record code are read as plain numbers before the call, so a later move of
    // the cursor does not affect the window being opened.
    if (enTarea())
        AbreRelacionadoTarea(this, entero(*tTarea, "IDEnlace"), entero(*tTarea, "ID"));
}

void TFormCalendario::AbreCliente()
{
    // A task without a client passes 0, which AbreClienteTarea turns into no action.
    if (enTarea())
        AbreClienteTarea(this, entero(*tTarea, "IDCliente"));
}

void TFormCalendario::AbreGestionCliente()
{
    if (enTarea())
        AbreGestionClienteTarea(this, entero(*tTarea, "IDCliente"));
}

void TFormCalendario::PonerTareasTerminadas()
{
    // The dialog lives on the stack and owns its widgets, so fecha can still be read after it
    // closes but not once this method has returned.
    QDialog d(this);
    d.setObjectName(QStringLiteral("FormPonerTerminadas"));
    d.setWindowTitle(QStringLiteral("Poner tareas finalizadas"));
    auto *v = new QVBoxLayout(&d);
    auto *instruccion = new QLabel(QStringLiteral("Poner termiandas mis tareas pendientes"), &d);
    QFont f = instruccion->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    instruccion->setFont(f);
    v->addWidget(instruccion);
    v->addWidget(new QLabel(QStringLiteral("Hasta fecha"), &d));
    // The proposed limit is the day selected in the calendar, which follows the first day shown
    // when the planner moves.
    auto *fecha = new QDateEdit(Calendario->selectedDate(), &d);
    fecha->setObjectName(QStringLiteral("DateEditHasta"));
    fecha->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    fecha->setCalendarPopup(true);
    v->addWidget(fecha);
    auto *detalle = new QLabel(
        QStringLiteral("Esta opción pone terminadas y quita alarma, a todas las tareas del "
                       "usuario que están pendientes hasta la fecha que especifique."),
        &d);
    detalle->setWordWrap(true);
    detalle->setVisible(false);
    auto *expande = new QPushButton(QStringLiteral("Mostrar detalle"), &d);
    expande->setFlat(true);
    // The button's caption is chosen after the visibility has been switched, so it names what the
    // next click will do.
    connect(expande, &QPushButton::clicked, &d, [detalle, expande] {
        detalle->setVisible(!detalle->isVisible());
        expande->setText(detalle->isVisible() ? QStringLiteral("Ocultar detalle")
                                              : QStringLiteral("Mostrar detalle"));
    });
    auto *botones = new QHBoxLayout;
    auto *si = new QPushButton(QStringLiteral("Sí"), &d);
    si->setObjectName(QStringLiteral("ButtonSi"));
    auto *no = new QPushButton(QStringLiteral("No"), &d);
    no->setObjectName(QStringLiteral("ButtonNo"));
    botones->addWidget(expande);
    botones->addStretch();
    botones->addWidget(si);
    botones->addWidget(no);
    v->addLayout(botones);
    v->addWidget(detalle);
    auto *pie = new QLabel(QStringLiteral("Utilice esta opción con precaución."), &d);
    pie->setObjectName(QStringLiteral("LabelPie"));
    v->addWidget(pie);
    connect(si, &QPushButton::clicked, &d, &QDialog::accept);
    connect(no, &QPushButton::clicked, &d, &QDialog::reject);
    if (ui::EjecutaModal(d) != QDialog::Accepted)
        return;
    // The leading :: picks the global function; without it the name would resolve to this method,
    // which takes no arguments. The hourglass ends with the lambda, before any message is shown.
    const bool hecho = ui::guarded(this, [&] {
        ui::HourglassGuard reloj;
        ::PonerTareasTerminadas(UsuarioActual, fecha->date());
    });
    // The planner is reloaded even when the update failed, while the closing message is kept for
    // success.
    Actualizar();
    if (hecho)
        ui::info(QStringLiteral("Proceso finalizado."), this);
}
