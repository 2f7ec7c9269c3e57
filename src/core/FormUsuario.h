#pragma once
// The users window: the users of the program and their permission words per area, with
// the protected "Supervisor" whose rights cannot be taken away.

#include <QDialog>
#include <QHash>
#include <QStringList>
#include <memory>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;

namespace db {
class DataSource;
class Query;
class Table;
} // namespace db
namespace ui {
class DBCheckBox;
class DBEdit;
class DBGrid;
} // namespace ui

class TFormUsuario : public QDialog
{
    Q_OBJECT
public:
    explicit TFormUsuario(QWidget *owner = nullptr);
    ~TFormUsuario() override;

    std::unique_ptr<db::Table> Usu, Acc;
    std::unique_ptr<db::Query> Per;
    db::DataSource *DSUsu, *DSPer;

    QTabWidget *Carpeta;
    ui::DBEdit *DBEditNombre, *DBEditNom, *DBEditApellidos, *DBEditMovil, *DBEditPuesto,
        *DBEditDepartamento;
    QLineEdit *EditContra; // a new password; the stored one is a hash and is never shown
    ui::DBCheckBox *DBCheckBoxBloqueo;
    ui::DBGrid *DBGridDet, *DBGridPer, *DBGridLista;
    QPushButton *BitBtnNuevo, *BitBtnArchivar, *BitBtnEliminar, *BitBtnAyuda, *BitBtnCerrar;
    QMenu *PopupMenu;

    // The permission rows of the current user, sorted by area name.
    void RellenaPermisos();
    // Rebuilds the current user's permission rows from the areas: all 0, every bit for the
    // Supervisor.
    void ActualizaMapaAcceso();
    // Toggles a bit of the current permission row (column 0..5 = bit 0..5).
    void CambiaPermiso(int columna);
    // The same for the cell selected in the permission grid.
    void CambiaPermisoSeleccionado();
    void ActivarTodo();
    void DesactivarTodo();
    void DesactivarEliminar();
    void ActualizaMapa();

    void BitBtnNuevoClick();
    // Creates a user of that name as an accepted "Nuevo usuario" dialog does.
    void CreaUsuario(const QString &nombre);
    void BitBtnArchivarClick();
    void BitBtnEliminarClick();

    bool EsSupervisor() const; // the current user row is the protected one

    // The names and bit labels of the areas (for the permission cells).
    struct Area
    {
        QString nombre;
        QStringList etiquetas; // P1..P6
    };

protected:
    void closeEvent(QCloseEvent *e) override;
    void reject() override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void construye();
    void cargaAreas();
    void actualizaSoloLectura();
    bool puedeCerrar();
    int usuarioActualDeVentana() const;
    void cambiaTodos(const QString &pregunta, const QString &sentencia, bool protegido);

    QHash<int, Area> m_areas;
    bool m_cerrando = false;
};

// Whether a user of that name exists, without regard to case (excluding one code).
bool ExisteNombreUsuario(const QString &nombre, int exceptoCodigo = 0);

// The main window's "Usuarios", and the assistant's link: the window, modal, on the user
// of that code (the first one for 0).
void AbreUsuarios(QWidget *owner = nullptr, int codigo = 0);

// Whether the logged user is the protected "Supervisor": read from the user's own row (a
// name that row carries, never the name typed at login).
bool UsuarioActualEsSupervisor();
