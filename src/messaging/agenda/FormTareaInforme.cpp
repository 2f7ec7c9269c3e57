/*
 * Shows the tasks that meet the chosen conditions in a grid, from which they can be opened,
 * printed or exported. AplicarFiltro gathers the SQL conditions of the filter frames in
 * m_condiciones, and abreLista joins them with kBase and m_orden into the statement of qTarea.
 * Ordena changes only m_orden and runs the same conditions again. The signals of dsTarea drive
 * habilita and filaActual, which keep the actions in step with whether the list is open and with
 * the row the grid stands on.
 */
#include "messaging/agenda/FormTareaInforme.h"

#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Ayuda.h"
#include "core/DApp.h"
#include "core/Permisos.h"
#include "core/Rejilla.h"
#include "messaging/agenda/AccionesTarea.h"
#include "messaging/agenda/FormDlgTarea.h"
#include "messaging/agenda/QRTarea.h"
#include "messaging/agenda/Tarea.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/report/DatasetRows.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/HourglassGuard.h"
#include "platform/ui/MdiHelpers.h"
#include "ui/CamposRegistro.h"
#include "ui/FormImprimir.h"
#include "ui/FormRegistro.h"
#include "ui/FrameComboBoxVer.h"
#include "ui/FrameMultiSelVer.h"
#include "ui/FramePeriodoVer.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

using namespace campos;

// The last entry has to stay a join with its ON clause, because abreLista appends the conditions
// to it. The aliases mas, cli, usua and usuc are used by the filter frames and by columnaOrden, so
// they must change together. The left join keeps tasks without a client, while the inner joins
// drop a task whose assigned or owner user does not exist.
const QStringList kBase{
    QStringLiteral("SELECT mas.IDTarea, mas.Tarea, mas.FechaHoraInicio, mas.FechaHoraFin,"),
    QStringLiteral("mas.IDCliente, mas.Estado, mas.IDEnlace, mas.ID,"),
    QStringLiteral("usua.Nombre as UsuarioAsignado,"),
    QStringLiteral("usuc.Nombre as UsuarioCreado,"),
    QStringLiteral("cli.Cliente"),
    QStringLiteral("FROM tblTarea mas"),
    QStringLiteral("LEFT OUTER JOIN Cliente cli ON cli.Codigo = mas.IDCliente"),
    QStringLiteral("INNER JOIN Usuario usua ON usua.Codigo = mas.IDUsuario1"),
    QStringLiteral("INNER JOIN Usuario usuc ON usuc.Codigo = mas.IDUsuario")};

// The statement's column of each grid column (the display names order by their codes).
QString columnaOrden(const QString &campo)
{
    // EstadoNombre and EnlaceNombre are calculated fields that the statement does not know, so
    // they need an entry here, as do columns of other tables. The rest falls through to the task's
    // own columns: FechaHoraFin becomes mas.FechaHoraFin. A new grid column that is not in
    // tblTarea needs an entry too.
    static const QHash<QString, QString> h{
        {QStringLiteral("EstadoNombre"), QStringLiteral("mas.Estado")},
        {QStringLiteral("EnlaceNombre"), QStringLiteral("mas.IDEnlace")},
        {QStringLiteral("UsuarioAsignado"), QStringLiteral("usua.Nombre")},
        {QStringLiteral("UsuarioCreado"), QStringLiteral("usuc.Nombre")},
        {QStringLiteral("Cliente"), QStringLiteral("cli.Cliente")}};
    return h.value(campo, QStringLiteral("mas.") + campo);
}

// Ties the action name to a function that makes a new window and hands it to the host; no other
// code here creates the window.
RegistroAccion regAccion("ActionInfTarea",
                         [](TAnfitrion &f) { f.MuestraHija(new TFormTareaInforme); });

} // namespace

TFormTareaInforme::TFormTareaInforme(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormTareaInforme"));
    setWindowTitle(QStringLiteral("Informe tareas"));
    // Closing the window deletes it, and with it the query; the destructor closes the query while
    // it still exists.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1300, 720);
    // Kept in a member so that Exportar asks for the file name through whatever function is set
    // here.
    PideArchivo = PideArchivoCsv;
    qTarea = std::make_unique<db::Query>(&DApp->Base());
    // The two calculated fields turn the codes into the names shown in the grid. They are worked
    // out for each row from Estado and IDEnlace, so kBase must go on selecting both columns.
    qTarea->AddCalcField({QStringLiteral("EstadoNombre"), db::FieldType::String, 16});
    qTarea->AddCalcField({QStringLiteral("EnlaceNombre"), db::FieldType::String, 12});
    qTarea->OnCalcFields = [](db::Dataset &ds) {
        campo(ds, "EstadoNombre").SetAsString(NombreEstadoTarea(texto(ds, "Estado")));
        campo(ds, "EnlaceNombre").SetAsString(NombreEnlaceTarea(entero(ds, "IDEnlace")));
    };
    // Set after every opening because the list is opened anew for each filter and each sort.
    qTarea->AfterOpen = [](db::Dataset &ds) {
        for (const char *c : {"FechaHoraInicio", "FechaHoraFin"})
            campo(ds, c).SetDisplayFormat(QStringLiteral("dd/mm/yyyy hh:nn"));
    };
    dsTarea = new db::DataSource(qTarea.get(), this);
    construye();
    // Needs the actions made by construye. The query is still closed, so the window starts with
    // the list actions disabled.
    habilita();
}

TFormTareaInforme::~TFormTareaInforme()
{
    if (qTarea && qTarea->Active())
        qTarea->Close();
}

void TFormTareaInforme::construye()
{
    // Creates an action and stores it in the member passed by reference. An empty hint leaves Qt's
    // default tooltip, taken from the text, and a null slot leaves the connection to the caller.
    auto accion = [this](ui::Action *&a, const char *nombre, const char *texto, const char *pista,
                         void (TFormTareaInforme::*slot)()) {
        a = new ui::Action(QString::fromUtf8(texto), this);
        a->setObjectName(QString::fromLatin1(nombre));
        if (*pista)
            a->setToolTip(QString::fromUtf8(pista));
        if (slot)
            connect(a, &QAction::triggered, this, slot);
    };
    accion(ActionFiltro, "ActionFiltro", "Aplicar &filtro", "", nullptr);
    // AplicarFiltro returns a bool and so does not fit the slot type of the helper; the lambda
    // drops the result.
    connect(ActionFiltro, &QAction::triggered, this, [this] { AplicarFiltro(); });
    accion(ActionQuitar, "ActionQuitar", "&Quitar filtro", "", &TFormTareaInforme::QuitarFiltro);
    accion(ActionAbrir, "ActionAbrir", "&Abrir", "Abrir tarea", &TFormTareaInforme::Abrir);
    accion(ActionImprimir, "ActionImprimir", "&Imprimir", "Imprimir informe tareas",
           &TFormTareaInforme::Imprimir);
    accion(ActionExportar, "ActionExportar", "Exportar", "Exportar tareas a fichero",
           &TFormTareaInforme::Exportar);
    accion(ActionCliente, "ActionCliente", "C&liente", "", &TFormTareaInforme::AbreCliente);
    accion(ActionGestionCliente, "ActionGestionCliente", "Gesti&ón cliente", "",
           &TFormTareaInforme::AbreGestionCliente);
    accion(ActionRelacionado, "ActionRelacionado", "Relacionado", "",
           &TFormTareaInforme::AbreRelacionado);
    AccionesCerrarAyuda(this, QStringLiteral("F1 Ayuda"), QStringLiteral("informe-tareas"),
                        ActionCerrar, ActionAyuda);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(2, 2, 2, 2);
    BarraHerramientas = new ui::WrappingToolBar(this);
    BarraHerramientas->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction *a :
         {ActionFiltro, ActionQuitar, ActionAbrir, ActionImprimir, ActionExportar, ActionCliente,
          ActionGestionCliente, ActionRelacionado, ActionCerrar, ActionAyuda})
        BarraHerramientas->addAction(a);
    v->addWidget(BarraHerramientas);

    auto *h = new QHBoxLayout;
    v->addLayout(h, 1);
    auto *criterios = new QGroupBox(QStringLiteral("&1 Elija las condiciones"), this);
    auto *vc = new QVBoxLayout(criterios);
    PanelCriterios = new QScrollArea(criterios);
    PanelCriterios->setWidgetResizable(true);
    PanelCriterios->setFrameShape(QFrame::NoFrame);
    auto *interior = new QWidget;
    auto *vi = new QVBoxLayout(interior);
    FrameUsuario = new TFrameMultiSelVer(interior);
    FrameUsuario->setObjectName(QStringLiteral("FrameUsuario"));
    // The last argument is the column the frame builds its condition on, written with the alias
    // from kBase because the condition goes into that statement as it is.
    FrameUsuario->Configura(QStringLiteral("Usuario/s asignado/s"), QStringLiteral("Usuario"),
                            QStringLiteral("Codigo"), QStringLiteral("Nombre"),
                            QStringLiteral("mas.IDUsuario1"));
    FramePeriodo = new TFramePeriodoVer(interior);
    FramePeriodo->setObjectName(QStringLiteral("FramePeriodo"));
    FramePeriodo->Configura(QStringLiteral("Fecha inicio"), QStringLiteral("mas.FechaHoraInicio"),
                            TFramePeriodoVer::Alta, true);
    FrameEstado = new TFrameComboBoxVer(interior);
    FrameEstado->setObjectName(QStringLiteral("FrameEstado"));
    FrameEstado->Configura(
        QStringLiteral("Estado"), QStringLiteral("mas.Estado"),
        {QStringLiteral("0=(Todos)"), QStringLiteral("P=Pendiente"), QStringLiteral("T=Terminada")},
        QStringLiteral("(Todos)"));
    FrameCliente = new TFrameMultiSelVer(interior);
    FrameCliente->setObjectName(QStringLiteral("FrameCliente"));
    FrameCliente->Configura(QStringLiteral("Cliente/s"), QStringLiteral("Cliente"),
                            QStringLiteral("Codigo"), QStringLiteral("Cliente"),
                            QStringLiteral("mas.IDCliente"));
    FrameEnlace = new TFrameComboBoxVer(interior);
    FrameEnlace->setObjectName(QStringLiteral("FrameEnlace"));
    FrameEnlace->Configura(QStringLiteral("Tareas relacionadas"), QStringLiteral("mas.IDEnlace"),
                           {QStringLiteral("0=(Todos)"), QStringLiteral("1=Pólizas"),
                            QStringLiteral("2=Recibos"), QStringLiteral("3=Siniestros")},
                           QStringLiteral("(Todos)"));
    for (QWidget *w : std::initializer_list<QWidget *>{FrameUsuario, FramePeriodo, FrameEstado,
                                                       FrameCliente, FrameEnlace})
        vi->addWidget(w);
    vi->addStretch();
    // The scroll area takes ownership of the panel, which was made without a parent. It is handed
    // over once its layout is complete.
    PanelCriterios->setWidget(interior);
    vc->addWidget(PanelCriterios);
    criterios->setFixedWidth(330);
    h->addWidget(criterios);

    auto *lista = new QGroupBox(QStringLiteral("&2 Tareas encontradas"), this);
    auto *vl = new QVBoxLayout(lista);
    DBGridTarea = new ui::DBGrid(dsTarea, lista);
    DBGridTarea->setObjectName(QStringLiteral("DBGridTarea"));
    // The grid only shows the tasks; changes go through the task dialog.
    DBGridTarea->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridTarea->setColumns(
        {{QStringLiteral("IDTarea"), QStringLiteral("Nº tarea"), 60},
         {QStringLiteral("EstadoNombre"), QStringLiteral("Estado"), 110},
         {QStringLiteral("FechaHoraInicio"), QStringLiteral("Fecha hora inicio"), 135},
         {QStringLiteral("FechaHoraFin"), QStringLiteral("Fecha hora fin"), 120},
         {QStringLiteral("UsuarioAsignado"), QStringLiteral("Usuario asignado"), 110},
         {QStringLiteral("UsuarioCreado"), QStringLiteral("Usuario creado"), 105},
         {QStringLiteral("EnlaceNombre"), QStringLiteral("Relacionado"), 85},
         {QStringLiteral("Cliente"), QStringLiteral("Cliente"), 160},
         {QStringLiteral("Tarea"), QStringLiteral("Tarea"), 260}});
    DBGridTarea->horizontalHeader()->setStretchLastSection(true);
    DBGridTarea->setToolTip(
        QStringLiteral("Seleccione una tarea y haga doble clic o pulse 'Intro' para Abrir tarea.\n"
                       "Clic derecho con ratón para más opciones."));
    // The requested direction is ignored: Ordena always sorts ascending and sets the indicator to
    // match, so a second click on the same header does not reverse the list.
    DBGridTarea->setSortable(true, [this](const QString &campo, Qt::SortOrder) { Ordena(campo); });
    DBGridTarea->setContextMenuPolicy(Qt::CustomContextMenu);
    vl->addWidget(DBGridTarea);
    h->addWidget(lista, 1);
    connect(DBGridTarea, &ui::DBGrid::activated, this, &TFormTareaInforme::Abrir);
    pmTarea = new QMenu(this);
    pmTarea->addActions({ActionAbrir, ActionCliente, ActionGestionCliente, ActionRelacionado});
    connect(DBGridTarea, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        // A right click chooses the row it falls on first.
        const QModelIndex i = DBGridTarea->indexAt(p);
        // A click below the last row gives an invalid index and leaves the current row, to which
        // the menu then applies.
        if (i.isValid())
            DBGridTarea->setCurrentIndex(i);
        if (qTarea->Active())
            pmTarea->popup(DBGridTarea->viewport()->mapToGlobal(p));
    });
    // Moving to another row refreshes only what depends on the row; opening or closing the query
    // goes through habilita, which does both.
    connect(dsTarea, &db::DataSource::dataChanged, this, &TFormTareaInforme::filaActual);
    connect(dsTarea, &db::DataSource::activeChanged, this, &TFormTareaInforme::habilita);
}

// The filter, clear, close and help actions are left alone, since they are of use without a list.
// filaActual comes last, so that what it decides for the current row is not overwritten by the
// general enabling.
void TFormTareaInforme::habilita()
{
    const bool abierta = qTarea->Active();
    for (ui::Action *a : {ActionAbrir, ActionImprimir, ActionExportar, ActionCliente,
                          ActionGestionCliente, ActionRelacionado})
        a->setEnabled(abierta);
    filaActual();
}

// With a closed or empty list it passes zeros, the same values as for a task without client or
// link, so no row is read that is not there.
void TFormTareaInforme::filaActual()
{
    const bool hay = qTarea->Active() && !qTarea->IsEmpty();
    PreparaAccionesTarea(hay ? entero(*qTarea, "IDCliente") : 0,
                         hay ? entero(*qTarea, "IDEnlace") : 0, ActionCliente, ActionGestionCliente,
                         ActionRelacionado);
    // A hidden action goes back to the neutral caption, so that none belonging to an earlier row's
    // kind is left on it.
    if (!ActionRelacionado->isVisible())
        ActionRelacionado->setText(QStringLiteral("Relacionado"));
}

// Opens the list from m_condiciones and m_orden, which must both be set beforehand; errors pass on
// to the caller, and both callers wrap it in guarded.
void TFormTareaInforme::abreLista()
{
    // Works on a copy, so the conditions of one search do not pile up on those of the next.
    QStringList sql = kBase;
    // The conditions extend the last join's, which filters the rows of the inner join.
    sql.last() += m_condiciones;
    // The task number as second key fixes the order of equal rows: with tasks 12 and 7 both
    // starting at 10:00, 7 comes first each time.
    sql << QStringLiteral("ORDER BY ") + m_orden + QStringLiteral(", mas.IDTarea");
    qTarea->SQL() = sql;
    qTarea->Open();
}

QString TFormTareaInforme::Sentencia() const
{
    return qTarea->SQLText();
}

// Returns true only when the list is open with at least one row. The old list is closed before
// anything is checked, so every false return leaves no outdated rows on screen.
bool TFormTareaInforme::AplicarFiltro()
{
    ui::HourglassGuard reloj;
    qTarea->Close();
    m_condiciones.clear();
    // Each condition is appended to an ON clause that already holds one comparison, so it has to
    // bring its own AND. Empty ones are skipped and do not narrow the list.
    if (!FrameUsuario->Condicion.isEmpty())
        m_condiciones += QLatin1Char(' ') + FrameUsuario->Condicion;
    // The period is validated before its condition is used; an invalid one ends the search with
    // the list closed.
    if (!FramePeriodo->Valida())
        return false;
    for (const QString &c : {FramePeriodo->Condicion, FrameEstado->Condicion,
                             FrameCliente->Condicion, FrameEnlace->Condicion})
        if (!c.isEmpty())
            m_condiciones += QLatin1Char(' ') + c;
    // A new search always starts in order of start date, whatever column was chosen before; the
    // indicator set below agrees with it.
    m_orden = QStringLiteral("mas.FechaHoraInicio");
    // Stays false both when nothing is found and when opening fails, so both cases end with the
    // query closed and the actions disabled.
    bool hay = false;
    ui::guarded(this, [&] {
        abreLista();
        hay = !qTarea->IsEmpty();
    });
    if (!hay) {
        qTarea->Close();
        habilita();
        ui::warning(
            QStringLiteral("No se han encontrado tareas para los argumentos especificados."), this);
        return false;
    }
    DBGridTarea->setSortIndicatorFor(QStringLiteral("FechaHoraInicio"), Qt::AscendingOrder);
    DBGridTarea->setFocus();
    habilita();
    return true;
}

// Sorts by running the statement again with the new order instead of rearranging the rows read.
// The sort therefore also picks up changes made to the tasks since the last search.
void TFormTareaInforme::Ordena(const QString &campo)
{
    if (!qTarea->Active())
        return;
    // Opening the list again loses the position, so the task number is kept to find the row
    // afterwards; 0 means that there was no row to return to.
    const int actual = qTarea->IsEmpty() ? 0 : entero(*qTarea, "IDTarea");
    m_orden = columnaOrden(campo);
    ui::guarded(this, [&] {
        abreLista();
        if (actual)
            qTarea->Locate(QStringLiteral("IDTarea"), actual);
    });
    DBGridTarea->setSortIndicatorFor(campo, Qt::AscendingOrder);
    habilita();
}

// Empties the criteria and the list together. m_condiciones keeps its old value, which does no
// harm: Ordena does nothing while the query is closed, and AplicarFiltro builds the conditions
// afresh.
void TFormTareaInforme::QuitarFiltro()
{
    qTarea->Close();
    FrameUsuario->Limpia();
    FramePeriodo->Limpia();
    FrameEstado->Limpia();
    FrameCliente->Limpia();
    FrameEnlace->Limpia();
    PanelCriterios->verticalScrollBar()->setValue(0);
    FrameEstado->setFocus();
    habilita();
}

void TFormTareaInforme::Abrir()
{
    if (!qTarea->Active() || qTarea->IsEmpty())
        return;
    // Read before the dialog opens, so the call does not depend on where the list stands
    // afterwards.
    const int id = entero(*qTarea, "IDTarea");
    ui::guarded(this, [id] { AbreTarea(id); });
}

void TFormTareaInforme::AbreRelacionado()
{
    // The row is checked here as well as through the enabled state of the action, because the
    // numbers are read from the current row and there may be none.
    if (qTarea->Active() && !qTarea->IsEmpty())
        AbreRelacionadoTarea(this, entero(*qTarea, "IDEnlace"), entero(*qTarea, "ID"));
}

void TFormTareaInforme::AbreCliente()
{
    if (qTarea->Active() && !qTarea->IsEmpty())
        AbreClienteTarea(this, entero(*qTarea, "IDCliente"));
}

void TFormTareaInforme::AbreGestionCliente()
{
    if (qTarea->Active() && !qTarea->IsEmpty())
        AbreGestionClienteTarea(this, entero(*qTarea, "IDCliente"));
}

// Prints from the open query itself rather than from a copy, so the listing has the conditions and
// order seen in the grid. Printing may move the query's position, which is why the row is noted
// first and found again at the end.
void TFormTareaInforme::Imprimir()
{
    if (!qTarea->Active())
        return;
    const int actual = qTarea->IsEmpty() ? 0 : entero(*qTarea, "IDTarea");
    report::DatasetRows filas(*qTarea);
    // Keeps the grid from following every row while the listing reads through the query.
    qTarea->DisableControls();
    // Undoes the DisableControls in its destructor, so it happens on a normal return and when
    // printing throws. The controls are enabled before Locate, so that the grid follows the move
    // back to the row. It is declared after filas and so runs while filas still exists.
    struct Vuelve
    {
        TFormTareaInforme *f;
        int id;
        ~Vuelve()
        {
            f->qTarea->EnableControls();
            if (id && f->qTarea->Active())
                f->qTarea->Locate(QStringLiteral("IDTarea"), id);
        }
    } vuelve{this, actual};
    const QDateTime ahora = QDateTime::currentDateTime();
    // The listing gets a pointer to filas, a local object, so it may be used only until this
    // function returns.
    TFormImprimir::CreateFiltro(this, ahora, ahora, QString(), QString(),
                                {ClaseTareaInformeListado(&filas)}, nullptr);
}

void TFormTareaInforme::Exportar()
{
    if (!qTarea->Active())
        return;
    // An empty name means that no file was chosen, and nothing is written.
    const QString archivo = PideArchivo(this);
    if (archivo.isEmpty())
        return;
    // The grid is exported, not the query, so it is the grid's columns, with the state and link
    // names, that are handed over.
    ui::guarded(this, [&] { ExportaRejilla(*DBGridTarea, archivo); });
}
