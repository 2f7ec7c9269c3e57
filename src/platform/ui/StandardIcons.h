#pragma once
// The style's standard icons, made once per program and style: windows that open often
// (lists, record windows) give their actions the same icons without decoding them again.

#include <QIcon>
#include <QStyle>

class QWidget;

namespace ui {

QIcon standardIcon(const QWidget *w, QStyle::StandardPixmap icon);

} // namespace ui
