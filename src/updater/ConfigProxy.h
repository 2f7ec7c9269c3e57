#pragma once
// The updater's proxy settings, their file and their dialog.

#include "platform/net/Transfer.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;

struct TConfigProxy
{
    bool Activo = false;
    QString HttpDir;
    int HttpPue = 0;
    QString HttpUsuario, HttpClave;
    QString FtpDir;
    int FtpPue = 0;
    QString FtpUsuario, FtpClave;
};

// "vek3.ini" in the user's configuration folder ($XDG_CONFIG_HOME or ~/.config, under
// Kestovanda): the proxy credentials are the user's own.
QString FicheroProxy();
// A missing or unreadable file gives the defaults.
TConfigProxy LeeProxy(const QString &fichero);
// Section [proxy]; the file readable by its owner only and the passwords scrambled.
void GuardaProxy(const QString &fichero, const TConfigProxy &c);

// The proxies the HTTP and FTP clients use: none unless active; the FTP proxy only when it has
// a user (it is logged on to with user and password).
struct TProxiesAplicados
{
    net::Proxy Http, Ftp;
};
TProxiesAplicados AplicaProxy(const TConfigProxy &c);

namespace vek {

// The updater's "Configuración" dialog over the settings it edits in place.
class TFormConfiguracion : public QDialog
{
    Q_OBJECT
public:
    TFormConfiguracion(TConfigProxy &config, QWidget *parent = nullptr);

    void BitBtnAceClick();
    void BitBtnCanClick();

    QCheckBox *CheckBoxActivo;
    QLineEdit *EditHttpDir, *EditHttpPue, *EditFtpDir, *EditFtpPue;
    QLineEdit *EditHttpUsu, *EditHttpCla, *EditFtpUsu, *EditFtpCla;

private:
    TConfigProxy &m_config;
};

} // namespace vek
