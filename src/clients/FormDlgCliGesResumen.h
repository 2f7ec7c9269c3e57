#pragma once
// The client's current summary ("Resumen actual"): policies, receipts and claims by state
// and the cash position, from the figures the client management window last read; and the
// key/value list that shows them there and in the window's panel.

#include <QDialog>
#include <QTableWidget>

struct TCifrasCliente;
class QPushButton;

// A two-column list of captions and values, read-only.
class TValueListEditor : public QTableWidget
{
    Q_OBJECT
public:
    TValueListEditor(const QStringList &claves, QWidget *parent = nullptr);
    QString Clave(int fila) const;
    void PonClave(int fila, const QString &clave);
    QString Valor(const QString &clave) const; // of the first row with that key
    void PonValor(const QString &clave, const QString &valor);
    void PonValor(int fila, const QString &valor);
    QString Valor(int fila) const;
    void VaciaValores();
    QSize sizeHint() const override;

private:
    int fila(const QString &clave) const;
};

class TFormDlgCliGesResumen : public QDialog
{
    Q_OBJECT
public:
    explicit TFormDlgCliGesResumen(QWidget *owner = nullptr);
    void Rellena(const TCifrasCliente &c);

    TValueListEditor *ValueListEditorPol, *ValueListEditorRec, *ValueListEditorSin,
        *ValueListEditorTes;
    QPushButton *BitBtnCancelar;
};

// Fills the dialog with the figures and shows it modally.
void MuestraResumenCliente(QWidget *owner, const TCifrasCliente &c);
