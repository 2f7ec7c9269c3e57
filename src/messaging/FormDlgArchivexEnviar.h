#pragma once
// "Enviar documento": a stored document's file printed on a chosen printer, a multi-page TIFF
// one page after another in one job.

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QPrinter;
class QPushButton;

class TFormDlgArchivexEnviar : public QDialog
{
    Q_OBJECT
public:
    explicit TFormDlgArchivexEnviar(QWidget *parent = nullptr);

    QString Fichero; // the file sent, set by the opener
    void Enviar();   // "En&viar"

    QComboBox *ComboBoxTipo = nullptr, *ComboBoxDispositivo = nullptr;
    QLabel *LabelExplica = nullptr;
    QPushButton *BitBtnEnviar = nullptr, *BitBtnCerrar = nullptr;
};

// Prints an image file (every page of a TIFF) on the printer, each page fitted to the printed
// page at its top left corner without margins. PDF and DOC files are refused with a message
// (false); a file that cannot be read throws with the reason.
bool ImprimeDocumentoArchivex(const QString &fichero, QPrinter &impresora,
                              QWidget *padre = nullptr);
// The send dialog over a stored document.
void EnviaDocumentoArchivex(QWidget *padre, int documento);
