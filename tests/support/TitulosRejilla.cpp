/*
 * Compares the room the style leaves for the titles of a window's shown grid columns with the
 * width of their text, and returns a line for each title that does not fit. The header fills its
 * own paint option for a section, the style turns that into a label rectangle, and the rectangle's
 * width is set against the title in its font. Nothing in the window is changed.
 */
#include "TitulosRejilla.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QStyleOptionHeaderV2>
#include <QVariant>

namespace test {

namespace {

// The style's own option of a header section, as the header paints it.
struct CabeceraAbierta : QHeaderView
{
    // Both functions are protected: named through a derived struct they can be called on h, which
    // is no CabeceraAbierta itself. The widget's part is filled first, then the section's over it.
    static void opcion(const QHeaderView *h, QStyleOptionHeaderV2 *o, int i)
    {
        using Inicia = void (QHeaderView::*)(QStyleOptionHeader *) const;
        (h->*static_cast<Inicia>(&CabeceraAbierta::initStyleOption))(o);
        (h->*(&CabeceraAbierta::initStyleOptionForIndex))(o, i);
    }
};

} // namespace

QStringList TitulosRejillaCortados(QWidget *ventana)
{
    QStringList cortados;
    for (QHeaderView *h : ventana->findChildren<QHeaderView *>()) {
        if (h->orientation() != Qt::Horizontal || !h->isVisible() ||
            h->window() != ventana->window() || h->viewport()->visibleRegion().isEmpty() ||
            !h->model())
            continue;
        for (int i = 0; i < h->count(); ++i) {
            if (h->isSectionHidden(i))
                continue;
            const QString titulo = h->model()->headerData(i, Qt::Horizontal).toString();
            if (titulo.isEmpty())
                continue;
            QStyleOptionHeaderV2 o;
            CabeceraAbierta::opcion(h, &o, i);
            // Only widths matter, so the section is placed at 0,0. One 80 wide with 66 left for
            // its label cuts a title of 70.
            o.rect = QRect(0, 0, h->sectionSize(i), h->height());
            const int hueco = h->style()->subElementRect(QStyle::SE_HeaderLabel, &o, h).width();
            // A font the model gives for the title takes the place of the header's.
            const QVariant letra = h->model()->headerData(i, Qt::Horizontal, Qt::FontRole);
            const QFontMetrics fm(letra.canConvert<QFont>() ? letra.value<QFont>() : h->font());
            const int necesita = fm.horizontalAdvance(titulo);
            if (hueco < necesita) {
                QWidget *rejilla = h->parentWidget();
                const QString nombre = rejilla && !rejilla->objectName().isEmpty()
                                           ? rejilla->objectName()
                                           : QString::fromLatin1(rejilla ? rejilla->metaObject()
                                                                               ->className()
                                                                         : "QHeaderView");
                cortados << QStringLiteral("título de columna cortado: %1 \"%2\" (ancho %3, "
                                           "necesita %4)")
                                .arg(nombre, titulo)
                                .arg(hueco)
                                .arg(necesita);
            }
        }
    }
    return cortados;
}

} // namespace test
