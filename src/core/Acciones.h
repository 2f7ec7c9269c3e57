#pragma once
// The commands of the main window: one table of actions (name, caption, menu, permission
// area, shortcut) and the registry through which each window's unit tells the main window
// how to open it.

#include <QString>
#include <functional>
#include <vector>

class TAnfitrion;

// How an action's window is shown (documentation of the table; the opener decides).
enum class ModoApertura {
    Ninguno, // the action does its own work or stands for a menu
    Unica,   // single window held in a global: a second request brings it to the front
    Modal,   // modal dialog that lives for the call
    Nueva,   // a new window at every call
    Rutina,  // a routine of another unit decides
};

// One action of the main window.
struct TAccionDef
{
    const char *nombre; // object name, "ActionCliente"
    const char *padre;  // grouping action of the menu it appears in; nullptr: a main menu
    const char *titulo; // caption, "&" marks the accelerator letter
    int tag;            // permission area; 0 = always allowed
    const char *atajo;  // shortcut in portable text ("F2", "Ctrl+E"), "" for none
    ModoApertura modo;
    bool grupo; // stands for a menu or submenu
};

// Every action, main menus and submenus in menu order, then the grouping actions that no
// menu uses, then the navigation-bar actions.
const std::vector<TAccionDef> &TablaAcciones();
// The entry of an action, nullptr when none has that name.
const TAccionDef *BuscaAccion(const QString &nombre);
// Category of an action: the main menu it belongs to (without "&"), "BarraVertical" for the
// navigation bar.
QString CategoriaAccion(const TAccionDef &def);

// What opens an action's window. Each window's unit registers its opener:
//   static RegistroAccion reg("ActionCliente", [](TAnfitrion &a) { ... });
using AbridorAccion = std::function<void(TAnfitrion &)>;
// An empty opener removes the action's entry.
void RegistraAccion(const QString &nombre, AbridorAccion abridor);
// The registered opener, empty when the action's window does not exist yet.
AbridorAccion AbridorDe(const QString &nombre);

// A window's unit registers its action once; a second registration of the same action
// stops the program at start.
struct RegistroAccion
{
    RegistroAccion(const char *nombre, AbridorAccion abridor);
};
// The main window's own actions; an action also registered by a window's unit stops the
// program.
void RegistraAccionPropia(const QString &nombre, AbridorAccion abridor);

// An area that a window tests beyond its action's tag (a dialog of a record, the documents
// of a kind of record): the unit that tests it registers it, so that the users window lists
// it and a user can be given it. menu: the main menu whose group it is listed in
// ("ActionMenSiniestro"). A code registered already (or an action's tag) keeps its first
// entry.
struct AreaPermiso
{
    int codigo;
    QString nombre;
    QString menu;
};
struct RegistroArea
{
    RegistroArea(int codigo, const QString &nombre, const char *menu);
};
void RegistraArea(int codigo, const QString &nombre, const char *menu);
const std::vector<AreaPermiso> &AreasRegistradas();
