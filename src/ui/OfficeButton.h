#pragma once
// A light flat button that draws a glyph and an optional caption, with a 3-D border that
// shows always, never, or only while the mouse is over it. The record navigation of many
// windows uses four of them, their Tag holding the key code of Home, PgUp, PgDn and End.

#include <QFont>
#include <QImage>
#include <QRect>
#include <QWidget>

enum class BStyle { BSnone = 0, BsNormal = 1, BsIe = 2 };

class TOfficeButton : public QWidget
{
    Q_OBJECT
public:
    explicit TOfficeButton(QWidget *owner = nullptr);

    QImage BitMap() const { return m_glyph; }
    void SetBitMap(const QImage &glyph);
    BStyle Border() const { return m_border; }
    void SetBorder(BStyle border);
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    QFont Font() const { return font(); }
    void SetFont(const QFont &f);
    // The key code the using window moves its table by (36, 33, 34, 35).
    int Tag = 0;

    // What the border looks like now.
    enum class Look { None, Raised, Sunken };
    Look BorderLook() const;
    bool Pressed() const { return m_pressed; }
    bool MouseOver() const { return m_mouseOver; }
    // Where the glyph was last drawn, in button coordinates.
    QRect GlyphRect() const { return m_glyphRect; }
    // Top-left corner of a glyph of that size (halves rounded toward zero).
    static QPoint GlyphPosition(QSize button, QSize glyph, bool hasCaption, int textHeight);
    // Draws the image at (left, top) leaving every pixel of the transparent colour unpainted.
    static void DrawTransparentBitmap(QPainter &painter, const QImage &image, int left, int top,
                                      QColor transparent);
    // The glyph's transparent colour: that of its bottom-left pixel.
    QColor TransparentColor() const;

signals:
    void clicked(); // OnClick: raised on release over the button, before it is drawn released

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool overGlyphPixel(const QPoint &pos) const;

    QImage m_glyph;
    BStyle m_border = BStyle::BsNormal;
    QString m_caption;
    QRect m_glyphRect;
    bool m_pressed = false;
    bool m_mouseOver = false;
    bool m_down = false; // the left button went down over the button
};
