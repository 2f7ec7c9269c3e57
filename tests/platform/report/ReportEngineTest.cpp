/*
 * Declares small reports, calls prepare() on them and compares the pages that come out. A report
 * gets a row source and bands whose elements are placed in millimetres; prepare() walks the rows
 * and yields pages with the placed bands and their draw items. Content and order are checked
 * through trace(), which writes a line per page and per band, and geometry through the rectangles
 * of the items. Row sources are passed by pointer, so the tests keep them alive as long as the
 * report.
 */
#include "platform/report/Report.h"

#include "QtPrint.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;

namespace {

// A plain list: letterhead-like page header, column titles, one line per row, a total.
class ListReport : public Report
{
public:
    explicit ListReport(RowSource *rows)
    {
        title = "Listado de prueba";
        description = QStringList{"Listado"};
        // A fixed date keeps the printed "Fecha: 06/05/2024" the same on any day.
        printDateTime = QDateTime(QDate(2024, 5, 6), QTime(9, 30));
        setDataSet(rows);
        Band &ph = addBand(BandType::PageHeader, 20, "QRBandCab");
        ph.label(0, 2, 100, 6, "Correduría Ejemplo").bold().size(12);
        ph.sysData(0, 10, 40, 5, SysDataKind::Date).prefix("Fecha: ");
        ph.sysData(150, 10, 40, 5, SysDataKind::PageNumberOfCount).prefix("Página: ").right();
        Band &ch = addBand(BandType::ColumnHeader, 6);
        ch.label(0, 0, 20, 5, "Código");
        ch.label(25, 0, 80, 5, "Nombre");
        ch.label(150, 0, 40, 5, "Importe").right();
        Band &d = addBand(BandType::Detail, 5);
        d.field(0, 0, 20, 5, "Codigo");
        d.field(25, 0, 80, 5, "Nombre");
        d.field(150, 0, 40, 5, "Importe").format("#,##0.00").right();
        Band &s = addBand(BandType::Summary, 8);
        s.label(25, 1, 40, 5, "Total");
        s.expression(150, 1, 40, 5, "SUM(Importe)").format("#,##0.00").right();
        s.expression(100, 1, 40, 5, "COUNT").format("0");
        Band &pf = addBand(BandType::PageFooter, 8);
        pf.label(0, 1, 100, 5, "Pie").named("QRLabelPie");
    }
};

// Importe is a multiple of 1.25, which a double holds exactly, so totals carry no rounding. Cia
// comes from an integer division that groups rows in threes: 1 to 3 give 1, 4 to 6 give 2, 7 gives
// 3. The caller owns the source and must hold it while a report uses it.
std::unique_ptr<MemoryRowSource> numberedRows(int n)
{
    auto rows =
        std::make_unique<MemoryRowSource>(QStringList{"Codigo", "Nombre", "Importe", "Cia"});
    for (int i = 1; i <= n; ++i)
        rows->addRow({i, QStringLiteral("Nombre %1").arg(i), 1.25 * i, (i - 1) / 3 + 1});
    return rows;
}

QStringList traceLines(const PreparedReport &p)
{
    return p.trace().split('\n', Qt::SkipEmptyParts);
}

QStringList bandsOfPage(const PreparedReport &p, int page)
{
    QStringList out;
    for (const PlacedBand &b : p.pages[page].bands)
        out << bandTypeName(b.type);
    return out;
}

} // namespace

TEST(ReportEngineTest, PageBreaksRepeatHeadersAndCountPagesBeforeShowing)
{
    auto rows = numberedRows(100);
    ListReport r(rows.get());
    auto p = r.prepare();
    // Body: 297 - 10 - 10 - 8 (footer) - 20 - 6 = 243 mm, 48 lines of 5 mm per page.
    ASSERT_EQ(p->pageCount(), 3);
    EXPECT_EQ(r.pageCount(), 3);
    // 243 / 5 is 48.6 and a line is not split, so the 100 rows fall as 48 + 48 + 4.
    for (int page = 0; page < 3; ++page) {
        const QStringList bands = bandsOfPage(*p, page);
        ASSERT_GE(bands.size(), 3);
        EXPECT_EQ(bands[0], "PageHeader");
        EXPECT_EQ(bands[1], "ColumnHeader");
        EXPECT_EQ(bands.last(), "PageFooter");
        EXPECT_EQ(bands.count("Detail"), page < 2 ? 48 : 4);
    }
    const QStringList lines = traceLines(*p);
    // lines[0] is the "Página 1" line. The first header already shows the total of 3, which is
    // known only once the last row has been placed.
    EXPECT_EQ(lines[1],
              "PageHeader QRBandCab: Correduría Ejemplo | Fecha: 06/05/2024 | Página: 1 / 3");
    EXPECT_EQ(lines[2], "ColumnHeader: Código | Nombre | Importe");
    EXPECT_EQ(lines[3], "Detail: 1 | Nombre 1 | 1,25");
    EXPECT_TRUE(lines.contains(
        "PageHeader QRBandCab: Correduría Ejemplo | Fecha: 06/05/2024 | Página: 3 / 3"));
    // Summary after the last line, before the last footer: 1.25 * (1 + ... + 100).
    const int summary = int(lines.indexOf("Summary: Total | 6.312,50 | 100"));
    ASSERT_GT(summary, 0);
    EXPECT_EQ(lines[summary - 1], "Detail: 100 | Nombre 100 | 125,00");
    EXPECT_EQ(lines[summary + 1], "PageFooter: Pie");
    // The page footer sits at the bottom of the paper.
    EXPECT_DOUBLE_EQ(p->pages[0].bands.last().top, 297 - 10 - 8);
}

TEST(ReportEngineTest, PreparingAgainGivesTheSamePages)
{
    auto rows = numberedRows(7);
    ListReport r(rows.get());
    // The second run must start at the first row with cleared totals; a SUM carried over would
    // print 70,00 instead of 35,00.
    const QString first = r.prepare()->trace();
    EXPECT_EQ(r.prepare()->trace(), first);
}

TEST(ReportEngineTest, GroupsBreakOnTheirExpressionWithTotals)
{
    auto rows = numberedRows(7); // Cia 1,1,1,2,2,2,3
    ListReport r(rows.get());
    Band &g = r.addGroup("'Compañía ' + Cia", 6, 6, "QRGroupCia");
    g.expression(0, 0, 100, 5, "'Compañía ' + Cia").named("QRExprAgr");
    Band &gf = *g.groupFooter();
    // The break shows only when row 4 is reached, yet the footer must still print the values of
    // the group it closes: Compañía 1, not 2.
    gf.expression(0, 0, 100, 5, "'TOTAL Compañía ' + Cia");
    gf.expression(100, 0, 20, 5, "COUNT").format("0");
    gf.expression(150, 0, 40, 5, "SUM(Importe)").format("#,##0.00").right();
    // Counts the rows over 3: in the first group only 3.75 passes, in the second 5.00, 6.25 and
    // 7.50.
    gf.expression(120, 0, 20, 5, "SUM(IF(Importe > 3, 1, 0))").format("0");
    const QStringList lines = traceLines(*r.prepare());
    // Drops the page line, page header and column titles in front and the page footer at the end,
    // 4 lines in all.
    const QStringList body = lines.mid(3, lines.size() - 4);
    // Group totals start again with each group (7,50, then 18,75, then 8,75), while the summary
    // still adds up all 7 rows to 35,00.
    EXPECT_EQ(body, QStringList({
                        "GroupHeader QRGroupCia: Compañía 1",
                        "Detail: 1 | Nombre 1 | 1,25",
                        "Detail: 2 | Nombre 2 | 2,50",
                        "Detail: 3 | Nombre 3 | 3,75",
                        "GroupFooter: TOTAL Compañía 1 | 3 | 7,50 | 1",
                        "GroupHeader QRGroupCia: Compañía 2",
                        "Detail: 4 | Nombre 4 | 5,00",
                        "Detail: 5 | Nombre 5 | 6,25",
                        "Detail: 6 | Nombre 6 | 7,50",
                        "GroupFooter: TOTAL Compañía 2 | 3 | 18,75 | 3",
                        "GroupHeader QRGroupCia: Compañía 3",
                        "Detail: 7 | Nombre 7 | 8,75",
                        "GroupFooter: TOTAL Compañía 3 | 1 | 8,75 | 1",
                        "Summary: Total | 35,00 | 7",
                    }));
}

TEST(ReportEngineTest, NestedGroupsCloseInnerFootersFirst)
{
    MemoryRowSource rows({"A", "B", "N"});
    rows.addRow({"x", "1", 1});
    rows.addRow({"x", "2", 2});
    // B stays "2" here while A goes from x to y. The change in the outer group must close the
    // inner one too, or these two rows would share a B group with a total of 6.
    rows.addRow({"y", "2", 4});
    Report r;
    r.setDataSet(&rows);
    // The group added first is the outer one. Its sum runs across the inner groups: 1 + 2 gives
    // "fin x 3".
    Band &outer = r.addGroup("A", 5, 5);
    outer.field(0, 0, 20, 5, "A");
    outer.groupFooter()->expression(0, 0, 30, 5, "'fin ' + A + ' ' + SUM(N)");
    Band &inner = r.addGroup("B", 5, 5);
    inner.field(0, 0, 20, 5, "B");
    inner.groupFooter()->expression(0, 0, 30, 5, "'fin ' + B + ' ' + SUM(N)");
    r.addBand(BandType::Detail, 5).field(0, 0, 10, 5, "N");
    EXPECT_EQ(r.prepare()->trace(),
              "Página 1\n"
              "GroupHeader: x\nGroupHeader: 1\nDetail: 1\nGroupFooter: fin 1 1\n"
              "GroupHeader: 2\nDetail: 2\nGroupFooter: fin 2 2\n"
              "GroupFooter: fin x 3\n"
              "GroupHeader: y\nGroupHeader: 2\nDetail: 4\nGroupFooter: fin 2 4\n"
              "GroupFooter: fin y 4\n");
}

TEST(ReportEngineTest, ChildBandsAndSubDetailsFollowTheirMaster)
{
    MemoryRowSource cias({"Codigo", "Nombre", "Nota"});
    cias.addRow({1, "Aseguradora Uno", "con nota"});
    cias.addRow({2, "Aseguradora Dos", ""});
    MemoryRowSource contacts({"Cia", "Contacto"});
    contacts.addRow({1, "Ana"});
    contacts.addRow({1, "Luis"});
    // Ties the contacts to the current company; without the link the second company would not be
    // limited to its own.
    contacts.linkToMaster(&cias, "Codigo", "Cia");

    Report r;
    r.setDataSet(&cias);
    Band &d = r.addBand(BandType::Detail, 6);
    d.field(0, 0, 50, 5, "Nombre");
    Band &note = d.addChild(5, "QRChildNota");
    note.field(0, 0, 50, 5, "Nota");
    // Returning false leaves the band out, so the second company, whose Nota is empty, has no
    // child line.
    note.beforePrint = [&cias](Band &) { return !cias.value("Nota").toString().isEmpty(); };
    Band &sub = r.addSubDetail(d, &contacts, 5, "QRSubDetailCon");
    sub.field(5, 0, 50, 5, "Contacto");
    // The trace shows the header and footer of a subdetail as GroupHeader and GroupFooter. The
    // second company has no contacts, so neither is printed for it.
    sub.addHeader(5).label(5, 0, 50, 5, "Nombre");
    sub.addFooter(5).expression(5, 0, 50, 5, "COUNT + ' contactos'");
    EXPECT_EQ(r.prepare()->trace(), "Página 1\n"
                                    "Detail: Aseguradora Uno\n"
                                    "Child QRChildNota: con nota\n"
                                    "GroupHeader: Nombre\n"
                                    "SubDetail QRSubDetailCon: Ana\n"
                                    "SubDetail QRSubDetailCon: Luis\n"
                                    "GroupFooter: 2 contactos\n"
                                    "Detail: Aseguradora Dos\n");
}

TEST(ReportEngineTest, LabelSheetsFillColumnsRowByRow)
{
    auto rows = numberedRows(17);
    Report r;
    r.description = QStringList{"Etiquetas A4 105x37"};
    // Without margins or spacing each column is 210 / 2 = 105 mm wide, and 297 / 36.78 leaves room
    // for 8 rows. That makes 16 labels per page, and the 17th goes to the next.
    r.page.setMargins(0);
    r.page.columns = 2;
    r.page.columnSpacing = 0;
    r.setDataSet(rows.get());
    Band &d = r.addBand(BandType::Detail, 36.78);
    d.field(9.53, 6.35, 90.22, 4.23, "Nombre").bold();
    d.field(83.61, 20.11, 16.14, 4.23, "Codigo").right();
    auto p = r.prepare();
    ASSERT_EQ(p->pageCount(), 2);
    ASSERT_EQ(p->pages[0].bands.size(), 16);
    ASSERT_EQ(p->pages[1].bands.size(), 1);
    // Label i (0-based) sits in column i % 2 and row i / 2.
    for (int i = 0; i < 16; ++i) {
        // Each label draws two items, the name first, so the name of label i is item 2 * i. Label
        // 5 is in column 1, row 2: left 9.53 + 105 = 114.53, top 6.35 + 73.56 = 79.91.
        const DrawItem &name = p->pages[0].items[2 * i];
        EXPECT_NEAR(name.rect.left(), 9.53 + (i % 2) * 105.0, 1e-6) << i;
        EXPECT_NEAR(name.rect.top(), 6.35 + (i / 2) * 36.78, 1e-6) << i;
        EXPECT_EQ(name.text, QStringLiteral("Nombre %1").arg(i + 1));
    }
    EXPECT_EQ(p->pages[1].items[0].text, "Nombre 17");
    EXPECT_NEAR(p->pages[1].items[0].rect.left(), 9.53, 1e-6);
}

TEST(ReportEngineTest, PinnedAndStretchedElementsFollowThePageWidth)
{
    // One header declared once: portrait, landscape and a label column place it each on its
    // own width (10 mm margins: bodies of 190 and 277 mm; two columns of 95 mm).
    auto rows = numberedRows(1);
    struct Caso
    {
        QPageLayout::Orientation orientacion;
        int columnas;
        double ancho;
    };
    for (const Caso &c : {Caso{QPageLayout::Portrait, 1, 190}, Caso{QPageLayout::Landscape, 1, 277},
                          Caso{QPageLayout::Portrait, 2, 95}}) {
        Report r;
        r.page.orientation = c.orientacion;
        r.page.columns = c.columnas;
        r.setDataSet(rows.get());
        Band &d = r.addBand(BandType::Detail, 20);
        // The elements are declared for a body of 190 mm. A stretched one keeps its left edge and
        // ends at the given distance from the right of the body: with 70, this label is 120, 207
        // or 25 mm wide.
        d.label(0, 0, 120, 5, "Nombre").stretchRight(70);
        // Pinning moves the element and keeps its width: in the 95 mm column it runs from 25 to
        // 95.
        d.label(120, 0, 70, 5, "Dirección").right().pinRight();
        d.label(150, 5, 30, 5, "Fecha").pinRight(10);
        d.hline(0, 10, 120).stretchRight();
        d.vline(0, 0, 10).pinRight(2);
        d.label(5, 12, 20, 5, "Fijo");
        auto p = r.prepare();
        const auto &it = p->pages[0].items;
        ASSERT_EQ(it.size(), 6);
        // Item rectangles are measured from the edge of the paper, so the left margin is added to
        // each expected position.
        const double x0 = 10;
        EXPECT_NEAR(it[0].rect.left(), x0, 1e-6) << c.ancho;
        EXPECT_NEAR(it[0].rect.width(), c.ancho - 70, 1e-6) << c.ancho;
        EXPECT_NEAR(it[1].rect.right(), x0 + c.ancho, 1e-6) << c.ancho;
        EXPECT_NEAR(it[1].rect.width(), 70, 1e-6);
        EXPECT_NEAR(it[2].rect.right(), x0 + c.ancho - 10, 1e-6) << c.ancho;
        EXPECT_NEAR(it[3].rect.width(), c.ancho, 1e-6) << c.ancho;
        EXPECT_NEAR(it[3].rect.height(), 0, 1e-6);
        EXPECT_NEAR(it[4].rect.left(), x0 + c.ancho - 2, 1e-6) << c.ancho;
        EXPECT_NEAR(it[4].rect.height(), 10, 1e-6);
        EXPECT_NEAR(it[5].rect.left(), x0 + 5, 1e-6);
    }
}

TEST(ReportEngineTest, OneRecordPerPageAndOptions)
{
    auto rows = numberedRows(3);
    Report r;
    r.setDataSet(rows.get());
    // Page 1 loses its header and page 3 its footer, while the first page keeps its footer and the
    // last its header.
    r.page.printFirstPageHeader = false;
    r.page.printLastPageFooter = false;
    r.addBand(BandType::PageHeader, 10)
        .sysData(0, 0, 30, 5, SysDataKind::PageNumber)
        .prefix("Pág. ");
    r.addBand(BandType::PageFooter, 10).label(0, 0, 30, 5, "pie");
    Band &d = r.addBand(BandType::Detail, 20);
    // Each record starts a page, but the first one must not leave a blank page before it.
    d.forceNewPage = true;
    d.field(0, 0, 30, 5, "Nombre");
    auto p = r.prepare();
    EXPECT_EQ(p->trace(), "Página 1\nDetail: Nombre 1\nPageFooter: pie\n"
                          "Página 2\nPageHeader: Pág. 2\nDetail: Nombre 2\nPageFooter: pie\n"
                          "Página 3\nPageHeader: Pág. 3\nDetail: Nombre 3\n");
}

TEST(ReportEngineTest, EmptyDataAndHandlers)
{
    MemoryRowSource rows({"Codigo"});
    Report r;
    r.setDataSet(&rows);
    r.addBand(BandType::Title, 10).label(0, 0, 40, 5, "Título");
    r.addBand(BandType::Detail, 5).field(0, 0, 10, 5, "Codigo");
    // Without rows there is still one page with the title, until printIfEmpty is turned off below.
    EXPECT_EQ(r.prepare()->trace(), "Página 1\nTitle: Título\n");
    r.printIfEmpty = false;
    EXPECT_EQ(r.prepare()->pageCount(), 0);

    // Before and after handlers run also when preparing fails.
    int calls = 0;
    r.BeforePrint = [&](Report &) { ++calls; };
    r.AfterPrint = [&](Report &) { calls += 10; };
    // printIfEmpty is still false, so a row is added to give the detail band something to print.
    rows.addRow({1});
    r.band(BandType::Detail)->field(0, 0, 10, 5, "NoExiste");
    EXPECT_THROW(r.prepare(), Error);
    // 1 + 10: each handler ran exactly once, the second in spite of the exception.
    EXPECT_EQ(calls, 11);
}

TEST(ReportEngineTest, StretchingMemoGrowsItsBandAndLabelsAreFoundByName)
{
    MemoryRowSource rows({"Nota"});
    // These 1600 characters need far more than the 10 mm declared for the band at a width of 60
    // mm.
    rows.addRow({QString("palabra ").repeated(200)});
    Report r;
    r.setDataSet(&rows);
    Band &d = r.addBand(BandType::Detail, 10);
    d.memoField(0, 0, 60, 5, "Nota").stretch();
    Band &s = r.addBand(BandType::Summary, 5);
    s.label(0, 0, 40, 5, "x").named("QRLabelLeyenda");
    s.memo(50, 0, 40, 5).named("MemoIzq");
    // Names match without regard to case, and the result is false when no element has the name.
    EXPECT_TRUE(r.setCaption("qrlabelleyenda", "Leyenda"));
    EXPECT_FALSE(r.setCaption("QRLabelCnd", "nada"));
    r.findElement("MemoIzq")->setLines({"uno", "dos"});
    auto p = r.prepare();
    EXPECT_GT(p->pages[0].bands[0].height, 30.0);
    // Section 0 is the page line and 1 the detail, so 2 is the summary; the trace joins the lines
    // of a memo with a slash.
    EXPECT_EQ(p->trace().section('\n', 2, 2), "Summary: Leyenda | uno / dos");
}

TEST(ReportEngineTest, ImagesFromFieldsAndFiles)
{
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    // PNG is lossless, which lets the test compare single pixels exactly.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    // The folder is deleted along with dir, so dir must stay in scope until the picture has been
    // used.
    QTemporaryDir dir;
    QImage blue(4, 4, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    const QString file = dir.filePath("logo.png");
    ASSERT_TRUE(blue.save(file));

    MemoryRowSource rows({"Foto"});
    rows.addRow({png});
    rows.addRow({QByteArray()});
    Report r;
    r.setDataSet(&rows);
    Band &d = r.addBand(BandType::Detail, 20);
    d.imageField(0, 0, 10, 10, "Foto");
    d.image(20, 0, 10, 10).setImageFile(file);
    auto p = r.prepare();
    const auto &bands = p->pages[0].bands;
    ASSERT_EQ(bands.size(), 2);
    ASSERT_EQ(bands[0].itemCount, 2);
    // items is one list for the whole page: the first band has items 0 and 1, in the order they
    // were declared.
    EXPECT_EQ(p->pages[0].items[0].image.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(p->pages[0].items[1].image.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(bands[1].itemCount, 1); // an empty picture field draws nothing
}
