/*
 * Keeps the updater's proxy settings: reads them from an ini file, writes them back, turns them
 * into what the transfer code takes and lets the user edit them in a dialog. TConfigProxy is the
 * form they take between these steps: LeeProxy fills it, TFormConfiguracion changes the caller's
 * copy through a reference, GuardaProxy stores it and AplicaProxy derives the HTTP and FTP proxies
 * from it. The dialog does not touch the file; saving after it is accepted is left to the caller.
 */
#include "ConfigProxy.h"

#include "core/Cripta.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/Dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {
const QString kSeccion = QStringLiteral("proxy");
}

QString FicheroProxy()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Kestovanda/vek3.ini");
}

// The early return and the defaults given below agree: a missing file, a missing Activo or a
// missing port leaves the proxy off and the port 0, as in a fresh TConfigProxy.
TConfigProxy LeeProxy(const QString &fichero)
{
    TConfigProxy c;
    if (!QFileInfo(fichero).isFile())
        return c;
    const sys::IniFile ini(fichero);
    c.Activo = ini.readBool(kSeccion, QStringLiteral("Activo"), false);
    c.HttpDir = ini.readString(kSeccion, QStringLiteral("HttpDir"));
    c.HttpPue = ini.readInteger(kSeccion, QStringLiteral("HttpPue"), 0);
    c.HttpUsuario = ini.readString(kSeccion, QStringLiteral("HttpUsuario"));
    // Both passwords are stored scrambled, so they have to be read with the counterpart of the
    // EscribeValorCodificado used in GuardaProxy; a plain readString would give the scrambled
    // text.
    c.HttpClave = LeeValorCodificado(ini, kSeccion, QStringLiteral("HttpClave"));
    c.FtpDir = ini.readString(kSeccion, QStringLiteral("FtpDir"));
    c.FtpPue = ini.readInteger(kSeccion, QStringLiteral("FtpPue"), 0);
    c.FtpUsuario = ini.readString(kSeccion, QStringLiteral("FtpUsuario"));
    c.FtpClave = LeeValorCodificado(ini, kSeccion, QStringLiteral("FtpClave"));
    return c;
}

void GuardaProxy(const QString &fichero, const TConfigProxy &c)
{
    // The folder may not exist before the first save, and opening the file would not create it.
    QDir().mkpath(QFileInfo(fichero).path());
    const auto soloDueno = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    {
        // Made private before anything secret is written into it.
        QFile f(fichero);
        // ReadWrite creates a missing file and keeps the content of an existing one, so the
        // permissions can be set while no new password is in it yet.
        if (f.open(QIODevice::ReadWrite))
            f.setPermissions(soloDueno);
    }
    sys::IniFile ini(fichero, sys::IniFile::Mode::Buffered);
    ini.writeBool(kSeccion, QStringLiteral("Activo"), c.Activo);
    ini.writeString(kSeccion, QStringLiteral("HttpDir"), c.HttpDir);
    ini.writeInteger(kSeccion, QStringLiteral("HttpPue"), c.HttpPue);
    ini.writeString(kSeccion, QStringLiteral("HttpUsuario"), c.HttpUsuario);
    EscribeValorCodificado(ini, kSeccion, QStringLiteral("HttpClave"), c.HttpClave);
    ini.writeString(kSeccion, QStringLiteral("FtpDir"), c.FtpDir);
    ini.writeInteger(kSeccion, QStringLiteral("FtpPue"), c.FtpPue);
    ini.writeString(kSeccion, QStringLiteral("FtpUsuario"), c.FtpUsuario);
    EscribeValorCodificado(ini, kSeccion, QStringLiteral("FtpClave"), c.FtpClave);
    ini.flush();
    // Set once more after the flush, so that the file ends up private even if writing it put a new
    // one in its place.
    QFile::setPermissions(fichero, soloDueno);
}

// Starts from two empty proxies and fills in only what applies. With Activo set, HttpDir "proxy",
// HttpPue 3128 and both users empty, Http gets host and port without credentials and Ftp stays
// empty.
TProxiesAplicados AplicaProxy(const TConfigProxy &c)
{
    TProxiesAplicados p;
    if (!c.Activo)
        return p;
    p.Http.host = c.HttpDir;
    p.Http.port = c.HttpPue;
    if (!c.HttpUsuario.isEmpty()) {
        p.Http.user = c.HttpUsuario;
        p.Http.password = c.HttpClave;
    }
    if (!c.FtpUsuario.isEmpty()) {
        p.Ftp.host = c.FtpDir;
        p.Ftp.port = c.FtpPue;
        p.Ftp.user = c.FtpUsuario;
        p.Ftp.password = c.FtpClave;
    }
    return p;
}

namespace vek {

// Keeps a reference to config, not a copy, so the caller's object has to outlive the dialog.
TFormConfiguracion::TFormConfiguracion(TConfigProxy &config, QWidget *parent)
    : QDialog(parent), m_config(config)
{
    setObjectName(QStringLiteral("FormConfiguracion"));
    setWindowTitle(QStringLiteral("Configuración"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    auto *raiz = new QVBoxLayout(this);

    auto *servidor = new QGroupBox(QStringLiteral("Servidor Proxy"), this);
    auto *gs = new QGridLayout(servidor);
    CheckBoxActivo = new QCheckBox(QStringLiteral("Usar servidor Proxy"), servidor);
    gs->addWidget(CheckBoxActivo, 0, 0, 1, 3);
    gs->addWidget(new QLabel(QStringLiteral("Dirección"), servidor), 1, 1);
    gs->addWidget(new QLabel(QStringLiteral("Puerto"), servidor), 1, 2);
    // One row of a group: label in column 0, then the two edits under the headings of columns 1
    // and 2. The buddy makes the label's shortcut letter move the focus to the first edit. The
    // label needs no parent here, as the layout hands it to the group box.
    auto fila = [](QGridLayout *g, int f, const QString &texto, QLineEdit *a, QLineEdit *b) {
        auto *l = new QLabel(texto);
        l->setBuddy(a);
        g->addWidget(l, f, 0);
        g->addWidget(a, f, 1);
        g->addWidget(b, f, 2);
    };
    EditHttpDir = new QLineEdit(servidor);
    EditHttpPue = new QLineEdit(servidor);
    EditFtpDir = new QLineEdit(servidor);
    EditFtpPue = new QLineEdit(servidor);
    for (QLineEdit *p : {EditHttpPue, EditFtpPue})
        p->setMaximumWidth(70);
    fila(gs, 2, QStringLiteral("&HTTP:"), EditHttpDir, EditHttpPue);
    fila(gs, 3, QStringLiteral("&FTP:"), EditFtpDir, EditFtpPue);
    raiz->addWidget(servidor);

    auto *identificacion = new QGroupBox(QStringLiteral("Identificación Proxy"), this);
    auto *gi = new QGridLayout(identificacion);
    gi->addWidget(new QLabel(QStringLiteral("Usuario"), identificacion), 0, 1);
    gi->addWidget(new QLabel(QStringLiteral("Contraseña"), identificacion), 0, 2);
    EditHttpUsu = new QLineEdit(identificacion);
    EditHttpCla = new QLineEdit(identificacion);
    EditFtpUsu = new QLineEdit(identificacion);
    EditFtpCla = new QLineEdit(identificacion);
    // Typed and stored passwords both show as dots.
    for (QLineEdit *c : {EditHttpCla, EditFtpCla})
        c->setEchoMode(QLineEdit::Password);
    fila(gi, 1, QStringLiteral("&HTTP:"), EditHttpUsu, EditHttpCla);
    fila(gi, 2, QStringLiteral("&FTP:"), EditFtpUsu, EditFtpCla);
    raiz->addWidget(identificacion);

    auto *botones = new QDialogButtonBox(this);
    QPushButton *aceptar =
        botones->addButton(QStringLiteral("&Aceptar"), QDialogButtonBox::AcceptRole);
    QPushButton *cancelar =
        botones->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole);
    aceptar->setDefault(true);
    connect(aceptar, &QPushButton::clicked, this, &TFormConfiguracion::BitBtnAceClick);
    connect(cancelar, &QPushButton::clicked, this, &TFormConfiguracion::BitBtnCanClick);
    raiz->addWidget(botones);

    // FormCreate: every control shows its setting.
    CheckBoxActivo->setChecked(m_config.Activo);
    EditHttpDir->setText(m_config.HttpDir);
    EditHttpPue->setText(QString::number(m_config.HttpPue));
    EditFtpDir->setText(m_config.FtpDir);
    EditFtpPue->setText(QString::number(m_config.FtpPue));
    EditHttpUsu->setText(m_config.HttpUsuario);
    EditHttpCla->setText(m_config.HttpClave);
    EditFtpUsu->setText(m_config.FtpUsuario);
    EditFtpCla->setText(m_config.FtpClave);
}

// Copies the controls into the settings and closes the dialog only when both ports are whole
// numbers; otherwise it stays open for the user to correct the one in error.
void TFormConfiguracion::BitBtnAceClick()
{
    // Reads one port, spaces around it ignored: " 8080 " gives 8080, while an empty edit or "80a"
    // shows the error, puts the focus on that edit and leaves destino as it was.
    auto puerto = [](QLineEdit *e, int &destino) {
        bool ok = false;
        const int v = e->text().trimmed().toInt(&ok);
        if (!ok) {
            ui::error(QStringLiteral("'%1' no es un valor entero válido.").arg(e->text()));
            e->setFocus();
            return false;
        }
        destino = v;
        return true;
    };
    m_config.Activo = CheckBoxActivo->isChecked();
    m_config.HttpDir = EditHttpDir->text().trimmed();
    if (!puerto(EditHttpPue, m_config.HttpPue))
        return;
    m_config.FtpDir = EditFtpDir->text().trimmed();
    if (!puerto(EditFtpPue, m_config.FtpPue))
        return;
    // Unlike the addresses, users and passwords are taken exactly as typed, since a space can be
    // part of them.
    m_config.HttpUsuario = EditHttpUsu->text();
    m_config.HttpClave = EditHttpCla->text();
    m_config.FtpUsuario = EditFtpUsu->text();
    m_config.FtpClave = EditFtpCla->text();
    // Ends with the Accepted result, on which the caller saves the settings.
    accept();
}

void TFormConfiguracion::BitBtnCanClick()
{
    reject();
}

} // namespace vek
