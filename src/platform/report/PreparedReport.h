#pragma once
// The pages of a prepared report: what each page draws, in millimetres from the paper's
// top-left corner. One set of pages serves the preview, the printer and PDF files.

#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>

class QPainter;
class QPagedPaintDevice;

namespace report {

enum class BandType {
    Title,
    PageHeader,
    ColumnHeader,
    GroupHeader,
    Detail,
    SubDetail,
    GroupFooter,
    Summary,
    PageFooter,
    Child,
};

QString bandTypeName(BandType t);

// Which sides of a rectangle get a line.
struct Frame
{
    bool top = false, bottom = false, left = false, right = false;
    double width = 0.2; // mm
    bool any() const { return top || bottom || left || right; }
};

// One thing drawn on a page.
struct DrawItem
{
    enum Kind { Text, Line, Rectangle, Image } kind = Text;
    QRectF rect; // mm; for a line, from topLeft to bottomRight
    QString text;
    QFont font;
    int alignment = 0; // Qt::Alignment flags
    bool wordWrap = false;
    double rotation = 0; // degrees, counter-clockwise
    Frame frame;
    double penWidth = 0.2; // mm, lines and rectangles
    QImage image;
    bool keepAspect = true;
};

// A band as it was placed on a page, for the text trace.
struct PlacedBand
{
    BandType type;
    QString name;
    double top = 0, height = 0; // mm
    int firstItem = 0, itemCount = 0;
};

struct Page
{
    QVector<DrawItem> items;
    QVector<PlacedBand> bands;
};

// Prepared pages with the paper they were laid out on.
class PreparedReport
{
public:
    QString title;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QSizeF paperSize{210, 297}; // mm, as oriented
    QVector<Page> pages;

    int pageCount() const { return int(pages.size()); }
    // "Página 1" then one line per band: its type and name, then its texts separated by
    // " | " (line breaks inside a text shown as " / ").
    QString trace() const;
    // Draws page index (0-based) on a painter whose device has pixelsPerMm pixels per mm.
    void renderPage(QPainter &painter, int index, double pixelsPerMm) const;
    // An image of a page at the given resolution (white paper).
    QImage pageImage(int index, double dpi) const;
    // Writes the pages to a PDF file; throws report::Error when the file cannot be written.
    void writePdf(const QString &path) const;
    // Draws pages from..to (1-based, inclusive) on a paged device (printer, PDF writer)
    // whose page was set up to this report's paper.
    void paint(QPagedPaintDevice &device, int from = 1, int to = 0) const;
};

} // namespace report
