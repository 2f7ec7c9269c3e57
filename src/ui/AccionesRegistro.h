#pragma once
// The pieces record windows build their tabs' actions from: a tab action with its right, the
// pending-edit prompt before another window, actions that follow a query's rows, a tool-bar
// drop-down, and the documents tab of a record that shows the documents of several links.

#include "platform/db/Database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class TFormRegistro;
namespace db {
class Query;
}
namespace ui {
class Action;
}

// A tab's action of the window: its name, caption, hint, right (area 0: none) and shortcut.
// Without an effect it stays out of sight; the effect's errors are shown.
ui::Action *AccionPestana(TFormRegistro &f, const char *nombre, const char *texto,
                          const char *pista, int area, int bit, const char *atajo,
                          const std::function<void()> &efecto);
// The effect after the window's pending-edit prompt, followed by its refresh when asked.
std::function<void()> ConPregunta(TFormRegistro &f, const std::function<void()> &efecto,
                                  bool refresca = true);
// The named actions of the window follow whether the query has rows (off while closed).
void SigueFilas(TFormRegistro &f, db::Query *consulta, const QStringList &acciones);
// A tool-bar drop-down before "Cerrar": the named action carrying a menu of the actions.
void BotonDesplegable(TFormRegistro &f, const char *nombre, const QString &texto,
                      const QString &pista, const QList<QAction *> &acciones);

// A documents tab over more than the record's own link: the WHERE condition (program text
// with named parameters), the order, and the parameters' values from the record. Declared
// before the window adds its documents tab.
struct DocumentosVarios
{
    QString condicion;
    QString orden;
    std::function<db::Params()> parametros;
};
void DeclaraDocumentosVarios(TFormRegistro &f, const DocumentosVarios &d);
// The declaration of a window; nullptr for a window of one link.
const DocumentosVarios *DocumentosVariosDe(const TFormRegistro *f);
