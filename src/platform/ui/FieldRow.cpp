#include "FieldRow.h"

#include "DBEdit.h"

#include <QGridLayout>
#include <QLabel>

namespace ui {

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
    if (widthChars > 0)
        edit->setFixedWidth(edit->fontMetrics().averageCharWidth() * widthChars + 12);
    addFieldRow(grid, row, caption, edit, column, span);
    return edit;
}

} // namespace ui
