#pragma once
// Closing a window, or the program, while the window's long job runs with the event loop
// turning. The user's click arrives at the first moment the program takes events after the
// job's button: with the answer to a box the job shows (a click on the close box right after
// "Sí"), or while the job's progress step processes pending messages (a timer armed just
// before the button is clicked fires at its first step). The window stays until the job ends,
// the job ends whole, and the user is told.
//
// A window of the table is a window opened by an action of the program's main window, an MDI
// window or one of its own beside it (closed by its frame's close box and by
// "Ficheros › Salir"), or a modal dialog (closed by its
// own close box and by Escape: the main window is out of the user's reach while it shows).
// Either is also closed by each of its own controls that end it ("Cerrar", "Cancelar", ...):
// clicked, and, in a dialog, by Enter with it the default button. A control disabled while
// the job runs does nothing.
//
// The boxes that tell the user (the refusal, and the question of "Salir") hold nothing of
// another workstation: one saves a task while such a box waits, and is not kept waiting.
//
//   const test::CasoCierre<MiTest> kCasos[] = {
//       {"la selección", "Remesa recibos banco", "ActionRemBanco", nullptr,
//        [](MiTest &t, QWidget &w) -> QAbstractButton * { ...; return boton; },
//        [](MiTest &t, QWidget &w) { return hecho; }, esperado,
//        [](QWidget &w) { return Botones{static_cast<TFormX &>(w).BCerrar}; }},
//   };
//   TEST_P(MiTest, Algo) { test::PruebaCierres(*this, kCasos, respuestas, mensajes); }

#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

class QAbstractButton;
class QWidget;
class TFormInicio;

namespace test {

enum class Cierre { Marco, Escape, Salir, Boton, Intro };

// The window's own controls that end it.
using Botones = std::vector<QAbstractButton *>;

// A row of a table, its steps taking the fixture F. prepara brings the window to its job and
// answers the button that starts it (nullptr when it could not get there); hecho what the
// job has done once it has ended (-1 when the window did not end it).
template <class F> struct CasoCierre
{
    const char *nombre;
    const char *titulo;                       // the window's title, named to the user
    const char *accion;                       // the main window's action (an MDI window)
    std::unique_ptr<QDialog> (*dialogo)(F &); // or the modal dialog, made by the row
    std::function<QAbstractButton *(F &, QWidget &)> prepara;
    std::function<int(F &, QWidget &)> hecho;
    int esperado;
    std::function<Botones(QWidget &)> botones;
};

// A row with its steps bound to the fixture.
struct VentanaConTrabajo
{
    std::string nombre;
    QString titulo;
    QString accion;
    std::function<std::unique_ptr<QDialog>()> dialogo;
    std::function<QAbstractButton *(QWidget &)> prepara;
    std::function<int(QWidget &)> hecho;
    int esperado = 0;
    std::function<Botones(QWidget &)> botones;
};

// Drives the rows: the main window (made for the MDI rows), the boxes answered from the
// fixture's respuestas and recorded in its mensajes.
class CierreDuranteTrabajo
{
public:
    CierreDuranteTrabajo(std::deque<int> &respuestas, std::vector<ui::MessageRequest> &mensajes);
    ~CierreDuranteTrabajo();
    CierreDuranteTrabajo(const CierreDuranteTrabajo &) = delete;
    CierreDuranteTrabajo &operator=(const CierreDuranteTrabajo &) = delete;

    // The window's job run once for each way the user can close it while it runs.
    void Prueba(const VentanaConTrabajo &v);

private:
    void prueba(const VentanaConTrabajo &v, Cierre cierre, int boton);
    void abreInicio();
    void cierraInicio();
    void contesta(const std::function<void()> &alContestar);
    void otroPuestoGuarda();

    std::deque<int> &m_respuestas;
    std::vector<ui::MessageRequest> &m_mensajes;
    std::unique_ptr<TFormInicio> m_inicio;
    db::Location m_datos;           // where the other workstation saves
    int m_tareas = 0;               // the tasks it has saved
    int m_botones = 0;              // the window's own controls that end it
    bool m_avisoSinEspera = false;  // a box told the user while the job went on
    QStringList m_fallosOtroPuesto; // what the other workstation was told
};

template <class F, std::size_t N>
void PruebaCierres(std::type_identity_t<F> &t, const CasoCierre<F> (&casos)[N],
                   std::deque<int> &respuestas, std::vector<ui::MessageRequest> &mensajes)
{
    CierreDuranteTrabajo driver(respuestas, mensajes);
    for (const CasoCierre<F> &c : casos) {
        VentanaConTrabajo v;
        v.nombre = c.nombre;
        v.titulo = QString::fromUtf8(c.titulo);
        if (c.accion)
            v.accion = QString::fromLatin1(c.accion);
        if (c.dialogo)
            v.dialogo = [&t, &c] { return c.dialogo(t); };
        v.prepara = [&t, &c](QWidget &w) { return c.prepara(t, w); };
        v.hecho = [&t, &c](QWidget &w) { return c.hecho(t, w); };
        v.esperado = c.esperado;
        v.botones = c.botones;
        driver.Prueba(v);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

} // namespace test
