#pragma once
// The date-range filter of the report windows: two dates "De" and "A" typed in the short date
// format (today or the calendar from the menu), published as SQL date literals of the data
// directory's dialect, the typed texts and a legend "de-a".

#include <QString>
#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;

class TFrameFilHorFecha : public QWidget
{
    Q_OBJECT
public:
    explicit TFrameFilHorFecha(QWidget *parent = nullptr);

    // Recomputes the results from the edits; false (after a message) for a text that is not a
    // date. An empty "A" takes the date of "De".
    bool Valida();
    void Limpia();

    QString De, A;           // complete literals (quotes included): " AND col>=" + De
    QString DeTexto, ATexto; // the dates as typed
    QString Texto;           // DeTexto + "-" + ATexto

    QLabel *LabelMas = nullptr;
    QLineEdit *MaskEditD = nullptr;
    QLineEdit *MaskEditA = nullptr;
    QToolButton *SpeedButtonD = nullptr;
    QToolButton *SpeedButtonA = nullptr;
    QMenu *pmMas = nullptr;
    QAction *ActionHoy = nullptr;
    QAction *ActionCalendario = nullptr;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void alSalir(QLineEdit *edit);
    QLineEdit *editActivo() const;
    QLineEdit *m_ultimo = nullptr; // the edit the menu works on
};
