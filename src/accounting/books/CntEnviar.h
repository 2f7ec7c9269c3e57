#pragma once
// The send dialog of the accounting books: the reports a window offers, printed after the
// printer set-up or previewed, with a free comment.

#include <QDialog>
#include <vector>

class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace report {
class Report;
}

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
