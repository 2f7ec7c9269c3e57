#pragma once
// The personalisation dialog: the firm's contact data that the report letterheads print,
// kept in [Personalizacion] of the data directory's Tramonta.ini.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TFormAppPersonalizar : public QDialog
{
    Q_OBJECT
public:
    explicit TFormAppPersonalizar(QWidget *owner = nullptr);

    // "&Aceptar": the edits go to DatosMembrete and to the settings file; closes with OK.
    void BitBtnAceClick();

    QLabel *LabelTit, *LabelCom, *LabelNif;
    QLineEdit *EditVia, *EditDir, *EditPos, *EditPob, *EditPrv, *EditTlf1, *EditTlf2, *EditFax,
        *EditWeb, *EditEmail, *EditRM, *EditDgs;
    QPushButton *BitBtnAce, *BitBtnCan, *BitBtnAyu;

private:
    QList<QLineEdit *> edits() const;
};

// The main window's "Personalizar aplicación": the dialog, modal.
void AbrePersonalizar(QWidget *owner = nullptr);
