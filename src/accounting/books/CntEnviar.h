#pragma once
// The send dialog of the accounting books: the reports a window offers, printed after the
// printer set-up or previewed, with a free comment; and the page header of those reports.

#include <QDialog>
#include <vector>

class QListWidget;
class QPlainTextEdit;
class QPushButton;

class QString;

namespace report {
class Band;
class Report;
} // namespace report

class TFormCntEnviar : public QDialog
{
    Q_OBJECT
public:
    TFormCntEnviar(QWidget *owner, const std::vector<report::Report *> &informes);

    QListWidget *ListBoxInf;
    QPlainTextEdit *MemoCom;
    QPushButton *ButtonEnviar, *ButtonPreliminar, *ButtonCerrar;

    // The selected report; nullptr when none.
    report::Report *Seleccionado() const;
    void Enviar();
    void Preliminar();

private:
    std::vector<report::Report *> m_informes;
};

// Shows the send dialog modally for the reports the window owns; they stay the caller's.
void EnviaInformes(QWidget *ventana, const std::vector<report::Report *> &informes);

// The page header the accounting reports open with, alto mm high: the broker's NIF and
// name, the working year, the title centred from x over ancho mm, the line under it (a label
// named nombreLinea, when one is named) and the page number. The report adds its own lines to
// the band it answers.
report::Band &CabeceraInformeContable(report::Report &r, double alto, const QString &titulo,
                                      double x = 70, double ancho = 50, const QString &linea = {},
                                      const QString &nombreLinea = {});
