// Where the other windows reach the task dialog, by entity word: "Tarea" opens a task, the
// others start a new task on a client, policy, receipt or claim (the holder as client).

#include "core/DApp.h"
#include "core/FormInicio.h"
#include "messaging/agenda/FormDlgTarea.h"
#include "messaging/agenda/Tarea.h"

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

} // namespace
