/*
 * Checks where a button places its glyph, how the glyph is drawn with one colour left transparent,
 * and how border and pressed state follow the mouse. Mouse events are built by hand and sent
 * straight to the widget, so no real pointer takes part. The two mouse tests set size, border
 * style and glyph, then grab the button so that it has been painted before the first event
 * arrives.
 */
#include "ui/OfficeButton.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A 16 x 16 glyph: magenta background (transparent) with a black square in the middle.
QImage glyph()
{
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(QColor(255, 0, 255));
    QPainter p(&img);
    p.fillRect(4, 4, 8, 8, Qt::black);
    return img;
}

void send(QWidget &w, QEvent::Type type, QPoint at)
{
    // At release the left button is the one that changed but is no longer held, so the set of held
    // buttons is empty.
    QMouseEvent e(type, QPointF(at), w.mapToGlobal(QPointF(at)), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

void enter(QWidget &w)
{
    QEnterEvent e(QPointF(1, 1), QPointF(1, 1), w.mapToGlobal(QPointF(1, 1)));
    QApplication::sendEvent(&w, &e);
}

} // namespace

TEST(OfficeButtonTest, GlyphPosition)
{
    // The glyph gets half the free space on each axis: (29 - 16) / 2 = 6 and (25 - 16) / 2 = 4. A
    // caption takes its height off first: 25 - 16 - 15 = -6, halved to -3. 29 - 40 = -11 gives -5,
    // as integer division rounds toward zero.
    struct Case
    {
        QSize button, glyph;
        bool caption;
        int textHeight;
        QPoint expected;
    } cases[] = {
        {{29, 25}, {16, 16}, false, 15, {6, 4}},
        {{29, 25}, {16, 16}, true, 15, {6, -3}},  // half of -6
        {{29, 25}, {40, 16}, false, 15, {-5, 4}}, // wider than the button: clipped
        {{30, 30}, {16, 16}, false, 0, {7, 7}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TOfficeButton::GlyphPosition(c.button, c.glyph, c.caption, c.textHeight),
                  c.expected);
}

TEST(OfficeButtonTest, DefaultsAndTransparentDrawing)
{
    TOfficeButton b;
    EXPECT_EQ(b.size(), QSize(30, 30));
    EXPECT_EQ(b.Border(), BStyle::BsNormal);
    EXPECT_EQ(b.Font().family(), "Arial");
    EXPECT_EQ(b.Font().pointSize(), 9);
    EXPECT_EQ(b.focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(b.Pressed());

    QImage target(20, 20, QImage::Format_RGB32);
    target.fill(Qt::white);
    QPainter p(&target);
    TOfficeButton::DrawTransparentBitmap(p, glyph(), 2, 2, QColor(255, 0, 255));
    p.end();
    // Drawn at (2, 2), the glyph puts its pixel (1, 1) at (3, 3) and its black pixel (6, 6) at (8,
    // 8).
    EXPECT_EQ(target.pixelColor(3, 3), QColor(Qt::white)); // transparent pixel left alone
    EXPECT_EQ(target.pixelColor(8, 8), QColor(Qt::black));
}

TEST(OfficeButtonTest, IeBorderFollowsTheMouse)
{
    TOfficeButton b;
    b.resize(29, 25);
    b.SetBorder(BStyle::BsIe);
    b.SetBitMap(glyph());
    b.Tag = 36;
    b.grab();
    EXPECT_EQ(b.GlyphRect().topLeft(), QPoint(6, 4));
    EXPECT_EQ(b.BorderLook(), TOfficeButton::Look::None);
    enter(b);
    EXPECT_EQ(b.BorderLook(), TOfficeButton::Look::Raised);

    bool pressedDuringClick = false;
    int clicks = 0;
    QObject::connect(&b, &TOfficeButton::clicked, [&] {
        ++clicks;
        pressedDuringClick = b.Pressed();
    });
    send(b, QEvent::MouseButtonPress, {10, 10});
    EXPECT_EQ(b.BorderLook(), TOfficeButton::Look::Sunken);
    send(b, QEvent::MouseButtonRelease, {10, 10});
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(pressedDuringClick); // OnClick runs before the button is drawn released
    EXPECT_EQ(b.BorderLook(), TOfficeButton::Look::Raised);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&b, &leave);
    EXPECT_EQ(b.BorderLook(), TOfficeButton::Look::None);
}

TEST(OfficeButtonTest, NoBorderPressesOnlyOverTheGlyph)
{
    TOfficeButton b;
    b.resize(29, 25);
    b.SetBorder(BStyle::BSnone);
    b.SetBitMap(glyph());
    b.grab();
    // (7, 5) is inside the glyph rectangle on a transparent pixel.
    send(b, QEvent::MouseButtonPress, {7, 5});
    EXPECT_FALSE(b.Pressed());
    send(b, QEvent::MouseButtonRelease, {7, 5});
    // The glyph starts at (6, 4), so (14, 12) is its pixel (8, 8), inside the black square that
    // spans 4 to 11.
    send(b, QEvent::MouseButtonPress, {14, 12});
    EXPECT_TRUE(b.Pressed());
    EXPECT_EQ(b.BorderLook(), TOfficeButton::Look::None);
    send(b, QEvent::MouseButtonRelease, {14, 12});
    EXPECT_FALSE(b.Pressed());
}
