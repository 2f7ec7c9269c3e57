/*
 * Shows the tasks of one record in a grid over a table of its own, narrowed by an index range, and
 * deletes the selected one for its owner. EnVentana creates the actions, builds the list and ties
 * both to the record window. The constructor leaves the table closed: rows appear only once Carga
 * is called with the record's code. The table's current row is the selection that Seleccionada,
 * Elimina and the state of the actions all rely on.
 */
#include "ui/ListaTareas.h"

#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Registros.h"
#include "platform/db/DataSource.h"
#include "platform/db/LookupField.h"
#include "platform/db/Table.h"
#include "platform/sys/Formats.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "ui/AbridoresRegistro.h"
#include "ui/CamposRegistro.h"
#include "ui/FormRegistro.h"

#include <QHeaderView>
#include <QVBoxLayout>

namespace {

using namespace campos;

// The tasks are the user's agenda ("Mis tareas"): its rights rule them wherever they show.
constexpr int kAreaTareas = 102;

} // namespace

TListaTareas::TListaTareas(db::Database *base, int enlace, ui::Action *nueva, ui::Action *abrir,
                           const ConstructorPagina &pagina, QWidget *parent)
    : QGroupBox(QStringLiteral("&Tareas"), parent), ActionAbrir(abrir), m_enlace(enlace)
{
    setObjectName(QStringLiteral("PanelTareas"));
    Tabla = std::make_unique<db::Table>(base, QStringLiteral("tblTarea"));
    Tabla->SetLockRecords(false);
    // Newest first.
    Tabla->SetIndexName(enlace == kDelCliente ? QStringLiteral("IDClienteIDEnlaceInicio")
                                              : QStringLiteral("IDEnlaceIDInicio"));
    // The users' names come with the rows (the users sit beside the tasks).
    for (const auto &[nombre, clave] :
         {std::pair{"UsuarioAsignado", "IDUsuario1"}, std::pair{"UsuarioPropietario", "IDUsuario"}})
        db::AddLookupField(*Tabla, {QString::fromLatin1(nombre), db::FieldType::String, 40},
                           {QString::fromLatin1(clave), QStringLiteral("Usuario"),
                            QStringLiteral("Codigo"), QStringLiteral("Nombre")});
    Tabla->AddCalcField({QStringLiteral("EstadoNombre"), db::FieldType::String, 16});
    Tabla->AddCalcField({QStringLiteral("InicioAsignadoEstado"), db::FieldType::String, 80});
    // EstadoNombre must be set first, because the combined cell below reads it back. A state other
    // than P, G or T gives an empty name.
    Tabla->OnCalcFields = [](db::Dataset &ds) {
        const QString e = texto(ds, "Estado");
        ds.FieldByName(QStringLiteral("EstadoNombre"))
            .SetAsString(e == QLatin1String("P")   ? QStringLiteral("Pendiente")
                         : e == QLatin1String("G") ? QStringLiteral("Gestionándose")
                         : e == QLatin1String("T") ? QStringLiteral("Terminada")
                                                   : QString());
        // Start, assignee and state one under the other in a single cell.
        const db::Field &inicio = ds.FieldByName(QStringLiteral("FechaHoraInicio"));
        // The two line breaks are written even when a part is empty, so a task without a start
        // still shows its assignee on the second line and its state on the third.
        ds.FieldByName(QStringLiteral("InicioAsignadoEstado"))
            .SetAsString((inicio.IsNull() ? QString()
                                          : sys::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"),
                                                                inicio.AsDateTime())) +
                         QLatin1Char('\n') + texto(ds, "UsuarioAsignado") + QLatin1Char('\n') +
                         texto(ds, "EstadoNombre"));
    };
    auto *fuente = new db::DataSource(Tabla.get(), this);
    Rejilla = new ui::DBGrid(fuente);
    Rejilla->setObjectName(QStringLiteral("DBGridTar"));
    Rejilla->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Rejilla->setColumns(
        {{QStringLiteral("IDTarea"), QStringLiteral("Nº"), 50, Qt::AlignRight | Qt::AlignTop},
         {QStringLiteral("InicioAsignadoEstado"), QStringLiteral("Fecha hora inicio"), 120,
          Qt::AlignLeft | Qt::AlignTop},
         {QStringLiteral("Tarea"), QStringLiteral("Tarea"), 200, Qt::AlignLeft | Qt::AlignTop}});
    Rejilla->setWordWrap(true);
    // Room for the three lines of the combined cell plus 6 pixels: with a line spacing of 15 a row
    // is 3 * 15 + 6 = 51 high.
    Rejilla->verticalHeader()->setDefaultSectionSize(3 * Rejilla->fontMetrics().lineSpacing() + 6);
    ActionEliminar = new ui::Action(QStringLiteral("Eliminar"), kAreaTareas, 3, this);
    ActionEliminar->setObjectName(QStringLiteral("ActionTareaEliminar"));
    connect(ActionEliminar, &QAction::triggered, this, [this] { Elimina(); });
    QWidget *p = pagina(Rejilla, {nueva, abrir, ActionEliminar}, abrir);
    Rejilla->horizontalHeader()->setStretchLastSection(true);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(2, 2, 2, 2);
    l->addWidget(p);
    // The table is still closed, so there is no task to act on until Carga finds one.
    ActionAbrir->setStateEnabled(false);
    ActionEliminar->setStateEnabled(false);
}

TListaTareas::~TListaTareas()
{
    // Closes the table while the data source and the grid on it still exist: Tabla is destroyed
    // right after this body, the child objects later, by the base classes.
    Cierra();
}

// The range values must follow the field order of the index chosen in the constructor. For code
// 57, a client's list reads {57, 0}, while a list of link kind 3 reads {3, 57}; changing the index
// or the range alone would filter on the wrong fields.
void TListaTareas::Carga(int id)
{
    ui::guarded(this, [&] {
        // Taken before the range changes, since the current row may be another one afterwards.
        const int actual = Seleccionada();
        // A client's own tasks carry no link; those of its policies, receipts and claims
        // show in their windows.
        if (m_enlace == kDelCliente)
            Tabla->SetRange({id, 0}, {id, 0});
        else
            Tabla->SetRange({m_enlace, id}, {m_enlace, id});
        if (!Tabla->Active())
            Tabla->Open();
        else
            Tabla->Refresh();
        Tabla->FieldByName(QStringLiteral("FechaHoraInicio"))
            .SetDisplayFormat(QStringLiteral("dd/mm/yyyy hh:nn"));
        // 0 means nothing was selected before, as on the first load, so there is no task to return
        // to.
        if (actual != 0)
            Tabla->Locate(QStringLiteral("IDTarea"), actual);
    });
    // Outside the guarded block, so that the actions match the rows there are even when the read
    // ended in an error.
    const bool hay = Seleccionada() != 0;
    ActionAbrir->setStateEnabled(hay);
    ActionEliminar->setStateEnabled(hay);
}

// May be called repeatedly, as a closed table is left alone; a later Carga opens it again.
void TListaTareas::Cierra()
{
    if (Tabla && Tabla->Active())
        Tabla->Close();
}

int TListaTareas::Seleccionada() const
{
    // The table must be open and hold rows before its current row is read; 0 stands for no task
    // everywhere in this class.
    return Tabla->Active() && !Tabla->IsEmpty() ? entero(*Tabla, "IDTarea") : 0;
}

bool TListaTareas::Elimina()
{
    // Code and title are kept from before the question, so the task deleted is the one the user
    // was asked about.
    const int id = Seleccionada();
    if (id == 0)
        return false;
    const QString tarea = texto(*Tabla, "Tarea");
    // IDUsuario is the owner and IDUsuario1 the assignee: being assigned a task does not give the
    // right to delete it.
    if (entero(*Tabla, "IDUsuario") != UsuarioActual) {
        ui::error(
            QStringLiteral("La tarea '") + tarea + QStringLiteral("' es propiedad del usuario '") +
                texto(*Tabla, "UsuarioPropietario") + QStringLiteral("' y no puede ser eliminada."),
            this);
        return false;
    }
    if (!ui::confirm(QStringLiteral("Se va a eliminar la tarea '") + tarea +
                         QStringLiteral("'. ¿Continuar?"),
                     this))
        return false;
    // The deletion goes through DApp and not through Tabla, so the list keeps the row until it is
    // loaded again.
    return ui::guarded(this, [&] {
        DApp->BorraRegistros(QStringLiteral("tblTarea"), QStringLiteral("IDTarea"), id);
    });
}

// The actions come first because the list's constructor needs them, and are connected last because
// "Abrir" asks the list for its selection. The window owns the actions, but the list is returned
// without a parent, so the caller has to place it.
TListaTareas *TListaTareas::EnVentana(TFormRegistro *ventana, int enlace,
                                      const QString &entidadNueva, const ConstructorPagina &pagina)
{
    // Runs an opener by entity word on a code, between the prompt and the refresh.
    auto abreCon = [ventana](const QString &entidad, int codigo) {
        // The prompt comes even when the code is 0; after it, a 0 opens nothing and skips the
        // refresh.
        if (!ventana->PreguntaGuardarRegistro() || codigo == 0)
            return;
        if (const AbridorRegistro abre = AbridorRegistroDe(entidad))
            ui::guarded(ventana, [&] { abre(codigo); });
        // Runs also when the opener failed or none is registered.
        ventana->Actualizar();
    };
    // An action whose entity has no opener is still created, but marked "sinServicio". This is
    // settled here once: an opener registered later does not clear the mark.
    auto accion = [ventana](const char *nombre, const char *texto, const QString &entidad,
                            int bit) {
        auto *a = new ui::Action(QString::fromUtf8(texto), kAreaTareas, bit, ventana);
        a->setObjectName(QString::fromLatin1(nombre));
        if (!AbridorRegistroDe(entidad))
            a->setProperty("sinServicio", true);
        return a;
    };
    auto *nueva = accion("ActionTareaNueva", "Nueva", entidadNueva, 1);
    auto *abrir = accion("ActionTareaAbrir", "Abrir", QStringLiteral("Tarea"), 0);
    auto *lista = new TListaTareas(ventana->Mas->database(), enlace, nueva, abrir, pagina);
    QObject::connect(nueva, &QAction::triggered, ventana,
                     [=] { abreCon(entidadNueva, ventana->CodigoRegistro()); });
    QObject::connect(abrir, &QAction::triggered, ventana,
                     [=] { abreCon(QStringLiteral("Tarea"), lista->Seleccionada()); });
    // The constructor connected Elimina to this signal earlier, and Qt calls slots in the order of
    // connection, so the window refreshes after the deletion. It does so too when the user
    // declined or was refused.
    QObject::connect(lista->ActionEliminar, &QAction::triggered, ventana,
                     [ventana] { ventana->Actualizar(); });
    return lista;
}
