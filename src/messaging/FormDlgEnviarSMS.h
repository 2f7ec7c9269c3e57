#pragma once
// "Enviar SMS": one SMS about one record, to a recipient chosen among the record's related
// people and firms, its text with merge placeholders resolved from the record.

#include "Destinatarios.h"
#include "PanelDestinatario.h"

#include <QDialog>
#include <QVariant>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TDDoc;
class TPanelDestinatario;
class TPanelPredefinido;

class TFormDlgEnviarSMS : public QDialog
{
    Q_OBJECT
public:
    // prefijo: "Cli", "Pol", "Rec", "Sin", "Pro", "Ins", "Cia", "Col", "Per", "Tal".
    TFormDlgEnviarSMS(QWidget *owner, const QString &prefijo, const QString &campoClave,
                      const QVariant &clave);
    ~TFormDlgEnviarSMS() override;

    bool Valido() const { return m_valido; }
    // "En&viar": the checks, the question, the gateway and the register row.
    void Enviar();

    TPanelDestinatario *Destinatario = nullptr;
    TPanelPredefinido *Predefinido = nullptr;
    QLineEdit *EditAsunto;
    MensajeSMS Mensaje;
    QPlainTextEdit *MemoMensaje, *MemoPrevio;
    QLabel *LabelContador;
    QCheckBox *CheckBoxAcuse;
    QPushButton *BitBtnConfigurar, *BitBtnEnviar, *BitBtnCancelar;
    std::unique_ptr<TDDoc> Doc;
    int Registrado = 0; // the register number of the last message sent

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CambiaTexto();
    RegistroMensaje m_reg;
    bool m_valido = false;
};

// The dialog over a record, modal.
void EnviaSMSRegistro(QWidget *owner, const QString &prefijo, const QString &campoClave,
                      const QVariant &clave);
