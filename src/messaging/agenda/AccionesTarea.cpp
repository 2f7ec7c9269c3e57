// Where the other windows reach the task dialog: the pending-actions assistant and the claim
// window by entity word, the receipt window through its task actions.

#include "core/DApp.h"
#include "core/FormInicio.h"
#include "messaging/agenda/FormDlgTarea.h"
#include "messaging/agenda/Tarea.h"
#include "platform/db/Table.h"
#include "receipts/FormRecibo.h"
#include "ui/CamposRegistro.h"

namespace {

int tomadorDe(const QString &tabla, int codigo)
{
    return DApp->Base()
        .scalar(QStringLiteral("SELECT Tomador FROM %1 WHERE Codigo = :c").arg(tabla),
                {{QStringLiteral(":c"), codigo}})
        .toInt();
}

const bool registrados = [] {
    RegistraAbridorRegistro(QStringLiteral("Tarea"), [](int id) { AbreTarea(id); });
    RegistraAbridorRegistro(QStringLiteral("TareaSiniestro"), [](int siniestro) {
        NuevaTareaEnlace(tomadorDe(QStringLiteral("Siniestr"), siniestro), TareaSiniestro,
                         siniestro);
    });
    RegistraAbridorRegistro(QStringLiteral("TareaPoliza"), [](int poliza) {
        NuevaTareaEnlace(tomadorDe(QStringLiteral("Poliza"), poliza), TareaPoliza, poliza);
    });
    RegistraAbridorRegistro(QStringLiteral("TareaCliente"),
                            [](int cliente) { NuevaTareaCliente(cliente); });
    return true;
}();

RegistroServicioRecibo regNueva("ActionTareaNueva", [](TFormRecibo &f) {
    NuevaTareaEnlace(campos::entero(*f.Mas, "Tomador"), TareaRecibo, f.Codigo());
});
RegistroServicioRecibo regAbrir("ActionTareaAbrir", [](TFormRecibo &f) {
    if (const int t = f.TareaSeleccionada())
        AbreTarea(t);
});

} // namespace
