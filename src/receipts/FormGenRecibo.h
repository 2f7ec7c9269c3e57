#pragma once
// The window that generates the next receipt of every policy marked for generation,
// optionally of one insurer, with progress and a stop between policies.

#include <QDate>
#include <QPointer>
#include <QWidget>

#include "ui/ComboCodigo.h"

class QLabel;
class QPushButton;
class QTableWidget;

class TFormGenRecibo : public QWidget
{
    Q_OBJECT
public:
    explicit TFormGenRecibo(QWidget *owner = nullptr);

    // Lists the marked policies (of the chosen insurer); answers how many.
    int Selecciona();
    // Generates the receipts of the listed policies; nothing while none is listed.
    void Genera();

    TComboCodigo *ComboCia;
    QPushButton *BSel, *BGen, *BAyuda, *BCerrar;
    QTableWidget *Grid;
    QLabel *LabelNum;
    QDate Hoy = QDate::currentDate(); // the receipts' charge date

private:
    bool m_abierta = false; // a selection is open
};

extern QPointer<TFormGenRecibo> FormGenRecibo;
void VentanaGenRecibo();
