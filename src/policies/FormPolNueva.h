#pragma once
// The question every new policy starts with: which kind of policy is to be created.

#include <QDialog>

class QButtonGroup;
class QPushButton;

// Kinds answered by PreguntaTipoPoliza.
enum TipoPolizaNueva : int {
    kPolizaIndividual = 0,
    kPolizaReemplazo = 1,
    kPolizaColectiva = 2,
    kPolizaCertificado = 3,
    kPolizaNinguna = 255,
};

// The kind dialog ("Póliza nueva").
class TFormPolNueva : public QDialog
{
    Q_OBJECT
public:
    explicit TFormPolNueva(QWidget *parent = nullptr);
    int Tipo() const { return m_tipo; }

    QButtonGroup *RadioGroupTipo = nullptr;
    QPushButton *BitBtnAce = nullptr, *BitBtnCer = nullptr;

private:
    int m_tipo = kPolizaNinguna;
};

// Asks the kind through the modal runner; 255 when the dialog is closed without a choice.
int PreguntaTipoPoliza();
