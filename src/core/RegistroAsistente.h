#pragma once
// What the subsystems give the pending-actions assistant: the openers of the link targets
// whose windows live elsewhere, and the check for a new version of the program.

#include <QString>
#include <functional>

// Targets whose windows live elsewhere register their opener here ("PRDNU" new product,
// "CLINU" new client, "POLNU" new policy; "POLMO" and "TAREA" get the code after the
// first five characters). CLINU, POLNU, POLMO and TAREA fall back on the main window's
// openers of the same records when nothing is registered. An empty opener removes it.
void RegistraDestinoAsistente(const QString &destino, std::function<void(int codigo)> abre);
// The opener registered for a target's first five characters; empty when none.
std::function<void(int codigo)> DestinoAsistenteRegistrado(const QString &clave);

// The update check of the assistant's fourth item: true when a new version exists, with
// its label and the date and time from which it is available. None registered: no item.
using ComprobacionActualizacion = std::function<bool(QString *version, QString *disponible)>;
void RegistraComprobacionActualizacion(ComprobacionActualizacion comprueba);
const ComprobacionActualizacion &ComprobacionActualizacionRegistrada();
