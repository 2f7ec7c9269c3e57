/*
 * Drives the print preview window over a small report and checks its page buttons, its zoom steps
 * and limits, the fit buttons and the variant that cannot send. ThreePages fills the rows and
 * prepares the report, ImpresoraDe turns it into what the window takes, and setPrinter brings the
 * window from "0 / 0" to the first page. The tests then click the window's own buttons and read
 * back its labels and preview control. Ownership differs: the caller owns what previewOf returns,
 * while the window from Previsualiza is gone once closed.
 */
#include "ui/FormPrevisualizar.h"

#include "platform/report/Report.h"

#include "ReportTestPrint.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace report;

namespace {

// A three-page list with a page counter.
struct ThreePages
{
    MemoryRowSource rows{{"Codigo", "Nombre"}};
    // Declared after rows, so it is destroyed first and the rows it was given by address outlive
    // it.
    Report report;
    ThreePages()
    {
        // 130 rows of 5.5 need 715 units of height, which has to come to exactly three pages.
        // Changing the count or a band's height moves the "1 / 3" the tests expect.
        for (int i = 1; i <= 130; ++i)
            rows.addRow({i, QStringLiteral("Cliente número %1").arg(i)});
        report.title = "Listado de clientes";
        report.setDataSet(&rows);
        Band &ph = report.addBand(BandType::PageHeader, 16);
        ph.label(0, 0, 120, 8, "Listado de clientes").bold().size(14);
        ph.sysData(140, 0, 50, 5, SysDataKind::PageNumberOfCount).prefix("Página: ").right();
        ph.hline(0, 12, 190);
        Band &d = report.addBand(BandType::Detail, 5.5);
        d.field(0, 0, 20, 5, "Codigo");
        d.field(25, 0, 120, 5, "Nombre");
        report.prepare();
    }
};

std::unique_ptr<TFormPrevisualizar> previewOf(Report &r)
{
    auto form = std::make_unique<TFormPrevisualizar>();
    // The unique_ptr owns the window; if it also deleted itself on close it would be freed twice.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->setPrinter(ImpresoraDe(r));
    return form;
}

} // namespace

TEST(FormPrevisualizarTest, StartsEmptyAndShowsTheFirstPageWhenAvailable)
{
    TFormPrevisualizar form;
    EXPECT_EQ(form.windowTitle(), "Preparando preimpresión ...");
    EXPECT_EQ(form.LabelPagina->text(), "0 / 0");
    EXPECT_EQ(form.LabelZoom->text(), "100 %");

    ThreePages t;
    ASSERT_EQ(t.report.pageCount(), 3);
    form.setPrinter(ImpresoraDe(t.report));
    EXPECT_EQ(form.windowTitle(), "Listado de clientes");
    EXPECT_EQ(form.LabelPagina->text(), "1 / 3");
    EXPECT_TRUE(form.PanelProgreso->isHidden());
}

TEST(FormPrevisualizarTest, PagesStayWithinTheReport)
{
    ThreePages t;
    auto form = previewOf(t.report);
    form->ButtonAnterior->click();
    EXPECT_EQ(form->LabelPagina->text(), "1 / 3");
    form->ButtonSiguiente->click();
    form->ButtonSiguiente->click();
    EXPECT_EQ(form->LabelPagina->text(), "3 / 3");
    form->ButtonSiguiente->click();
    EXPECT_EQ(form->LabelPagina->text(), "3 / 3");
    form->ButtonAnterior->click();
    EXPECT_EQ(form->QRPreview->pageNumber(), 2);
}

TEST(FormPrevisualizarTest, ZoomSteps)
{
    ThreePages t;
    auto form = previewOf(t.report);
    TQRPreview *p = form->QRPreview;
    struct Case
    {
        int start;
        QPushButton *button;
        int presses;
        QList<int> seen;
    };
    // A press moves the zoom by 10, and a refused one leaves it alone. From 183 the steps go 193,
    // 203 and never meet 200, so they carry on; from 1983 the second press would need 2003 and
    // stays at 1993.
    const Case cases[] = {
        // Below 2 the control refuses, so the zoom stays at 10.
        {30, form->ButtonMenos, 4, {20, 10, 10, 10}},
        // Only an exact 200 stops "+".
        {73, form->ButtonMas, 3, {83, 93, 103}},
        {183, form->ButtonMas, 3, {193, 203, 213}},
        {180, form->ButtonMas, 3, {190, 200, 200}},
        // Past 2000 the control refuses.
        {1983, form->ButtonMas, 3, {1993, 1993, 1993}},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(p->setZoom(c.start));
        QList<int> seen;
        for (int i = 0; i < c.presses; ++i) {
            c.button->click();
            seen << p->zoom();
        }
        EXPECT_EQ(seen, c.seen) << c.start;
        EXPECT_EQ(form->LabelZoom->text(), QStringLiteral("%1 %").arg(p->zoom()));
    }
    EXPECT_FALSE(p->setZoom(1));
    EXPECT_FALSE(p->setZoom(2001));
    EXPECT_TRUE(p->setZoom(2));
    EXPECT_TRUE(p->setZoom(2000));
    form->ButtonAmpliada->click();
    EXPECT_EQ(form->LabelZoom->text(), "100 %");
}

TEST(FormPrevisualizarTest, FitsThePageAndOnlyLooksWithoutSending)
{
    ThreePages t;
    TFormPrevisualizar *form = Previsualiza(ImpresoraDe(t.report));
    EXPECT_TRUE(form->ButtonConf->isVisibleTo(form));
    EXPECT_TRUE(form->ButtonEnviar->isVisibleTo(form));
    form->resize(900, 700);
    form->ButtonCompleta->click();
    const int fit = form->QRPreview->zoom();
    form->ButtonAncho->click();
    // At 900 by 700 the page's height is the tighter limit, so fitting the width gives the larger
    // zoom.
    EXPECT_GT(form->QRPreview->zoom(), fit);
    form->ButtonCompleta->click();

    const QString shots = QStringLiteral(TRAMONTA_BINARY_DIR "/shots");
    QDir().mkpath(shots);
    EXPECT_TRUE(form->grab().save(shots + "/preview_window.png"));
    form->close(); // frees itself

    TFormPrevisualizar *look = PrevisualizaSinEnviar(ImpresoraDe(t.report));
    EXPECT_FALSE(look->ButtonConf->isVisibleTo(look));
    EXPECT_FALSE(look->ButtonEnviar->isVisibleTo(look));
    EXPECT_TRUE(look->ButtonCerrar->isVisibleTo(look));
    look->close();
}
