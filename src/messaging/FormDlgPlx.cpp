/*
 * Builds and runs two modal dialogs over the gateway account that TParlex reads from the file
 * named by FicheroParlex(). The configuration dialog copies the stored values into its widgets
 * when constructed and writes them back only in Aceptar, through a second TParlex. The status
 * dialog keeps no account between checks: a press of its button makes one connection attempt and
 * turns the outcome into label texts. Two registered actions at the end create each dialog on the
 * stack and run it.
 */
#include "FormDlgPlx.h"

#include "EnvioSMS.h"
#include "PanelDestinatario.h"
#include "Parlex.h"
#include "core/Acciones.h"
#include "core/Ayuda.h"
#include "core/Configuracion.h"
#include "platform/sys/Cp1252.h"
#include "platform/sys/Paths.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/Modal.h"

#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

namespace {

// The lines of parlex.prefijo ("34=España"); a missing file lists no country.
QStringList prefijos()
{
    QFile f(sys::joinPath(DirDatos, QStringLiteral("parlex.prefijo")));
    QStringList r;
    if (!f.open(QIODevice::ReadOnly))
        return r;
    // Written by the installation: UTF-8, or Windows-1252 when it is not.
    const QByteArray bytes = f.readAll();
    QString texto = QString::fromUtf8(bytes);
    // fromUtf8 does not fail on bad bytes, it puts U+FFFD in their place, so finding that
    // character is the test. "España" in Windows-1252 holds the lone byte F1 before "a", which is
    // invalid UTF-8, and the same bytes are then decoded again.
    if (texto.contains(QChar::ReplacementCharacter))
        texto = sys::fromCp1252(bytes);
    // Trimming also takes off the carriage return that a CRLF file leaves at the end of each
    // piece.
    for (const QString &l : texto.split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty())
            r << l.trimmed();
    return r;
}

} // namespace

TFormDlgPlxConfiguracion::TFormDlgPlxConfiguracion(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormDlgPlxConfiguracion"));
    setWindowTitle(QStringLiteral("Configuración Parlex"));
    EditServidor = new QLineEdit;
    EditServidor->setObjectName(QStringLiteral("EditServidor"));
    EditServidor->setPlaceholderText(
        QStringLiteral("servidor:puerto, lo facilita el servicio SMS"));
    EditUsuario = new QLineEdit;
    EditClave = new QLineEdit;
    EditClave->setEchoMode(QLineEdit::Password);
    ComboRemitenteTipo = new QComboBox;
    ComboRemitenteTipo->addItems({QStringLiteral("Texto"), QStringLiteral("Teléfono")});
    EditRemitente = new QLineEdit;
    EditCorreo = new QLineEdit;
    ComboPais = new QComboBox;
    BitBtnAceptar = BotonMensajeria("BitBtnAceptar", "&Aceptar");
    BitBtnCancelar = BotonMensajeria("BitBtnCancelar", "&Cancelar");
    BitBtnAyuda = BotonMensajeria("BitBtnAyuda", "F1 Ayuda");
    BitBtnAyuda->setShortcut(QKeySequence(Qt::Key_F1));

    auto *f = new QFormLayout;
    f->addRow(QStringLiteral("Servidor"), EditServidor);
    f->addRow(QStringLiteral("Usuario"), EditUsuario);
    f->addRow(QStringLiteral("Contraseña"), EditClave);
    auto *remitente = new QHBoxLayout;
    remitente->addWidget(ComboRemitenteTipo);
    remitente->addWidget(EditRemitente, 1);
    f->addRow(QStringLiteral("Remitente"), remitente);
    f->addRow(QStringLiteral("Correo electrónico acuse entrega"), EditCorreo);
    f->addRow(QStringLiteral("País"), ComboPais);
    auto *b = new QHBoxLayout;
    b->addWidget(BitBtnAyuda);
    b->addStretch();
    b->addWidget(BitBtnAceptar);
    b->addWidget(BitBtnCancelar);
    auto *l = new QVBoxLayout(this);
    l->addLayout(f);
    l->addLayout(b);
    resize(520, 240);

    ComboPais->addItems(prefijos());
    const TParlex p(FicheroParlex());
    m_direccion = p.Direccion();
    EditServidor->setText(m_direccion);
    EditUsuario->setText(p.Usuario);
    EditClave->setText(p.Clave);
    // toInt gives 0 for empty or non-numeric text, so such a setting selects "Texto"; a stored "7"
    // is cut to 1, "Teléfono".
    ComboRemitenteTipo->setCurrentIndex(qBound(0, p.RemitenteTipo.toInt(), 1));
    EditRemitente->setText(p.Remitente);
    EditCorreo->setText(p.Correo);
    // Filling an empty combo selects its first entry. Without this reset an unknown country would
    // look like that entry and Aceptar would save it.
    ComboPais->setCurrentIndex(-1);
    // Only the part before "=" is compared: a stored "34" selects "34=España".
    for (int i = 0; i < ComboPais->count(); ++i)
        if (ComboPais->itemText(i).section(QLatin1Char('='), 0, 0) == p.Pais)
            ComboPais->setCurrentIndex(i);

    // Only a kind chosen by the user empties the sender and sets its length.
    connect(ComboRemitenteTipo, &QComboBox::activated, this, [this](int i) {
        EditRemitente->clear();
        EditRemitente->setMaxLength(i == 0 ? 11 : 16);
    });
    // The bool of Aceptar is dropped here; the dialog closes because Aceptar itself calls
    // accept().
    connect(BitBtnAceptar, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [this] { Aceptar(); }); });
    connect(BitBtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtnAyuda, &QPushButton::clicked, this,
            [this] { AbreAyuda(this, QStringLiteral("ConfiguracionParlex")); });
}

// Checks first and saves afterwards: both refusals return before any Guardar call, with the focus
// on the field to correct.
bool TFormDlgPlxConfiguracion::Aceptar()
{
    if (EditRemitente->text().contains(QLatin1Char(' '))) {
        ui::error(QStringLiteral("El remitente no puede contener espacios"), this);
        EditRemitente->setFocus();
        return false;
    }
    TParlex p(FicheroParlex());
    const QString direccion = EditServidor->text().trimmed();
    // PonDireccion reports a refusal as a message to show; an empty string means the address was
    // taken.
    if (const QString error = p.PonDireccion(direccion); !error.isEmpty()) {
        ui::error(error, this);
        EditServidor->setFocus();
        return false;
    }
    p.Usuario = EditUsuario->text();
    p.Clave = EditClave->text();
    // The combo index is the stored value, "0" for text and "1" for telephone, which the
    // constructor turns back with toInt.
    p.RemitenteTipo = QString::number(ComboRemitenteTipo->currentIndex());
    p.Remitente = EditRemitente->text();
    p.Correo = EditCorreo->text();
    p.Pais = ComboPais->currentIndex() < 0
                 ? QString()
                 : ComboPais->currentText().section(QLatin1Char('='), 0, 0);
    p.GuardarConfiguracion();
    // Stored scrambled like the rest of the account; an address left as it was is not
    // rewritten.
    if (direccion != m_direccion)
        p.GuardarServidor();
    // Comes last, so an exception while saving leaves the dialog open with what was typed.
    accept();
    return true;
}

TFormDlgPlxEstado::TFormDlgPlxEstado(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormDlgPlxEstado"));
    setWindowTitle(QStringLiteral("Estado Parlex"));
    auto valor = [](const char *nombre) {
        auto *l = new QLabel;
        l->setObjectName(QString::fromLatin1(nombre));
        l->setMinimumWidth(160);
        return l;
    };
    LabelConexion = valor("LabelConexion");
    LabelServidor = valor("LabelServidor");
    LabelCuenta = valor("LabelCuenta");
    LabelSaldo = valor("LabelSaldo");
    BitBtnEstado = BotonMensajeria("BitBtnEstado", "&Estado");
    BitBtnCerrar = BotonMensajeria("BitBtnCerrar", "&Cerrar");
    BitBtnAyuda = BotonMensajeria("BitBtnAyuda", "F1 Ayuda");
    BitBtnAyuda->setShortcut(QKeySequence(Qt::Key_F1));
    auto *f = new QFormLayout;
    f->addRow(QStringLiteral("Conexión a Internet"), LabelConexion);
    f->addRow(QStringLiteral("Servidor Parlex"), LabelServidor);
    f->addRow(QStringLiteral("Cuenta usuario"), LabelCuenta);
    f->addRow(QStringLiteral("Saldo"), LabelSaldo);
    auto *b = new QHBoxLayout;
    b->addWidget(BitBtnAyuda);
    b->addStretch();
    b->addWidget(BitBtnEstado);
    b->addWidget(BitBtnCerrar);
    auto *l = new QVBoxLayout(this);
    l->addLayout(f);
    l->addLayout(b);
    // Opening the dialog checks nothing: the labels stay blank until this button is pressed.
    connect(BitBtnEstado, &QPushButton::clicked, this, [this] { Comprobar(); });
    connect(BitBtnCerrar, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtnAyuda, &QPushButton::clicked, this,
            [this] { AbreAyuda(this, QStringLiteral("EstadoParlex")); });
}

void TFormDlgPlxEstado::Comprobar()
{
    bool conectado = false, sesion = false;
    int saldo = 0;
    {
        // The block limits the life of p, which is destroyed before the labels are written; what
        // they need is copied to the locals first.
        TParlex p(FicheroParlex());
        try {
            p.ConectarIniciar();
        } catch (const std::exception &) {
            // A gateway that hangs up or goes silent leaves the account unchecked.
        }
        // Read after a failure too, so a connection made before the exception still counts. A
        // started session implies a connection, whatever Conectado says. Connected without a
        // session shows "Disponible" twice and "Error" for the account.
        conectado = p.Conectado || p.SesionIniciada;
        sesion = p.SesionIniciada;
        saldo = p.Saldo;
    }
    const QString red = conectado ? QStringLiteral("Disponible") : QStringLiteral("Error");
    LabelConexion->setText(red);
    LabelServidor->setText(red);
    LabelCuenta->setText(sesion ? QStringLiteral("Activa") : QStringLiteral("Error"));
    LabelSaldo->setText(QString::number(saldo) + QStringLiteral(" puntos"));
}

namespace {

// Constructing these namespace-level objects ties the action names to the lambdas; the dialog is
// created only when the action runs.
RegistroAccion regConfiguracion("ActionPlxConfiguracion", [](TAnfitrion &) {
    TFormDlgPlxConfiguracion d;
    ui::EjecutaModal(d);
});
RegistroAccion regEstado("ActionPlxEstado", [](TAnfitrion &) {
    TFormDlgPlxEstado d;
    ui::EjecutaModal(d);
});

} // namespace
