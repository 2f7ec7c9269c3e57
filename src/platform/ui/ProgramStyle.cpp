#include "ProgramStyle.h"

#include "StandardIcons.h"

#include <QApplication>
#include <QCommonStyle>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QStyleFactory>
#include <QStyleOptionSlider>

namespace ui {

namespace {

QStyle *estiloDeLaAplicacion()
{
    // QApplication::style() is the style Qt chose (it honours -style); a proxy needs one of
    // its own.
    QStyle *base = QStyleFactory::create(QApplication::style()->name());
    return base ? base : QStyleFactory::create(QStringLiteral("Fusion"));
}

} // namespace

ProgramStyle::ProgramStyle() : QProxyStyle(estiloDeLaAplicacion())
{
    // Fusion leaves both panels to the common style, after colours that they do not use.
    m_panelesComunes = qstrcmp(baseStyle()->metaObject()->className(), "QFusionStyle") == 0;
}

QIcon ProgramStyle::standardIcon(StandardPixmap icon, const QStyleOption *option,
                                 const QWidget *widget) const
{
    return cachedStandardIcon(baseStyle(), icon, option, widget);
}

void ProgramStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                      QPainter *painter, const QWidget *widget) const
{
    // A long fill goes to the raster engine's threads (a grid's scroll bars: their grooves
    // and sliders, both ways). A scroll bar is drawn once into a kept picture, by the style as
    // ever, and copied to the screen a piece of its length at a time, short enough to stay on
    // this thread: every pixel as the style painted it. A bar painted scaled or fading is
    // painted as it comes.
    constexpr int kTramo = 64;
    const auto *barra = qstyleoption_cast<const QStyleOptionSlider *>(option);
    const QRect todo = option->rect;
    const bool vertical = todo.height() >= todo.width();
    const int largo = vertical ? todo.height() : todo.width();
    if (control != CC_ScrollBar || !barra || largo < 2 * kTramo ||
        painter->transform().type() > QTransform::TxTranslate ||
        styleHint(SH_ScrollBar_Transient, option, widget)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // Everything the style reads to paint a bar (a scroll area's bar takes its background
    // from the area's palette).
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    const QWidget *area =
        widget && widget->parentWidget() ? widget->parentWidget()->parentWidget() : nullptr;
    const QString clave = QStringLiteral("tramonta-barra-%1x%2-%3-%4-%5-%6-%7-%8-%9")
                              .arg(todo.width())
                              .arg(todo.height())
                              .arg(dpr)
                              .arg(QStringLiteral("%1.%2.%3.%4.%5")
                                       .arg(uint(barra->state))
                                       .arg(uint(barra->subControls))
                                       .arg(uint(barra->activeSubControls))
                                       .arg(int(barra->orientation))
                                       .arg(int(barra->direction)))
                              .arg(QStringLiteral("%1.%2.%3.%4.%5.%6.%7")
                                       .arg(barra->sliderValue)
                                       .arg(barra->minimum)
                                       .arg(barra->maximum)
                                       .arg(barra->sliderPosition)
                                       .arg(barra->pageStep)
                                       .arg(barra->singleStep)
                                       .arg(int(barra->upsideDown)))
                              .arg(barra->palette.cacheKey())
                              .arg(area ? area->palette().cacheKey() : 0)
                              .arg(quintptr(baseStyle()));
    QPixmap dibujo;
    if (!QPixmapCache::find(clave, &dibujo)) {
        dibujo = QPixmap(todo.size() * dpr);
        dibujo.setDevicePixelRatio(dpr);
        dibujo.fill(Qt::transparent);
        QStyleOptionSlider enOrigen = *barra;
        enOrigen.rect = QRect(QPoint(0, 0), todo.size());
        QPainter p(&dibujo);
        QProxyStyle::drawComplexControl(control, &enOrigen, &p, widget);
        p.end();
        QPixmapCache::insert(clave, dibujo);
    }
    for (int desde = 0; desde < largo; desde += kTramo) {
        const int tramo = qMin(kTramo, largo - desde);
        const QRect origen =
            vertical ? QRect(0, desde, todo.width(), tramo) : QRect(desde, 0, tramo, todo.height());
        painter->drawPixmap(origen.translated(todo.topLeft()), dibujo,
                            QRectF(origen.topLeft() * dpr, origen.size() * dpr));
    }
}

void ProgramStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                                 QPainter *painter, const QWidget *widget) const
{
    if (m_panelesComunes &&
        (element == PE_PanelItemViewItem || element == PE_PanelItemViewRow)) {
        static_cast<QCommonStyle *>(baseStyle())
            ->QCommonStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // A tab control's frame: its long translucent lines go to the raster engine's threads
    // (about 1.2 ms for a window's frame). Painted through clips of a band of rows each, the
    // style paints every pixel as in one go, on this thread (0.1-0.2 ms). A band is cut to
    // one rectangle of what is being painted: the widgets on a page are left out of it, and
    // through a clip of many rectangles the engine cuts the lines only once they are drawn.
    constexpr int kBanda = 64;
    const QRect todo = option->rect;
    const QTransform aDispositivo = painter->deviceTransform();
    if (element != PE_FrameTabWidget || todo.height() < 2 * kBanda ||
        aDispositivo.type() > QTransform::TxTranslate || !painter->paintEngine()) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // What is painted, on the device.
    QRegion zona(aDispositivo.mapRect(todo));
    const QRegion sistema = painter->paintEngine()->systemClip();
    if (!sistema.isEmpty())
        zona &= sistema;
    if (painter->hasClipping())
        zona &= aDispositivo.map(painter->clipRegion());
    const QPoint desplazamiento(qRound(aDispositivo.dx()), qRound(aDispositivo.dy()));
    for (const QRect &r : zona)
        for (int y = r.top(); y <= r.bottom(); y += kBanda) {
            painter->save();
            painter->setClipRect(QRect(r.left(), y, r.width(), qMin(kBanda, r.bottom() - y + 1))
                                     .translated(-desplazamiento),
                                 Qt::IntersectClip);
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            painter->restore();
        }
}

void setProgramStyle()
{
    QApplication::setStyle(new ProgramStyle);
}

} // namespace ui
