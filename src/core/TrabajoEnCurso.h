#pragma once
// A long job that runs in a window while the event loop turns (a progress bar that moves,
// pending messages processed at each step): as long as it lives, the window cannot be closed
// under the job. A close of the window, of its MDI frame or of a dialog it is in, however it
// comes (its close box, Escape, Ctrl+F4, and the window's own buttons that end it: "Cerrar",
// "Cancelar", "Aceptar", Enter on a default button, through close(), accept(), reject() or
// done()), is refused and the user is told that the job goes on; the main window asks before
// it closes (see TFormInicio::closeEvent). The box that tells is shown without waiting: the
// job goes on under it and holds no other workstation while it waits for the user.
//
// A dialog that does work of its own when it ends (an override of done(), accept() or
// reject()) asks RehusaCierre first, so that none of it runs under the job.
//
//   void TFormX::Genera()
//   {
//       const TrabajoEnCurso trabajo(this);
//       if (!ui::confirm(QStringLiteral("¿Iniciar proceso?"), this))
//           return;
//       ... steps that process pending messages ...
//   }
//
// The window is held from the question (or the dialog of conditions) that starts the job on:
// the box's own loop takes the click that comes right after its answer, and a window closed
// there would be deleted at the job's first step or its next box, under the job.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <vector>

class QObject;
class QWidget;

class TrabajoEnCurso
{
public:
    // ventana: the widget whose handler runs the job; it and the windows that hold it up to
    // its MDI frame or its top-level window are held. proceso names the job for the user
    // (the window's title when empty).
    explicit TrabajoEnCurso(QWidget *ventana, const QString &proceso = {});
    ~TrabajoEnCurso();
    TrabajoEnCurso(const TrabajoEnCurso &) = delete;
    TrabajoEnCurso &operator=(const TrabajoEnCurso &) = delete;

    const QString &Proceso() const { return m_proceso; }

    // Whether any job runs now, and the names of those that run (first started first).
    static bool Hay();
    static QStringList Procesos();

    // What the user reads when a window is closed during its job.
    static QString TextoCierreRehusado(const QString &proceso);

    // Whether a job holds the window: when it does, the user is told (as when it is closed)
    // and the caller ends nothing.
    static bool RehusaCierre(QWidget *ventana);

    // A box shown for the job that holds ventana (its progress box): it closes when that job
    // ends, however it ends (a refusal or a failure thrown out of it as well).
    static void Acompana(QWidget *ventana, QWidget *caja);

private:
    friend class FiltroCierreTrabajo;
    QString m_proceso;
    std::vector<QPointer<QWidget>> m_ventanas; // the windows held
    std::vector<QPointer<QWidget>> m_cajas;    // the boxes that close with the job
};
