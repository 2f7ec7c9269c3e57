#pragma once
// The data-upgrade window shown at start when the data is older than the program: after the
// user confirms the checks, it runs the numbered upgrade steps (TActualizaDatos) on the
// computer that holds the program, and closes with Accepted only after a run without errors.

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

// Whether a path lies on a disk of this computer (a network file system is not).
bool EsDiscoLocal(const QString &ruta);

class TFormDlgActualiza : public QDialog
{
    Q_OBJECT
public:
    explicit TFormDlgActualiza(QWidget *owner = nullptr);

    // "&Actualizar": the gate, then the run.
    void BitBtnActClick();

    QLabel *HTMLabel1;
    QCheckBox *CheckBoxConfirma;
    QPushButton *BitBtnAct;
    QPushButton *BitBtnCan;
    QLabel *LabelTex;
    QLabel *LabelMed;
    QProgressBar *AdvProgressMed;

    // The local-disk test of the gate (tests replace it).
    std::function<bool(const QString &)> DiscoLocal = EsDiscoLocal;
};
