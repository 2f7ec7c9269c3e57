#pragma once
// The dialog "Estado cargo remesa banco": what the bank did with one charge of a remittance,
// collected or returned with its date and charges; accepting updates the receipt and posts or
// removes the return's entry.

#include "platform/sys/Money.h"

#include <QDate>
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

class TFormRemesaCargoEstado : public QDialog
{
    Q_OBJECT
public:
    TFormRemesaCargoEstado(QWidget *owner, int recibo, int cargo);

    bool Valido() const { return m_existe; } // the charge exists
    // Stores the state shown; false when nothing was stored.
    bool Aceptar();

    QComboBox *ComboEstado;
    QLineEdit *EditFecha, *EditGastos;
    QPushButton *BAceptar, *BCancelar;
    QDate Hoy = QDate::currentDate();

private:
    int m_cargo;
    bool m_existe = false;
};
