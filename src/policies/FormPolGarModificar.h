#pragma once
// The dialog of one guarantee of a policy: the guarantee from the list by name and its value,
// typed or picked from the values of garval.txt.

#include <QDialog>

class QComboBox;
class QPushButton;

class TFormPolGarModificar : public QDialog
{
    Q_OBJECT
public:
    // codigo 0: a new row of the policy; otherwise the row of PolGar with that code.
    TFormPolGarModificar(int poliza, int codigo, QWidget *parent = nullptr);

    QComboBox *ComboGarantia = nullptr;
    QComboBox *ComboValor = nullptr;
    QPushButton *BitBtnAceptar = nullptr, *BitBtnCancelar = nullptr;

    // Writes the row (inserted or updated); a row without a guarantee is kept, unlisted.
    void Guarda();

protected:
    void showEvent(QShowEvent *e) override;

private:
    int m_poliza, m_codigo;
};

// The two openers: a new guarantee of the policy, and an existing guarantee row.
void NuevaGarantiaPoliza(int poliza, QWidget *parent = nullptr);
void AbreGarantiaPoliza(int codigo, QWidget *parent = nullptr);
