#include "FormImprimir.h"

#include "FormPrevisualizar.h"
#include "platform/report/ReportPrinter.h"
#include "platform/sys/Formats.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/HourglassGuard.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

QString DestinoArchivoPdf()
{
    return QStringLiteral("Archivo PDF");
}

namespace {

// At most ten classes, up to the first empty one.
QList<report::ReportClass> clasesValidas(const QList<report::ReportClass> &informes)
{
    QList<report::ReportClass> out;
    for (const report::ReportClass &c : informes) {
        if (!c || out.size() == 10)
            break;
        out << c;
    }
    return out;
}

QString pidePdf(QWidget *parent, const QString &title)
{
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Guardar como PDF"),
                                        title.isEmpty() ? QString()
                                                        : title + QStringLiteral(".pdf"),
                                        QStringLiteral("Documentos PDF (*.pdf)"));
}

} // namespace

void TFormImprimir::CreateFiltro(QWidget *owner, const QDateTime &fecha, const QDateTime &hora,
                                 const QString &filtro, const QString &leyenda,
                                 const QList<report::ReportClass> &informes, QDialog *opciones)
{
    // The owner may go while the dialog is up; the dialog then goes with it.
    QPointer<TFormImprimir> form;
    {
        ui::HourglassGuard reloj;
        form = new TFormImprimir(owner, fecha, hora, filtro, leyenda, informes, opciones);
    }
    struct Release
    {
        QPointer<TFormImprimir> &form;
        ~Release() { delete form.data(); }
    } release{form};
    form->MuestraTipo();
    if (form)
        form->exec();
}

void TFormImprimir::CreateLeyenda(QWidget *owner, const QString &leyenda,
                                  const QList<report::ReportClass> &informes, QDialog *opciones)
{
    const QDateTime ahora = QDateTime::currentDateTime();
    CreateFiltro(owner, ahora, ahora, QString(), leyenda, informes, opciones);
}

TFormImprimir::TFormImprimir(QWidget *owner, const QDateTime &fecha, const QDateTime &hora,
                             const QString &filtro, const QString &leyenda,
                             const QList<report::ReportClass> &informes, QDialog *opciones)
    : QDialog(owner), PideArchivoPdf(pidePdf), m_filtro(filtro), m_leyenda(leyenda),
      m_clases(clasesValidas(informes)), m_opciones(opciones)
{
    setObjectName(QStringLiteral("FormImprimir"));
    setWindowTitle(QStringLiteral("Enviar"));
    m_fecha = sys::formatDateTime(QStringLiteral("dd/mm/yyyy"), fecha);
    m_hora = sys::formatDateTime(QStringLiteral("hh:nn"), hora);

    ComboBoxTip = new QComboBox(this);
    ComboBoxDis = new QComboBox(this);
    ComboBoxDes = new QComboBox(this);
    ListBoxMod = new QListWidget(this);
    EditNot = new QLineEdit(this);
    auto *labelTip = new QLabel(QStringLiteral("&Tipo de envío"), this);
    labelTip->setBuddy(ComboBoxTip);
    auto *labelDis = new QLabel(QStringLiteral("&Dispositivo"), this);
    labelDis->setBuddy(ComboBoxDis);
    auto *labelDes = new QLabel(QStringLiteral("Destino"), this);
    labelDes->setBuddy(ComboBoxDes);
    LabelMod = new QLabel(QStringLiteral("Modelos disponibles"), this);
    LabelMod->setBuddy(ListBoxMod);
    LabelNot = new QLabel(QStringLiteral("Anotación para mostrar en todas las páginas"), this);
    LabelNot->setBuddy(EditNot);

    ButtonOpciones = new QPushButton(QStringLiteral("&Opciones de informe"), this);
    ButtonEnviar = new QPushButton(QStringLiteral("En&viar"), this);
    ButtonEnviar->setDefault(true);
    ButtonPresentacion = new QPushButton(QStringLiteral("&Presentación preliminar"), this);
    ButtonCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);

    auto *grid = new QGridLayout;
    grid->addWidget(labelTip, 0, 0);
    grid->addWidget(ComboBoxTip, 1, 0);
    grid->addWidget(labelDis, 0, 1);
    grid->addWidget(ComboBoxDis, 1, 1);
    grid->addWidget(labelDes, 2, 0, 1, 2);
    grid->addWidget(ComboBoxDes, 3, 0, 1, 2);
    grid->addWidget(LabelMod, 4, 0, 1, 2);
    grid->addWidget(ListBoxMod, 5, 0, 1, 2);
    grid->addWidget(LabelNot, 6, 0, 1, 2);
    grid->addWidget(EditNot, 7, 0, 1, 2);
    auto *botones = new QVBoxLayout;
    botones->addWidget(ButtonEnviar);
    botones->addWidget(ButtonPresentacion);
    botones->addWidget(ButtonOpciones);
    botones->addStretch(1);
    botones->addWidget(ButtonCancelar);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(botones);

    connect(ListBoxMod, &QListWidget::itemClicked, this, [this] { SeleccionaModelo(); });
    connect(ListBoxMod, &QListWidget::currentRowChanged, this, [this] { SeleccionaModelo(); });
    connect(ButtonOpciones, &QPushButton::clicked, this, [this] {
        if (m_opciones)
            m_opciones->exec();
    });
    connect(ButtonEnviar, &QPushButton::clicked, this, [this] { Ejecuta(false); });
    connect(ButtonPresentacion, &QPushButton::clicked, this, [this] { Ejecuta(true); });
    connect(ButtonCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TFormImprimir::~TFormImprimir() = default;

report::Report *TFormImprimir::informe(int modelo) const
{
    return modelo >= 0 && modelo < int(m_informes.size()) ? m_informes[modelo].get() : nullptr;
}

report::Report *TFormImprimir::informeSeleccionado() const
{
    return informe(ListBoxMod->currentRow());
}

void TFormImprimir::MuestraTipo()
{
    ComboBoxTip->clear();
    ComboBoxTip->addItem(QStringLiteral("Informe"));
    ComboBoxTip->setCurrentIndex(0);
    {
        ui::HourglassGuard reloj;
        ComboBoxDis->clear();
        ComboBoxDis->addItem(QStringLiteral("Impresora"));
        LabelNot->show();
        EditNot->show();
        ButtonPresentacion->show();
        QCoreApplication::processEvents();
        if (ListBoxMod->count() == 0) {
            for (const report::ReportClass &c : m_clases) {
                std::unique_ptr<report::Report> r = c.create();
                r->name = c.name;
                ListBoxMod->addItem(r->description.value(0));
                m_informes.push_back(std::move(r));
            }
        }
    }
    ListBoxMod->setCurrentRow(0);
    SeleccionaModelo();
    ComboBoxDis->setCurrentIndex(0);
    // Device "Impresora": the installed printers, the application's current one selected.
    ComboBoxDes->clear();
    ComboBoxDes->addItems(report::installedPrinters());
    ComboBoxDes->addItem(DestinoArchivoPdf());
    ComboBoxDes->setCurrentIndex(std::max(0, report::currentPrinterIndex()));
}

void TFormImprimir::SeleccionaModelo()
{
    const report::Report *r = informeSeleccionado();
    ButtonOpciones->setVisible(ComboBoxTip->currentText() == QLatin1String("Informe") &&
                               m_opciones && r &&
                               r->description.value(0) == QLatin1String("Ficha"));
}

void TFormImprimir::Ejecuta(bool previsualizar)
{
    report::Report *r = informeSeleccionado();
    if (!r)
        return;
    const bool aPdf = ComboBoxDes->currentText() == DestinoArchivoPdf() &&
                      ComboBoxDes->currentIndex() == ComboBoxDes->count() - 1;
    ui::guarded(this, [&] {
        QString archivo;
        if (!previsualizar && aPdf) {
            archivo = PideArchivoPdf(this, r->title);
            if (archivo.isEmpty())
                return;
        }
        if (report::RowSource *rows = r->dataSet())
            rows->setCodeFilter(report::CodeFilter::parse(m_filtro));
        r->setCaption(QStringLiteral("QRLabelLeyenda"), m_leyenda);
        // The annotation box reaches the reports that have a place for it.
        r->setCaption(QStringLiteral("QRLabelNot"), EditNot->text());
        r->printerIndex = aPdf ? -1 : ComboBoxDes->currentIndex();
        {
            ui::HourglassGuard reloj;
            r->prepare();
            r->tag = r->pageCount();
        }
        auto impresora = ImpresoraDe(*r);
        if (previsualizar) {
            if (r->OnPreview)
                r->OnPreview(*r);
            else
                Previsualiza(impresora);
            return;
        }
        impresora->setOutputFile(archivo);
        impresora->print();
        accept();
    });
}
