/*
 * Covers the two progress windows and the window that shows a list of messages. TFormMedidor is
 * built and stepped directly, while IniciaProgreso makes a TFormMed, shows it and keeps it in the
 * global FormMed until it is closed. MuestraMensajeLista blocks in a modal box, so a timer set
 * beforehand has to read the box and close it. The printing tests fill a TFormMensaje1 and call
 * Imprime, first into PDF files that are then read back, then on the queues of a test CUPS server.
 */
#include "core/FormMedidor.h"
#include "platform/ui/Dialogs.h"
#include "support/ServidorCups.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

TEST(FormMedidor, TypicalUseStepsTheBar)
{
    // Title and label are read before any setter is called, so these two checks pin the texts the
    // window starts with.
    TFormMedidor f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Título"));
    EXPECT_EQ(f.LabelMensaje->text(), QStringLiteral("Texto"));
    f.Reinicia();
    f.PonMaximo(3);
    f.PonTexto(QStringLiteral("Seleccionando recibos."));
    f.show();
    f.Avanza();
    f.Avanza();
    EXPECT_EQ(f.Medidor->value(), 2);
    EXPECT_EQ(f.LabelMensaje->text(), QStringLiteral("Seleccionando recibos."));
    f.Reinicia();
    EXPECT_EQ(f.Medidor->value(), 0);
}

TEST(FormMedidor, StepsBeyondTheMaximumLeaveTheBarFull)
{
    TFormMedidor f;
    // The maximum is set before Reinicia here and after it in the test above: the bar has to count
    // properly in either order.
    f.PonMaximo(2);
    f.Reinicia();
    for (int i = 0; i < 5; ++i)
        f.Avanza();
    EXPECT_EQ(f.Medidor->value(), 2);

    QWidget owner;
    // With a maximum of 1 the second step is already one too many, so the value has to stay at 1.
    TFormMed *m = IniciaProgreso(&owner, QStringLiteral("Importando"), 1);
    m->Avanza();
    m->Avanza();
    EXPECT_EQ(m->Med->value(), 1);
    m->close();
}

TEST(FormMed, IniciaProgresoShowsItAndCloseClearsTheGlobal)
{
    QWidget owner;
    TFormMed *m = IniciaProgreso(&owner, QStringLiteral("Enviando"), 10);
    ASSERT_EQ(FormMed, m);
    EXPECT_TRUE(m->isVisible());
    EXPECT_EQ(m->windowTitle(), QStringLiteral("Enviando"));
    EXPECT_EQ(m->Med->maximum(), 10);
    EXPECT_EQ(m->Med->value(), 0);
    EXPECT_EQ(m->parentWidget(), &owner);
    EXPECT_TRUE(m->windowFlags() & Qt::WindowStaysOnTopHint);
    m->Mensaje(QStringLiteral("Documento 1"));
    EXPECT_EQ(m->LabelM->text(), QStringLiteral("Documento 1"));
    m->Avanza();
    EXPECT_EQ(m->Med->value(), 1);

    // A QPointer turns null when its object is destroyed, which lets the test see the deletion
    // without touching m, a dangling pointer by then.
    QPointer<TFormMed> vigilado(m);
    m->close();
    // No event loop runs in the test, so a deletion left pending by close() has to be delivered by
    // hand before it can be checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FormMed, nullptr);
    EXPECT_TRUE(vigilado.isNull());
}

namespace {

// Closes the modal box that is about to open, after recording what it shows.
struct Observador
{
    QString titulo;
    QStringList lineas;
    // Has to be called before the box opens, because the call that opens it does not return until
    // the box is closed. The zero timer then fires inside the box's own event loop. The lambda
    // holds this, so the object must outlive the box.
    void arma()
    {
        QTimer::singleShot(0, [this] {
            auto *f = qobject_cast<TFormMensaje1 *>(QApplication::activeModalWidget());
            ASSERT_NE(f, nullptr);
            titulo = f->windowTitle();
            lineas = f->Lineas();
            // The click ends the modal loop and lets the blocked call return, so title and lines
            // are copied first.
            f->ButtonCerrar->click();
        });
    }
};

} // namespace

TEST(MuestraMensajeLista, ShowsTheLinesAndClosesWithCerrar)
{
    Observador o;
    o.arma();
    MuestraMensajeLista(QStringLiteral("Errores"), {QStringLiteral("Póliza 12: sin tomador"),
                                                    QStringLiteral("Póliza 15: sin compañía")});
    EXPECT_EQ(o.titulo, QStringLiteral("Errores"));
    EXPECT_EQ(o.lineas, (QStringList{QStringLiteral("Póliza 12: sin tomador"),
                                     QStringLiteral("Póliza 15: sin compañía")}));

    Observador vacio;
    vacio.arma();
    MuestraMensajeLista(QStringLiteral("Resultado"), {});
    EXPECT_TRUE(vacio.lineas.isEmpty());
}

TEST(MuestraMensajeLista, PrintingAnEmptyListStillOpensAndClosesTheJob)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("vacio.pdf"));
    TFormMensaje1 f;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    f.Imprime(printer);
    QFile out(pdf);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_TRUE(out.readAll().contains("%%EOF")); // the job was finished
}

TEST(MuestraMensajeLista, PrintingManyLinesRunsOverSeveralPages)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("lista.pdf"));
    TFormMensaje1 f;
    QStringList lineas;
    for (int i = 1; i <= 200; ++i)
        lineas << QStringLiteral("Recibo %1 cobrado").arg(i);
    f.MemoMsg->setPlainText(lineas.join(QLatin1Char('\n')));
    // 200 lines joined by 199 line breaks must come back as 200 entries, with no empty one added
    // at the end.
    EXPECT_EQ(f.Lineas().size(), 200);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    f.Imprime(printer);
    QFile out(pdf);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QByteArray data = out.readAll();
    // "/Type /Page" is also the beginning of "/Type /Pages", the node of the page tree, so those
    // matches are taken off. With four pages and one tree node the sum is 5 - 1 = 4; anything
    // above 1 means the list ran over to a second page.
    EXPECT_GT(data.count("/Type /Page") - data.count("/Type /Pages"), 1);
}

// Printing the list on a printer that prints says nothing more; on a stopped one the job is
// taken and kept, and the user is told.
TEST(MuestraMensajeLista, PrintingOnAStoppedPrinterSaysTheJobWaits)
{
    test::ServidorCups cups;
    if (!cups.activo())
        GTEST_SKIP() << cups.motivo().toStdString();
    QStringList avisos;
    // Stands in for the message boxes: it records each text and answers Ok, so nothing waits for a
    // user.
    ui::setAnswerHook([&](const ui::MessageRequest &m) {
        avisos << m.text;
        return int(ui::Ok);
    });
    // The hook writes to avisos by reference. Declared after it, the guard is destroyed before it,
    // and so removes the hook in time even when an ASSERT leaves the test early.
    const auto sinGancho = qScopeGuard([] { ui::setAnswerHook(nullptr); });
    TFormMensaje1 f;
    f.MemoMsg->setPlainText(QStringLiteral("Recibo 1 cobrado"));
    struct Caso
    {
        const char *impresora;
        QStringList avisos;
    } casos[] = {
        {"Oficina", {}},
        {"Parada",
         {QStringLiteral("La impresora Parada está detenida: el documento enviado espera en su "
                         "cola y no se imprimirá hasta que se reanude la impresora.")}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.impresora);
        avisos.clear();
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(QString::fromLatin1(c.impresora));
        // Stops here if the printer name was not taken, since the job would otherwise not reach
        // the queue the case is about.
        ASSERT_EQ(printer.printerName(), QString::fromLatin1(c.impresora));
        f.Imprime(printer);
        // Joined into one string, no warnings at all compare as an empty string, which is what
        // "Oficina" expects.
        EXPECT_EQ(avisos.join(QLatin1Char('|')).toStdString(),
                  c.avisos.join(QLatin1Char('|')).toStdString());
        // The job is counted on both queues: the stopped one accepts it as well, and the warning
        // does not mean it was refused.
        EXPECT_EQ(cups.trabajos(QString::fromLatin1(c.impresora)).size(), 1);
    }
    EXPECT_EQ(cups.pendientes(QStringLiteral("Parada")), 1);
}
