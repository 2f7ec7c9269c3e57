#pragma once
// The print dialog of a browse window over one table: the window's reports, a comment, and
// the current record or every record listed, printed or previewed.

#include "platform/report/Report.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace db {
class Dataset;
}

class TFormMasImprimir : public QDialog
{
    Q_OBJECT
public:
    TFormMasImprimir(QWidget *owner, db::Dataset &tabla, const QString &campoClave,
                     const QList<report::ReportClass> &informes);

    // Prints (or previews) the chosen report: only the current record unless every record
    // is asked for. False when nothing was printed.
    bool Ejecuta(bool previsualizar);

    QListWidget *ListBoxInf;
    QLineEdit *EditCom;
    QCheckBox *CheckBoxTod;
    QComboBox *ComboBoxDis;
    QPushButton *ButtonImp, *ButtonPre, *ButtonCer;
    // Asks where the PDF goes when printing to a file; replaceable in tests.
    std::function<QString(QWidget *, const QString &)> PideArchivoPdf;

private:
    db::Dataset &m_tabla;
    QString m_clave;
    QList<report::ReportClass> m_informes;
};

// The dialog while it is shown (a report reads the comment from it).
extern QPointer<TFormMasImprimir> FormMasImprimir;

// Shows the dialog modally for a window, its table and its key field.
void ImprimirInformesVentana(QWidget *ventana, db::Dataset &tabla, const QString &campoClave,
                             const QList<report::ReportClass> &informes);
