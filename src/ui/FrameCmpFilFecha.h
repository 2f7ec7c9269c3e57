#pragma once
// The compact date range of the consultation windows: dates "De" and "A", published as SQL
// date literals of the data directory's dialect and as dates; a reversed range is refused.

#include <QDate>
#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;

class TFrameCmpFilFecha : public QWidget
{
    Q_OBJECT
public:
    explicit TFrameCmpFilFecha(QWidget *parent = nullptr);

    // Recomputes the results; false (after a message) for a text that is not a date or a
    // range whose start is after its end. A single date fills the other edit.
    bool Valida();

    QString De, A;         // complete literals (quotes included), empty when not given
    QDate FechaDe, FechaA; // the same dates; null when not given

    QLabel *LabelFecha = nullptr;
    QLineEdit *MaskEditD = nullptr;
    QLineEdit *MaskEditA = nullptr;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
};
