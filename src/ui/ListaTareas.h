#pragma once
// The task list beside a record window's tabs: the agenda tasks linked to the record (one
// link kind and the record's code) in start order, with their state and people, and their
// deletion, which only the task's owner may do.

#include <QGroupBox>
#include <QList>
#include <functional>
#include <memory>

class QAction;
class TFormRegistro;
namespace db {
class Database;
class Table;
} // namespace db
namespace ui {
class Action;
class DBGrid;
} // namespace ui

class TListaTareas : public QGroupBox
{
    Q_OBJECT
public:
    // Builds the page of a grid with its tool bar (the record window's PestanaGrid).
    using ConstructorPagina =
        std::function<QWidget *(ui::DBGrid *, const QList<QAction *> &, ui::Action *abrir)>;
    // nueva, abrir: the window's actions for a new task and the selected one (hidden while
    // the agenda does not provide them); the list adds its "Eliminar".
    // enlace: the link kind of the record's tasks; kDelCliente lists a client's own tasks.
    TListaTareas(db::Database *base, int enlace, ui::Action *nueva, ui::Action *abrir,
                 const ConstructorPagina &pagina, QWidget *parent = nullptr);
    ~TListaTareas() override;
    static constexpr int kDelCliente = -1;

    // The list with its "Nueva" and "Abrir" in a record window: "Nueva" runs the opener
    // registered as entidadNueva with the window's code, "Abrir" the one of "Tarea", each
    // after the window's pending-edit prompt and followed by its refresh. Hidden while the
    // task dialog is not part of the program.
    static TListaTareas *EnVentana(TFormRegistro *ventana, int enlace, const QString &entidadNueva,
                                   const ConstructorPagina &pagina);

    // Reads the tasks of the record again, staying on the task shown; "Abrir" and "Eliminar"
    // follow the rows.
    void Carga(int id);
    void Cierra();
    int Seleccionada() const; // IDTarea, 0 when none
    // The owner's question, then the deletion; true when the task went.
    bool Elimina();

    std::unique_ptr<db::Table> Tabla;
    ui::DBGrid *Rejilla = nullptr;
    ui::Action *ActionAbrir = nullptr, *ActionEliminar = nullptr;

private:
    int m_enlace;
};
