#pragma once
// TFormCalculadora: the desk calculator of the tools menu, with euro and peseta keys and a
// pending-operator table that gives percentages on the way ("200 * 16 %" shows 32).

#include <QDialog>

class QLabel;

namespace ui {
class DBEdit;
}

class TFormCalculadora : public QDialog
{
    Q_OBJECT

public:
    enum Estado { Nuevo = 0, Tecleando = 1, Error = 2 };

    explicit TFormCalculadora(QWidget *parent = nullptr);

    // The key handler shared by the keyboard and the buttons. Escape closes with Cancel and
    // space with OK; letters count in upper case, Enter as '=', the decimal separator as '.'.
    void Tecla(QChar key);
    // Shows a value rounded to two decimals in general format; false (with the error beep,
    // display unchanged) when it needs more than 14 characters.
    bool MuestraValor(double valor);

    QString Pantalla() const; // the display text
    Estado EstadoActual() const { return m_estado; }

    void Copiar();
    void Pegar();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    double valorPantalla() const;
    void ponPantalla(const QString &texto);
    void operador(QChar op);

    QLabel *LabelRes = nullptr;
    Estado m_estado = Nuevo;
    double m_operando = 0;
    QChar m_pendiente; // null for none
    double m_basePorcentaje = 0;
};

// Shows the calculator modally.
void MuestraCalculadora(QWidget *parent = nullptr);
// Shows the calculator on an amount edit; closed with the space key, the edit's dataset goes
// into edit state and the field takes the display text.
void CalculaEnCampo(ui::DBEdit &campo);
