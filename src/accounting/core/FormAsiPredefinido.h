#pragma once
// Predefined entries: templates of a journal entry (a title and line templates saying, part
// by part, whether the line takes a fixed value, the previous line's, a computed one or a
// typed one); the window that keeps them, its line editor, and their application to a new
// entry of the journal window with the dialog that asks for the variable values.

#include "ui/FormNavegable.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <memory>

class QComboBox;
class QMenu;
class QPushButton;
class QTabWidget;
class TBarraBusqueda;
class TFormAsiento;

namespace db {
class Database;
class DataSource;
class Table;
} // namespace db
namespace ui {
class DBEdit;
class DBGrid;
} // namespace ui

class TFormAsiPredefinido : public TFormNavegable
{
    Q_OBJECT
public:
    explicit TFormAsiPredefinido(QWidget *parent = nullptr);
    ~TFormAsiPredefinido() override;

    db::Table &Pre() const { return *m_pre; }
    db::Table &PreD() const { return *m_preD; }

    void Nuevo() override;
    bool Guardar() override;
    void Eliminar() override;
    // The line templates' pop-up commands.
    void InsertarLinea();
    void ModificarLinea();
    void EliminarLinea();

    QTabWidget *Paginas;
    ui::DBGrid *GridLineas, *GridLista;
    ui::DBEdit *EditTitulo;
    TBarraBusqueda *Barra;

private:
    void construye();
    db::Database &m_libros;
    std::unique_ptr<db::Table> m_pre, m_preD;
    db::DataSource *m_dsPre, *m_dsPreD;
};

// "Asiento predefinido detalle": one line template, modal; "&Arch." saves it.
class TFormAsiPreDetalle : public QDialog
{
    Q_OBJECT
public:
    TFormAsiPreDetalle(QWidget *owner, db::DataSource *lineas);
    QComboBox *ComboCta, *ComboCon, *ComboImp, *ComboPar, *ComboDoc, *ComboDpt, *ComboPry;
    QPushButton *BotonArchivar, *BotonCerrar;

private:
    void habilita();
    db::DataSource *m_fuente;
    QList<QPair<QComboBox *, QList<QWidget *>>> m_valores;
};

// "Asiento detalle predefinido": a generated line shown to type its variable parts.
class TFormAsiDetPre : public QDialog
{
    Q_OBJECT
public:
    TFormAsiDetPre(QWidget *owner, db::DataSource *linea, bool debe, bool documento,
                   bool contrapartida, bool departamento, bool proyecto);
    QPushButton *BotonArchivar, *BotonCerrar;
};

// Applies predefined entry codigo to the new entry of the window: "Predefinido no
// encontrado." when there is none.
void AplicaAsientoPredefinido(TFormAsiento &ventana, db::Database &libros, int codigo);

extern QPointer<TFormAsiPredefinido> FormAsiPredefinido;
TFormAsiPredefinido *VentanaAsiPredefinidos();
