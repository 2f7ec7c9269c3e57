// Where the other windows reach the task dialog, by entity word: "Tarea" opens a task, the
// others start a new task on a client, policy, receipt or claim (the holder as client).

#include "messaging/agenda/AccionesTarea.h"

#include "clients/FormVenCliGestion.h"
#include "core/Ayuda.h"
#include "core/DApp.h"
#include "core/Permisos.h"
#include "messaging/agenda/FormDlgTarea.h"
#include "messaging/agenda/Tarea.h"
#include "platform/ui/Action.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/MdiHelpers.h"
#include "ui/AbridoresRegistro.h"
#include "ui/FormRegistro.h"

#include <QMdiSubWindow>

namespace {

// What the menus need to know about one kind of linked record. titulo and pista hold accented
// UTF-8 and must be read with fromUtf8; entidad is plain ASCII and doubles as the word the openers
// are looked up by.
struct Relacionado
{
    const char *titulo, *pista, *entidad;
    int area;
};
// The related record by link code 1 to 3.
const Relacionado kRelacionados[] = {{"&Póliza", "Abrir póliza", "Poliza", 22},
                                     {"&Recibo", "Abrir recibo", "Recibo", 35},
                                     {"&Siniestro", "Abrir siniestro", "Siniestro", 48}};

void abreModal(QWidget *padre, const QString &entidad, int codigo)
{
    // Three cases end without opening anything: code 0, a word without registered openers, and
    // openers that lack a modal one.
    const AbridoresRegistro *a = AbridoresDe(entidad);
    if (codigo != 0 && a && a->abreModal)
        ui::guarded(padre, [&] { a->abreModal(codigo); });
}

int tomadorDe(const QString &tabla, int codigo)
{
    // A table name cannot be a bound parameter, so it is pasted into the SQL text. Keep tabla a
    // literal, as in the three calls below; the code itself is bound.
    return DApp->Base()
        .scalar(QStringLiteral("SELECT Tomador FROM %1 WHERE Codigo = :c").arg(tabla),
                {{QStringLiteral(":c"), codigo}})
        .toInt();
}

// The value of this bool carries no information: its initialiser is there to run the registrations
// while static objects are being set up.
const bool registrados = [] {
    RegistraAbridorRegistro(QStringLiteral("Tarea"), [](int id) { AbreTarea(id); });
    RegistraAbridorRegistro(QStringLiteral("TareaSiniestro"), [](int siniestro) {
        // The caller gives just the claim's code, so the holder is read first to serve as the
        // task's client. The table is called Siniestr, unlike the entity word Siniestro.
        NuevaTareaEnlace(tomadorDe(QStringLiteral("Siniestr"), siniestro), TareaSiniestro,
                         siniestro);
    });
    RegistraAbridorRegistro(QStringLiteral("TareaRecibo"), [](int recibo) {
        NuevaTareaEnlace(tomadorDe(QStringLiteral("Recibo"), recibo), TareaRecibo, recibo);
    });
    RegistraAbridorRegistro(QStringLiteral("TareaPoliza"), [](int poliza) {
        NuevaTareaEnlace(tomadorDe(QStringLiteral("Poliza"), poliza), TareaPoliza, poliza);
    });
    RegistraAbridorRegistro(QStringLiteral("TareaCliente"),
                            [](int cliente) { NuevaTareaCliente(cliente); });
    return true;
}();

// The client's management window: new tasks of the client or of one of its records, and
// the tasks of its list.
const RegistroServicioGestion regGesCliente("NuevaTareaCliente", [](const ArgumentosGestion &a) {
    NuevaTareaCliente(a.cliente, a.texto);
});
const RegistroServicioGestion regGesEnlace("NuevaTareaEnlace", [](const ArgumentosGestion &a) {
    // Here the client comes with the arguments, so no holder is looked up as in the openers above.
    NuevaTareaEnlace(a.cliente, a.enlace, a.id, a.texto);
});
const RegistroServicioGestion regGesAbre("AbreTarea",
                                         [](const ArgumentosGestion &a) { AbreTarea(a.id); });

} // namespace

void PreparaAccionesTarea(int cliente, int enlace, ui::Action *accionCliente,
                          ui::Action *accionGestion, ui::Action *accionRelacionado)
{
    accionCliente->setVisible(cliente != 0);
    accionGestion->setVisible(cliente != 0);
    // The range check guards the array access. Link 2 picks entry 1, the receipt with area 35,
    // whereas 0 or 4 would fall outside the three entries. One action serves all three kinds, so
    // caption and tooltip are set anew for every task.
    if (enlace >= TareaPoliza && enlace <= TareaSiniestro) {
        const Relacionado &r = kRelacionados[enlace - 1];
        accionRelacionado->setText(QString::fromUtf8(r.titulo));
        accionRelacionado->setToolTip(QString::fromUtf8(r.pista));
        accionRelacionado->setVisible(TienePermiso(r.area, 0));
    } else {
        accionRelacionado->setVisible(false);
    }
}

void AbreRelacionadoTarea(QWidget *padre, int enlace, int id)
{
    if (enlace >= TareaPoliza && enlace <= TareaSiniestro)
        abreModal(padre, QString::fromLatin1(kRelacionados[enlace - 1].entidad), id);
}

void AbreClienteTarea(QWidget *padre, int cliente)
{
    abreModal(padre, QStringLiteral("Cliente"), cliente);
}

void AbreGestionClienteTarea(QWidget *padre, int cliente)
{
    // The opener is looked up by its word at the moment of use and may be absent; then, as with
    // client 0, nothing happens.
    const AbridorRegistro abre = AbridorRegistroModalDe(QStringLiteral("GestionCliente"));
    if (cliente != 0 && abre)
        ui::guarded(padre, [&] { abre(cliente); });
}

void AccionesCerrarAyuda(QWidget *ventana, const QString &textoAyuda, const QString &tema,
                         ui::Action *&cerrar, ui::Action *&ayuda)
{
    // cerrar and ayuda are references to the caller's own pointers. They are assigned in this
    // function, so the caller must call it before placing either action in a menu or toolbar.
    cerrar = new ui::Action(QStringLiteral("&Cerrar"), ventana);
    cerrar->setObjectName(QStringLiteral("ActionCerrar"));
    QObject::connect(cerrar, &QAction::triggered, ventana, [ventana] {
        // Inside the MDI area the sub-window frame has to be closed along with its content. A
        // window shown on its own has no such frame and closes itself.
        if (QMdiSubWindow *s = ui::mdiSubWindowOf(ventana))
            s->close();
        else
            ventana->close();
    });
    ayuda = new ui::Action(textoAyuda, ventana);
    ayuda->setObjectName(QStringLiteral("ActionAyuda"));
    ayuda->setShortcut(QKeySequence(Qt::Key_F1));
    ayuda->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // A shortcut of this context works while the focus is within a widget that holds the action.
    // Adding it to the window makes F1 work there, whatever menus or toolbars the action is in.
    ventana->addAction(ayuda);
    // tema is captured by copy because the reference parameter may be gone by the time the action
    // is triggered.
    QObject::connect(ayuda, &QAction::triggered, ventana,
                     [ventana, tema] { AbreAyuda(ventana, tema); });
}
