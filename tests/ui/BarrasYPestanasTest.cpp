// The tab rows and the tool bar rows: every tab caption and every action stays in sight however
// narrow the window, and a user reaches each by a click.

#include "platform/ui/CompactTabs.h"
#include "platform/ui/WrappingToolBar.h"
#include "support/Maquetacion.h"
#include "support/VentanasTest.h"

#include <QLineEdit>
#include <QPointer>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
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

namespace {

// Whether every visible action of the bar shows a button (or its widget) on one of the rows.
bool todasALaVista(ui::WrappingToolBar &b)
{
    for (QAction *a : b.actions())
        if (a->isVisible() && !a->isSeparator()) {
            QWidget *w = b.widgetForAction(a);
            if (!w || !w->isVisible() || !b.rect().contains(QRect(w->mapTo(&b, QPoint(0, 0)), w->size())))
                return false;
        }
    return true;
}

// A window with the bar on top and room below it.
ui::WrappingToolBar *barraEn(QWidget &ventana, Qt::ToolButtonStyle estilo)
{
    ventana.setWindowTitle(QStringLiteral("Barra"));
    auto *l = new QVBoxLayout(&ventana);
    auto *barra = new ui::WrappingToolBar(&ventana);
    barra->setToolButtonStyle(estilo);
    l->addWidget(barra);
    l->addWidget(new QWidget, 1);
    return barra;
}

TEST(WrappingToolBarTest, LasAccionesQueNoCabenPasanALaFilaSiguiente)
{
    QWidget ventana;
    auto *barra = barraEn(ventana, Qt::ToolButtonTextUnderIcon);
    QList<QAction *> acciones;
    for (const char *t : {"&Nuevo", "&Abrir", "Actuali&zar", "&Imprimir", "En&viar",
                          "Gestión cliente", "Activar filtro", "Quitar filtro"})
        acciones << barra->addAction(QString::fromUtf8(t));
    barra->addSeparator();
    auto *cerrar = barra->addAction(QStringLiteral("&Cerrar"));
    auto *combo = new QLineEdit;
    barra->insertWidget(cerrar, combo);
    ventana.resize(1200, 200);
    ventana.show();
    test::espera();
    EXPECT_EQ(barra->rows().size(), 1);
    EXPECT_TRUE(todasALaVista(*barra));
    EXPECT_EQ(test::ProblemasVentana(&ventana), QStringList{});

    // Narrow: the bar takes more rows and every action is still a click away.
    ventana.resize(260, 300);
    test::espera();
    EXPECT_GE(barra->rows().size(), 3);
    EXPECT_TRUE(todasALaVista(*barra));
    EXPECT_EQ(barra->widgetForAction(barra->actions().at(barra->actions().indexOf(cerrar) - 1)),
              combo);
    EXPECT_EQ(test::ProblemasVentana(&ventana), QStringList{});
    QTest::mouseClick(barra->widgetForAction(cerrar), Qt::LeftButton);
    int pulsado = 0;
    QObject::connect(acciones.last(), &QAction::triggered, [&] { ++pulsado; });
    QTest::mouseClick(barra->widgetForAction(acciones.last()), Qt::LeftButton);
    EXPECT_EQ(pulsado, 1);

    // Hidden or removed actions give their room back; wide again, one row.
    for (int i = 0; i < 4; ++i)
        acciones.at(i)->setVisible(false);
    barra->removeAction(acciones.at(4));
    ventana.resize(1200, 200);
    test::espera();
    EXPECT_EQ(barra->rows().size(), 1);
    EXPECT_TRUE(todasALaVista(*barra));
    EXPECT_EQ(barra->widgetForAction(acciones.at(4)), nullptr);

    // Actions that die before the bar (a window closing) leave it whole.
    qDeleteAll(acciones);
    test::espera();
    EXPECT_TRUE(todasALaVista(*barra));
}

// Each action's button is made once: adding more actions keeps the buttons already made, with
// the width or menu mode their window gave them, and the bar makes room for that width. A
// button that moves to another row takes them along.
TEST(WrappingToolBarTest, CadaBotonSeHaceUnaVezYGuardaLoQueSuVentanaLeDio)
{
    QWidget ventana;
    auto *barra = barraEn(ventana, Qt::ToolButtonTextOnly);
    ventana.resize(1300, 200);
    ventana.show();
    test::espera();
    QList<QAction *> acciones;
    QList<QPointer<QWidget>> botones;
    for (const char *t : {"Anali&zar", "&Limpiar", "&Abrir", "&Ordenado", "Co&rrespondencia",
                          "En&viar", "E&xportar"}) {
        QAction *a = barra->addAction(QString::fromUtf8(t));
        auto *b = qobject_cast<QToolButton *>(barra->widgetForAction(a));
        ASSERT_TRUE(b);
        b->setFixedWidth(110);
        acciones << a;
        botones << b;
    }
    auto *ordenado = qobject_cast<QToolButton *>(barra->widgetForAction(acciones.at(3)));
    ordenado->setPopupMode(QToolButton::MenuButtonPopup);
    // Before Exportar, as a window inserts its own actions before its last ones.
    QAction *cerrar = barra->addAction(QStringLiteral("&Cerrar"));
    QAction *antes = new QAction(QStringLiteral("Gestión"), barra);
    barra->insertAction(acciones.last(), antes);
    test::espera();
    for (int i = 0; i < acciones.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(barra->widgetForAction(acciones.at(i)), botones.at(i).data());
        EXPECT_EQ(botones.at(i)->width(), 110);
    }
    ASSERT_EQ(barra->rows().size(), 1);
    EXPECT_EQ(barra->rows().first()->actions(),
              (QList<QAction *>{acciones.at(0), acciones.at(1), acciones.at(2), acciones.at(3),
                                acciones.at(4), acciones.at(5), antes, acciones.at(6), cerrar}));
    EXPECT_TRUE(todasALaVista(*barra));

    // Narrower than nine buttons of 110: the last ones go on below, each as wide as it was.
    ventana.resize(7 * 110 + 40, 200);
    test::espera();
    EXPECT_EQ(barra->rows().size(), 2);
    EXPECT_TRUE(todasALaVista(*barra));
    for (int i = 0; i < acciones.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(barra->widgetForAction(acciones.at(i))->width(), 110);
    }
    EXPECT_EQ(qobject_cast<QToolButton *>(barra->widgetForAction(acciones.at(3)))->popupMode(),
              QToolButton::MenuButtonPopup);
    EXPECT_EQ(test::ProblemasVentana(&ventana), QStringList{});
}

// A row no longer needed goes once the event that did without it is over: a window showing
// its children may be going through it. Shown again wider, the window needs one row.
TEST(WrappingToolBarTest, LaFilaQueSobraSeVaTrasElEventoQueLaDejo)
{
    QWidget ventana;
    auto *barra = barraEn(ventana, Qt::ToolButtonTextUnderIcon);
    for (const char *t : {"&Nuevo", "&Abrir", "Actuali&zar", "&Imprimir", "En&viar", "&Cerrar"})
        barra->addAction(QString::fromUtf8(t));
    ventana.resize(200, 300);
    ventana.show();
    test::espera();
    ASSERT_GE(barra->rows().size(), 2);
    QPointer<QToolBar> ultima = barra->rows().last();
    ventana.hide();
    ventana.resize(1200, 300);
    ventana.show(); // the resize comes as the window shows its children
    EXPECT_EQ(barra->rows().size(), 1);
    EXPECT_FALSE(ultima.isNull());
    EXPECT_FALSE(ultima->isVisible());
    test::espera();
    EXPECT_TRUE(ultima.isNull());
    EXPECT_TRUE(todasALaVista(*barra));
    EXPECT_EQ(test::ProblemasVentana(&ventana), QStringList{});
}

} // namespace
