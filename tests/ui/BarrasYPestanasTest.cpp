// The tab rows and the tool bar rows: every tab caption and every action stays in sight however
// narrow the window, and a user reaches each by a click.

#include "platform/ui/CompactTabs.h"
#include "support/Maquetacion.h"
#include "support/VentanasTest.h"

#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

TEST(PageControlTest, LasPestanasQueNoCabenPasanAOtraFilaEnteras)
{
    QWidget ventana;
    ventana.setWindowTitle(QStringLiteral("Pestañas"));
    auto *l = new QVBoxLayout(&ventana);
    auto *p = new ui::PageControl(&ventana);
    l->addWidget(p);
    const QStringList titulos = {"&1 Garantías / Primas", "&2 Recibos (12)", "&3 Siniestros (3)",
                                 "&4 Más", "&5 Riesgos adicionales (0)", "&6 Asegurados (0)"};
    for (const QString &t : titulos)
        p->addTab(new QWidget, t);
    ventana.resize(1200, 300);
    ventana.show();
    test::espera();
    EXPECT_EQ(p->tabRows(), 1);
    EXPECT_EQ(test::ProblemasVentana(&ventana), QStringList{});

    // Narrow: more rows, each tab whole inside the bar, none over another, the window taller.
    ventana.resize(330, 300);
    test::espera();
    const int filas = p->tabRows();
    EXPECT_GE(filas, 3);
    EXPECT_GE(p->tabBar()->height(), filas * p->shownTabRect(0).height());
    for (int i = 0; i < p->count(); ++i) {
        const QRect r = p->shownTabRect(i);
        EXPECT_TRUE(p->tabBar()->rect().contains(r)) << i;
        EXPECT_GE(r.width(), p->tabBar()->fontMetrics().horizontalAdvance(
                                 QString(titulos.at(i)).remove('&')));
        for (int j = i + 1; j < p->count(); ++j)
            EXPECT_FALSE(r.intersects(p->shownTabRect(j))) << i << " " << j;
    }
    EXPECT_EQ(test::ProblemasVentana(&ventana), QStringList{});

    // A click on a tab of an upper row opens it, and its row comes down next to the page.
    const int arriba = [&] {
        for (int i = 0; i < p->count(); ++i)
            if (p->shownTabRect(i).top() == 0 && i != p->currentIndex())
                return i;
        return -1;
    }();
    ASSERT_GE(arriba, 0);
    QTest::mouseClick(p->tabBar(), Qt::LeftButton, {}, p->shownTabRect(arriba).center());
    EXPECT_EQ(p->currentIndex(), arriba);
    int fondo = 0;
    for (int i = 0; i < p->count(); ++i)
        fondo = std::max(fondo, p->shownTabRect(i).bottom());
    EXPECT_EQ(p->shownTabRect(arriba).bottom(), fondo);

    // A hidden tab takes no place.
    p->setTabVisible(4, false);
    test::espera();
    EXPECT_TRUE(p->shownTabRect(4).isEmpty());
    EXPECT_EQ(test::ProblemasVentana(&ventana), QStringList{});
}

} // namespace
