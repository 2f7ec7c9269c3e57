#pragma once
// The configuration window: the installation-wide settings of the shared Tramonta.ini
// (office code, tax rates, posting accounts, cost weights, regional formats, outgoing mail)
// with a test send of the mail settings.

#include "platform/net/Smtp.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

class TFormConfiguracion : public QDialog
{
    Q_OBJECT
public:
    explicit TFormConfiguracion(QWidget *owner = nullptr);

    // Writes every key shown and reads the settings again; the window closes. A number that
    // is not one shows the conversion error: nothing is written and the window stays.
    void ActionAceptarExecute();
    // The mail test with the values typed in the window.
    void BitBtnProbarClick();

    // The outgoing-mail connection of the values typed in the window.
    net::SmtpSettings AjustesCorreo() const;
    // Opens the file chooser of the certificate authorities' file.
    void EligeCertificados();

    QTabWidget *PageControlMas;
    QWidget *TabSheetGeneral, *TabSheetCorreo, *TabSheetContabilidad, *TabSheetAnalisis;
    QToolButton *ButtonAceptar, *ButtonCerrar, *ButtonAyuda;
    // General
    QComboBox *ComboSubagente;
    QLineEdit *EditIps, *EditMonedaSimbolo, *EditSeparadorDecimal, *EditDigitosDecimales,
        *EditSeparadorMiles, *EditFechaCorta, *EditHoraCorta;
    QComboBox *ComboPosicionSimbolo;
    // Correo electrónico
    QLineEdit *EditServidor, *EditUsuario, *EditContrasena, *EditDireccion, *EditPrueba;
    // Certificate authorities trusted besides the system's (PEM file); empty: the system's.
    QLineEdit *EditCertificados;
    QToolButton *ButtonCertificados;
    QComboBox *ComboPuerto, *ComboEmpresa;
    QPushButton *ButtonColor, *BitBtnProbar;
    QString ColorHex; // six hex digits, the colour of the predefined messages
    // Contabilidad
    QLineEdit *EditIva;
    QComboBox *ComboCompra, *ComboVenta, *ComboTesCaj, *ComboTesBan;
    // Análisis económico
    QLineEdit *EditGPolN, *EditGRecN, *EditGSinN;

private:
    void construye();
    void carga();
    void muestraColor();
    void focoPagina(int pagina);
};

// The settings' colour value of a six-digit hex colour ("1874cd"): blue, green, red from
// the high byte down, as the colour pickers of the settings keep it.
int ColorDeHex(const QString &hex);

// The main window's "Configuración", and the assistant's link (page "Correo electrónico"
// when correo is true): the window, modal.
void AbreConfiguracion(QWidget *owner = nullptr, bool correo = false);
