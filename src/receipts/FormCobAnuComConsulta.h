#pragma once
// The consultation dialog of the collections batch: dates, collection form, product, insurer
// or provider and the sub-agent or collector, turned into the condition lines of the global
// query.

#include "receipts/CicloCobAnu.h"
#include "ui/ComboCodigo.h"

#include <QComboBox>
#include <QDialog>
#include <QStringList>
#include <functional>

class QGroupBox;
class QPushButton;
class TFrameCmpFilFecha;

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
    TComboCodigo *DBLookupComboBoxPrd, *DBLookupComboBoxCia, *DBLookupComboBoxPro,
        *DBLookupComboBoxAge;
    QPushButton *BitBtnAce, *BitBtnCer, *BitBtnRes;
};

// Shows the consultation modally; its condition lines, empty when it was cancelled.
QStringList ConsultaCobAnuComision(QWidget *parent = nullptr);
