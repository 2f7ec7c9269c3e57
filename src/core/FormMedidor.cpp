/*
 * Shows the progress of work that runs in the GUI thread, and lists of lines that can be printed.
 * Each change of a progress window is followed by processing the pending messages, since no event
 * loop runs meanwhile to paint it. TFormMedidor is kept and reused, while TFormMed is made by
 * IniciaProgreso for one job and frees itself on closing, which ProgresoPaso brings about at the
 * end of its scope.
 */
#include "FormMedidor.h"
#include "platform/report/PrintJob.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/Modal.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TFormMedidor *FormMedidor = nullptr;
TFormMed *FormMed = nullptr;

namespace {

// User input is processed too, so slots of other windows can run in the middle of the caller's
// step.
void procesaMensajes()
{
    QCoreApplication::processEvents();
}

// One step of a bar that never goes past its maximum.
void avanzaBarra(QProgressBar *bar)
{
    // A bar that was reset holds its minimum less one: -1 for 0..100. Raised to 0 first, its first
    // step shows 1.
    if (bar->value() < bar->minimum())
        bar->setValue(bar->minimum());
    if (bar->value() < bar->maximum())
        bar->setValue(bar->value() + 1);
}

} // namespace

void MarcaInterrumpido(QProgressBar *barra)
{
    // Value 0 of 0..1 is an empty bar that still writes its format; a range of 0..0 would be a
    // busy bar without text.
    barra->setRange(0, 1);
    barra->setValue(0);
    barra->setFormat(QStringLiteral("Interrumpido"));
    barra->setAlignment(Qt::AlignCenter);
    barra->setTextVisible(true);
}

void QuitaInterrumpido(QProgressBar *barra)
{
    // The range stays 0..1, so the next run sets its own maximum before advancing.
    barra->resetFormat();
    barra->setTextVisible(false);
}

TFormMedidor::TFormMedidor(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("FormMedidor"));
    setWindowTitle(QStringLiteral("Título"));
    setModal(false);

    auto *panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    LabelMensaje = new QLabel(QStringLiteral("Texto"), panel);
    LabelMensaje->setAlignment(Qt::AlignCenter);
    LabelMensaje->setMinimumWidth(320);
    Medidor = new QProgressBar(panel);
    Medidor->setRange(0, 100);
    Medidor->setValue(0);
    Medidor->setTextVisible(false);

    auto *inner = new QVBoxLayout(panel);
    inner->addWidget(LabelMensaje);
    inner->addWidget(Medidor);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(panel);
}

void TFormMedidor::PonTexto(const QString &texto)
{
    LabelMensaje->setText(texto);
    procesaMensajes();
}

void TFormMedidor::Reinicia()
{
    Medidor->setValue(Medidor->minimum());
    procesaMensajes();
}

void TFormMedidor::PonMaximo(int maximo)
{
    // A maximum below the value reached resets the bar: at 80, a new maximum of 50 leaves it
    // empty. A maximum of 0 makes it a busy bar.
    Medidor->setMaximum(maximo);
    procesaMensajes();
}

void TFormMedidor::Avanza()
{
    avanzaBarra(Medidor);
    procesaMensajes();
}

TFormMed::TFormMed(QWidget *owner)
    : QDialog(owner,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FormMed"));
    // Closing frees the box, so a pointer kept across processed messages must be a QPointer or be
    // read again from FormMed.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    LabelM = new QLabel(QStringLiteral("Mensaje"), this);
    LabelM->setAlignment(Qt::AlignCenter);
    Animate = new QProgressBar(this);
    Animate->setTextVisible(false);
    Animate->setRange(0, 1); // still until the work starts
    Animate->setValue(0);
    Med = new QProgressBar(this);
    Med->setRange(0, 100);
    Med->setValue(0);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    // The box follows its contents: a longer message widens it, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(LabelM);
    layout->addWidget(Animate);
    layout->addWidget(Med);
}

TFormMed::~TFormMed()
{
    // With two boxes made one after the other, closing the first must not clear the pointer to the
    // second.
    if (FormMed == this)
        FormMed = nullptr;
}

void TFormMed::Mensaje(const QString &texto)
{
    LabelM->setText(texto);
    repaint();
    procesaMensajes();
}

void TFormMed::Avanza()
{
    avanzaBarra(Med);
    procesaMensajes();
}

void TFormMed::IniciaAnimacion()
{
    Animate->setRange(0, 0); // a busy bar moves by itself
}

TFormMed *IniciaProgreso(QWidget *owner, const QString &titulo, int maximo)
{
    auto *f = new TFormMed(owner);
    FormMed = f;
    f->setWindowTitle(titulo);
    f->Med->setMaximum(maximo);
    f->Med->setValue(0);
    f->IniciaAnimacion();
    TrabajoEnCurso::Acompana(owner, f);
    f->show();
    procesaMensajes();
    return f;
}

// m_trabajo is declared before m_med, so the work is registered before IniciaProgreso processes
// any message, and released after the box is told to close. The owner cannot be null, as its title
// is read here.
ProgresoPaso::ProgresoPaso(QWidget *owner, int maximo, const QString &mensaje)
    : m_trabajo(owner), m_med(IniciaProgreso(owner, owner->windowTitle(), maximo))
{
    if (m_med && !mensaje.isEmpty())
        m_med->Mensaje(mensaje);
}

ProgresoPaso::~ProgresoPaso()
{
    if (m_med)
        m_med->close();
}

TFormMensaje1::TFormMensaje1(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormMensaje1"));
    MemoMsg = new QPlainTextEdit(this);
    MemoMsg->setReadOnly(true);
    MemoMsg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoMsg->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoMsg->setMinimumSize(480, 260);

    auto *panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ButtonCerrar = new QPushButton(QStringLiteral("&Cerrar"), panel);
    ButtonImprimir = new QPushButton(QStringLiteral("&Imprimir"), panel);
    auto *buttons = new QHBoxLayout(panel);
    buttons->addStretch();
    buttons->addWidget(ButtonImprimir);
    buttons->addWidget(ButtonCerrar);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(MemoMsg);
    layout->addWidget(panel);

    connect(ButtonCerrar, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonImprimir, &QPushButton::clicked, this, &TFormMensaje1::ImprimirClick);
    ButtonCerrar->setDefault(true);
}

QStringList TFormMensaje1::Lineas() const
{
    // An empty box gives no lines, where split alone would give one empty line. Blank lines
    // between others are kept.
    const QString text = MemoMsg->toPlainText();
    if (text.isEmpty() && MemoMsg->document()->blockCount() <= 1)
        return {};
    return text.split(QLatin1Char('\n'));
}

void TFormMensaje1::Imprime(QPrinter &printer) const
{
    const report::PrintJobCheck aceptado(printer);
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    {
        // QPainter::end() closes the job whatever happens below.
        struct Fin
        {
            QPainter &p;
            ~Fin() { p.end(); }
        } fin{painter};

        // y is the baseline of the line. With ascent 12, descent 4, spacing 18 and a height of
        // 100, baselines fall at 12, 30, 48, 66 and 84; the next, 102, would pass the edge and
        // starts a new page at 12.
        const QRect area = painter.viewport();
        const QFontMetrics fm(painter.font());
        int y = fm.ascent();
        for (const QString &linea : Lineas()) {
            if (y + fm.descent() > area.height()) {
                printer.newPage();
                y = fm.ascent();
            }
            painter.drawText(0, y, linea);
            y += fm.lineSpacing();
        }
    }
    // Asked only here, once the inner block has ended the painter and so closed the job.
    aceptado.check();
}

void TFormMensaje1::ImprimirClick()
{
    QPrinter printer;
    QPrintDialog dialog(&printer, const_cast<TFormMensaje1 *>(this));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (ui::EjecutaModal(dialog) == QDialog::Accepted)
        ui::guarded(const_cast<TFormMensaje1 *>(this), [&] { Imprime(printer); });
}

void MuestraMensajeLista(const QString &titulo, const QStringList &lineas, QWidget *owner)
{
    TFormMensaje1 form(owner);
    form.setWindowTitle(titulo);
    form.MemoMsg->setPlainText(lineas.join(QLatin1Char('\n')));
    ui::EjecutaModal(form);
}
