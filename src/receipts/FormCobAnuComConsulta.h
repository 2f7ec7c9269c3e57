#pragma once
// The consultation dialog of the collections batch: dates, collection form, product, insurer
// or provider and the sub-agent or collector, turned into the condition lines of the global
// query.

#include "receipts/CicloCobAnu.h"

#include <QComboBox>
#include <QDialog>
#include <QStringList>
#include <functional>

class QGroupBox;
class QPushButton;
class TFrameCmpFilFecha;

// A drop-down of one master table by name: Enter with the list closed opens the table's
// pick list on the current code, Escape with the list closed clears it.
class TComboCodigoCobAnu : public QComboBox
{
    Q_OBJECT
public:
    TComboCodigoCobAnu(const QString &tabla, const QString &campoNombre,
                       std::function<int(int)> selecciona, QWidget *parent = nullptr);
    int Codigo() const; // 0 when none
    void PonCodigo(int codigo);

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    std::function<int(int)> m_selecciona;
};

class TFormCobAnuComConsulta : public QDialog
{
    Q_OBJECT
public:
    explicit TFormCobAnuComConsulta(QWidget *owner = nullptr);

    // Empties the lines and puts the combos on "Todo".
    void Limpia();
    // Validates the date frames and builds the lines; false (the frame has told why) keeps
    // the dialog open.
    bool Acepta();
    CriteriosConsultaCobAnu Criterios() const;
    QStringList Lineas;

    TFrameCmpFilFecha *FrameCmpFilEfecto, *FrameCmpFilVencimiento, *FrameCmpFilCargo;
    TFrameCmpFilFecha *FrameCmpFilFecSitA, *FrameCmpFilFecSitS;
    QComboBox *ComboBoxCob, *ComboBoxSitA, *ComboBoxSitS;
    TComboCodigoCobAnu *DBLookupComboBoxPrd, *DBLookupComboBoxCia, *DBLookupComboBoxPro,
        *DBLookupComboBoxAge;
    QPushButton *BitBtnAce, *BitBtnCer, *BitBtnRes;
};

// Shows the consultation modally; its condition lines, empty when it was cancelled.
QStringList ConsultaCobAnuComision(QWidget *parent = nullptr);
