/*
 * Lays out captions with their controls in a grid and works out how wide a line edit must be. The
 * row functions create the label as a child of the grid's widget and make the control its buddy.
 * fitToMask() builds two sample texts from an input mask and measures both with editWidthFor(),
 * which asks the edit's own style. Widths are fixed from the font and style in force at the call,
 * so these should be set before.
 */
#include "FieldRow.h"

#include "DBEdit.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>

namespace ui {

// The label takes one cell and the control starts in the next, so with column 2 and span 3 the row
// covers columns 2 to 5.
QLabel *addFieldRow(QGridLayout *grid, int row, const QString &caption, QWidget *control,
                    int column, int span)
{
    auto *label = new QLabel(caption, grid->parentWidget());
    label->setBuddy(control);
    // A tall control (a memo, a list) has its caption at its top line.
    const bool tall = (control->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag) ||
                      control->minimumHeight() > 2 * label->sizeHint().height();
    grid->addWidget(label, row, column,
                    tall ? Qt::AlignLeft | Qt::AlignTop : Qt::AlignLeft | Qt::AlignVCenter);
    if (tall)
        label->setContentsMargins(0, 4, 0, 0);
    grid->addWidget(control, row, column + 1, 1, span);
    return label;
}

// Takes two grid rows, row and row + 1; the next field below must start at row + 2.
QLabel *addFieldAbove(QGridLayout *grid, int row, int column, const QString &caption,
                      QWidget *control, int span)
{
    auto *label = new QLabel(caption, grid->parentWidget());
    label->setBuddy(control);
    grid->addWidget(label, row, column, 1, span);
    grid->addWidget(control, row + 1, column, 1, span);
    return label;
}

DBEdit *addEditRow(QGridLayout *grid, int row, const QString &caption, db::DataSource *source,
                   const QString &fieldName, int widthChars, int column, int span)
{
    auto *edit = new DBEdit(source, fieldName, grid->parentWidget());
    // With an average character of 7 pixels, widthChars 10 gives 10 * 7 + 12 = 82 pixels. Zero
    // leaves the width to the layout.
    if (widthChars > 0)
        edit->setFixedWidth(edit->fontMetrics().averageCharWidth() * widthChars + 12);
    addFieldRow(grid, row, caption, edit, column, span);
    return edit;
}

// Adds up the inside of the edit, then lets the style add its frame. A sample 70 pixels wide with
// no margins asks the style for 70 + 4 + 1 = 75.
int editWidthFor(const QLineEdit *edit, const QString &sample)
{
    const QFontMetrics fm = edit->fontMetrics();
    const QMargins tm = edit->textMargins(), cm = edit->contentsMargins();
    // The text, the edit's own 2 px each side, its margins and the cursor's pixel.
    const int texto =
        fm.horizontalAdvance(sample) + 4 + tm.left() + tm.right() + cm.left() + cm.right() + 1;
    QStyleOptionFrame opt;
    opt.initFrom(edit);
    opt.rect = edit->rect();
    // An edit without a frame passes 0, so that the style has no frame line to count.
    opt.lineWidth =
        edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    opt.features = QStyleOptionFrame::None;
    // The height only completes the size handed to the style; just the width of the result is
    // used.
    const QSize alto(texto, std::max(fm.height(), 14) + 2);
    return edit->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, alto, edit).width();
}

// For "99/99/0000;_" the picture is "99/99/0000" and the blank '_', so "__/__/____" and
// "00/00/0000" are measured. Without a ';' part the blank is a space.
void fitToMask(QLineEdit *edit)
{
    // The mask's picture: what a user sees empty (the blank character) and full (digits,
    // or a wide letter where letters go).
    const QString mascara = edit->inputMask();
    const qsizetype punto = mascara.lastIndexOf(QLatin1Char(';'));
    const QString dibujo = punto > 0 ? mascara.left(punto) : mascara;
    const QChar blanco =
        punto > 0 && punto + 1 < mascara.size() ? mascara.at(punto + 1) : QLatin1Char(' ');
    // No mask, no picture: the edit keeps the width it has.
    if (dibujo.isEmpty())
        return;
    QString vacio, lleno;
    bool escapado = false;
    for (const QChar c : dibujo) {
        // A character after a backslash stands for itself, so "\9" adds a literal 9 to both
        // samples instead of a digit's place.
        if (escapado) {
            vacio += c;
            lleno += c;
            escapado = false;
            continue;
        }
        switch (c.unicode()) {
        case '\\':
            escapado = true;
            break;
        // Case switches and reserved signs of the mask take up no place in the edit, so they add
        // nothing to either sample.
        case '>':
        case '<':
        case '!':
        case '[':
        case ']':
        case '{':
        case '}':
            break;
        case '9':
        case '0':
        case 'D':
        case 'd':
        case '#':
        case 'H':
        case 'h':
        case 'B':
        case 'b':
            vacio += blanco;
            lleno += QLatin1Char('0');
            break;
        case 'A':
        case 'a':
        case 'N':
        case 'n':
        case 'X':
        case 'x':
            vacio += blanco;
            lleno += QLatin1Char('W');
            break;
        default:
            vacio += c;
            lleno += c;
        }
    }
    // Which sample is wider depends on the font: the blank may be broader than a digit or
    // narrower, so the larger width wins.
    edit->setFixedWidth(std::max(editWidthFor(edit, vacio), editWidthFor(edit, lleno)));
}

} // namespace ui
