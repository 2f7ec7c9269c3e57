#pragma once
// The options of the receipt report lists: separation per entity, the previous receipt and
// the treasury movements under each receipt, and the grouping. The separation and grouping
// are kept only when the dialog closes with OK; the two detail boxes are read as ticked.

#include <QDialog>
#include <QPointer>
#include <QString>

class QCheckBox;
class QPushButton;
class QRadioButton;
class QButtonGroup;

class TFormRecOpcInfEnviar : public QDialog
{
    Q_OBJECT
public:
    explicit TFormRecOpcInfEnviar(QWidget *owner = nullptr);
    ~TFormRecOpcInfEnviar() override;

    // Stores the separation and the grouping of the chosen item (what OK does).
    void Guarda();

    bool Separado = false;
    QString AgrTitulo, AgrCampo, AgrTexto, AgrCodigo;

    QCheckBox *CheckBoxSep = nullptr;
    QCheckBox *CheckBoxRecAnt = nullptr;
    QCheckBox *CheckBoxTes = nullptr;
    QButtonGroup *RadioGroupAgr = nullptr;
    QPushButton *BitBtnAce = nullptr, *BitBtnCan = nullptr;

    void done(int r) override;
};

// The dialog of the sending in progress, read by the lists; null outside a sending.
extern QPointer<TFormRecOpcInfEnviar> FormRecOpcInfEnviar;
