#pragma once
// "Regenerar índices": the file maintenance that rebuilds the indexes of every table of the
// data and of the fiscal years' books, with the data marked as under maintenance while the
// window exists.

#include <QDialog>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

class TFormAppIndice : public QDialog
{
    Q_OBJECT
public:
    explicit TFormAppIndice(QWidget *owner = nullptr);
    ~TFormAppIndice() override;

    void BitBtnIndClick();
    // The whole run; a failure propagates.
    void RegeneraIndices();

    QLabel *LabelInd;
    QLabel *LabelNumInd;
    QProgressBar *MedGen, *MedPol, *MedRec, *MedSin, *MedMed, *MedCon;
    QProgressBar *Animate;
    QCheckBox *CheckBoxCom;
    QPushButton *BitBtnAyu, *BitBtnInd, *BitBtnCer;
    bool Compactar = false;
};

// Shows the window modally and releases it (the login window's maintenance button).
void AbreRegeneraIndices(QWidget *owner);
