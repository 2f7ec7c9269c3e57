/*
 * Lets the user pick one of several report classes and print or preview it, for the current row of
 * a table or for the rows the report takes unfiltered. ImprimirInformesVentana builds the dialog
 * on the stack, publishes it in the global pointer and runs it modally. The buttons lead to
 * Ejecuta, which creates a fresh report, hands it to ImprimeInforme and passes along the row
 * filter and the comment. The list rows and m_informes share one order, so a row number selects
 * its class.
 */
#include "ui/FormMasImprimir.h"

#include "platform/db/Dataset.h"
#include "platform/report/RowSource.h"
#include "platform/ui/ErrorReport.h"
#include "ui/FormImprimir.h"
#include "ui/Modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

// Being a QPointer, it goes back to null by itself when the dialog is destroyed, so readers must
// test it.
QPointer<TFormMasImprimir> FormMasImprimir;

// Keeps a reference to tabla, not a copy, so the table must outlive the dialog.
TFormMasImprimir::TFormMasImprimir(QWidget *owner, db::Dataset &tabla, const QString &campoClave,
                                   const QList<report::ReportClass> &informes)
    : QDialog(owner), PideArchivoPdf(PideArchivoPdfDialogo), m_tabla(tabla), m_clave(campoClave),
      m_informes(informes)
{
    setWindowTitle(QStringLiteral("Imprimir"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *f = new QFormLayout(this);
    ListBoxInf = new QListWidget;
    for (const report::ReportClass &c : informes) {
        // A report is created just to read its title and is freed at the end of the pass; a class
        // that creates none is listed by its name, which keeps the rows aligned with m_informes.
        const std::unique_ptr<report::Report> r = c.create();
        ListBoxInf->addItem(r ? r->title : c.name);
    }
    // With no reports the current row stays -1, and Ejecuta then returns false.
    if (ListBoxInf->count() > 0)
        ListBoxInf->setCurrentRow(0);
    EditCom = new QLineEdit;
    CheckBoxTod = new QCheckBox(QStringLiteral("Imprimir &todos"));
    // Every record only makes sense over a table that shows a part of its rows.
    CheckBoxTod->setEnabled(!tabla.Filter().isEmpty() && tabla.Filtered());
    ComboBoxDis = new QComboBox;
    RellenaDestinos(ComboBoxDis);
    f->addRow(QStringLiteral("I&nformes"), ListBoxInf);
    f->addRow(QStringLiteral("Co&mentario"), EditCom);
    f->addRow(QString(), CheckBoxTod);
    f->addRow(QStringLiteral("Impresora"), ComboBoxDis);
    auto *b = new QHBoxLayout;
    ButtonImp = new QPushButton(QStringLiteral("&Imprimir"));
    ButtonImp->setToolTip(QStringLiteral("Imprimir"));
    ButtonImp->setDefault(true);
    ButtonPre = new QPushButton(QStringLiteral("&Preliminar"));
    ButtonPre->setToolTip(QStringLiteral("Presentación preliminar"));
    ButtonCer = new QPushButton(QStringLiteral("&Cerrar"));
    ButtonCer->setToolTip(QStringLiteral("Cerrar ventana"));
    b->addWidget(ButtonImp);
    b->addWidget(ButtonPre);
    b->addStretch();
    b->addWidget(ButtonCer);
    f->addRow(b);
    connect(ButtonImp, &QPushButton::clicked, this, [this] { Ejecuta(false); });
    connect(ButtonPre, &QPushButton::clicked, this, [this] { Ejecuta(true); });
    connect(ButtonCer, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFormMasImprimir::Ejecuta(bool previsualizar)
{
    const int i = ListBoxInf->currentRow();
    if (i < 0 || i >= m_informes.size())
        return false;
    bool impreso = false;
    // An error leaves impreso at false, because the assignment is never reached.
    ui::guarded(this, [&] {
        const std::unique_ptr<report::Report> r = m_informes.at(i).create();
        if (!r)
            return;
        // Left empty, the filter puts no restriction on the report. That is the case when every
        // record is asked for, and also when the table is closed or has no rows. Otherwise it
        // holds one pair, the key field and the current row's value as text.
        report::CodeFilter actual;
        if (!CheckBoxTod->isChecked() && m_tabla.Active() && !m_tabla.IsEmpty()) {
            actual.field = m_clave;
            actual.values << m_tabla.FieldByName(m_clave).AsString();
        }
        // The callback captures actual and r by reference, so it can only run while this call
        // lasts.
        impreso = ImprimeInforme(this, *r, previsualizar, ComboBoxDis, PideArchivoPdf, [&] {
            if (report::RowSource *filas = r->dataSet(); filas && !actual.isEmpty())
                filas->setCodeFilter(actual);
            r->setCaption(QStringLiteral("QRLabelCom"), EditCom->text());
        });
    });
    return impreso;
}

void ImprimirInformesVentana(QWidget *ventana, db::Dataset &tabla, const QString &campoClave,
                             const QList<report::ReportClass> &informes)
{
    TFormMasImprimir d(ventana, tabla, campoClave, informes);
    FormMasImprimir = &d;
    ui::EjecutaModal(d);
}
