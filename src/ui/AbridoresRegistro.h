#pragma once
// Opens a record by code: the quick searches ("GestionCliente", "Poliza", "Recibo",
// "Siniestro"), the tasks' links and the other windows that reach a record by its entity word.
// One registry holds these and the record windows' four openers (RegistroVentanaRegistro):
// the window's own opener when the entity has one, its modal opener otherwise; empty when
// nobody registered either. The modal lookup, for callers that wait for the record's window,
// prefers the modal opener. Registering an empty routine removes it.

#include <QString>
#include <functional>

using AbridorRegistro = std::function<void(int codigo)>;
void RegistraAbridorRegistro(const QString &entidad, AbridorRegistro abre);
AbridorRegistro AbridorRegistroDe(const QString &entidad);
AbridorRegistro AbridorRegistroModalDe(const QString &entidad);
