/*
 * Builds a sample landscape report from rows held in memory and checks what comes out of it as a
 * PDF file, as jobs in print queues and as a page image. The three tests share one path: users()
 * makes the rows, SampleReport lays out bands over them, prepare() turns both into pages, and
 * those go to a ReportPrinter or to pageImage(). The report gets a plain pointer to the rows, so
 * the test keeps their owner in a local variable.
 */
#include "platform/report/Report.h"
#include "platform/report/ReportPrinter.h"

#include "QtPrint.h"
#include "platform/ui/Dialogs.h"
#include "support/ServidorCups.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

using namespace report;

namespace {

// A landscape list with frames, a rotated label, an image and a wrapped memo.
class SampleReport : public Report
{
public:
    // Positions and sizes are millimetres inside the margins: landscape A4 is 297 mm wide, less 10
    // mm on either side, which gives the 277 of the full-width line and box. The right-aligned
    // items end there too, as 217 + 60 and 237 + 40 do.
    explicit SampleReport(RowSource *rows)
    {
        title = "Listado de usuarios";
        description = QStringList{"Listado"};
        page.orientation = QPageLayout::Landscape;
        // Fixed so that the printed date is the same whenever the test runs; the PDF test looks
        // for 06/05/2024.
        printDateTime = QDateTime(QDate(2024, 5, 6), QTime(9, 30));
        setDataSet(rows);
        Band &ph = addBand(BandType::PageHeader, 24);
        ph.label(0, 0, 120, 8, "Correduría Ejemplo, S.L.").bold().size(14);
        ph.label(0, 9, 120, 6, "Usuarios").bold().size(11);
        ph.sysData(217, 0, 60, 5, SysDataKind::Date).prefix("Fecha: ").right();
        ph.sysData(217, 6, 60, 5, SysDataKind::PageNumberOfCount).prefix("Página: ").right();
        ph.hline(0, 22, 277).pen(0.4);
        QImage logo(40, 40, QImage::Format_RGB32);
        logo.fill(QColor(40, 90, 160));
        ph.image(180, 0, 12, 12).setImage(logo);
        Band &ch = addBand(BandType::ColumnHeader, 7);
        ch.label(0, 1, 20, 5, "Nº").bold();
        ch.label(22, 1, 60, 5, "Usuario").bold();
        ch.label(84, 1, 150, 5, "Observaciones").bold();
        ch.label(237, 1, 40, 5, "Importe").bold().right();
        ch.box(0, 0, 277, 7);
        Band &d = addBand(BandType::Detail, 6);
        d.field(0, 0.5, 20, 5, "Codigo");
        d.field(22, 0.5, 60, 5, "Nombre");
        // A long note wraps and stretch() lets the row grow with it, so the 6 mm of the band are a
        // starting height.
        d.memoField(84, 0.5, 150, 5, "Nota").stretch();
        d.field(237, 0.5, 40, 5, "Importe").format("#,##0.00 €").right();
        Band &s = addBand(BandType::Summary, 10);
        s.hline(180, 1, 97);
        s.label(180, 3, 40, 5, "Total").bold();
        s.expression(237, 3, 40, 5, "SUM(Importe)").format("#,##0.00 €").bold().right();
        Band &pf = addBand(BandType::PageFooter, 10);
        pf.label(0, 2, 200, 5, "Anotación").named("QRLabelNot").italic();
        pf.label(270, 0, 7, 10, "Pie").rotate(90).size(7);
    }
};

// Makes n rows numbered from 1. Each fourth row has a note long enough to wrap and the others a
// null one, so 60 rows mix 15 tall rows with 45 plain ones. Amounts are 1000.5 times the code: row
// 1 prints as 1.000,50 €.
std::unique_ptr<MemoryRowSource> users(int n)
{
    auto rows =
        std::make_unique<MemoryRowSource>(QStringList{"Codigo", "Nombre", "Nota", "Importe"});
    for (int i = 1; i <= n; ++i)
        rows->addRow({i, QStringLiteral("Usuario %1").arg(i),
                      i % 4 == 0 ? QStringLiteral("Una observación larga que ocupa varias líneas "
                                                  "para ver cómo crece la banda del detalle. ")
                                       .repeated(3)
                                 : QString(),
                      1000.5 * i});
    return rows;
}

// Gives the text pdftotext finds in the file. If the program does not start or takes over 30
// seconds the result is empty, which the caller's check on the number of pages turns into a
// failure.
QString pdfText(const QString &path)
{
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(ReportOutputTest, WritesAReadablePdf)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto rows = users(60);
    SampleReport r(rows.get());
    r.setCaption("QRLabelNot", "Revisar antes del cierre");
    auto pages = r.prepare();
    ASSERT_GE(pages->pageCount(), 2);
    const QString path = dir.filePath("usuarios.pdf");
    ReportPrinter printer(pages, -1);
    printer.setOutputFile(path);
    printer.print();
    ASSERT_TRUE(QFile::exists(path));

    const QString text = pdfText(path);
    // pdftotext ends a page with a form feed, so the split leaves an extra piece after the last
    // page; hence the size is compared with "at least".
    const QStringList pagesText = text.split('\f');
    ASSERT_GE(pagesText.size(), pages->pageCount());
    const QString last = QStringLiteral("Página: %1 / %1").arg(pages->pageCount());
    EXPECT_TRUE(pagesText[0].contains(QStringLiteral("Página: 1 / %1").arg(pages->pageCount())))
        << pagesText[0].toStdString();
    EXPECT_TRUE(pagesText[0].contains("Correduría Ejemplo, S.L."));
    EXPECT_TRUE(pagesText[0].contains("Fecha: 06/05/2024"));
    // The trailing space keeps Usuario 10 to 19 from matching.
    EXPECT_TRUE(pagesText[0].contains("Usuario 1 "));
    EXPECT_TRUE(pagesText[0].contains("1.000,50 €"));
    EXPECT_TRUE(pagesText[0].contains("Revisar antes del cierre"));
    EXPECT_TRUE(pagesText[pages->pageCount() - 1].contains(last));
    // 1000.5 * (1 + ... + 60)
    EXPECT_TRUE(text.contains("1.830.915,00 €"));
}

// A report printed on a printer of the system reaches its queue as a job the print service
// accepted; a printer that refuses jobs is an error naming it, never a silent success; a
// stopped printer keeps the job waiting, and the user is told so.
TEST(ReportOutputTest, PrintingOnAPrinterCountsOnlyAnAcceptedJob)
{
    test::ServidorCups cups;
    if (!cups.activo())
        GTEST_SKIP() << cups.motivo().toStdString();
    std::vector<ui::MessageRequest> avisos;
    ui::setAnswerHook([&](const ui::MessageRequest &m) {
        avisos.push_back(m);
        return int(ui::Ok);
    });
    // Declared after avisos, so it runs first on leaving and clears the hook before the vector the
    // hook writes to is gone, also when an ASSERT returns early.
    const auto sinGancho = qScopeGuard([] { ui::setAnswerHook(nullptr); });
    auto rows = users(3);
    SampleReport r(rows.get());
    auto pages = r.prepare();
    const QStringList impresoras = installedPrinters();
    ASSERT_TRUE(impresoras.contains("Oficina")) << impresoras.join(", ").toStdString();

    ReportPrinter oficina(pages, int(impresoras.indexOf("Oficina")));
    oficina.print();
    const QList<QByteArray> trabajos = cups.trabajos("Oficina");
    ASSERT_EQ(trabajos.size(), 1);
    EXPECT_TRUE(trabajos[0].startsWith("%PDF"));
    EXPECT_TRUE(avisos.empty());

    ReportPrinter parada(pages, int(impresoras.indexOf("Parada")));
    parada.print();
    ASSERT_EQ(cups.trabajos("Parada").size(), 1);
    EXPECT_TRUE(cups.trabajos("Parada")[0].startsWith("%PDF"));
    EXPECT_EQ(cups.pendientes("Parada"), 1);
    // The list is not cleared between jobs: one entry now means the first print was silent and
    // this one warned once.
    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_EQ(avisos[0].icon, ui::Icon::Warning);
    EXPECT_EQ(avisos[0].text, "La impresora Parada está detenida: el documento enviado espera en "
                              "su cola y no se imprimirá hasta que se reanude la impresora.");

    ReportPrinter cerrada(pages, int(impresoras.indexOf("Cerrada")));
    try {
        cerrada.print();
        ADD_FAILURE() << "sin error";
    } catch (const report::Error &e) {
        EXPECT_EQ(e.message(),
                  "La impresora Cerrada no acepta trabajos (está detenida o los rechaza).");
    }
    EXPECT_TRUE(cups.trabajos("Cerrada").isEmpty());
}

TEST(ReportOutputTest, RendersAPreviewPageImage)
{
    auto rows = users(30);
    SampleReport r(rows.get());
    auto pages = r.prepare();
    const QImage img = pages->pageImage(0, 96);
    // A4 landscape at 96 dpi.
    EXPECT_NEAR(img.width(), 1123, 1);
    // 297 by 210 mm at 96 dpi is 1122.5 by 793.7 pixels; the tolerance of one absorbs either way
    // of rounding.
    EXPECT_NEAR(img.height(), 794, 1);
    const QString shots = QStringLiteral(TRAMONTA_BINARY_DIR "/shots");
    QDir().mkpath(shots);
    ASSERT_TRUE(img.save(shots + "/report_sample_page1.png"));
    // Something was drawn: the logo's blue square at 180 mm + 10 mm margin.
    const double s = 96 / 25.4;
    // The extra 6 mm reach the middle of the 12 mm logo, away from its edges: 196 mm and 16 mm
    // become pixel (740, 60).
    EXPECT_EQ(img.pixelColor(int((190 + 6) * s), int((10 + 6) * s)), QColor(40, 90, 160));
}
