/*
 * Drives the print dialog through its two static entry points, CreateFiltro and CreateLeyenda,
 * with small reports over rows held in memory, and checks the model list, the previews, the PDF
 * and the filter errors. Each test queues its checks with onDialog before it calls the entry
 * point, because the checks run while that call has the dialog open. What the checks find out is
 * passed back through variables captured by reference, and these are read once the call has
 * returned.
 */
#include "ui/FormImprimir.h"
#include "ui/FormPrevisualizar.h"

#include "platform/ui/ErrorReport.h"

#include "ReportTestPrint.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace report;

namespace {

// Reports over their own rows, as report classes create their data modules.
class TestReport : public Report
{
public:
    // Codigo runs from 1 to rows, so the filter "Codigo=2" leaves exactly one record. The model
    // text becomes the only line of the description, which is what the dialog lists; the title is
    // what the PDF file request receives.
    explicit TestReport(const QString &model, int rows = 5)
    {
        description = QStringList{model};
        title = "Prueba " + model;
        for (int i = 1; i <= rows; ++i)
            m_rows.addRow({i, QStringLiteral("Registro %1").arg(i)});
        setDataSet(&m_rows);
        Band &ph = addBand(BandType::PageHeader, 12);
        // Both labels start empty and are reached by name. The expected trace of the preview test
        // shows the legend given to CreateFiltro in the first and the text of EditNot in the
        // second, so renaming either breaks that test.
        ph.label(0, 0, 100, 5, "").named("QRLabelLeyenda");
        ph.label(0, 6, 100, 5, "").named("QRLabelNot");
        ph.sysData(140, 0, 50, 5, SysDataKind::PageNumberOfCount).prefix("Página: ");
        Band &d = addBand(BandType::Detail, 6);
        d.field(0, 0, 20, 5, "Codigo");
        d.field(25, 0, 100, 5, "Nombre");
    }

private:
    // Kept inside the report because setDataSet receives its address: the rows must exist for as
    // long as the report reads them.
    MemoryRowSource m_rows{{"Codigo", "Nombre"}};
};

class Ficha : public TestReport
{
public:
    // Each record starts a page of its own, so the page count follows the number of records the
    // filter leaves.
    Ficha() : TestReport("Ficha") { band(BandType::Detail)->forceNewPage = true; }
};
class Listado : public TestReport
{
public:
    // 120 rows of height 6 spread over three pages, the total that the page count test expects.
    Listado() : TestReport("Listado", 120) {}
};
class SinDescripcion : public TestReport
{
public:
    // The base leaves a list holding one empty string; clearing it gives a list with no lines at
    // all, which the dialog must still show as one row with an empty text.
    SinDescripcion() : TestReport("") { description.clear(); }
};

// The order matters: the tests take row 0 as the Ficha and row 1 as the Listado.
const QList<ReportClass> kClases = {reportClass<Ficha>("TQRPruFic"),
                                    reportClass<Listado>("TQRPruLis")};

// Runs f on the modal dialog once it is up.
// Runs f on the modal dialog once it is up (the dialog processes events while it fills
// itself, before it is modal).
void onDialog(std::function<void(TFormImprimir &)> f)
{
    // If the active modal widget is not the print dialog yet, the call queues itself again with
    // its own copy of f, so it polls every 10 ms without nesting calls.
    QTimer::singleShot(10, [f] {
        auto *d = qobject_cast<TFormImprimir *>(QApplication::activeModalWidget());
        if (!d) {
            onDialog(f);
            return;
        }
        f(*d);
        // An ASSERT inside f only leaves f, so the dialog is closed here to let the blocked entry
        // point return. After printing it is already hidden and must not be rejected.
        if (d->isVisible())
            d->reject();
    });
}

// Counts visible windows only, so a closed preview drops out even if its object still exists.
QList<TFormPrevisualizar *> previews()
{
    QList<TFormPrevisualizar *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<TFormPrevisualizar *>(w); p && p->isVisible())
            out << p;
    return out;
}

// Walks a list taken beforehand, so closing a window does not disturb the loop.
void closePreviews()
{
    for (TFormPrevisualizar *p : previews())
        p->close();
}

QString pdfText(const QString &path)
{
    // Needs pdftotext on the search path; "-" sends the text to standard output. If it cannot run,
    // the result is empty, so a check that some text is absent means something only beside one
    // that other text is present.
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(FormImprimirTest, ListsTheModelsOnceAndOffersOptionsOnlyForAFicha)
{
    QDialog opciones;
    bool checked = false;
    onDialog([&](TFormImprimir &d) {
        checked = true;
        EXPECT_EQ(d.windowTitle(), "Enviar");
        EXPECT_EQ(d.ComboBoxTip->currentText(), "Informe");
        EXPECT_EQ(d.ComboBoxDis->currentText(), "Impresora");
        ASSERT_EQ(d.ListBoxMod->count(), 2);
        EXPECT_EQ(d.ListBoxMod->item(0)->text(), "Ficha");
        EXPECT_EQ(d.ListBoxMod->item(1)->text(), "Listado");
        EXPECT_EQ(d.ListBoxMod->currentRow(), 0);
        EXPECT_EQ(d.informe(0)->name, "TQRPruFic");
        EXPECT_TRUE(d.ButtonOpciones->isVisibleTo(&d));
        d.ListBoxMod->setCurrentRow(1);
        EXPECT_FALSE(d.ButtonOpciones->isVisibleTo(&d));
        // Showing again does not create the models twice.
        d.MuestraTipo();
        EXPECT_EQ(d.ListBoxMod->count(), 2);
        EXPECT_EQ(d.ComboBoxDes->itemText(d.ComboBoxDes->count() - 1), DestinoArchivoPdf());
        EXPECT_EQ(d.fecha(), "06/05/2024");
        EXPECT_EQ(d.hora(), "09:05");
    });
    // One-digit day, month, hour and minute, to show that the dialog pads them with zeros and puts
    // the day first.
    const QDateTime when(QDate(2024, 5, 6), QTime(9, 5));
    TFormImprimir::CreateFiltro(nullptr, when, when, "Codigo=2", QString(), kClases, &opciones);
    EXPECT_TRUE(checked);

    // Without an options dialog the button stays hidden, even though the first model is a Ficha.
    onDialog([](TFormImprimir &d) { EXPECT_FALSE(d.ButtonOpciones->isVisibleTo(&d)); });
    TFormImprimir::CreateLeyenda(nullptr, QString(), kClases, nullptr);
}

TEST(FormImprimirTest, PreviewKeepsTheDialogAndPrintingClosesIt)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("ficha.pdf");
    bool printed = false;
    // Each click opens another preview. The second click() works although the first preview is
    // modal, because it calls the button directly instead of sending a mouse event.
    onDialog([&](TFormImprimir &d) {
        d.EditNot->setText("Nota para todas las páginas");
        d.ButtonPresentacion->click();
        d.ButtonPresentacion->click();
        EXPECT_TRUE(d.isVisible());
        ASSERT_EQ(previews().size(), 2);
        Report *r = d.informeSeleccionado();
        EXPECT_EQ(r->tag, 1); // the filter leaves one record: one page
        EXPECT_EQ(r->prepared()->trace(),
                  "Página 1\n"
                  "PageHeader: Leyenda de prueba | Nota para todas las páginas | Página: 1 / 1\n"
                  "Detail: 2 | Registro 2\n");
        closePreviews();
        // The PDF file is the last destination in the list, as the first test checks.
        d.ComboBoxDes->setCurrentIndex(d.ComboBoxDes->count() - 1);
        // Stands in for the file prompt, so sending runs without a second dialog and writes to the
        // temporary folder.
        d.PideArchivoPdf = [&](QWidget *, const QString &title) {
            EXPECT_EQ(title, "Prueba Ficha");
            return pdf;
        };
        d.ButtonEnviar->click();
        printed = !d.isVisible();
    });
    const QDateTime now = QDateTime::currentDateTime();
    TFormImprimir::CreateFiltro(nullptr, now, now, "Codigo=2", "Leyenda de prueba", kClases,
                                nullptr);
    EXPECT_TRUE(printed);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains("Registro 2"));
    EXPECT_FALSE(text.contains("Registro 1"));
}

// The preview opened from the dialog that stays open is used above it, not frozen under it.
TEST(FormImprimirTest, PreviewUsableWhileTheDialogStaysOpen)
{
    bool visto = false;
    onDialog([&](TFormImprimir &d) {
        d.ButtonPresentacion->click();
        ASSERT_EQ(previews().size(), 1);
        TFormPrevisualizar *p = previews().first();
        EXPECT_EQ(QApplication::activeModalWidget(), p);
        p->ButtonSiguiente->click(); // usable: its buttons answer
        p->close();
        // Lets the closing of the preview finish before asking which window is modal.
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activeModalWidget(), &d);
        visto = true;
        d.reject();
    });
    const QDateTime now = QDateTime::currentDateTime();
    TFormImprimir::CreateFiltro(nullptr, now, now, QString(), "Leyenda", kClases, nullptr);
    EXPECT_TRUE(visto);
}

TEST(FormImprimirTest, EmptyFilterPrintsEverythingAndCountsPages)
{
    onDialog([](TFormImprimir &d) {
        d.ListBoxMod->setCurrentRow(1);
        d.ButtonPresentacion->click();
        Report *r = d.informeSeleccionado();
        // After the preview, tag holds the number of pages.
        EXPECT_EQ(r->tag, 3);
        const QString trace = r->prepared()->trace();
        // The first page already shows the total, so the pages are counted before the header text
        // is final.
        EXPECT_TRUE(trace.contains("Página: 1 / 3"));
        EXPECT_TRUE(trace.contains("Detail: 120 | Registro 120"));
        closePreviews();
    });
    const QDateTime now = QDateTime::currentDateTime();
    TFormImprimir::CreateFiltro(nullptr, now, now, QString(), QString(), kClases, nullptr);
}

TEST(FormImprimirTest, ModelWithoutDescriptionAndBadFilter)
{
    QStringList errors;
    // The handler writes to a local list, so it has to be removed before this test ends.
    ui::setExceptionHandler(
        [&](std::exception_ptr e, QWidget *) { errors << ui::exceptionText(e); });
    onDialog([&](TFormImprimir &d) {
        ASSERT_EQ(d.ListBoxMod->count(), 1);
        EXPECT_EQ(d.ListBoxMod->item(0)->text(), "");
        d.ButtonPresentacion->click();
        // value(0) gives an empty text when no error came, so this check fails instead of reading
        // past the end.
        EXPECT_TRUE(errors.value(0).contains("Filtro no válido"));
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    });
    const QDateTime now = QDateTime::currentDateTime();
    TFormImprimir::CreateFiltro(nullptr, now, now, "Codigo>2", QString(),
                                {reportClass<SinDescripcion>("TQRSin")}, nullptr);
    ui::setExceptionHandler(nullptr);
    EXPECT_EQ(errors.size(), 1);
}
