#include "CompactTabs.h"

#include <QApplication>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionTab>
#include <QTabBar>
#include <algorithm>
#include <numeric>

namespace ui {

namespace {

class CompactTabBar : public QTabBar
{
public:
    explicit CompactTabBar(QWidget *parent) : QTabBar(parent) { setElideMode(Qt::ElideMiddle); }

    // Set while the tabs do not fit with the style's padding.
    mutable bool compacto = false;

    // Lays the tabs out again for the page control's width.
    void recoloca() { setElideMode(elideMode()); }

protected:
    // An elided caption is read whole on its tab's tooltip.
    void tabLayoutChange() override
    {
        QTabBar::tabLayoutChange();
        for (int i = 0; i < count(); ++i) {
            QStyleOptionTab o;
            initStyleOption(&o, i);
            QString entero = tabText(i);
            entero.remove(QLatin1Char('&'));
            setTabToolTip(i, o.text == tabText(i) ? QString() : entero);
        }
    }

    // Measured with an elided caption: the padding stays what the full captions decided.
    QSize minimumTabSizeHint(int index) const override
    {
        const bool antes = compacto;
        const QSize s = QTabBar::minimumTabSizeHint(index);
        compacto = antes;
        return s;
    }

    QSize tabSizeHint(int index) const override
    {
        QSize s = QTabBar::tabSizeHint(index);
        const QWidget *pagina = parentWidget();
        if (!pagina || !isTabVisible(index))
            return s;
        const int disponible = pagina->width() - 6;
        auto anchos = [this] {
            QList<int> l;
            for (int i = 0; i < count(); ++i)
                if (isTabVisible(i))
                    l << QTabBar::tabSizeHint(i).width();
            return l;
        };
        auto suma = [](const QList<int> &l) { return std::accumulate(l.begin(), l.end(), 0); };
        compacto = false;
        if (suma(anchos()) <= disponible)
            return s;
        compacto = true;
        QList<int> l = anchos();
        s = QTabBar::tabSizeHint(index);
        if (suma(l) <= disponible)
            return s;
        // The widest tabs give way, each down to one width; the narrow ones stay whole.
        std::sort(l.begin(), l.end());
        int resto = disponible;
        for (int k = 0; k < l.size(); ++k) {
            const int quedan = int(l.size()) - k;
            if (l.at(k) * quedan > resto) {
                s.setWidth(std::min(s.width(), std::max(resto / quedan, 24)));
                break;
            }
            resto -= l.at(k);
        }
        return s;
    }
};

// The application's style with half its horizontal tab padding on a crowded tab bar.
class CompactTabStyle : public QProxyStyle
{
public:
    int pixelMetric(PixelMetric m, const QStyleOption *o, const QWidget *w) const override
    {
        const int v = QProxyStyle::pixelMetric(m, o, w);
        if (m == PM_TabBarTabHSpace)
            if (auto *bar = dynamic_cast<const CompactTabBar *>(w); bar && bar->compacto)
                return std::max(8, v / 2);
        return v;
    }
};

QStyle *compactStyle()
{
    static QPointer<CompactTabStyle> style;
    if (!style) {
        style = new CompactTabStyle;
        style->setParent(qApp);
    }
    return style;
}

} // namespace

PageControl::PageControl(QWidget *parent) : QTabWidget(parent)
{
    auto *bar = new CompactTabBar(this);
    bar->setStyle(compactStyle());
    setTabBar(bar);
}

void PageControl::resizeEvent(QResizeEvent *e)
{
    static_cast<CompactTabBar *>(tabBar())->recoloca();
    QTabWidget::resizeEvent(e);
}

} // namespace ui
