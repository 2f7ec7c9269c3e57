#pragma once
// "Sustituir subcuenta": moves every entry line of the working year from one sub-account to
// another, with the monthly totals of both.

#include <QDialog>

class QLineEdit;
class QPushButton;

class TFormDlgSubcuentaSustituir : public QDialog
{
    Q_OBJECT
public:
    explicit TFormDlgSubcuentaSustituir(QWidget *owner = nullptr);

    // The command of "&Sustituir"; false when refused or stopped.
    bool Sustituir();

    QLineEdit *EditOrigen, *EditDestino;
    QPushButton *BotonSustituir, *BotonCerrar, *BotonAyuda;
};
