#pragma once
// The program's style: the platform's own, with what every window asks of it again and again
// made cheap. The standard icons (a list's tool bar, a sub-window's system menu, a tool bar's
// extension button) are decoded from their images once per program, not on every window that
// opens. A scroll bar is painted a piece of its length at a time: the style fills its groove
// and its slider with gradients, and Qt's raster engine hands each long fill to its thread
// pool, whose threads cost more to wake than the fill itself. A tab control's frame, drawn with
// translucent lines its whole height, is painted a band of rows at a time for the same reason;
// under Fusion it is put together from a small piece of it the style painted once.
// The two panels an item view asks for before every cell skip the frame colours Fusion works
// out first on every primitive, whatever it draws. It looks the same.

#include <QProxyStyle>

namespace ui {

class ProgramStyle : public QProxyStyle
{
public:
    // Over the style the application would use (the platform's, or the one asked for with
    // -style or QT_STYLE_OVERRIDE).
    ProgramStyle();

    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;

private:
    // A tab control's frame made of a piece the style painted small; false when it cannot be.
    bool marcoPorPiezas(const QStyleOption *option, QPainter *painter,
                        const QWidget *widget) const;

    bool m_fusion = false;
    // The style under it paints an item view's panels as the common style does.
    bool m_panelesComunes = false;
};

// Sets the program's style on the application; once, at the start of the program, and of the
// test and bench programs so that their windows paint as the program's do.
void setProgramStyle();

} // namespace ui
