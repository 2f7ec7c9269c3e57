#include "ProgramStyle.h"

#include "StandardIcons.h"

#include <QApplication>
#include <QCommonStyle>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QStyleOptionTabWidgetFrame>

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
    m_fusion = qstrcmp(baseStyle()->metaObject()->className(), "QFusionStyle") == 0;
    m_panelesComunes = m_fusion;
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
    if (element == PE_FrameTabWidget && m_fusion && marcoPorPiezas(option, painter, widget))
        return;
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

bool ProgramStyle::marcoPorPiezas(const QStyleOption *option, QPainter *painter,
                                  const QWidget *widget) const
{
    // Fusion's frame is a fill and straight lines a few pixels from each edge: painted once
    // at a small size, its corners are the frame's, its edges repeat along, and its middle
    // is one colour.
    constexpr int kBorde = 8, kLado = 2 * kBorde + 1;
    const QRect todo = option->rect;
    if (todo.width() < 2 * kLado || todo.height() < 2 * kLado ||
        painter->deviceTransform().type() > QTransform::TxTranslate || !painter->device() ||
        painter->device()->devicePixelRatio() != 1.0 ||
        painter->testRenderHint(QPainter::SmoothPixmapTransform))
        return false;
    const auto *marco = qstyleoption_cast<const QStyleOptionTabWidgetFrame *>(option);
    const QString clave =
        QStringLiteral("tramonta-marco-%1-%2-%3-%4-%5")
            .arg(marco ? int(marco->shape) : -1)
            .arg(uint(option->state))
            .arg(int(option->direction))
            .arg(option->palette.cacheKey())
            .arg(quintptr(baseStyle()));
    QPixmap pieza;
    if (!QPixmapCache::find(clave, &pieza)) {
        QImage imagen(kLado, kLado, QImage::Format_ARGB32_Premultiplied);
        imagen.fill(Qt::transparent);
        QPainter p(&imagen);
        if (marco) {
            QStyleOptionTabWidgetFrame o = *marco;
            o.rect = imagen.rect();
            QProxyStyle::drawPrimitive(PE_FrameTabWidget, &o, &p, widget);
        } else {
            QStyleOption o = *option;
            o.rect = imagen.rect();
            QProxyStyle::drawPrimitive(PE_FrameTabWidget, &o, &p, widget);
        }
        p.end();
        pieza = QPixmap::fromImage(imagen);
        QPixmapCache::insert(clave, pieza);
    }
    const QImage muestra = pieza.toImage();
    const QRgb centro = muestra.pixel(kBorde, kBorde);
    if (qAlpha(centro) != 255)
        return false;
    const int x0 = todo.left(), y0 = todo.top(), x1 = todo.right() - kBorde + 1,
              y1 = todo.bottom() - kBorde + 1, ancho = todo.width() - 2 * kBorde,
              alto = todo.height() - 2 * kBorde;
    const int lejos = kBorde + 1; // where the piece's far corners begin
    painter->drawPixmap(QPoint(x0, y0), pieza, QRect(0, 0, kBorde, kBorde));
    painter->drawPixmap(QPoint(x1, y0), pieza, QRect(lejos, 0, kBorde, kBorde));
    painter->drawPixmap(QPoint(x0, y1), pieza, QRect(0, lejos, kBorde, kBorde));
    painter->drawPixmap(QPoint(x1, y1), pieza, QRect(lejos, lejos, kBorde, kBorde));
    painter->drawPixmap(QRect(x0 + kBorde, y0, ancho, kBorde), pieza, QRect(kBorde, 0, 1, kBorde));
    painter->drawPixmap(QRect(x0 + kBorde, y1, ancho, kBorde), pieza,
                        QRect(kBorde, lejos, 1, kBorde));
    painter->drawPixmap(QRect(x0, y0 + kBorde, kBorde, alto), pieza, QRect(0, kBorde, kBorde, 1));
    painter->drawPixmap(QRect(x1, y0 + kBorde, kBorde, alto), pieza,
                        QRect(lejos, kBorde, kBorde, 1));
    painter->fillRect(QRect(x0 + kBorde, y0 + kBorde, ancho, alto), QColor::fromRgb(centro));
    return true;
}

void setProgramStyle()
{
    QApplication::setStyle(new ProgramStyle);
}

} // namespace ui
