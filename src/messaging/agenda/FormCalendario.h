#pragma once
// The agenda: the current user's tasks, five days at a time, in a day planner, with the
// state filter, new, open, delete (by the owner), the client and record of a task, the
// listing of the first day and the finishing of every pending task up to a date.

#include "platform/ui/WrappingToolBar.h"

#include <QDate>
#include <QPointer>
#include <QWidget>
#include <memory>

class QCalendarWidget;
class QComboBox;
class QMenu;
class QToolBar;
namespace db {
class Table;
}
namespace ui {
class Action;
class Planificador;
} // namespace ui

class TFormCalendario : public QWidget
{
    Q_OBJECT
public:
    explicit TFormCalendario(QWidget *parent = nullptr);
    ~TFormCalendario() override;

    // " Nombre - lunes, 02 de marzo de 2026": the user and the first day shown.
    void PonTitulo();
    // Reads the tasks of the days shown again, with the user and state condition.
    void Actualizar();
    void Nueva();
    void Abrir();
    void Eliminar();
    void Imprimir();
    void PonerTareasTerminadas();
    // The item menu's entries as the current task needs them.
    void PreparaMenuElemento();
    void AbreRelacionado();
    void AbreCliente();
    void AbreGestionCliente();
    void MuestraDia(const QDate &dia);

    // The row filter of the days shown: user and state ("Todas", "Pendientes", "Terminadas").
    QString Condicion() const;
    int TareaSeleccionada() const; // 0 when none

    std::unique_ptr<db::Table> tTarea;
    ui::Planificador *Planner = nullptr;
    QCalendarWidget *Calendario = nullptr;
    QComboBox *ComboBoxEstado = nullptr;
    ui::WrappingToolBar *BarraHerramientas = nullptr;
    QMenu *pmElemento = nullptr, *pmVacio = nullptr;
    ui::Action *ActionNueva = nullptr, *ActionAbrir = nullptr, *ActionEliminar = nullptr,
               *ActionActualizar = nullptr, *ActionImprimir = nullptr, *ActionCliente = nullptr,
               *ActionGestionCliente = nullptr, *ActionRelacionado = nullptr,
               *ActionTerminadas = nullptr, *ActionCerrar = nullptr, *ActionAyuda = nullptr;

private:
    void construye();
    void cargaElementos();
    bool enTarea(); // the table stands on the chosen task
};

// The single agenda window (nullptr while closed).
extern QPointer<TFormCalendario> FormCalendario;
