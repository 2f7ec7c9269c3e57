#include "StandardIcons.h"

#include "ProgramStyle.h"

#include <QGuiApplication>
#include <QHash>
#include <QPair>
#include <QSet>
#include <QStyleOption>
#include <QWidget>

namespace ui {

namespace {

// The style, and the icon with the layout direction.
using ClaveIcono = QPair<const QStyle *, int>;

struct Iconos
{
    QHash<ClaveIcono, QIcon> porClave;
    QSet<const QStyle *> estilos; // those whose end clears their icons
};

Iconos &iconos()
{
    static Iconos i;
    return i;
}

} // namespace

QIcon cachedStandardIcon(const QStyle *estilo, QStyle::StandardPixmap icon,
                         const QStyleOption *option, const QWidget *w)
{
    const Qt::LayoutDirection direccion = option ? option->direction
                                          : w    ? w->layoutDirection()
                                                 : QGuiApplication::layoutDirection();
    Iconos &c = iconos();
    const ClaveIcono clave(estilo, int(icon) * 4 + int(direccion));
    auto it = c.porClave.constFind(clave);
    if (it != c.porClave.constEnd())
        return *it;
    if (!c.estilos.contains(estilo)) {
        c.estilos.insert(estilo);
        // Another style may later be made at the same address.
        QObject::connect(estilo, &QObject::destroyed, [estilo] {
            Iconos &c = iconos();
            c.estilos.remove(estilo);
            c.porClave.removeIf([estilo](const auto &i) { return i.key().first == estilo; });
        });
    }
    return *c.porClave.insert(clave, estilo->standardIcon(icon, option, w));
}

QIcon standardIcon(const QWidget *w, QStyle::StandardPixmap icon)
{
    const QStyle *estilo = w->style();
    // The program's style keeps them itself.
    if (dynamic_cast<const ProgramStyle *>(estilo))
        return estilo->standardIcon(icon, nullptr, w);
    return cachedStandardIcon(estilo, icon, nullptr, w);
}

} // namespace ui
