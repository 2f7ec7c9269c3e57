#pragma once
// Builds the labelled fields of record windows: a caption label and the control
// bound to a field, placed in a grid layout (the label's mnemonic gives the
// control the focus).

#include <QString>

class QGridLayout;
class QLabel;
class QLineEdit;
class QWidget;

namespace db {
class DataSource;
}

namespace ui {

class DBEdit;

// Puts caption and control in one row of a grid: the label in `column`, the
// control in the next column spanning `span` columns. Answers the label.
QLabel *addFieldRow(QGridLayout *grid, int row, const QString &caption, QWidget *control,
                    int column = 0, int span = 1);
// The same with the label above the control (as the lookup fields and narrow
// panels do).
QLabel *addFieldAbove(QGridLayout *grid, int row, int column, const QString &caption,
                      QWidget *control, int span = 1);
// An edit bound to a field, added with its caption; widthChars > 0 fixes its
// width.
DBEdit *addEditRow(QGridLayout *grid, int row, const QString &caption, db::DataSource *source,
                   const QString &fieldName, int widthChars = 0, int column = 0, int span = 1);

// The width a line edit needs to show `sample` whole, with its frame, margins and cursor as
// its style draws them.
int editWidthFor(const QLineEdit *edit, const QString &sample);
// Fixes a masked edit's width to show its whole mask, blanks or typed ("__/__/____" or
// "31/12/2024"), in its own font and style.
void fitToMask(QLineEdit *edit);

} // namespace ui
