#pragma once
// "Enviar documento": a stored document's file printed on a chosen printer, a multi-page TIFF
// one page after another in one job, or attached to a new e-mail message sent over SMTP.

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPrinter;
class QPushButton;

class TFormDlgArchivexEnviar : public QDialog
{
    Q_OBJECT
public:
    explicit TFormDlgArchivexEnviar(QWidget *parent = nullptr);

    QString Fichero;       // the file sent, set by the opener
    QString NombreAdjunto; // the name it is mailed under (empty: the file's own)
    void Enviar();         // "En&viar"
    void Imprime();
    void EnviaPorCorreo(); // the message window with the file attached
    void CambiaTipo();

    QComboBox *ComboBoxTipo = nullptr, *ComboBoxDispositivo = nullptr;
    QLabel *LabelExplica = nullptr;
    QPushButton *BitBtnEnviar = nullptr, *BitBtnCerrar = nullptr;
};

// "Correo electrónico": a new message with one file attached, its addresses, subject and
// text written by the user, sent over the office's SMTP server.
class TFormDlgArchivexCorreo : public QDialog
{
    Q_OBJECT
public:
    TFormDlgArchivexCorreo(const QString &fichero, QWidget *parent = nullptr,
                           const QString &nombre = {});
    bool Enviar(); // "En&viar": true once the server took the message

    QLineEdit *EditPara = nullptr, *EditCopia = nullptr, *EditAsunto = nullptr;
    QPlainTextEdit *MemoMensaje = nullptr;
    QLabel *LabelAdjunto = nullptr;
    QPushButton *BitBtnEnviar = nullptr, *BitBtnCancelar = nullptr;

private:
    QString m_fichero, m_nombre;
};

// Prints an image file (every page of a TIFF) on the printer, each page fitted to the printed
// page at its top left corner without margins. PDF and DOC files are refused with a message
// (false); a file that cannot be read throws with the reason.
bool ImprimeDocumentoArchivex(const QString &fichero, QPrinter &impresora,
                              QWidget *padre = nullptr);
// The send dialog over a stored document.
void EnviaDocumentoArchivex(QWidget *padre, int documento);
