#include "platform/ui/ProgramStyle.h"
#include "platform/ui/StandardIcons.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The bar as a style paints it, on a white image.
QImage paintBar(QStyle &style, QScrollBar &bar)
{
    QStyleOptionSlider o;
    o.initFrom(&bar);
    o.subControls = QStyle::SC_All;
    o.orientation = bar.orientation();
    o.minimum = bar.minimum();
    o.maximum = bar.maximum();
    o.sliderPosition = o.sliderValue = bar.value();
    o.pageStep = bar.pageStep();
    o.singleStep = bar.singleStep();
    QImage image(bar.width() + 6, bar.height() + 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    // Where a widget's offset puts it, clipped to it as a widget is (the style strays a pixel
    // past the bar's edge here and there).
    p.translate(3, 5);
    p.setClipRect(QRect(QPoint(0, 0), bar.size()));
    style.drawComplexControl(QStyle::CC_ScrollBar, &o, &p, &bar);
    return image;
}

} // namespace

// The program's style paints a scroll bar pixel for pixel as the style under it, long or
// short, either way, the slider anywhere, and again from what it kept.
TEST(ProgramStyle, PaintsScrollBarsAsTheStyleUnderIt)
{
    auto *program = new ui::ProgramStyle;
    std::unique_ptr<QStyle> owner(program);
    QStyle *base = program->baseStyle();
    struct Case
    {
        Qt::Orientation orientation;
        QSize size;
        int value;
    };
    for (const Case c : {Case{Qt::Vertical, {14, 400}, 0}, Case{Qt::Vertical, {14, 400}, 700},
                         Case{Qt::Vertical, {14, 90}, 10}, Case{Qt::Horizontal, {750, 14}, 300},
                         Case{Qt::Vertical, {14, 1003}, 999}}) {
        SCOPED_TRACE(QStringLiteral("%1x%2 at %3")
                         .arg(c.size.width())
                         .arg(c.size.height())
                         .arg(c.value)
                         .toStdString());
        QScrollBar bar(c.orientation);
        bar.setStyle(program);
        bar.resize(c.size);
        bar.setRange(0, 1000);
        bar.setPageStep(40);
        bar.setValue(c.value);
        const QImage expected = paintBar(*base, bar);
        EXPECT_EQ(paintBar(*program, bar), expected);
        EXPECT_EQ(paintBar(*program, bar), expected);
    }
}

// An item view's row and item panels, painted as the style under the program's paints them:
// plain, alternate, selected (active or not), with a background of the item's own, disabled.
TEST(ProgramStyle, PaintsItemViewPanelsAsTheStyleUnderIt)
{
    auto *program = new ui::ProgramStyle;
    std::unique_ptr<QStyle> owner(program);
    QStyle *base = program->baseStyle();
    QTableView view;
    view.setStyle(program);
    struct Case
    {
        QStyle::State state;
        bool alternate;
        QBrush background;
    };
    const QStyle::State on = QStyle::State_Enabled | QStyle::State_Active;
    for (const Case c : {Case{on, false, {}}, Case{on, true, {}},
                         Case{on | QStyle::State_Selected, false, {}},
                         Case{QStyle::State_Enabled | QStyle::State_Selected, true, {}},
                         Case{on, false, QBrush(Qt::yellow)},
                         Case{on | QStyle::State_Selected, true, QBrush(Qt::yellow)},
                         Case{QStyle::State_None, true, {}}}) {
        for (const QStyle::PrimitiveElement element :
             {QStyle::PE_PanelItemViewRow, QStyle::PE_PanelItemViewItem}) {
            SCOPED_TRACE(QStringLiteral("element %1, state %2, alternate %3")
                             .arg(int(element))
                             .arg(uint(c.state))
                             .arg(c.alternate)
                             .toStdString());
            QStyleOptionViewItem o;
            o.initFrom(&view);
            o.rect = QRect(3, 2, 80, 20);
            o.state = c.state;
            o.showDecorationSelected = true;
            o.features = QStyleOptionViewItem::HasDisplay;
            if (c.alternate)
                o.features |= QStyleOptionViewItem::Alternate;
            o.text = QStringLiteral("Texto");
            o.backgroundBrush = c.background;
            auto paint = [&](QStyle &style) {
                QImage image(90, 26, QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::white);
                QPainter p(&image);
                style.drawPrimitive(element, &o, &p, &view);
                return image;
            };
            EXPECT_EQ(paint(*program), paint(*base));
        }
    }
}

// A tab control's frame, tall or short (down to the smallest made of pieces, and under it),
// with its tabs on any side, in a window or clipped by what covers it: pixel for pixel as the
// style under it paints it.
TEST(ProgramStyle, PaintsTabFramesAsTheStyleUnderIt)
{
    auto *program = new ui::ProgramStyle;
    std::unique_ptr<QStyle> owner(program);
    QStyle *base = program->baseStyle();
    QTabWidget tabs;
    struct Case
    {
        QSize size;
        QTabBar::Shape shape;
        QRegion clip; // empty: none
    };
    // A page's grid left out of what is painted, as a window paints around it.
    const QRegion sinRejilla = QRegion(0, 0, 980, 515) - QRegion(12, 70, 950, 400);
    for (const Case c :
         {Case{{980, 515}, QTabBar::RoundedNorth, {}},
          Case{{980, 515}, QTabBar::RoundedNorth, sinRejilla},
          Case{{400, 129}, QTabBar::RoundedSouth, {}}, Case{{300, 90}, QTabBar::RoundedWest, {}},
          Case{{700, 600}, QTabBar::RoundedEast, QRegion(100, 37, 300, 200)},
          Case{{34, 34}, QTabBar::RoundedNorth, {}}, Case{{33, 140}, QTabBar::RoundedSouth, {}}}) {
        SCOPED_TRACE(
            QStringLiteral("%1x%2").arg(c.size.width()).arg(c.size.height()).toStdString());
        QStyleOptionTabWidgetFrame o;
        o.initFrom(&tabs);
        o.rect = QRect(QPoint(0, 0), c.size);
        o.shape = c.shape;
        auto paint = [&](QStyle &style) {
            QImage image(c.size + QSize(8, 12), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter p(&image);
            p.translate(4, 6);
            if (!c.clip.isEmpty())
                p.setClipRegion(c.clip);
            style.drawPrimitive(QStyle::PE_FrameTabWidget, &o, &p, &tabs);
            return image;
        };
        EXPECT_EQ(paint(*program), paint(*base));
    }
    // A whole tab control with a grid on its page, painted as a window paints it.
    auto grab = [](QStyle &style) {
        QWidget ventana;
        auto *fuera = new QVBoxLayout(&ventana);
        fuera->setContentsMargins(17, 23, 17, 23);
        auto *w = new QTabWidget;
        fuera->addWidget(w);
        auto *pagina = new QWidget;
        auto *v = new QVBoxLayout(pagina);
        v->addWidget(new QTableView);
        w->addTab(pagina, QStringLiteral("&Ficha"));
        w->addTab(new QWidget, QStringLiteral("&Lista"));
        ventana.setStyle(&style);
        for (QWidget *hijo : ventana.findChildren<QWidget *>())
            hijo->setStyle(&style);
        ventana.resize(900, 560);
        return ventana.grab().toImage();
    };
    EXPECT_EQ(grab(*program), grab(*base));
}

// Standard icons are made once and served again (Qt's own widgets ask for them on every
// window: the sub-window's menu, a tool bar's extension button), for ui::standardIcon too.
TEST(ProgramStyle, ServesEachStandardIconOnce)
{
    auto *program = new ui::ProgramStyle;
    std::unique_ptr<QStyle> owner(program);
    QWidget w;
    w.setStyle(program);
    for (const QStyle::StandardPixmap i :
         {QStyle::SP_TitleBarCloseButton, QStyle::SP_ToolBarHorizontalExtensionButton,
          QStyle::SP_DialogOpenButton}) {
        const QIcon first = program->standardIcon(i, nullptr, &w);
        ASSERT_FALSE(first.isNull());
        EXPECT_EQ(program->standardIcon(i, nullptr, &w).cacheKey(), first.cacheKey());
        EXPECT_EQ(ui::standardIcon(&w, i).cacheKey(), first.cacheKey());
        EXPECT_EQ(first.pixmap(16, 16).toImage(),
                  program->baseStyle()->standardIcon(i, nullptr, &w).pixmap(16, 16).toImage());
    }
    // A right-to-left widget gets its own.
    QWidget rtl;
    rtl.setStyle(program);
    rtl.setLayoutDirection(Qt::RightToLeft);
    EXPECT_NE(ui::standardIcon(&rtl, QStyle::SP_ArrowForward).cacheKey(),
              ui::standardIcon(&w, QStyle::SP_ArrowForward).cacheKey());
}
