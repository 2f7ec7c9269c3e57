/*
 * Paints a flat button and turns mouse events into its pressed and hover state. The setters and
 * the mouse handlers change that state and ask for a redraw; paintEvent draws glyph, caption and
 * border from it, taking the border from BorderLook. Painting also records m_glyphRect, which
 * overGlyphPixel reads to tell glyph from background, so hit tests refer to the last painted
 * position. A click needs a left press on the button followed by a release inside its rectangle.
 */
#include "OfficeButton.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Captions are drawn from a copy of at most this many characters.
constexpr int kMaxCaption = 40;

} // namespace

TOfficeButton::TOfficeButton(QWidget *owner) : QWidget(owner)
{
    resize(30, 30);
    // Pressing the button leaves the keyboard focus in the control that had it.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoSystemBackground); // the parent shows through
    setAttribute(Qt::WA_Hover);
    // Without tracking, moves arrive only while a button is held, and the hover test of a
    // borderless button needs them before that.
    setMouseTracking(true);
    setFont(QFont(QStringLiteral("Arial"), 9));
}

void TOfficeButton::SetBitMap(const QImage &glyph)
{
    m_glyph = glyph;
    update();
}

void TOfficeButton::SetBorder(BStyle border)
{
    if (border == m_border)
        return;
    m_border = border;
    update();
}

void TOfficeButton::SetCaption(const QString &caption)
{
    m_caption = caption;
    update();
}

void TOfficeButton::SetFont(const QFont &f)
{
    setFont(f);
    update();
}

// A 16x16 glyph in a 30x30 button goes to (7, 7) without a caption; with a text height of 14 its
// top becomes (30 - 16 - 14) / 2 = 0. A glyph larger than the button gets a negative corner and is
// clipped around its centre.
QPoint TOfficeButton::GlyphPosition(QSize button, QSize glyph, bool hasCaption, int textHeight)
{
    // C++ division truncates toward zero, as the halves must.
    const int left = (button.width() - glyph.width()) / 2;
    const int top = hasCaption ? (button.height() - glyph.height() - textHeight) / 2
                               : (button.height() - glyph.height()) / 2;
    return {left, top};
}

QColor TOfficeButton::TransparentColor() const
{
    if (m_glyph.isNull())
        return {};
    return m_glyph.pixelColor(0, m_glyph.height() - 1);
}

void TOfficeButton::DrawTransparentBitmap(QPainter &painter, const QImage &image, int left, int top,
                                          QColor transparent)
{
    // A mask of the transparent colour does what the monochrome masks did.
    QImage copy = image.convertToFormat(QImage::Format_ARGB32);
    // Alpha is left out of the comparison, so a pixel matches by its red, green and blue whatever
    // its opacity. The ARGB32 conversion above is what allows a row to be read as QRgb values.
    const QRgb key = transparent.rgb() & 0x00ffffff;
    for (int y = 0; y < copy.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(copy.scanLine(y));
        for (int x = 0; x < copy.width(); ++x)
            if ((line[x] & 0x00ffffff) == key)
                line[x] = 0;
    }
    painter.drawImage(left, top, copy);
}

// For BsIe the press is tested before the hover, so a held button stays sunken wherever the
// pointer is.
TOfficeButton::Look TOfficeButton::BorderLook() const
{
    switch (m_border) {
    case BStyle::BsNormal:
        return m_pressed ? Look::Sunken : Look::Raised;
    case BStyle::BsIe:
        if (m_pressed)
            return Look::Sunken;
        return m_mouseOver ? Look::Raised : Look::None;
    case BStyle::BSnone:
        break;
    }
    return Look::None;
}

void TOfficeButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect client(0, 0, width(), height());
    p.setFont(font());
    const int textHeight = QFontMetrics(font()).boundingRect(QStringLiteral("W")).height();
    const bool hasCaption = !m_caption.isEmpty();
    if (!m_glyph.isNull()) {
        const QPoint at = GlyphPosition(size(), m_glyph.size(), hasCaption, textHeight);
        // The rectangle is stored without the pressed shift, so hit tests do not move while the
        // button is down.
        m_glyphRect = QRect(at, m_glyph.size());
        const QPoint shift = m_pressed ? QPoint(1, 1) : QPoint(0, 0);
        DrawTransparentBitmap(p, m_glyph, at.x() + shift.x(), at.y() + shift.y(),
                              TransparentColor());
    }
    if (hasCaption) {
        // QRect::bottom() is the last row inside the rectangle: a glyph 16 high at top 0 ends at
        // row 15 and the caption starts at 16.
        const int top =
            m_glyph.isNull() ? (client.height() - textHeight) / 2 : m_glyphRect.bottom() + 1;
        QRect line(0, top, client.width(), textHeight);
        // Moving just the left edge by 2 shifts the centred text by 1, the same step the pressed
        // glyph takes.
        if (m_pressed)
            line.adjust(2, 1, 0, 1);
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(line, Qt::AlignHCenter | Qt::TextExpandTabs, m_caption.left(kMaxCaption));
    }
    const Look look = BorderLook();
    if (look == Look::None)
        return;
    const QColor light = palette().color(QPalette::Light);
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor topLeft = look == Look::Raised ? light : shadow;
    const QColor bottomRight = look == Look::Raised ? shadow : light;
    p.setPen(topLeft);
    p.drawLine(client.topLeft(), client.topRight());
    p.drawLine(client.topLeft(), client.bottomLeft());
    // Drawn second, this colour takes the two corners that both pairs of lines share.
    p.setPen(bottomRight);
    p.drawLine(client.bottomLeft(), client.bottomRight());
    p.drawLine(client.topRight(), client.bottomRight());
}

bool TOfficeButton::overGlyphPixel(const QPoint &pos) const
{
    if (m_glyph.isNull() || !m_glyphRect.contains(pos))
        return false;
    const QPoint in = pos - m_glyphRect.topLeft();
    return m_glyph.pixelColor(in) != TransparentColor();
}

void TOfficeButton::enterEvent(QEnterEvent *event)
{
    m_mouseOver = true;
    if (m_border == BStyle::BsIe)
        update();
    QWidget::enterEvent(event);
}

void TOfficeButton::leaveEvent(QEvent *event)
{
    m_mouseOver = false;
    if (m_border == BStyle::BsIe)
        update();
    QWidget::leaveEvent(event);
}

void TOfficeButton::mouseMoveEvent(QMouseEvent *event)
{
    m_mouseOver = m_border != BStyle::BSnone || overGlyphPixel(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void TOfficeButton::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    m_down = true;
    // A borderless button looks pressed only when the press hits a glyph pixel that is not of the
    // transparent colour.
    if (m_border == BStyle::BSnone)
        m_mouseOver = overGlyphPixel(event->position().toPoint());
    m_pressed = m_border != BStyle::BSnone || m_mouseOver;
    if (m_pressed)
        repaint();
}

void TOfficeButton::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const bool click = m_down && rect().contains(event->position().toPoint());
    // Cleared before the signal, so a handler that runs its own event loop does not find the press
    // still pending.
    m_down = false;
    if (click)
        emit clicked();
    if (m_border != BStyle::BSnone || m_mouseOver)
        m_pressed = false;
    if (!m_pressed)
        repaint();
}
