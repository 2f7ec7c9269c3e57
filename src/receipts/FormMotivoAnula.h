#pragma once
// The cancellation-motive dialog: a motive of the withdrawal list and a free detail text,
// asked when a receipt or a policy is cancelled.

#include <QDialog>
#include <QPointer>

class QComboBox;
class QLineEdit;
class QPushButton;

class TFormMotivoAnula : public QDialog
{
    Q_OBJECT
public:
    explicit TFormMotivoAnula(QWidget *owner = nullptr);

    // Clears the choice before each use.
    void Limpia();
    int Motivo() const;      // the chosen motive's code, 0 when none
    QString Detalle() const; // trimmed, 80 characters at most

    QComboBox *ComboBoxMotivo;
    QLineEdit *EditDetalle;
    QPushButton *BitBtnAce, *BitBtnCan;
};

// The one instance made right after the main window; null before it exists.
extern QPointer<TFormMotivoAnula> FormMotivoAnula;

// Shows the motive dialog modally: true with the chosen motive's code and the detail text
// on "&Aceptar"; false and an empty detail otherwise (motivo is left as it was).
bool PideMotivoAnulacion(int &motivo, QString &detalle, QWidget *parent = nullptr);
