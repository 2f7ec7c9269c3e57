#pragma once
// "Comprobar gestión y contabilidad": the year, the groups to check and the run with its two
// progress bars and its stop button; the report is shown at the end of every run.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

class TFormComContabilidad : public QDialog
{
    Q_OBJECT
public:
    explicit TFormComContabilidad(QWidget *owner = nullptr);

    QLineEdit *EditEjercicio;
    QCheckBox *CheckBoxMod;
    QListWidget *CheckListBoxVer;
    QPushButton *ButtonIncluir, *ButtonExcluir, *ButtonIncluirTodos, *ButtonExcluirTodos;
    QPushButton *ButtonVerificar, *ButtonDetener, *ButtonAyuda, *ButtonCerrar;
    QLabel *LabelParcial;
    QProgressBar *ProgressTotal, *ProgressParcial, *Animate;

    // Runs the check of the year typed; false when refused, stopped or failed.
    bool Verificar();

private:
    void marca(bool incluir, bool todos);
    // Asked at each record: true when the user confirms the stop.
    bool detener();
    bool m_detener = false;
    bool m_enCurso = false;
};
