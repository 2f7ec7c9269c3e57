/*
 * Builds reports from bands and elements and lays them out on pages in millimetres.
 * Report::prepare runs an Engine that walks the rows, adds a row to the aggregates before printing
 * it, closes and opens groups when their keys change, and breaks the page when a band does not
 * fit. A band goes through layout, which settles its contents and height, and then place, which
 * copies it to the current page. Fields are looked up in a stack of scopes, so footers still see
 * the last row after the source has moved on. Texts with the page count are completed at the end.
 */
#include "Report.h"

#include "platform/sys/Formats.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <algorithm>

namespace report {

namespace {

// Tolerance for bands that fill a page exactly (label sheets add up to the paper).
constexpr double kEpsilon = 0.01;
// Text is measured on a reference device of this resolution and converted to mm.
constexpr double kMeasureDpi = 600;

} // namespace

// ---------------------------------------------------------------------------------------------
// PageSetup

QSizeF PageSetup::paperSize() const
{
    // The paper is kept as for portrait and turned here: 210 by 297 becomes 297 by 210 in
    // landscape.
    return orientation == QPageLayout::Landscape ? paper.transposed() : paper;
}

double PageSetup::bodyWidth() const
{
    return paperSize().width() - leftMargin - rightMargin;
}

double PageSetup::columnWidth() const
{
    // Zero or negative columns count as one. A body of 190 mm with three columns 5 mm apart gives
    // (190 - 10) / 3 = 60 mm.
    const int n = std::max(1, columns);
    return (bodyWidth() - columnSpacing * (n - 1)) / n;
}

// ---------------------------------------------------------------------------------------------
// Element

Element::Element(ElementKind kind, Band *band, const QRectF &rect)
    : m_kind(kind), m_band(band), m_rect(rect), m_font(band->report()->defaultFont)
{
    // Totals in group footers count each group afresh.
    m_resetAfterPrint = band->type() == BandType::GroupFooter;
}

Element::~Element() = default;

// Replaces the whole frame, so sides set by an earlier call are lost unless named again.
Element &Element::framed(bool top, bool bottom, bool left, bool right, double width)
{
    m_frame.top = top;
    m_frame.bottom = bottom;
    m_frame.left = left;
    m_frame.right = right;
    m_frame.width = width;
    return *this;
}

QString Element::expressionText() const
{
    return m_expression ? m_expression->text() : QString();
}

void Element::setExpression(const QString &text)
{
    // The new expression is parsed before the old one is released, so a syntax error throws and
    // leaves the element as it was.
    m_expression = std::make_unique<Expression>(text);
}

// ---------------------------------------------------------------------------------------------
// Band

Band::Band(Report *report, BandType type, double height, const QString &name)
    : m_report(report), m_type(type), m_height(height), m_name(name)
{
}

Band::~Band() = default;

Element &Band::add(ElementKind kind, double x, double y, double w, double h)
{
    // Elements live on the heap, so the reference returned stays valid when more are added. Their
    // order here is also their drawing order.
    m_elements.push_back(std::make_unique<Element>(kind, this, QRectF(x, y, w, h)));
    return *m_elements.back();
}

Element &Band::label(double x, double y, double w, double h, const QString &caption)
{
    Element &e = add(ElementKind::Label, x, y, w, h);
    e.m_text = caption;
    return e;
}

Element &Band::field(double x, double y, double w, double h, const QString &field)
{
    Element &e = add(ElementKind::Field, x, y, w, h);
    e.m_field = field;
    return e;
}

// Stacks a 3.5 mm caption over a 4.5 mm value, 8 mm in all. The element returned is the value, so
// chained settings do not touch the caption.
Element &Band::captionedField(double x, double y, double w, const QString &caption,
                              const QString &field)
{
    label(x, y, w, 3.5, caption).size(6.5).bold();
    return this->field(x, y + 3.5, w, 4.5, field);
}

Element &Band::expression(double x, double y, double w, double h, const QString &expression)
{
    Element &e = add(ElementKind::Expression, x, y, w, h);
    e.setExpression(expression);
    return e;
}

Element &Band::memo(double x, double y, double w, double h, const QStringList &lines)
{
    Element &e = add(ElementKind::Memo, x, y, w, h);
    e.m_lines = lines;
    // Wrapping alone does not make the box grow; layout does that for elements with m_stretch.
    e.m_wordWrap = true;
    return e;
}

Element &Band::memoField(double x, double y, double w, double h, const QString &field)
{
    Element &e = memo(x, y, w, h);
    // With a field name set, layout takes the text from the field and ignores m_lines.
    e.m_field = field;
    return e;
}

Element &Band::hline(double x, double y, double w)
{
    Element &e = add(ElementKind::Shape, x, y, w, 0);
    e.m_shape = ShapeKind::HorizontalLine;
    return e;
}

Element &Band::vline(double x, double y, double h)
{
    Element &e = add(ElementKind::Shape, x, y, 0, h);
    e.m_shape = ShapeKind::VerticalLine;
    return e;
}

Element &Band::box(double x, double y, double w, double h)
{
    Element &e = add(ElementKind::Shape, x, y, w, h);
    e.m_shape = ShapeKind::Rectangle;
    return e;
}

Element &Band::image(double x, double y, double w, double h)
{
    return add(ElementKind::Image, x, y, w, h);
}

Element &Band::imageField(double x, double y, double w, double h, const QString &field)
{
    Element &e = add(ElementKind::Image, x, y, w, h);
    e.m_field = field;
    return e;
}

Element &Band::sysData(double x, double y, double w, double h, SysDataKind what)
{
    Element &e = add(ElementKind::SysData, x, y, w, h);
    e.m_sysData = what;
    return e;
}

Element *Band::find(const QString &name) const
{
    for (const auto &e : m_elements)
        if (e->m_name.compare(name, Qt::CaseInsensitive) == 0)
            return e.get();
    return nullptr;
}

Band &Band::addChild(double height, const QString &name)
{
    // The report owns the child; this band just keeps a pointer, which printBand follows to print
    // it right after its parent.
    Band &c = m_report->addBand(BandType::Child, height, name);
    m_children.push_back(&c);
    return c;
}

void Band::setGroupExpression(const QString &expression)
{
    m_group = std::make_unique<Expression>(expression);
}

QString Band::groupExpression() const
{
    return m_group ? m_group->text() : QString();
}

Band &Band::addHeader(double height, const QString &name)
{
    Band &b = m_report->addBand(BandType::GroupHeader, height, name);
    // This link makes masterOf add up the rows of this band, not those of the main detail, for
    // totals in its header; addFooter does the same.
    b.m_masterBand = this;
    m_header = &b;
    return b;
}

Band &Band::addFooter(double height, const QString &name)
{
    Band &b = m_report->addBand(BandType::GroupFooter, height, name);
    b.m_masterBand = this;
    m_footer = &b;
    return b;
}

// ---------------------------------------------------------------------------------------------
// Report

Report::Report() = default;
Report::~Report() = default;

MemoryRowSource &Report::createClientDataSet()
{
    // A second call destroys the earlier data set, so references to it must no longer be used.
    m_client = std::make_unique<MemoryRowSource>();
    m_dataSet = m_client.get();
    return *m_client;
}

Band &Report::addBand(BandType type, double height, const QString &name)
{
    // Bands are allocated one by one because groups, children and sub-details keep their addresses
    // while the list grows.
    m_bands.push_back(std::make_unique<Band>(this, type, height, name));
    return *m_bands.back();
}

Band &Report::addGroup(const QString &expression, double headerHeight, double footerHeight,
                       const QString &name)
{
    Band &h = addBand(BandType::GroupHeader, headerHeight, name);
    h.setGroupExpression(expression);
    Band &f = addBand(BandType::GroupFooter, footerHeight);
    h.m_footer = &f;
    // The order of the calls is the nesting: the first group added is the outermost.
    m_groups.push_back(&h);
    return h;
}

Band &Report::addSubDetail(Band &master, RowSource *rows, double height, const QString &name)
{
    Band &b = addBand(BandType::SubDetail, height, name);
    b.m_source = rows;
    b.m_masterBand = &master;
    master.m_subDetails.push_back(&b);
    return b;
}

// Gives the first band added of that type, or null. The engine finds its title, detail, page
// header and similar bands this way, so a second one of the same type is not found.
Band *Report::band(BandType type) const
{
    for (const auto &b : m_bands)
        if (b->type() == type)
            return b.get();
    return nullptr;
}

Band *Report::findBand(const QString &name) const
{
    for (const auto &b : m_bands)
        if (b->name().compare(name, Qt::CaseInsensitive) == 0)
            return b.get();
    return nullptr;
}

Element *Report::findElement(const QString &name) const
{
    for (const auto &b : m_bands)
        if (Element *e = b->find(name))
            return e;
    return nullptr;
}

// Answers false and changes nothing when no element has that name.
bool Report::setCaption(const QString &elementName, const QString &text)
{
    Element *e = findElement(elementName);
    if (!e)
        return false;
    e->setCaption(text);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Engine: lays the bands out on pages

class Engine
{
public:
    explicit Engine(Report &r) : m_r(r), m_measure(1, 1, QImage::Format_RGB32)
    {
        // A one-pixel image is enough, as it just lends its resolution to the font metrics: 600
        // dpi is 23622 dots per metre.
        const int dpm = int(kMeasureDpi / 0.0254 + 0.5);
        m_measure.setDotsPerMeterX(dpm);
        m_measure.setDotsPerMeterY(dpm);
    }

    std::shared_ptr<PreparedReport> run();

private:
    // Where fields are looked up: live row sources and frozen rows, innermost last.
    struct Scope
    {
        // At most one of the two is set; both are null for a report without a data set.
        const RowSource *rows = nullptr;
        const RowSnapshot *frozen = nullptr;
    };
    // A text that needs the final page count. It is located by indexes because the page and item
    // lists may still move in memory while they grow.
    struct PendingCount
    {
        int page, item;
        SysDataKind kind;
        QString prefix;
    };
    // A band ready to place, with item positions relative to the band's own corner.
    struct Laid
    {
        QVector<DrawItem> items;
        QVector<QPair<int, const Element *>> pageItems; // items that show the page number
        double height = 0;
    };

    bool lookup(const QString &field, QVariant *value, QString *text) const;
    FieldResolver resolver() const;
    Laid layout(Band &band, double width);
    bool printBand(Band *band);
    void place(Band &band, Laid &laid, double x, double y);
    void printRow(Band &band);
    void printSubDetail(Band &sub);
    void printFooter(Band *footer);
    void accumulate(Band &master);
    void resetAfterPrint(Band &band);
    void startPage();
    void endPage(bool last);
    void newPage();
    void finishColumnRow();
    double textHeight(const QFont &font, const QString &text, double width, int flags) const;
    double textWidth(const QFont &font, const QString &text) const;
    Band *masterOf(const Element &e) const;

    Report &m_r;
    QImage m_measure;
    std::shared_ptr<PreparedReport> m_out;
    QVector<Scope> m_scopes;
    QVector<PendingCount> m_pending;
    // Expressions with aggregates, grouped by the band whose rows they add up.
    QHash<Band *, QVector<Element *>> m_aggregates;
    QDateTime m_now;
    Page *m_page = nullptr;
    int m_pageNo = 0;
    // Top of the next band, and the limit above the page footer that body bands must not pass.
    double m_y = 0, m_bottom = 0;
    // Next column to fill; zero means that no row of columns is open.
    int m_column = 0;
    double m_rowHeight = 0;
    // False until a body band is placed. It keeps a band taller than the page from leaving an
    // empty page before it.
    bool m_pageHasBody = false;
    bool m_inPageFrame = false; // placing page header/footer: no page breaks
    // Counts detail rows through the whole report, without starting again at a page or group.
    qint64 m_detailNo = 0;
};

// Drops a table prefix ("T.Name" is looked up as "Name") and fills just the outputs whose pointers
// are not null. Answers false when no scope has the field.
bool Engine::lookup(const QString &field, QVariant *value, QString *text) const
{
    QString name = field;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name = name.mid(dot + 1);
    // Innermost first, so a sub-detail's field hides one of the same name in its master.
    for (auto it = m_scopes.crbegin(); it != m_scopes.crend(); ++it) {
        if (it->frozen) {
            const QString key = name.toLower();
            if (it->frozen->values.contains(key)) {
                if (value)
                    *value = it->frozen->values.value(key);
                if (text)
                    *text = it->frozen->texts.value(key);
                return true;
            }
        } else if (it->rows && it->rows->hasField(name)) {
            // A known field of a source without a current row is empty, not missing, so headers
            // and footers of an empty report do not fail.
            if (it->rows->eof()) {
                if (value)
                    *value = QVariant();
                if (text)
                    text->clear();
            } else {
                if (value)
                    *value = it->rows->value(name);
                if (text)
                    *text = it->rows->displayText(name);
            }
            return true;
        }
    }
    return false;
}

FieldResolver Engine::resolver() const
{
    // Reads the scopes when called, not when made, so one resolver can serve a whole loop. It must
    // not outlive the engine.
    return [this](const QString &field, bool *found) {
        QVariant v;
        *found = lookup(field, &v, nullptr);
        return v;
    };
}

// Wraps the text in the given width with practically no height limit. An empty text is measured as
// a space and so keeps the height of one line.
double Engine::textHeight(const QFont &font, const QString &text, double width, int flags) const
{
    const QFontMetricsF fm(font, &m_measure);
    const double pxPerMm = kMeasureDpi / 25.4;
    const QRectF r = fm.boundingRect(QRectF(0, 0, width * pxPerMm, 1e7), flags,
                                     text.isEmpty() ? QStringLiteral(" ") : text);
    return r.height() / pxPerMm;
}

double Engine::textWidth(const QFont &font, const QString &text) const
{
    const QFontMetricsF fm(font, &m_measure);
    // The extra half millimetre allows for small differences between the reference device and the
    // one that draws.
    return fm.horizontalAdvance(text) / (kMeasureDpi / 25.4) + 0.5;
}

Band *Engine::masterOf(const Element &e) const
{
    // A band set on the element wins over the one deduced from its place.
    if (e.m_master)
        return e.m_master;
    Band *b = e.m_band;
    // Header and footer of a sub-detail sum the sub-detail's rows.
    if (b->m_masterBand && b->type() != BandType::SubDetail)
        return b->m_masterBand;
    return m_r.band(BandType::Detail);
}

// Resolves the contents for the current row and works out the final height without touching the
// page, so printBand can check the fit first. Hidden elements leave no item.
Engine::Laid Engine::layout(Band &band, double width)
{
    Laid laid;
    laid.height = band.height();
    for (const auto &ep : band.elements()) {
        const Element &e = *ep;
        if (!e.m_visible)
            continue;
        DrawItem it;
        it.rect = e.m_rect;
        // In a band 190 mm wide with a gap of 5, a right-anchored element 30 wide starts at 155,
        // and a stretched one at 20 becomes 165 wide. Narrower column bands shift them
        // accordingly.
        if (e.m_anchor == Element::Anchor::Right)
            it.rect.moveLeft(width - e.m_gap - e.m_rect.width());
        else if (e.m_anchor == Element::Anchor::Stretch)
            it.rect.setWidth(std::max(0.0, width - e.m_gap - e.m_rect.x()));
        it.font = e.m_font;
        it.alignment = int(e.m_alignment);
        it.wordWrap = e.m_wordWrap;
        it.rotation = e.m_rotation;
        it.frame = e.m_frame;
        it.penWidth = e.m_penWidth;
        it.keepAspect = e.m_keepAspect;
        bool text = true;
        switch (e.m_kind) {
        case ElementKind::Label:
            it.text = e.m_text;
            break;
        case ElementKind::Field: {
            QVariant v;
            QString shown;
            if (!lookup(e.m_field, &v, &shown))
                throw Error(QStringLiteral("Campo no encontrado: %1").arg(e.m_field));
            // Without a format the source's own display text is used; with one, the raw value is
            // formatted.
            it.text = e.m_format.isEmpty() ? shown : formatValue(v, e.m_format);
            break;
        }
        case ElementKind::Expression: {
            const QVariant v = e.m_expression->evaluate(resolver());
            it.text = formatValue(v, e.m_format);
            break;
        }
        case ElementKind::Memo:
            if (!e.m_field.isEmpty()) {
                QString shown;
                if (!lookup(e.m_field, nullptr, &shown))
                    throw Error(QStringLiteral("Campo no encontrado: %1").arg(e.m_field));
                it.text = shown;
            } else {
                it.text = e.m_lines.join(QLatin1Char('\n'));
            }
            break;
        case ElementKind::Shape:
            text = false;
            it.kind = e.m_shape == ShapeKind::Rectangle ? DrawItem::Rectangle : DrawItem::Line;
            if (e.m_shape == ShapeKind::HorizontalLine)
                it.rect.setHeight(0);
            else if (e.m_shape == ShapeKind::VerticalLine)
                it.rect.setWidth(0);
            break;
        case ElementKind::Image: {
            text = false;
            it.kind = DrawItem::Image;
            if (!e.m_field.isEmpty()) {
                QVariant v;
                if (!lookup(e.m_field, &v, nullptr))
                    throw Error(QStringLiteral("Campo no encontrado: %1").arg(e.m_field));
                it.image.loadFromData(v.toByteArray());
            } else if (!e.m_imagePath.isEmpty()) {
                it.image.load(e.m_imagePath);
            } else {
                it.image = e.m_image;
            }
            // An empty or unreadable image adds no item, so its frame is not drawn either.
            if (it.image.isNull())
                continue;
            break;
        }
        case ElementKind::SysData:
            switch (e.m_sysData) {
            case SysDataKind::Date:
                it.text = e.m_text + sys::formatDateTime(QStringLiteral("dd/mm/yyyy"), m_now);
                break;
            case SysDataKind::Time:
                it.text = e.m_text + sys::formatDateTime(QStringLiteral("hh:nn"), m_now);
                break;
            case SysDataKind::DateTime:
                it.text = e.m_text + sys::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), m_now);
                break;
            case SysDataKind::Title:
                it.text = e.m_text + m_r.title;
                break;
            case SysDataKind::DetailNumber:
                it.text = e.m_text + QString::number(m_detailNo);
                break;
            default:
                // The page is not settled yet, as a break may come between layout and place. The
                // index is taken before the item is appended and so points to it.
                laid.pageItems.push_back({int(laid.items.size()), &e});
                break;
            }
            break;
        }
        // A width of zero or less means as wide as the text. This comes before the height, which
        // depends on the width.
        if (text && e.m_rect.width() <= 0)
            it.rect.setWidth(textWidth(it.font, it.text));
        if (text && e.m_stretch) {
            const int flags = int(e.m_alignment) | Qt::TextWordWrap;
            // A little slack: screens and printers hint fonts differently from the
            // reference device, and a memo must never lose its last line.
            const double h = textHeight(it.font, it.text, it.rect.width(), flags) * 1.05 + 0.3;
            if (h > it.rect.height())
                it.rect.setHeight(h);
        }
        // A text measured at 10 mm becomes 10.8 with the slack; starting at 2, it pushes the
        // band's height to at least 12.8.
        if (e.m_stretch)
            laid.height = std::max(laid.height, it.rect.bottom());
        laid.items.push_back(it);
    }
    return laid;
}

// Copies a laid band to the current page at x, y and records the slice of items it took, which the
// trace relies on. Page numbers are written here because the page is now certain.
void Engine::place(Band &band, Laid &laid, double x, double y)
{
    PlacedBand pb;
    pb.type = band.type();
    pb.name = band.name();
    pb.top = y;
    pb.height = laid.height;
    pb.firstItem = int(m_page->items.size());
    pb.itemCount = int(laid.items.size());
    for (const auto &[index, element] : laid.pageItems) {
        DrawItem &it = laid.items[index];
        switch (element->m_sysData) {
        case SysDataKind::PageNumber:
            it.text = element->m_text + QString::number(m_pageNo);
            break;
        // The other kinds need the total number of pages, so they wait for the end of run.
        default:
            m_pending.push_back(
                {m_pageNo - 1, pb.firstItem + index, element->m_sysData, element->m_text});
            break;
        }
    }
    for (DrawItem &it : laid.items) {
        it.rect.translate(x, y);
        m_page->items.push_back(it);
    }
    m_page->bands.push_back(pb);
}

// Closes a partly filled row of columns, moving down by its tallest cell. It does nothing when no
// row is open, so it can be called freely.
void Engine::finishColumnRow()
{
    if (m_column > 0) {
        m_y += m_rowHeight;
        m_column = 0;
        m_rowHeight = 0;
    }
}

void Engine::startPage()
{
    m_out->pages.push_back(Page());
    // Taken again for each page, because adding one may move the whole list.
    m_page = &m_out->pages.back();
    ++m_pageNo;
    const PageSetup &ps = m_r.page;
    m_y = ps.topMargin;
    m_column = 0;
    m_rowHeight = 0;
    // The footer's declared height is kept free on each page, even one where the footer ends up
    // not being printed.
    Band *footer = m_r.band(BandType::PageFooter);
    m_bottom = ps.paperSize().height() - ps.bottomMargin -
               (footer && footer->enabled ? footer->height() : 0);
    // Headers are placed without checking the space; a break here would start another page from
    // within this one.
    m_inPageFrame = true;
    if (m_pageNo > 1 || ps.printFirstPageHeader)
        printBand(m_r.band(BandType::PageHeader));
    printBand(m_r.band(BandType::ColumnHeader));
    m_inPageFrame = false;
    m_pageHasBody = false;
}

// The footer goes at a fixed place at the foot of the page, not at m_y, which is why it does not
// pass through printBand.
void Engine::endPage(bool last)
{
    finishColumnRow();
    Band *footer = m_r.band(BandType::PageFooter);
    if (!footer || !footer->enabled || (last && !m_r.page.printLastPageFooter))
        return;
    if (footer->beforePrint && !footer->beforePrint(*footer))
        return;
    Laid laid = layout(*footer, m_r.page.bodyWidth());
    const PageSetup &ps = m_r.page;
    place(*footer, laid, ps.leftMargin,
          ps.paperSize().height() - ps.bottomMargin - footer->height());
    if (footer->afterPrint)
        footer->afterPrint(*footer);
    resetAfterPrint(*footer);
}

void Engine::newPage()
{
    endPage(false);
    startPage();
}

// Prints a band and then its children, breaking the page first if needed. A disabled band, or one
// whose beforePrint answers false, is skipped together with its children.
bool Engine::printBand(Band *band)
{
    if (!band || !band->enabled)
        return false;
    if (band->beforePrint && !band->beforePrint(*band))
        return false;
    const PageSetup &ps = m_r.page;
    const bool columnar = ps.columns > 1 && band->type() == BandType::Detail;
    // Laid out before the fit is checked, since stretched texts decide the real height.
    Laid laid = layout(*band, columnar ? ps.columnWidth() : ps.bodyWidth());
    if (m_inPageFrame) {
        place(*band, laid, ps.leftMargin, m_y);
        m_y += laid.height;
    } else if (columnar) {
        // A break is considered just at the first column, so the cells of a row stay on one page.
        if (m_column == 0 && m_pageHasBody &&
            (band->forceNewPage || m_y + laid.height > m_bottom + kEpsilon))
            newPage();
        // With columns of 60 mm and 5 mm between them, the third starts 130 mm from the left
        // margin.
        const double x = ps.leftMargin + m_column * (ps.columnWidth() + ps.columnSpacing);
        place(*band, laid, x, m_y);
        m_rowHeight = std::max(m_rowHeight, laid.height);
        if (++m_column >= ps.columns)
            finishColumnRow();
        m_pageHasBody = true;
    } else {
        // A full-width band starts below an unfinished row of columns, not beside it.
        finishColumnRow();
        if (m_pageHasBody && (band->forceNewPage || m_y + laid.height > m_bottom + kEpsilon))
            newPage();
        place(*band, laid, ps.leftMargin, m_y);
        m_y += laid.height;
        m_pageHasBody = true;
    }
    if (band->afterPrint)
        band->afterPrint(*band);
    // After printing, so the band shows its totals before they go back to zero.
    resetAfterPrint(*band);
    for (Band *child : band->children())
        printBand(child);
    return true;
}

void Engine::resetAfterPrint(Band &band)
{
    for (const auto &e : band.elements())
        if (e->m_expression && e->m_resetAfterPrint)
            e->m_expression->reset();
}

// Adds the current row to the expressions fed by this band, wherever they are placed. Bands
// without such expressions cost just a lookup.
void Engine::accumulate(Band &master)
{
    const auto it = m_aggregates.constFind(&master);
    if (it == m_aggregates.constEnd())
        return;
    const FieldResolver f = resolver();
    for (Element *e : *it)
        e->m_expression->accumulate(f);
}

void Engine::printRow(Band &band)
{
    // The row is added before it is printed, so a running total in the band includes it.
    accumulate(band);
    printBand(&band);
    for (Band *sub : band.subDetails())
        printSubDetail(*sub);
}

// Prints the rows of a sub-detail between its header and footer. The source is rewound for each
// master row, and its own sub-details are handled through printRow.
void Engine::printSubDetail(Band &sub)
{
    RowSource *rows = sub.source();
    if (!rows || !sub.enabled)
        return;
    rows->first();
    if (rows->eof()) {
        if (sub.printIfEmpty) {
            printBand(sub.header());
            printBand(sub.footer());
        }
        return;
    }
    // From here the sub-detail's fields come first, with the master's still reachable below.
    m_scopes.push_back({rows, nullptr});
    printBand(sub.header());
    RowSnapshot last;
    while (!rows->eof()) {
        printRow(sub);
        // Kept before moving on, because after next() the row can no longer be read.
        last = rows->snapshot();
        rows->next();
    }
    // The source is now at its end and would give empty values, so the footer reads the saved last
    // row in its place.
    m_scopes.back() = {nullptr, &last};
    printFooter(sub.footer());
    m_scopes.pop_back();
}

// A footer without height prints nothing and cannot cause a page break, but its totals still have
// to start again for the next group.
void Engine::printFooter(Band *footer)
{
    if (footer && footer->height() > 0)
        printBand(footer);
    else if (footer)
        resetAfterPrint(*footer);
}

// Lays out the whole report: gathers the aggregates, prints title, rows with their groups and
// summary, and then completes the page counts.
std::shared_ptr<PreparedReport> Engine::run()
{
    m_out = std::make_shared<PreparedReport>();
    m_out->title = m_r.title;
    m_out->orientation = m_r.page.orientation;
    m_out->paperSize = m_r.page.paperSize();
    m_now = m_r.printDateTime.isValid() ? m_r.printDateTime : QDateTime::currentDateTime();

    Band *detail = m_r.band(BandType::Detail);
    for (const auto &b : m_r.bands())
        for (const auto &e : b->elements())
            if (e->m_expression && e->m_expression->hasAggregates()) {
                // Clears what an earlier preparation of the same report may have left.
                e->m_expression->reset();
                if (Band *master = masterOf(*e))
                    m_aggregates[master].push_back(e.get());
            }

    RowSource *rows = m_r.dataSet();
    if (rows)
        rows->first();
    // No rows and no wish to print an empty report: the result has no pages at all.
    if (rows && rows->eof() && !m_r.printIfEmpty)
        return m_out;

    m_scopes.push_back({rows, nullptr});
    startPage();
    printBand(m_r.band(BandType::Title));

    const auto &groups = m_r.m_groups;
    RowSnapshot last;
    if (!rows) {
        // Without a data set the detail is printed once, as for a plain form.
        if (detail) {
            ++m_detailNo;
            printRow(*detail);
        }
    } else {
        QVector<QVariant> previous;
        bool firstRow = true;
        const FieldResolver f = resolver();
        while (!rows->eof()) {
            QVector<QVariant> keys;
            for (Band *g : groups)
                keys.push_back(g->m_group->evaluate(f));
            // Outermost group to open. The first row opens them all; later, a level equal to the
            // number of groups means that none changed.
            int level = 0;
            if (!firstRow) {
                // With groups city and street, a new street gives level 1 and renews just the
                // street, while a new city gives 0 and renews both.
                level = int(groups.size());
                for (int i = 0; i < int(groups.size()); ++i)
                    if (keys[i] != previous[i] || keys[i].toString() != previous[i].toString()) {
                        level = i;
                        break;
                    }
                if (level < int(groups.size())) {
                    // The source is already on the first row of the new group, so the closing
                    // footers read the saved row, placed on top of the live one.
                    m_scopes.push_back({nullptr, &last});
                    // Footers close from the innermost outwards; the headers below open the other
                    // way round.
                    for (int i = int(groups.size()) - 1; i >= level; --i)
                        printFooter(groups[i]->groupFooter());
                    m_scopes.pop_back();
                }
            }
            for (int i = level; i < int(groups.size()); ++i)
                printBand(groups[i]);
            previous = keys;
            if (detail) {
                ++m_detailNo;
                printRow(*detail);
            }
            last = rows->snapshot();
            rows->next();
            firstRow = false;
        }
        // Stays in place for the summary and the last page footer, which print after the source
        // has reached its end. With no rows it is empty and lookups fall through to the source.
        m_scopes.push_back({nullptr, &last});
        if (!firstRow)
            for (int i = int(groups.size()) - 1; i >= 0; --i)
                printFooter(groups[i]->groupFooter());
    }
    printBand(m_r.band(BandType::Summary));
    // Comes before the page count is read, as the last footer may add texts that wait for it.
    endPage(true);

    const int count = m_out->pageCount();
    for (const PendingCount &p : m_pending) {
        DrawItem &it = m_out->pages[p.page].items[p.item];
        if (p.kind == SysDataKind::PageCount)
            it.text = p.prefix + QString::number(count);
        else
            it.text = p.prefix + QStringLiteral("%1 / %2").arg(p.page + 1).arg(count);
    }
    return m_out;
}

// Runs the BeforePrint and AfterPrint handlers around the engine and keeps the result. AfterPrint
// also runs when the engine fails, so it can undo what BeforePrint set up.
std::shared_ptr<PreparedReport> Report::prepare()
{
    if (BeforePrint)
        BeforePrint(*this);
    try {
        Engine engine(*this);
        m_prepared = engine.run();
    } catch (...) {
        // A failed preparation must not leave the pages of an earlier one as the current result.
        m_prepared.reset();
        if (AfterPrint) {
            try {
                AfterPrint(*this);
            } catch (...) {
                // the first error is the one to report
            }
        }
        throw;
    }
    if (AfterPrint)
        AfterPrint(*this);
    return m_prepared;
}

} // namespace report
