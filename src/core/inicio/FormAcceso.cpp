/*
 * Checks a name and password against the Usuario table and runs the login dialog around that
 * check. The dialog lists the unlocked names when it is built, proposes the last name used when it
 * is first shown, and after a successful check copies the matching row into the global
 * current-user values before closing with Accepted. The connection is borrowed by reference, so it
 * must outlive the dialog; maintenance closes it during the rebuild and opens it again on the same
 * location.
 */
#include "FormAcceso.h"

#include "core/Claves.h"
#include "core/Configuracion.h"
#include "core/TrataExcepcion.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/Dialogs.h"
#include "upgrade/FormAppIndice.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

namespace {

// Wait cursor for a scope, also when the check throws.
struct Reloj
{
    Reloj() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Reloj() { QApplication::restoreOverrideCursor(); }
};

// A column missing from the result gives an empty string instead of an invalid index. The row is
// not checked, so fila must be a valid one.
QString texto(const db::ResultSet &r, int fila, const char *campo)
{
    const int c = r.columnIndex(QLatin1String(campo));
    return c < 0 ? QString() : r.rows[fila][c].toString();
}

// A missing column and a null value both count as false, in line with the constructor's query,
// which offers users whose Bloqueo is null. Any non-zero number is true, so -1 counts as well as
// 1.
bool booleano(const db::ResultSet &r, int fila, const char *campo)
{
    const int c = r.columnIndex(QLatin1String(campo));
    if (c < 0)
        return false;
    const QVariant v = r.rows[fila][c];
    return v.isValid() && !v.isNull() && v.toInt() != 0;
}

} // namespace

ResultadoAcceso CompruebaAcceso(db::Database &base, const QString &nombre, const QString &clave,
                                DatosUsuario *usuario)
{
    // The name is bound; the stored password is a salted hash, so the comparison happens
    // here row by row instead of in the statement.
    const db::ResultSet r = base.select(
        QStringLiteral("SELECT Codigo, Nombre, Contra, Bloqueo, Nom, Apellidos, Movil, Puesto, "
                       "Departamento FROM Usuario WHERE Nombre = :nombre"),
        {{QStringLiteral("nombre"), nombre}});

    // encontrada and rehacer belong to the last row that verified. They are used only when
    // coincidencias ends at 1, and then they describe that single row.
    int encontrada = -1, coincidencias = 0;
    bool rehacer = false;
    for (int i = 0; i < r.rows.size(); ++i) {
        bool necesita = false;
        if (VerificaClave(clave, texto(r, i, "Contra"), &necesita)) {
            ++coincidencias;
            encontrada = i;
            rehacer = necesita;
        }
    }
    // No match and several matches end alike: two rows with the same name and password cannot be
    // told apart, so neither logs in. The same name with different passwords does work: if only
    // the second of two rows verifies, coincidencias is 1 and encontrada is 1.
    if (coincidencias != 1)
        return ResultadoAcceso::Incorrecto;
    // Tested after the password, so a locked account is reported as such only when its password
    // was right; with a wrong one the answer is Incorrecto.
    if (booleano(r, encontrada, "Bloqueo"))
        return ResultadoAcceso::Bloqueado;

    DatosUsuario u;
    u.codigo = r.rows[encontrada][r.columnIndex(QStringLiteral("Codigo"))].toInt();
    u.nombre = texto(r, encontrada, "Nombre");
    u.nom = texto(r, encontrada, "Nom");
    u.apellidos = texto(r, encontrada, "Apellidos");
    u.movil = texto(r, encontrada, "Movil");
    u.puesto = texto(r, encontrada, "Puesto");
    u.departamento = texto(r, encontrada, "Departamento");
    // The row is addressed by Codigo because several users may share a name. If the write throws,
    // *usuario has not been touched yet.
    if (rehacer)
        base.exec(
            QStringLiteral("UPDATE Usuario SET Contra = :contra WHERE Codigo = :codigo"),
            {{QStringLiteral("contra"), HashClave(clave)}, {QStringLiteral("codigo"), u.codigo}});
    // A caller that wants only the verdict may pass null. The structure is filled only for
    // Correcto.
    if (usuario)
        *usuario = u;
    return ResultadoAcceso::Correcto;
}

// The pending-actions window reads UsuarioActual, NomUsuario and ApellidosUsuario while it is
// being built, so this has to run before that window is made.
void EstableceUsuarioActual(const DatosUsuario &u)
{
    UsuarioActual = u.codigo;
    NombreUsuario = u.nombre;
    NomUsuario = u.nom;
    ApellidosUsuario = u.apellidos;
    MovilUsuario = u.movil;
    PuestoUsuario = u.puesto;
    DepartamentoUsuario = u.departamento;
}

TFormAcceso::TFormAcceso(db::Database &base, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                         Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint),
      m_base(base)
{
    setObjectName(QStringLiteral("FormAcceso"));
    setWindowTitle(QStringLiteral("Inicio de sesión"));

    ComboBoxUsu = new QComboBox(this);
    ComboBoxUsu->setEditable(true);
    // Pressing Enter on a typed name must not add it to the list of offered users.
    ComboBoxUsu->setInsertPolicy(QComboBox::NoInsert);
    ComboBoxUsu->setMinimumWidth(220);
    EditCon = new QLineEdit(this);
    EditCon->setEchoMode(QLineEdit::Password);

    ButtonAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    ButtonSalir = new QPushButton(QStringLiteral("&Salir"), this);
    ButtonMantenimiento = new QPushButton(QStringLiteral("&Mantenimiento"), this);
    ButtonAceptar->setDefault(true);
    ButtonAceptar->setAutoDefault(true);

    auto *campos = new QFormLayout;
    campos->addRow(QStringLiteral("&Usuario:"), ComboBoxUsu);
    campos->addRow(QStringLiteral("&Contraseña:"), EditCon);
    auto *botones = new QHBoxLayout;
    botones->addWidget(ButtonMantenimiento);
    botones->addStretch();
    botones->addWidget(ButtonAceptar);
    botones->addWidget(ButtonSalir);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(campos);
    layout->addLayout(botones);

    connect(ButtonAceptar, &QPushButton::clicked, this, &TFormAcceso::AceptarClick);
    connect(ButtonSalir, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonMantenimiento, &QPushButton::clicked, this, &TFormAcceso::MantenimientoClick);

    // Locked users are not offered; Boolean fields left blank count as false.
    const db::ResultSet r = m_base.select(
        QStringLiteral("SELECT Nombre FROM Usuario WHERE Bloqueo IS NULL OR Bloqueo = 0"));
    QStringList nombres;
    for (const auto &fila : r.rows)
        if (!fila[0].toString().isEmpty())
            nombres << fila[0].toString();
    nombres.sort(Qt::CaseInsensitive);
    ComboBoxUsu->addItems(nombres);
    // Filling an empty combo box selects its first entry. Clearing index and text leaves the
    // choice of the proposed name to showEvent.
    ComboBoxUsu->setCurrentIndex(-1);
    ComboBoxUsu->setEditText(QString());
}

void TFormAcceso::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_mostrado)
        return;
    // Later show events, such as those after hiding the dialog, must not overwrite what the user
    // has typed.
    m_mostrado = true;
    const QString ultimo =
        sys::IniFile(ArchivoConfiguracionPrivada())
            .readString(QStringLiteral("Configuracion"), QStringLiteral("Usuario"));
    // Set as text and not by index, so the last name is proposed even when it is no longer in the
    // list.
    ComboBoxUsu->setEditText(ultimo);
    if (!ComboBoxUsu->currentText().isEmpty()) {
        EditCon->setFocus();
    } else if (ComboBoxUsu->count() > 0) {
        ComboBoxUsu->setCurrentIndex(0);
        ComboBoxUsu->setFocus();
    }
}

void TFormAcceso::MantenimientoClick()
{
    if (!ui::confirm(QStringLiteral("Mantenimiento de ficheros realiza un proceso que\n"
                                    "regenera ficheros de datos necesarios para el correcto "
                                    "funcionamiento\nde la aplicación.\n\nEste proceso puede "
                                    "durar varios minutos, dependiendo del volumen de datos.\n\n"
                                    "¿Desea realizar este proceso ahora?"),
                     this))
        return;
    // The rebuild holds the data alone on a connection of its own, where this window's
    // session would count as another user: closed meanwhile, connected again after.
    const bool abierta = m_base.isOpen();
    // Copied before closing, so that reopening does not depend on what close() leaves in the
    // object.
    const db::Location ubicacion = m_base.location();
    m_base.close();
    // A failure of the rebuild is held back until the connection has been dealt with, and thrown
    // again at the end.
    std::exception_ptr fallo;
    try {
        AbreRegeneraIndices(this);
    } catch (...) {
        fallo = std::current_exception();
    }
    if (abierta) {
        try {
            m_base.open(ubicacion);
        } catch (const db::ConnectionLost &) {
            // The base stays on its location: "Aceptar" connects once the server answers.
            TrataExcepcionDeFondo(std::current_exception());
            // With a rebuild failure pending this notice is skipped, because that error is about
            // to leave the method anyway.
            if (!fallo)
                ui::info(MensajeEsperandoServidor(), this);
        }
    }
    if (fallo)
        std::rethrow_exception(fallo);
}

void TFormAcceso::AceptarClick()
{
    ResultadoAcceso r;
    DatosUsuario usuario;
    {
        // The inner block ends the wait cursor before one of the message boxes below can open.
        Reloj reloj;
        r = CompruebaAcceso(m_base, ComboBoxUsu->currentText(), EditCon->text(), &usuario);
    }
    switch (r) {
    case ResultadoAcceso::Bloqueado:
        ui::error(QStringLiteral("Acceso denegado. Cuenta de uuario bloqueada.."), this);
        return;
    case ResultadoAcceso::Incorrecto:
        ui::error(QStringLiteral("Identificación incorrecta."), this);
        // Only the password is cleared, so the user can retry under the same name. A locked
        // account leaves both fields as they are.
        EditCon->clear();
        return;
    case ResultadoAcceso::Correcto:
        break;
    }
    // Done before accept(), so the current-user values are already in place when the caller sees
    // the dialog accepted.
    EstableceUsuarioActual(usuario);
    try {
        sys::IniFile(ArchivoConfiguracionPrivada())
            .writeString(QStringLiteral("Configuracion"), QStringLiteral("Usuario"),
                         ComboBoxUsu->currentText());
    } catch (...) {
        // Remembering the name is a convenience; a private folder that cannot be written
        // must not stop the login.
    }
    accept();
}
