#pragma once
// Banded reports: a report class declares its page, its bands and the elements of each
// band; prepare() lays the rows out on pages (so the page count is known before the
// report is shown), and the prepared pages go to the preview, a printer or a PDF file.

#include "Expression.h"
#include "PreparedReport.h"
#include "RowSource.h"

#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QRectF>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace report {

class Band;
class Report;

// Page set-up in millimetres; A4 unless said. Several columns make label sheets.
struct PageSetup
{
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QSizeF paper{210, 297}; // mm, portrait measures
    double leftMargin = 10, topMargin = 10, rightMargin = 10, bottomMargin = 10;
    int columns = 1;
    double columnSpacing = 0;
    bool printFirstPageHeader = true;
    bool printLastPageFooter = true;

    QSizeF paperSize() const; // as oriented
    double bodyWidth() const;
    double columnWidth() const;
    void setMargins(double mm) { leftMargin = topMargin = rightMargin = bottomMargin = mm; }
};

enum class ElementKind { Label, Field, Expression, Memo, Shape, Image, SysData };
enum class ShapeKind { HorizontalLine, VerticalLine, Rectangle };
enum class SysDataKind {
    PageNumber,
    PageNumberOfCount,
    PageCount,
    Date,
    Time,
    DateTime,
    Title,
    DetailNumber
};

// One element of a band, placed in mm from the band's top-left corner. The setters
// return the element so that a report class can declare it in one statement.
class Element
{
public:
    Element(ElementKind kind, Band *band, const QRectF &rect);
    ~Element();

    ElementKind kind() const { return m_kind; }
    Band *band() const { return m_band; }
    QString name() const { return m_name; }
    QRectF rect() const { return m_rect; }

    Element &named(const QString &n)
    {
        m_name = n;
        return *this;
    }
    Element &bold(bool on = true)
    {
        m_font.setBold(on);
        return *this;
    }
    Element &italic(bool on = true)
    {
        m_font.setItalic(on);
        return *this;
    }
    Element &size(double points)
    {
        m_font.setPointSizeF(points);
        return *this;
    }
    Element &font(const QFont &f)
    {
        m_font = f;
        return *this;
    }
    Element &align(Qt::Alignment a)
    {
        m_alignment = a;
        return *this;
    }
    Element &right() { return align(Qt::AlignRight | Qt::AlignTop); }
    Element &center() { return align(Qt::AlignHCenter | Qt::AlignTop); }
    // Numeric mask or date tokens for fields and expressions ("#,##0.00", "dd/mm/yyyy").
    Element &format(const QString &mask)
    {
        m_format = mask;
        return *this;
    }
    Element &wrap(bool on = true)
    {
        m_wordWrap = on;
        return *this;
    }
    // Grows (and grows its band) to hold all its wrapped text.
    Element &stretch(bool on = true)
    {
        m_stretch = on;
        m_wordWrap = m_wordWrap || on;
        return *this;
    }
    Element &rotate(double degrees)
    {
        m_rotation = degrees;
        return *this;
    }
    Element &framed(bool top, bool bottom, bool left, bool right, double width = 0.2);
    Element &pen(double mm)
    {
        m_penWidth = mm;
        return *this;
    }
    // Aggregates of an expression gather the rows of this band (default: the report's
    // detail band) and, when asked, start again after the element prints.
    Element &over(Band &master)
    {
        m_master = &master;
        return *this;
    }
    Element &resetAfterPrint(bool on = true)
    {
        m_resetAfterPrint = on;
        return *this;
    }
    Element &prefix(const QString &text)
    {
        m_text = text;
        return *this;
    }
    Element &keepAspect(bool on)
    {
        m_keepAspect = on;
        return *this;
    }
    // Placed against the right edge of the band as printed (the page body, portrait or
    // landscape, or a label column): the element's right side stays gap mm from that edge,
    // so a block declared once sits at the right of any page width.
    Element &pinRight(double gap = 0)
    {
        m_anchor = Anchor::Right;
        m_gap = gap;
        return *this;
    }
    // Keeps its x and widens (or narrows) to gap mm from the band's right edge as printed.
    Element &stretchRight(double gap = 0)
    {
        m_anchor = Anchor::Stretch;
        m_gap = gap;
        return *this;
    }

    // Run-time properties that band handlers change.
    QString caption() const { return m_text; }
    void setCaption(const QString &text) { m_text = text; }
    QStringList lines() const { return m_lines; }
    void setLines(const QStringList &lines) { m_lines = lines; }
    void clearLines() { m_lines.clear(); }
    void addLine(const QString &line) { m_lines << line; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool on) { m_visible = on; }
    QString fieldName() const { return m_field; }
    void setField(const QString &f) { m_field = f; }
    QString expressionText() const;
    void setExpression(const QString &text); // throws report::Error on a syntax error
    void setImage(const QImage &image) { m_image = image; }
    void setImageFile(const QString &path) { m_imagePath = path; }

private:
    friend class Band;
    friend class Report;
    friend class Engine;

    ElementKind m_kind;
    Band *m_band;
    QRectF m_rect;
    QString m_name;
    QString m_text; // label caption, sys-data prefix
    QStringList m_lines;
    QString m_field;
    QString m_format;
    std::unique_ptr<Expression> m_expression;
    QFont m_font;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignTop;
    bool m_wordWrap = false, m_stretch = false, m_visible = true;
    bool m_resetAfterPrint = false;
    bool m_keepAspect = true;
    double m_rotation = 0;
    Frame m_frame;
    double m_penWidth = 0.2;
    ShapeKind m_shape = ShapeKind::HorizontalLine;
    SysDataKind m_sysData = SysDataKind::PageNumber;
    QImage m_image;
    QString m_imagePath;
    Band *m_master = nullptr;
    enum class Anchor { Left, Right, Stretch } m_anchor = Anchor::Left;
    double m_gap = 0;
};

// A band: a strip of the page printed at its moment (see BandType).
class Band
{
public:
    Band(Report *report, BandType type, double height, const QString &name);
    ~Band();
    Band(const Band &) = delete;
    Band &operator=(const Band &) = delete;

    Report *report() const { return m_report; }
    BandType type() const { return m_type; }
    QString name() const { return m_name; }
    double height() const { return m_height; }
    void setHeight(double mm) { m_height = mm; }

    // Elements; x, y, width, height in mm. A width of 0 sizes a label to its text.
    Element &label(double x, double y, double w, double h, const QString &caption);
    Element &field(double x, double y, double w, double h, const QString &field);
    Element &expression(double x, double y, double w, double h, const QString &expression);
    // A datum of a record card: its caption in small bold type (3.5 mm) over the field's
    // value (4.5 mm); answers the value.
    Element &captionedField(double x, double y, double w, const QString &caption,
                            const QString &field);
    // A memo shows its lines, or the field's text when a field is given.
    Element &memo(double x, double y, double w, double h, const QStringList &lines = {});
    Element &memoField(double x, double y, double w, double h, const QString &field);
    Element &hline(double x, double y, double w);
    Element &vline(double x, double y, double h);
    Element &box(double x, double y, double w, double h);
    Element &image(double x, double y, double w, double h);
    Element &imageField(double x, double y, double w, double h, const QString &field);
    Element &sysData(double x, double y, double w, double h, SysDataKind what);

    const std::vector<std::unique_ptr<Element>> &elements() const { return m_elements; }
    Element *find(const QString &name) const;

    // Whether the band prints at all; the handler may also change captions and lines.
    bool enabled = true;
    std::function<bool(Band &)> beforePrint; // false: the band is not printed this time
    std::function<void(Band &)> afterPrint;
    bool forceNewPage = false; // start a new page before the band (not on an empty page)
    // Several bands after this one: the children print right after it, each on its own
    // condition (their beforePrint).
    Band &addChild(double height, const QString &name = {});
    const std::vector<Band *> &children() const { return m_children; }

    // Group header: breaks when the value of the expression changes.
    void setGroupExpression(const QString &expression);
    QString groupExpression() const;
    Band *groupFooter() const { return m_footer; }

    // Sub-detail: prints once per row of its source after its master band, between
    // its header and footer; nothing when the source has no rows unless printIfEmpty.
    RowSource *source() const { return m_source; }
    void setSource(RowSource *source) { m_source = source; }
    Band *master() const { return m_masterBand; }
    Band &addHeader(double height, const QString &name = {});
    Band &addFooter(double height, const QString &name = {});
    Band *header() const { return m_header; }
    Band *footer() const { return m_footer; }
    const std::vector<Band *> &subDetails() const { return m_subDetails; }
    bool printIfEmpty = false;

private:
    friend class Report;
    friend class Engine;
    Element &add(ElementKind kind, double x, double y, double w, double h);

    Report *m_report;
    BandType m_type;
    double m_height;
    QString m_name;
    std::vector<std::unique_ptr<Element>> m_elements;
    std::vector<Band *> m_children;
    std::vector<Band *> m_subDetails;
    std::unique_ptr<Expression> m_group;
    Band *m_header = nullptr;
    Band *m_footer = nullptr;
    Band *m_masterBand = nullptr;
    RowSource *m_source = nullptr;
};

// A report class derives from Report and declares itself in its constructor.
class Report
{
public:
    Report();
    virtual ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    // Name of the report's component (the print windows name it after its class).
    QString name;
    QString title;           // the report title, also the preview window's caption
    QStringList description; // first line: the model name ("Ficha", "Listado", ...)
    PageSetup page;
    int tag = 0; // the print windows keep the page count here
    bool printIfEmpty = true;
    int printerIndex = -1; // index in the installed printers; -1 the current printer
    QFont defaultFont{QStringLiteral("Arial"), 8};
    // Fixed date and time for the date elements (tests); invalid: the time of preparing.
    QDateTime printDateTime;

    // The master dataset: the detail band prints once per row.
    RowSource *dataSet() const { return m_dataSet; }
    void setDataSet(RowSource *rows) { m_dataSet = rows; }
    // A report that prints the rows a window has already loaded declares a client data
    // set: it becomes the master dataset, and the send window fills it with a copy of
    // the window's rows before each run.
    MemoryRowSource &createClientDataSet();
    MemoryRowSource *clientDataSet() const { return m_client.get(); }
    // A report that can read the window's rows where they are, in the order it asks of them
    // (RowSource::orderBy), takes them instead of a copy: answers whether it does.
    virtual bool readsRowsOf(RowSource &rows) { return false; }

    Band &addBand(BandType type, double height, const QString &name = {});
    // Group header breaking on the expression, with its footer (height 0: none).
    Band &addGroup(const QString &expression, double headerHeight, double footerHeight,
                   const QString &name = {});
    // Sub-detail under a master band (the detail band or another sub-detail).
    Band &addSubDetail(Band &master, RowSource *rows, double height, const QString &name = {});

    Band *band(BandType type) const; // the first of that type
    Band *findBand(const QString &name) const;
    // The element with that component name in any band, or nullptr.
    Element *findElement(const QString &name) const;
    // Sets the caption of the named label; false when the report has none.
    bool setCaption(const QString &elementName, const QString &text);

    // Lays out the pages; throws report::Error (and lets data errors through).
    std::shared_ptr<PreparedReport> prepare();
    std::shared_ptr<PreparedReport> prepared() const { return m_prepared; }
    int pageCount() const { return m_prepared ? m_prepared->pageCount() : 0; }

    // Preview event: the print windows route it to the preview window.
    std::function<void(Report &)> OnPreview;
    std::function<void(Report &)> BeforePrint; // before preparing (open detail tables)
    std::function<void(Report &)> AfterPrint;  // after preparing (close them)

    const std::vector<std::unique_ptr<Band>> &bands() const { return m_bands; }

private:
    friend class Engine;
    RowSource *m_dataSet = nullptr;
    std::unique_ptr<MemoryRowSource> m_client;
    std::vector<std::unique_ptr<Band>> m_bands;
    std::vector<Band *> m_groups; // outer first
    std::shared_ptr<PreparedReport> m_prepared;
};

// A report class as the print windows receive it: its name and how to create one.
struct ReportClass
{
    QString name;
    std::function<std::unique_ptr<Report>()> create;
    explicit operator bool() const { return bool(create); }
};

template <class T> ReportClass reportClass(const QString &name)
{
    return ReportClass{name, [] { return std::unique_ptr<Report>(new T()); }};
}

} // namespace report
