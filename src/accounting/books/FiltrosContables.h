#pragma once
// The small frames of the accounting books' selection dialogs: a date range inside the
// working fiscal year, an account range checked against the year's chart and an entry
// number range. They collect and check; the dialog's owner builds its conditions from them.

#include <QDate>
#include <QGroupBox>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;

namespace db {
class Database;
}

// A typed account completed to the sub-account length of the working year: "430-5" fills
// the dash with zeros, "430" becomes the account's first sub-account "4300000001".
QString CompletaCuenta(const QString &texto);
QString CompletaCuenta(const QString &texto, int nivel);

// Date range "De"/"A" of day and month; the year is the working one (or the one before).
class TFrameFilFecConta : public QGroupBox
{
    Q_OBJECT
public:
    explicit TFrameFilFecConta(QWidget *parent = nullptr);
    // Converts both sides; false (after a message) when one is not a date of the year.
    bool Valida();

    QLineEdit *MaskEditD, *MaskEditA;
    // The year the day and month fall in, shown after each edit: the date reads whole.
    QLabel *LabelAnioD, *LabelAnioA;
    QDate FechaD, FechaA;
    // The dates as month/day/year ("3/31/2024"); empty: no limit on that side.
    QString FechaSqlD, FechaSqlA;
    int EjercicioAnterior = 0; // 1: the dates fall in the year before the working one

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    int anio() const;
};

// Account range checked against the working year's chart, with the titles found.
class TFrameCmpFilCta : public QGroupBox
{
    Q_OBJECT
public:
    explicit TFrameCmpFilCta(QWidget *parent = nullptr);
    bool Valida();

    QLineEdit *EditD, *EditA, *EditDT, *EditAT;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
};

// Range of journal entry numbers.
class TFrameCmpFilAsiento : public QGroupBox
{
    Q_OBJECT
public:
    explicit TFrameCmpFilAsiento(QWidget *parent = nullptr);
    bool Valida();

    QLineEdit *EditD, *EditA;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
};

// A drop-down of the chart's sub-accounts ("code  title"), the first item empty, standing on
// valor; prefijo limits it to the codes that begin so (treasury: "57"). Typing is allowed.
QComboBox *ComboSubcuentas(db::Database &libros, const QString &valor, const QString &prefijo = {});
// The code chosen or typed in such a drop-down; empty for none.
QString CuentaElegida(const QComboBox *combo);
