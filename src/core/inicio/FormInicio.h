#pragma once
// TFormInicio, the main window: the MDI parent from which every window of the program is
// opened, with the menus of the action table, the quick-search bar, the status bar, the
// clock that raises the user's due task notices, the working fiscal year and the
// euro/peseta display switch.

#include "core/Anfitrion.h"
#include "platform/db/Database.h"
#include "ui/AbridoresRegistro.h"

#include <QDateTime>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;
class TFormAcerca;
class TBarraNavegacion;
class TDMCur;
class TDCnt;

namespace db {
class Dataset;
class Field;
class Table;
} // namespace db

namespace ui {
class Action;
class ActionList;
} // namespace ui

class TFormInicio : public QMainWindow, public TAnfitrion
{
    Q_OBJECT
public:
    explicit TFormInicio(QWidget *owner = nullptr);
    ~TFormInicio() override;

    // Components.
    QMdiArea *MDIArea;
    ui::ActionList *ActionList;
    QMenu *Ventanas1; // "Ventana": the open windows and "Cerrar todas las ventanas"
    TBarraNavegacion *AdvNavBarMas;
    QLineEdit *AdvEditClienteBuscar;
    QLineEdit *AdvEditPolizaBuscar;
    QLineEdit *AdvEditReciboBuscar;
    QLineEdit *AdvEditSiniestroBuscar;
    QTimer *TImerReloj;
    std::unique_ptr<db::Table> tAvi;      // the user's due task notices
    std::unique_ptr<db::Database> BasEmp; // DBEMP: the working fiscal year
    std::unique_ptr<TDCnt> m_dcnt;        // DCnt, when this window created it
    int AvisosMostrados = 0;

    // An action of the list by name; nullptr when none.
    ui::Action *Accion(const QString &nombre) const override;
    // Runs an action as the menu would (permission and state respected); false when it
    // could not run.
    bool EjecutaAccion(const QString &nombre) override;
    // The client management window opens the payments on account through this.
    void ActionEntregaExecute();

    // "Form" + entity + "Id" + code: the name of a record window.
    static QString NombreVentana(const QString &entidad, int codigo);
    // Brings the record window of that entity and code to the front (restored when
    // minimised); false when none is open.
    bool ActivaVentanaAbierta(const QString &entidad, int codigo);
    // Shows a form as an MDI child that frees itself when closed; answers its sub-window
    // (nullptr when a modal window was active: the form then opens in front of it).
    QMdiSubWindow *MuestraHija(QWidget *form) override;
    void MuestraExistente(QWidget *form) override;
    QWidget *Ventana() override { return this; }
    QMdiArea *AreaMDI() const override { return MDIArea; }
    db::Table *Avisos() override { return tAvi.get(); }

    // Closes the connections for a maintenance that needs the data alone; refuses, with an
    // error box, while any child window is open.
    bool PreparaExclusivo();
    // Connects again what PreparaExclusivo closed. When the server does not answer, the
    // databases stay on their locations (their next statement connects) and the next
    // action or tick of the clock tries the rest again: the program stays connectable.
    void ReabreBases();
    // Runs a maintenance task with the data alone (PreparaExclusivo first, the clock
    // stopped), then connects again. Nothing runs while a child window is open.
    void EjecutaExclusivo(const std::function<void()> &tarea) override;

    void RefrescaEstado();
    QString TextoPanel(int panel) const; // the status bar's panel text (0-4)

    void CambiaMoneda() override;
    void AplicaFormatoMoneda() override;

    void AplicaPermisos();
    void PliegaNavegador();
    void RefrescaTablas();
    // The idle handler: "Cerrar todas las ventanas" is offered while other windows exist;
    // an exit asked for during a window's job happens here once the jobs have ended.
    void EnReposo();
    void SalirSiTerminado();
    // Forms that exist now, as the idle and navigation rules count them.
    int CuentaFormularios() const;

    void AbreEjercicio(int anio, bool libroB) override;
    bool CreaEjercicio(int anio, int idTipo, bool libroB) override;

    // One tick of the clock: status bar and due task notices. Nobody asked for it: a server
    // that does not answer is waited for quietly (the log has it) until the next tick.
    void TImerRelojTimer();
    // The moment the clock and the task notices take as now; Reloj replaces the system
    // clock (tests).
    std::function<QDateTime()> Reloj;
    QDateTime Ahora() const override { return Reloj ? Reloj() : QDateTime::currentDateTime(); }
    // "3 días", "1 hora atrasado": how far the start of a task is from now.
    static QString Vence(const QDateTime &inicio, const QDateTime &ahora);

    // Quick searches: the code found (0 when none) for a text, in the documented order.
    int BuscaCliente(const QString &texto);
    int BuscaPoliza(const QString &texto);
    int BuscaRecibo(const QString &texto);
    int BuscaSiniestro(const QString &texto);
    // The Enter key in a search edit: search, open or tell the miss.
    void ClienteBuscar();
    void PolizaBuscar();
    void ReciboBuscar();
    void SiniestroBuscar();

    // Closes every window but this one and the shared progress window; false when one of
    // them stayed open (its user cancelled the close).
    bool CerrarTodasLasVentanas();

protected:
    void showEvent(QShowEvent *event) override;
    // Every open window is asked first (an unsaved record asks to be saved); one that stays
    // keeps the program open. While a window's job runs, the user is asked whether the program
    // shall close once it has ended.
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void creaAcciones();
    void creaMenus();
    void creaBarraNavegacion();
    void creaBarraEstado();
    void conectaAcciones();
    void ActionListExecute();
    void ActionActualizarExecute();
    void ActionAyuSoporteRemotoExecute();
    void ActionAyuAcercaExecute();
    void expandeYEnfoca(QLineEdit *edit);
    void busca(QLineEdit *edit, const AbridorRegistro &abre,
               int (TFormInicio::*buscador)(const QString &), const QString &noEncontrado);
    void primeraVez();
    void cierraPresentacion();
    void calculaVence(db::Dataset &ds);

    QLabel *m_paneles[5] = {};
    TFormAcerca *m_presentacion = nullptr;
    TDMCur *m_dmcur = nullptr;
    bool m_mostrada = false;
    QMetaObject::Connection m_reposo;
    db::Location m_ubicacionSeg, m_ubicacionTmp;
    QString m_usuarioSeg;
    bool m_reabrePendiente = false;    // ReabreBases did not end: tried again
    bool m_salirAlTerminar = false;    // closed during a window's job: closes when it ends
    QPointer<QWidget> m_preguntaSalir; // the question of closing during a job, while it waits
    // The jobs that run, named for the user: with the question of closing the program, or
    // with the refusal of closing the windows.
    QString textoTrabajos(bool salir) const;
    void reabreSiPendiente();
    void revisaAvisos();
};

extern TFormInicio *FormInicio;
