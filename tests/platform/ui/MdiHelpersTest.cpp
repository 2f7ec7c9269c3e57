#include "platform/ui/MdiHelpers.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

TEST(MdiHelpers, FindsByExactFormNameAndBringsForward)
{
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    auto *form1 = new QWidget;
    form1->setObjectName(QStringLiteral("FormCompaniaId12"));
    auto *form2 = new QWidget;
    form2->setObjectName(QStringLiteral("FormCompaniaId1"));
    QMdiSubWindow *sub1 = area.addSubWindow(form1);
    QMdiSubWindow *sub2 = area.addSubWindow(form2);
    sub1->show();
    sub2->show();

    EXPECT_EQ(ui::findMdiChild(&area, QStringLiteral("FormCompaniaId12")), sub1);
    EXPECT_EQ(ui::findMdiChild(&area, QStringLiteral("FormCompaniaId1")), sub2);
    EXPECT_EQ(ui::findMdiChild(&area, QStringLiteral("formcompaniaid1")), nullptr);
    EXPECT_EQ(ui::findMdiChild(&area, QStringLiteral("FormCompaniaId123")), nullptr);
    EXPECT_EQ(ui::mdiSubWindowOf(form1), sub1);

    sub1->showMinimized();
    area.setActiveSubWindow(sub2);
    EXPECT_TRUE(ui::activateMdiChild(&area, QStringLiteral("FormCompaniaId12")));
    EXPECT_FALSE(sub1->isMinimized());
    EXPECT_EQ(area.activeSubWindow(), sub1);
    EXPECT_FALSE(ui::activateMdiChild(&area, QStringLiteral("FormPolizaId12")));
}
