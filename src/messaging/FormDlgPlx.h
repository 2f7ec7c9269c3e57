#pragma once
// The two small dialogs around the SMS gateway account: "Configuración Parlex" edits the
// [Parlex] settings, the gateway's address among them, "Estado Parlex" logs in once and shows
// whether the connection, the gateway and the account work and the credit left.

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFormDlgPlxConfiguracion : public QDialog
{
    Q_OBJECT
public:
    // Reads parlex.prefijo of the data directory (empty list when missing) and the settings.
    explicit TFormDlgPlxConfiguracion(QWidget *owner = nullptr);
    // "&Aceptar": false (nothing saved) for a sender with blanks or an address that is not
    // "servidor:puerto".
    bool Aceptar();

    QLineEdit *EditServidor, *EditUsuario, *EditClave, *EditRemitente, *EditCorreo;
    QComboBox *ComboRemitenteTipo, *ComboPais;
    QPushButton *BitBtnAceptar, *BitBtnCancelar, *BitBtnAyuda;

private:
    QString m_direccion; // the gateway's address as read: written again only when changed
};

class TFormDlgPlxEstado : public QDialog
{
    Q_OBJECT
public:
    explicit TFormDlgPlxEstado(QWidget *owner = nullptr);
    void Comprobar(); // "&Estado"

    QLabel *LabelConexion, *LabelServidor, *LabelCuenta, *LabelSaldo;
    QPushButton *BitBtnEstado, *BitBtnCerrar, *BitBtnAyuda;
};
