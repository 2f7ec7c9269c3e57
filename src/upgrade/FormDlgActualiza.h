#pragma once
// The data-upgrade window shown at start when the data is older than the program: it brings
// the data tables up to the program's version and records that version.

#include <QDialog>

class QLabel;
class QPushButton;

class TFormDlgActualiza : public QDialog
{
    Q_OBJECT
public:
    explicit TFormDlgActualiza(QWidget *owner = nullptr);

    // "&Aceptar": upgrades and closes with Accepted; an error is shown and the window stays.
    void AceptarClick();
    // Creates the missing tables and columns of the data directory's database and writes
    // [Aplicacion] VersionBD = Version into Tramonta.ini. Errors propagate.
    static void ActualizaDatos();

    QLabel *LabelMensaje;
    QPushButton *ButtonAceptar;
    QPushButton *ButtonCancelar;
};
