#pragma once
// The parts the SMS and e-mail dialogs share: the recipient controls ("Enviar a", the
// recipient with its name, contact and address, preselected from the record) and the
// predefined-message selector with its "&Nuevo" and "&Abrir".

#include "Destinatarios.h"

#include <QObject>
#include <QVariantMap>

class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QSpinBox;
class QWidget;

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class TDDoc;
class TPanelPredefinido;

// A button of the messaging dialogs: named, never the default of the dialog.
QPushButton *BotonMensajeria(const char *nombre, const char *texto, QWidget *padre = nullptr);

class TPanelDestinatario : public QObject
{
    Q_OBJECT
public:
    // reg: the register row the recipient is written to (IDTipoDestino, IDDestino); correo
    // reads the e-mail address in place of the mobile.
    TPanelDestinatario(QWidget *padre, const RegistroMensaje &registro, int clave, QVariantMap *reg,
                       bool correo);
    // The rows "Enviar a", "Destinatario", "Contacto" and the address (rotulo) from fila.
    void Coloca(QGridLayout *g, int fila, const QString &rotulo);
    // Fills the recipient types and preselects the record's.
    void Inicia();

    QComboBox *ComboTipoDestino, *ComboContacto, *ComboDestino;
    QSpinBox *EditDestinatario;
    QLabel *LabelDestinatario;
    QString NombreDestinatario;

private:
    void CambiaTipo();
    void CambiaDestinatario();
    RegistroMensaje m_registro;
    int m_clave;
    QVariantMap *m_reg;
    bool m_correo;
};

class TPanelPredefinido : public QObject
{
    Q_OBJECT
public:
    // tipo: the message type offered; sms takes the SMS subject and text, else the e-mail's.
    TPanelPredefinido(QWidget *padre, int tipo, bool sms);
    void Carga(); // the active messages of the type, by description
    int Actual() const;
    // The subject and text a chosen message fills (both emptied when the choice is cleared).
    void Rellena(QLineEdit *asunto, QPlainTextEdit *texto);

    QComboBox *ComboPredefinido;
    QPushButton *BitBtnNuevo, *BitBtnAbrir;

signals:
    // A message chosen (its subject and text) or the choice cleared (both empty).
    void elegido(const QString &asunto, const QString &texto);

private:
    void Cambia();
    int m_tipo;
    bool m_sms;
};

// The "Mensaje" group of the SMS dialogs: the predefined selector, the subject, the text, its
// preview with the counter and the delivery-receipt box, made here; the grid takes further
// rows after the box.
struct MensajeSMS
{
    QGroupBox *grupo;
    QGridLayout *grid;
    QLineEdit *asunto;
    QPlainTextEdit *texto, *previo;
    QLabel *contador;
    QCheckBox *acuse;
};
MensajeSMS CreaMensajeSMS(TPanelPredefinido *predefinido);
// Cuts the text to the longest a message may be, resolves it for the record open in doc and
// shows it in the preview with its count; answers the text resolved.
QString MuestraMensajeSMS(const MensajeSMS &m, const TDDoc &doc, QWidget *padre);
