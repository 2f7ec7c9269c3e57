#pragma once
// TAnfitrion, what the program's windows take from the main window: the MDI area and its
// children, the main window's actions, the working fiscal year and the currency display.
// The main window provides it; windows reach it through AnfitrionActual() and never include
// the main window, which knows every subsystem.

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <functional>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace db {
class Table;
}

namespace ui {
class Action;
}

class TAnfitrion
{
public:
    virtual ~TAnfitrion() = default;

    // The main window itself, the parent of the dialogs opened from it.
    virtual QWidget *Ventana() = 0;
    virtual QMdiArea *AreaMDI() const = 0;
    // Shows a form as an MDI child that frees itself when closed; answers its sub-window
    // (nullptr when a modal window was active: the form then opens in front of it).
    virtual QMdiSubWindow *MuestraHija(QWidget *form) = 0;
    // Brings a form that is already shown to the front, in its normal state.
    virtual void MuestraExistente(QWidget *form) = 0;
    // A single window held in its global: brought to the front (normal state) when it exists,
    // otherwise created by crea() and shown as an MDI child. The global clears itself when
    // the window goes.
    template <class T, class F> T *AbreUnica(QPointer<T> &global, F crea)
    {
        if (global) {
            MuestraExistente(global.data());
            return global.data();
        }
        T *w = crea();
        global = w;
        MuestraHija(w);
        return w;
    }

    // An action of the main window by name; nullptr when none.
    virtual ui::Action *Accion(const QString &nombre) const = 0;
    // Runs an action as the menu would (permission and state respected); false when it
    // could not run.
    virtual bool EjecutaAccion(const QString &nombre) = 0;
    // Runs a maintenance task with the data alone, then connects again; nothing runs while
    // a child window is open.
    virtual void EjecutaExclusivo(const std::function<void()> &tarea) = 0;

    // The euro/peseta switch, and the working currency put again on the datasets shown.
    virtual void CambiaMoneda() = 0;
    virtual void AplicaFormatoMoneda() = 0;
    // The working fiscal year: opens a set of books, creates one.
    virtual void AbreEjercicio(int anio, bool libroB) = 0;
    virtual bool CreaEjercicio(int anio, int idTipo, bool libroB) = 0;

    // The user's due task notices that the clock selects, and the clock's now.
    virtual db::Table *Avisos() = 0;
    virtual QDateTime Ahora() const = 0;
};

// The main window that hosts the windows now; nullptr when there is none (tests, batch runs).
TAnfitrion *AnfitrionActual();
// The main window itself, as the parent of a dialog; nullptr when there is none.
QWidget *VentanaPrincipal();
// The main window's unit tells where the current one is found.
void EstableceFuenteAnfitrion(TAnfitrion *(*fuente)());

// Creates a window that the main window shows at set moments (the task notices
// "FormVenTareaAviso", the pending-actions assistant "FormAsistenteAccion"); the window's unit
// registers it:   static RegistroVentanaInicio reg("FormVenTareaAviso", [](TAnfitrion &a) {...});
using CreadorVentana = std::function<QWidget *(TAnfitrion &)>;
void RegistraVentanaInicio(const QString &nombre, CreadorVentana crea);
CreadorVentana CreadorVentanaInicio(const QString &nombre);
struct RegistroVentanaInicio
{
    RegistroVentanaInicio(const char *nombre, CreadorVentana crea);
};
