#pragma once
// "Actualizar anualidades de primas y capitales": rebuilds tblPolizaAnual in three phases
// with a bar each, and lets the user stop the run between slices.

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class TFormDlgAnuPriCapital : public QDialog
{
    Q_OBJECT
public:
    explicit TFormDlgAnuPriCapital(QWidget *owner = nullptr);

    // Idle: asks to start a rebuild and runs it. During a run: asks whether to stop it.
    void buttonActualizarClick();

    QPushButton *buttonActualizar, *ButtonCerrar;
    QLabel *LabelFase[3];
    QProgressBar *ProgressBar[3];
    QLabel *LabelContador[3];

    bool Activo() const { return m_activo; }
    // Policies per slice of the run (tests make it small to stop between policies).
    int Lote = 5000;

private:
    bool avance(int fase, int posicion, int maximo);
    bool m_activo = false;
    bool m_cancelar = false;
};
