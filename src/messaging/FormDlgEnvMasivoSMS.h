#pragma once
// "Envío masivo de mensajes SMS": one SMS to every recipient of a correspondence batch with
// a mobile not yet sent to, its text resolved for each; the run is costed against the
// account's credit before it may start.

#include "messaging/EnvioMasivoSMS.h"
#include "messaging/PanelDestinatario.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class TDDoc;
class TPanelPredefinido;

class TFormDlgEnvMasivoSMS : public QDialog
{
    Q_OBJECT
public:
    // tipo: the record kind (5, the batch's recipients).
    TFormDlgEnvMasivoSMS(QWidget *owner, const QString &lote, int tipo = 5);
    ~TFormDlgEnvMasivoSMS() override;

    // The labels from a fresh costing of the run; true when sending may start.
    bool Preparar();
    void Enviar(); // "En&viar"
    void Probar(); // "Probar"

    TPanelPredefinido *Predefinido = nullptr;
    MensajeSMS Mensaje;
    QLineEdit *EditAsunto, *EditPrueba;
    QPlainTextEdit *MemoMensaje, *MemoPrevio;
    QLabel *LabelContador, *LabelEnviarA, *LabelSaldoActual, *LabelDestinatarios, *LabelCoste,
        *LabelSaldo, *LabelEstado, *LabelProgreso, *LabelPrueba;
    QProgressBar *Progreso;
    QCheckBox *CheckBoxAcuse;
    QPushButton *BitBtnConfigurar, *BitBtnPreparar, *BitBtnProbar, *BitBtnEnviar, *BitBtnCancelar;

private:
    void CambiaTexto();
    void ActualizaProbar();
    int m_lote = 0;
    std::unique_ptr<TDDoc> m_doc; // on the first recipient, for the preview
};

// The dialog over a batch, modal.
void EnviaMasivoSMSCorrespondencia(int lote, QWidget *owner = nullptr);
