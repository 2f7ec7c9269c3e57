/*
 * Turns laid-out pages into output: a text trace, images, printer pages and PDF files. Positions
 * stay in millimetres until drawing; pageImage and paint work out the pixels per millimetre of
 * their target and hand that scale to renderPage, so preview and print share one drawing routine.
 * writePdf prepares a writer and leaves its pages to paint, and both take the paper from
 * layoutFor.
 */
#include "PreparedReport.h"

#include "RowSource.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

namespace report {

QString bandTypeName(BandType t)
{
    switch (t) {
    case BandType::Title:
        return QStringLiteral("Title");
    case BandType::PageHeader:
        return QStringLiteral("PageHeader");
    case BandType::ColumnHeader:
        return QStringLiteral("ColumnHeader");
    case BandType::GroupHeader:
        return QStringLiteral("GroupHeader");
    case BandType::Detail:
        return QStringLiteral("Detail");
    case BandType::SubDetail:
        return QStringLiteral("SubDetail");
    case BandType::GroupFooter:
        return QStringLiteral("GroupFooter");
    case BandType::Summary:
        return QStringLiteral("Summary");
    case BandType::PageFooter:
        return QStringLiteral("PageFooter");
    case BandType::Child:
        return QStringLiteral("Child");
    }
    // A value outside the enumeration gets an empty name.
    return {};
}

// Walks the bands in the order they were placed and finds their texts through the firstItem and
// itemCount slice of the page's items. Lines, images and empty texts leave no mark, so a band
// without text shows just its type and name.
QString PreparedReport::trace() const
{
    QStringList out;
    for (int p = 0; p < pages.size(); ++p) {
        out << QStringLiteral("Página %1").arg(p + 1);
        const Page &page = pages[p];
        for (const PlacedBand &b : page.bands) {
            QString line = bandTypeName(b.type);
            if (!b.name.isEmpty())
                line += QLatin1Char(' ') + b.name;
            QStringList texts;
            for (int i = b.firstItem; i < b.firstItem + b.itemCount; ++i) {
                const DrawItem &it = page.items[i];
                // replace() changes the string in place, so it works on a copy and the page keeps
                // its line breaks.
                if (it.kind == DrawItem::Text && !it.text.isEmpty())
                    texts << QString(it.text).replace(QLatin1Char('\n'), QStringLiteral(" / "));
            }
            if (!texts.isEmpty())
                line += QStringLiteral(": ") + texts.join(QStringLiteral(" | "));
            out << line;
        }
    }
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

namespace {

QRectF toPixels(const QRectF &mm, double s)
{
    return QRectF(mm.x() * s, mm.y() * s, mm.width() * s, mm.height() * s);
}

void drawFrame(QPainter &p, const QRectF &r, const Frame &f, double s)
{
    if (!f.any())
        return;
    // Never thinner than one pixel: 0.2 mm at 96 dpi is about 0.76 pixels and is drawn as 1, while
    // at 600 dpi it is about 4.7.
    p.setPen(QPen(Qt::black, std::max(1.0, f.width * s)));
    if (f.top)
        p.drawLine(r.topLeft(), r.topRight());
    if (f.bottom)
        p.drawLine(r.bottomLeft(), r.bottomRight());
    if (f.left)
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (f.right)
        p.drawLine(r.topRight(), r.bottomRight());
}

} // namespace

// Draws items in list order, so later ones cover earlier ones. An index out of range draws
// nothing, and the painter gets its state back at the end.
void PreparedReport::renderPage(QPainter &p, int index, double s) const
{
    if (index < 0 || index >= pages.size())
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const DrawItem &it : pages[index].items) {
        const QRectF r = toPixels(it.rect, s);
        switch (it.kind) {
        case DrawItem::Text: {
            p.setPen(Qt::black);
            p.setFont(it.font);
            // Wrapped text may need a line more at a coarse resolution: let it show.
            const int flags =
                it.alignment | (it.wordWrap ? Qt::TextWordWrap | Qt::TextDontClip : 0);
            if (it.rotation != 0) {
                p.save();
                // Rotation turns about the centre of the box. QPainter turns clockwise for
                // positive angles, hence the minus sign for a counter-clockwise rotation.
                p.translate(r.center());
                p.rotate(-it.rotation);
                // At 90 or 270 degrees the sides are swapped before turning: a box 10 wide and 40
                // high lays its text out in 40 by 10, which covers the original box once turned.
                const bool sideways = std::fmod(std::fabs(it.rotation), 180.0) == 90.0;
                const QSizeF sz = sideways ? r.size().transposed() : r.size();
                p.drawText(QRectF(-sz.width() / 2, -sz.height() / 2, sz.width(), sz.height()),
                           flags, it.text);
                p.restore();
            } else {
                p.drawText(r, flags, it.text);
            }
            drawFrame(p, r, it.frame, s);
            break;
        }
        case DrawItem::Line:
            p.setPen(QPen(Qt::black, std::max(1.0, it.penWidth * s)));
            p.drawLine(r.topLeft(), r.bottomRight());
            break;
        case DrawItem::Rectangle:
            p.setPen(QPen(Qt::black, std::max(1.0, it.penWidth * s)));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
            break;
        case DrawItem::Image: {
            QRectF target = r;
            if (it.keepAspect && !it.image.isNull()) {
                // The image keeps to the top left of its box: 200 by 100 pixels in a 40 by 40 box
                // fill 40 by 20. The frame still goes round the whole box.
                QSizeF sz = QSizeF(it.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
                target = QRectF(r.topLeft(), sz);
            }
            p.drawImage(target, it.image);
            drawFrame(p, r, it.frame, s);
            break;
        }
        }
    }
    p.restore();
}

// A4 at 96 dpi gives 794 by 1123 pixels, the added 0.5 rounding to the nearest.
QImage PreparedReport::pageImage(int index, double dpi) const
{
    const double s = dpi / 25.4;
    QImage img(QSize(int(paperSize.width() * s + 0.5), int(paperSize.height() * s + 0.5)),
               QImage::Format_RGB32);
    // Fonts sized in points follow the image's own resolution, so it must be set before painting
    // or text would not match the millimetre boxes.
    const int dpm = int(dpi / 0.0254 + 0.5);
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    img.fill(Qt::white);
    QPainter p(&img);
    renderPage(p, index, s);
    return img;
}

static QPageLayout layoutFor(const PreparedReport &r)
{
    // paperSize is already turned, but QPageLayout expects the portrait size and turns it itself:
    // landscape 297 by 210 is passed as 210 by 297.
    const QSizeF portrait =
        r.orientation == QPageLayout::Landscape ? r.paperSize.transposed() : r.paperSize;
    QPageLayout layout(QPageSize(portrait, QPageSize::Millimeter), r.orientation,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    // Full page mode puts the origin at the paper's corner, where the item positions start.
    layout.setMode(QPageLayout::FullPageMode);
    return layout;
}

void PreparedReport::paint(QPagedPaintDevice &device, int from, int to) const
{
    // Zero or a number past the end means the last page: from 3 to 0 in a five-page report draws
    // 3, 4 and 5. A report without pages leaves here without opening the device.
    if (to <= 0 || to > pageCount())
        to = pageCount();
    from = std::max(1, from);
    if (from > to)
        return;
    // The layout has to be in place before the painter begins, since that opens the first page.
    device.setPageLayout(layoutFor(*this));
    QPainter p;
    if (!p.begin(&device))
        throw Error(QStringLiteral("No se puede imprimir en el dispositivo elegido."));
    const double s = device.logicalDpiX() / 25.4;
    for (int i = from; i <= to; ++i) {
        // The first page is already open, so a new one is asked for just between pages.
        if (i > from)
            device.newPage();
        renderPage(p, i - 1, s);
    }
    p.end();
}

void PreparedReport::writePdf(const QString &path) const
{
    QPdfWriter writer(path);
    // Set before paint, which reads the resolution back to get its scale.
    writer.setResolution(600);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Tramonta"));
    if (pages.isEmpty()) {
        // An empty report still gives a valid file with one blank page.
        writer.setPageLayout(layoutFor(*this));
        QPainter p(&writer);
        p.end();
        return;
    }
    paint(writer);
}

} // namespace report
