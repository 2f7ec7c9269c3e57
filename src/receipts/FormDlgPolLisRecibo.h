#pragma once
// The receipts of one policy in a modal list, ordered by effect date, with their situations
// and who collects them; one of them can be opened from it.

#include <QDialog>
#include <QVector>

class QLineEdit;
class QPushButton;
class QTableWidget;

// One receipt of the list as it is shown.
struct FilaReciboPoliza
{
    int idRecibo = 0;
    QString recCia, agente, factura, cobro, sitCia, sitSub, formaPago, efecto, vto, total;
};

class TFormDlgPolLisRecibo : public QDialog
{
    Q_OBJECT
public:
    explicit TFormDlgPolLisRecibo(int poliza, QWidget *parent = nullptr);

    // The policy's receipts in the list's order (read when the dialog is created).
    const QVector<FilaReciboPoliza> &Filas() const { return m_filas; }
    int ReciboSeleccionado() const; // 0 when none

    QLineEdit *EditRecibo = nullptr, *EditRecCia = nullptr, *EditAgente = nullptr,
              *EditFormaPago = nullptr;
    QTableWidget *Rejilla = nullptr;
    QPushButton *BitBtnAbrir = nullptr, *BitBtnCancelar = nullptr;

private:
    void muestraFila();
    QVector<FilaReciboPoliza> m_filas;
};

// Reads the receipts of a policy for the list, ordered by effect date (ties keep the order
// the query gave).
QVector<FilaReciboPoliza> LeeRecibosPoliza(int poliza);

// Shows the list of the policy's receipts ("Póliza no tiene ningún recibo." without any) and
// opens the one chosen with "&Abrir".
void MuestraRecibosPoliza(int poliza);
