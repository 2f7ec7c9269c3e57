#pragma once
// The two card tools of the tools menu: the NIF letter and the bank-account control digits.

#include <QDialog>

class QLineEdit;

// TFormLetraNif: an identity-card panel whose edit completes an 8-character NIF or NIE
// with its control letter.
class TFormLetraNif : public QDialog
{
    Q_OBJECT

public:
    explicit TFormLetraNif(QWidget *parent = nullptr);
    QLineEdit *EditNif = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};

// TFormDigControl: a card panel that shows the two control digits of a 20-digit account
// once entity, branch and account are complete.
class TFormDigControl : public QDialog
{
    Q_OBJECT

public:
    explicit TFormDigControl(QWidget *parent = nullptr);
    QLineEdit *EditEntidad = nullptr;
    QLineEdit *EditSucursal = nullptr;
    QLineEdit *EditDigito = nullptr;
    QLineEdit *EditCuenta = nullptr;

private:
    void actualizaDigitos();
};

void MuestraLetraNif(QWidget *parent = nullptr);
void MuestraDigitoControl(QWidget *parent = nullptr);
