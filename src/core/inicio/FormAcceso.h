#pragma once
// The login dialog shown once at start-up: the user picks or types his name and password,
// which are checked against the users table.

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace db {
class Database;
}

// What a login attempt found.
enum class ResultadoAcceso { Correcto, Bloqueado, Incorrecto };

// The user found by a successful check.
struct DatosUsuario
{
    int codigo = 0;
    QString nombre, nom, apellidos, movil, puesto, departamento;
};

// Checks name and password against Usuario: exactly one row of that name whose stored
// password verifies is a login; its Bloqueo refuses it. A password kept in an older form is
// replaced by its hash once it has verified.
ResultadoAcceso CompruebaAcceso(db::Database &base, const QString &nombre, const QString &clave,
                                DatosUsuario *usuario);

// Sets UsuarioActual and the other current-user values.
void EstableceUsuarioActual(const DatosUsuario &usuario);

class TFormAcceso : public QDialog
{
    Q_OBJECT
public:
    explicit TFormAcceso(db::Database &base, QWidget *owner = nullptr);

    // "&Aceptar": logs in and closes with Accepted, or tells why not and stays open.
    void AceptarClick();
    // "&Mantenimiento": after its question, the index regeneration.
    void MantenimientoClick();

    QComboBox *ComboBoxUsu;
    QLineEdit *EditCon;
    QPushButton *ButtonAceptar;
    QPushButton *ButtonSalir;
    QPushButton *ButtonMantenimiento;

protected:
    void showEvent(QShowEvent *event) override;

private:
    db::Database &m_base;
    bool m_mostrado = false;
};
