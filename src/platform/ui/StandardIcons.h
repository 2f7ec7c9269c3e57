#pragma once
// The style's standard icons, made once per program and style: windows that open often
// (lists, record windows) give their actions the same icons without decoding them again.
// The program's style (ProgramStyle.h) serves Qt's own widgets from the same icons.

#include <QIcon>
#include <QStyle>

class QWidget;

namespace ui {

QIcon standardIcon(const QWidget *w, QStyle::StandardPixmap icon);

// The icon estilo makes for these arguments, made on the first request and kept while the
// style lives. Kept by icon and layout direction: the standard icons depend on nothing else.
QIcon cachedStandardIcon(const QStyle *estilo, QStyle::StandardPixmap icon,
                         const QStyleOption *option, const QWidget *w);

} // namespace ui
