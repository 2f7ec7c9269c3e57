#pragma once
// What the agenda's windows open from a task: its client, the client management and the
// policy, receipt or claim it concerns, with the entries of their menus.

class QString;
class QWidget;
namespace ui {
class Action;
}

// The entries for a task: the client ones shown when it has a client; the related one
// captioned "&Póliza", "&Recibo" or "&Siniestro" by its link and shown when the user may
// open that kind of record, hidden without a link.
void PreparaAccionesTarea(int cliente, int enlace, ui::Action *accionCliente,
                          ui::Action *accionGestion, ui::Action *accionRelacionado);
// The openers of those entries (nothing for a code 0 or a link without a record).
void AbreRelacionadoTarea(QWidget *padre, int enlace, int id);
void AbreClienteTarea(QWidget *padre, int cliente);
void AbreGestionClienteTarea(QWidget *padre, int cliente);

// "&Cerrar" (closes the window's MDI sub-window) and the help action (F1 within the window)
// of the agenda's windows.
void AccionesCerrarAyuda(QWidget *ventana, const QString &textoAyuda, const QString &tema,
                         ui::Action *&cerrar, ui::Action *&ayuda);
