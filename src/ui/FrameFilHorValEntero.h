#pragma once
// The integer-range filter of the report windows: two whole numbers "De" and "A", published
// as number texts and a legend "del 5 al 7".

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;

class TFrameFilHorValEntero : public QWidget
{
    Q_OBJECT
public:
    explicit TFrameFilHorValEntero(QWidget *parent = nullptr);

    // Recomputes the results from the edits; false (after a message) when one does not hold a
    // whole number.
    bool Valida();
    void Limpia();

    QString De, A; // the numbers as written by the program, empty when not given
    QString Texto; // "del " + De + " al " + A

    QLabel *LabelMas = nullptr;
    QLineEdit *EditD = nullptr;
    QLineEdit *EditA = nullptr;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void alSalir(QLineEdit *edit);
};
