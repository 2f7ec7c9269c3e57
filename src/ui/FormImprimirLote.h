#pragma once
// The print window of a batch window whose reports are more than a record sheet and a list
// (correspondence, with its label sheets): which report, in which order, on which printer, of
// the batch in hand or of every batch ("Imprimir &todo"); printing closes it, previewing keeps
// it open.

#include "platform/report/Report.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QPushButton;

class TFormImprimirLote : public QDialog
{
    Q_OBJECT
public:
    TFormImprimirLote(QWidget *parent, const QString &nombre, const QString &titulo,
                      const QStringList &informes, const QStringList &ordenes);

    // The chosen report over the batch (0 when "Imprimir todo" is ticked) in the chosen order.
    virtual std::unique_ptr<report::Report> CreaInforme() const = 0;
    // Prints (true when printed) or previews.
    bool Ejecuta(bool previsualizar);

    QComboBox *ComboInforme, *ComboOrden, *ComboDestino;
    QCheckBox *CheckTodo;
    QPushButton *BImprimir, *BPrevisualizar, *BCerrar;
};
