/*
 * Lets the user pick one of several report models and send it to a printer, a PDF file or a
 * preview. The Create entry points all end in muestra, which builds the dialog, fills it through
 * MuestraTipo and runs it modally. Positions tie the data together: the selected list row picks
 * the report in m_informes, and the destination index picks the printer, with the PDF entry last.
 * Ejecuta passes the selected report to ImprimeInforme, which calls back to set its row filter and
 * captions before preparing it. The dialog accepts only after a print; a preview or a cancelled
 * file prompt leaves it open.
 */
#include "FormImprimir.h"

#include "FormPrevisualizar.h"
#include "core/TrabajoEnCurso.h"
#include "platform/report/ReportPrinter.h"
#include "platform/sys/Formats.h"
#include "platform/ui/CarpetaDialogos.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/HourglassGuard.h"
#include "platform/ui/Modal.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// Both the text shown in the destination list and the key ImprimeInforme compares against, so the
// two must keep coming from here.
QString DestinoArchivoPdf()
{
    return QStringLiteral("Archivo PDF");
}

namespace {

// At most ten classes, up to the first empty one.
QList<report::ReportClass> clasesValidas(const QList<report::ReportClass> &informes)
{
    // An empty entry ends the list instead of being skipped: A, B, empty, C gives A and B.
    QList<report::ReportClass> out;
    for (const report::ReportClass &c : informes) {
        if (!c || out.size() == 10)
            break;
        out << c;
    }
    return out;
}

} // namespace

QString PideArchivoPdfDialogo(QWidget *parent, const QString &title)
{
    // A title is a name to propose, not a path: a slash in it ("Recibos 01/2026") is no folder.
    QString nombre = title;
    nombre.replace(QLatin1Char('/'), QLatin1Char('-'));
    // An empty title proposes no name at all rather than a bare ".pdf"; "Recibos 01/2026" proposes
    // "Recibos 01-2026.pdf".
    return ui::PideArchivoGuardar(
        parent, QStringLiteral("Guardar como PDF"), {QStringLiteral("Documentos PDF (*.pdf)")},
        nombre.isEmpty() ? QString() : nombre + QStringLiteral(".pdf"), QStringLiteral("pdf"));
}

// Adds one list row and one report per class, in the same order, so that row i of the list is
// informes[i]. TFormImprimir::informe relies on that match.
void CargaModelos(QListWidget *lista, const QList<report::ReportClass> &clases,
                  std::vector<std::unique_ptr<report::Report>> &informes)
{
    // A list that already has rows is left alone, so a repeated call neither duplicates models nor
    // replaces reports in use.
    if (lista->count() != 0)
        return;
    for (const report::ReportClass &c : clases) {
        std::unique_ptr<report::Report> r = c.create();
        r->name = c.name;
        lista->addItem(r->description.value(0));
        informes.push_back(std::move(r));
    }
}

// The printers go in first and the PDF entry last, so a printer's position in the combo is also
// its index in installedPrinters().
void RellenaDestinos(QComboBox *destinos)
{
    destinos->clear();
    destinos->addItems(report::installedPrinters());
    destinos->addItem(DestinoArchivoPdf());
    // A negative current printer index falls back to entry 0, which is the PDF entry when no
    // printer is installed.
    destinos->setCurrentIndex(std::max(0, report::currentPrinterIndex()));
}

// Returns true only once print() has been called; a preview and a cancelled file prompt both
// return false. The caller's rotula runs after the prompt, so cancelling leaves the report
// untouched.
bool ImprimeInforme(QWidget *dialogo, report::Report &r, bool previsualizar,
                    const QComboBox *destinos,
                    const std::function<QString(QWidget *, const QString &)> &pidePdf,
                    const std::function<void()> &rotula)
{
    // With two printers the PDF entry is index 2 of 3. The text is tested too, because an empty
    // combo also passes the position test (-1 == 0 - 1) and a last entry may be a printer.
    const bool aPdf = destinos->currentIndex() == destinos->count() - 1 &&
                      destinos->currentText() == DestinoArchivoPdf();
    QString archivo;
    if (!previsualizar && aPdf) {
        archivo = pidePdf(dialogo, r.title);
        if (archivo.isEmpty())
            return false;
    }
    // Filter and captions must be in place before prepare(), whose page count is read below.
    rotula();
    r.printerIndex = aPdf ? -1 : destinos->currentIndex();
    {
        ui::HourglassGuard reloj;
        r.prepare();
        // The page count is read only after prepare() and left in tag for whoever handles the
        // report next.
        r.tag = r.pageCount();
    }
    auto impresora = ImpresoraDe(r);
    if (previsualizar) {
        if (r.OnPreview)
            r.OnPreview(r);
        else
            Previsualiza(impresora);
        return false;
    }
    // The path is empty here unless the PDF entry was chosen.
    impresora->setOutputFile(archivo);
    impresora->print();
    return true;
}

// Passes no code filter, so Ejecuta parses the filter text instead.
void TFormImprimir::CreateFiltro(QWidget *owner, const QDateTime &fecha, const QDateTime &hora,
                                 const QString &filtro, const QString &leyenda,
                                 const QList<report::ReportClass> &informes, QDialog *opciones)
{
    muestra(owner, fecha, hora, filtro, nullptr, leyenda, informes, opciones);
}

// The code filter given here takes precedence over the text, which is left empty.
void TFormImprimir::CreateCodigos(QWidget *owner, const QDateTime &fecha, const QDateTime &hora,
                                  const report::CodeFilter &codigos, const QString &leyenda,
                                  const QList<report::ReportClass> &informes, QDialog *opciones)
{
    muestra(owner, fecha, hora, QString(), &codigos, leyenda, informes, opciones);
}

// Returns only when the dialog has closed. The code filter is copied into the form, so the pointer
// need only last for the call.
void TFormImprimir::muestra(QWidget *owner, const QDateTime &fecha, const QDateTime &hora,
                            const QString &filtro, const report::CodeFilter *codigos,
                            const QString &leyenda, const QList<report::ReportClass> &informes,
                            QDialog *opciones)
{
    // The owner may go while the dialog is up; the dialog then goes with it.
    QPointer<TFormImprimir> form;
    {
        ui::HourglassGuard reloj;
        form = new TFormImprimir(owner, fecha, hora, filtro, leyenda, informes, opciones);
        if (codigos)
            form->m_codigos = *codigos;
    }
    // Deletes the form on every way out, exceptions included. If the owner has already destroyed
    // it, the QPointer is null and the delete does nothing.
    struct Release
    {
        QPointer<TFormImprimir> &form;
        ~Release() { delete form.data(); }
    } release{form};
    // This call lets pending events run, which is why the form is tested again before going modal.
    form->MuestraTipo();
    if (form)
        ui::EjecutaModal(*form);
}

void TFormImprimir::CreateLeyenda(QWidget *owner, const QString &leyenda,
                                  const QList<report::ReportClass> &informes, QDialog *opciones)
{
    // One reading serves as both date and time, so the two cannot fall on either side of midnight.
    const QDateTime ahora = QDateTime::currentDateTime();
    CreateFiltro(owner, ahora, ahora, QString(), leyenda, informes, opciones);
}

// Builds the widgets and connections only; the reports are created later, in MuestraTipo.
TFormImprimir::TFormImprimir(QWidget *owner, const QDateTime &fecha, const QDateTime &hora,
                             const QString &filtro, const QString &leyenda,
                             const QList<report::ReportClass> &informes, QDialog *opciones)
    : QDialog(owner), PideArchivoPdf(PideArchivoPdfDialogo), m_filtro(filtro), m_leyenda(leyenda),
      m_clases(clasesValidas(informes)), m_opciones(opciones)
{
    setObjectName(QStringLiteral("FormImprimir"));
    setWindowTitle(QStringLiteral("Enviar"));
    m_fecha = sys::formatDateTime(QStringLiteral("dd/mm/yyyy"), fecha);
    // In these masks "nn" is the minutes, since "mm" is the month: five past nine gives "09:05".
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

    // Clicking another row fires both signals; SeleccionaModelo only sets a button's visibility,
    // so running twice changes nothing. The row signal also covers the keyboard.
    connect(ListBoxMod, &QListWidget::itemClicked, this, [this] { SeleccionaModelo(); });
    connect(ListBoxMod, &QListWidget::currentRowChanged, this, [this] { SeleccionaModelo(); });
    connect(ButtonOpciones, &QPushButton::clicked, this, [this] {
        if (m_opciones)
            ui::EjecutaModal(*m_opciones);
    });
    connect(ButtonEnviar, &QPushButton::clicked, this, [this] { Ejecuta(false); });
    connect(ButtonPresentacion, &QPushButton::clicked, this, [this] { Ejecuta(true); });
    connect(ButtonCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TFormImprimir::~TFormImprimir() = default;

// Gives null for a row outside the list, including the -1 of no selection. The report stays owned
// by m_informes.
report::Report *TFormImprimir::informe(int modelo) const
{
    return modelo >= 0 && modelo < int(m_informes.size()) ? m_informes[modelo].get() : nullptr;
}

report::Report *TFormImprimir::informeSeleccionado() const
{
    return informe(ListBoxMod->currentRow());
}

// The type combo is filled first because SeleccionaModelo reads its text to decide on the options
// button.
void TFormImprimir::MuestraTipo()
{
    ComboBoxTip->clear();
    ComboBoxTip->addItem(QStringLiteral("Informe"));
    ComboBoxTip->setCurrentIndex(0);
    {
        // The models load after a repaint that lets pending messages run.
        const TrabajoEnCurso enCurso(this);
        ui::HourglassGuard reloj;
        ComboBoxDis->clear();
        ComboBoxDis->addItem(QStringLiteral("Impresora"));
        LabelNot->show();
        EditNot->show();
        ButtonPresentacion->show();
        QCoreApplication::processEvents();
        CargaModelos(ListBoxMod, m_clases, m_informes);
    }
    ListBoxMod->setCurrentRow(0);
    // Called directly as well, since setCurrentRow(0) emits no signal when row 0 is already
    // current or the list is empty.
    SeleccionaModelo();
    ComboBoxDis->setCurrentIndex(0);
    // Device "Impresora": the installed printers, the application's current one selected.
    RellenaDestinos(ComboBoxDes);
}

void TFormImprimir::SeleccionaModelo()
{
    const report::Report *r = informeSeleccionado();
    // The options button needs all of these: type "Informe", an options dialog supplied by the
    // caller, and a selected model whose first description is exactly "Ficha".
    ButtonOpciones->setVisible(ComboBoxTip->currentText() == QLatin1String("Informe") &&
                               m_opciones && r &&
                               r->description.value(0) == QLatin1String("Ficha"));
}

// Does nothing without a selected model. The same report object serves repeated previews and the
// final print.
void TFormImprimir::Ejecuta(bool previsualizar)
{
    report::Report *r = informeSeleccionado();
    if (!r)
        return;
    ui::guarded(this, [&] {
        const bool impreso =
            ImprimeInforme(this, *r, previsualizar, ComboBoxDes, PideArchivoPdf, [&] {
                // Set anew on each run, so an annotation edited after a preview reaches the next
                // output. Reports without a row source skip the filter but still get their
                // captions.
                if (report::RowSource *rows = r->dataSet())
                    rows->setCodeFilter(m_codigos ? *m_codigos
                                                  : report::CodeFilter::parse(m_filtro));
                r->setCaption(QStringLiteral("QRLabelLeyenda"), m_leyenda);
                // The annotation box reaches the reports that have a place for it.
                r->setCaption(QStringLiteral("QRLabelNot"), EditNot->text());
            });
        if (impreso)
            accept();
    });
}
