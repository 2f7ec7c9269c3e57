/*
 * Shows a dialog that lists reports and prints or previews the selected one, and builds the page
 * header that accounting reports share. Both actions go through the same steps: find the selected
 * report, prepare it, then obtain its printer. EnviaInformes is the entry point and runs the
 * dialog modally. The dialog works on the caller's report pointers, so the reports must stay alive
 * until it closes.
 */
#include "CntEnviar.h"

#include "core/Configuracion.h"
#include "core/Ejercicio.h"
#include "core/Piezas.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPrinter.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "ui/FormPrevisualizar.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

TFormCntEnviar::TFormCntEnviar(QWidget *owner, const std::vector<report::Report *> &informes)
    : QDialog(owner), m_informes(informes)
{
    setObjectName(QStringLiteral("FormCntEnviar"));
    setWindowTitle(QStringLiteral("Enviar"));
    auto *l = new QGridLayout(this);
    auto *li = new QLabel(QStringLiteral("I&nformes"), this);
    ListBoxInf = new QListWidget(this);
    // The label's Alt shortcut moves the focus to its buddy, as the list has no caption of its
    // own.
    li->setBuddy(ListBoxInf);
    for (report::Report *r : m_informes)
        ListBoxInf->addItem(r->title);
    // A first selection lets the buttons work at once, without a click on the list.
    if (ListBoxInf->count() > 0)
        ListBoxInf->setCurrentRow(0);
    auto *lc = new QLabel(QStringLiteral("Co&mentario"), this);
    MemoCom = new QPlainTextEdit(this);
    lc->setBuddy(MemoCom);
    MemoCom->setMaximumHeight(60);
    ButtonEnviar = new QPushButton(QStringLiteral("En&viar"), this);
    ButtonPreliminar = new QPushButton(QStringLiteral("&Preliminar"), this);
    ButtonCerrar = new QPushButton(QStringLiteral("&Cerrar"), this);
    l->addWidget(li, 0, 0);
    // The list spans rows 1 to 4, which leaves row 3 empty beside it as a gap before the close
    // button.
    l->addWidget(ListBoxInf, 1, 0, 4, 1);
    l->addWidget(ButtonEnviar, 1, 1);
    l->addWidget(ButtonPreliminar, 2, 1);
    l->addWidget(ButtonCerrar, 4, 1);
    l->addWidget(lc, 5, 0);
    l->addWidget(MemoCom, 6, 0, 1, 2);
    // With no reports there is nothing to select, so only closing remains possible.
    const bool hay = !m_informes.empty();
    ButtonEnviar->setEnabled(hay);
    ButtonPreliminar->setEnabled(hay);
    connect(ButtonEnviar, &QPushButton::clicked, this, [this] { Enviar(); });
    connect(ButtonPreliminar, &QPushButton::clicked, this, [this] { Preliminar(); });
    connect(ButtonCerrar, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListBoxInf, &QListWidget::itemDoubleClicked, this, [this] { Preliminar(); });
    resize(380, 260);
}

report::Report *TFormCntEnviar::Seleccionado() const
{
    const int i = ListBoxInf->currentRow();
    // The row doubles as the index into m_informes, so the list must keep the order it was filled
    // in. currentRow gives -1 when nothing is selected, which yields null.
    return i >= 0 && i < int(m_informes.size()) ? m_informes[i] : nullptr;
}

void TFormCntEnviar::Enviar()
{
    report::Report *r = Seleccionado();
    if (!r)
        return;
    // Prepared on each click, before the printer is requested for the report.
    r->prepare();
    auto impresora = ImpresoraDe(*r);
    // Cancelling the printer setup leaves the dialog open with nothing printed.
    if (!impresora->printSetup(this))
        return;
    impresora->print();
}

void TFormCntEnviar::Preliminar()
{
    report::Report *r = Seleccionado();
    if (!r)
        return;
    r->prepare();
    Previsualiza(ImpresoraDe(*r));
}

void EnviaInformes(QWidget *ventana, const std::vector<report::Report *> &informes)
{
    TFormCntEnviar f(ventana, informes);
    // The dialog lives on the stack, so the call must block until the user closes it.
    ui::EjecutaModal(f);
}

report::Band &CabeceraInformeContable(report::Report &r, double alto, const QString &titulo,
                                      double x, double ancho, const QString &linea,
                                      const QString &nombreLinea)
{
    // The band is returned by reference, so the caller can add its own column headings to it.
    report::Band &ph =
        r.addBand(report::BandType::PageHeader, alto, QStringLiteral("PageHeaderBand"));
    ph.label(0, 0, 120, 5, UnePiezas({NifMediador, NombreTitular}, QStringLiteral(" · "))).bold();
    ph.label(0, 6, 60, 5, QStringLiteral("Ejercicio: %1").arg(EjercicioActual));
    ph.label(x, 5, ancho, 7, titulo).bold().size(12).center();
    // The extra line appears only when it has a name, whatever linea holds. It takes up 12 to 17
    // of the height, so alto has to leave room for it.
    if (!nombreLinea.isEmpty())
        ph.label(0, 12, 120, 5, linea).named(nombreLinea);
    ph.sysData(150, 0, 40, 5, report::SysDataKind::PageNumber)
        .prefix(QStringLiteral("Página "))
        .right();
    return ph;
}
