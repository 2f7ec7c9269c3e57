#include "StandardIcons.h"

#include <QHash>
#include <QPair>
#include <QWidget>

namespace ui {

QIcon standardIcon(const QWidget *w, QStyle::StandardPixmap icon)
{
    QStyle *style = w->style();
    static QHash<QPair<QString, int>, QIcon> icons;
    static const QStyle *last = nullptr;
    if (style != last) { // another style: its icons are made anew
        icons.clear();
        last = style;
    }
    const QPair<QString, int> key(style->name(), int(icon));
    auto it = icons.constFind(key);
    if (it == icons.constEnd())
        it = icons.insert(key, style->standardIcon(icon, nullptr, w));
    return *it;
}

} // namespace ui
