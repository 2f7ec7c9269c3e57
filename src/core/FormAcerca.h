#pragma once
// The about box: the program's name and versions and the licensed firm; also the splash
// shown while the main window is being made.

#include <QDialog>

class QLabel;
class QPushButton;

class TFormAcerca : public QDialog
{
    Q_OBJECT
public:
    explicit TFormAcerca(QWidget *owner = nullptr);

    // Fills the labels from the configuration and repaints at once.
    void RellenaDatos();
    // As a splash the box has no close button and stays on top.
    void ComoPresentacion();

    QLabel *LabelApp;
    QLabel *LabelVerEje;
    QLabel *LabelDes;
    QLabel *LabelTit;
    QPushButton *ButtonCerrar;
};
