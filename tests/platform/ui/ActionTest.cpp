/*
 * Checks how an action combines its permissions with the state a window asks for. The tests build
 * actions with area and bit pairs, pass a lookup to applyPermission, then read visibility,
 * enabling and allowed(), or run the action. One held alternative is enough, while requirements
 * must all be held. A refusal outlasts later attempts to enable the action; the window's own state
 * decides only for allowed ones.
 */
#include "platform/ui/Action.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <set>
#include <utility>
#include <vector>

using ui::Action;
using ui::PermissionEffect;

namespace {
// Rights held: area 10 bits 0 and 2; area 114 bit 1.
bool holds(int area, int bit)
{
    static const std::set<std::pair<int, int>> rights = {{10, 0}, {10, 2}, {114, 1}};
    return rights.count({area, bit}) > 0;
}
} // namespace

TEST(Action, HiddenOrShownByPermission)
{
    struct Case
    {
        int area, bit;
        bool shown;
    };
    // {11, 0} is refused although bit 0 is held in area 10: the pair must match as a whole.
    const Case cases[] = {{10, 0, true},  {10, 1, false}, {10, 2, true},
                          {11, 0, false}, {114, 1, true}, {114, 3, false}};
    for (const Case &c : cases) {
        Action a(QStringLiteral("Nuevo"), c.area, c.bit);
        a.applyPermission(holds);
        EXPECT_EQ(a.isVisible(), c.shown) << c.area << "/" << c.bit;
        EXPECT_EQ(a.isEnabled(), c.shown) << c.area << "/" << c.bit;
        EXPECT_EQ(a.allowed(), c.shown);
    }
}

TEST(Action, RefusedActionCannotRunEvenWhenTheWindowEnablesIt)
{
    Action a(QStringLiteral("&Guardar"), 10, 1);
    int runs = 0;
    QObject::connect(&a, &QAction::triggered, [&] { ++runs; });
    a.applyPermission(holds);
    // These three calls try to bring the refused action back after the rights were applied.
    // setEnabled and setVisible belong to QAction's own interface, so Action has to withstand
    // those as well.
    a.setStateEnabled(true);
    a.setEnabled(true);
    a.setVisible(true);
    EXPECT_FALSE(a.isVisible());
    EXPECT_FALSE(a.isEnabled());
    EXPECT_FALSE(a.execute());
    // trigger() is called directly, not through execute(), so the count shows that neither route
    // emits triggered.
    a.trigger();
    EXPECT_EQ(runs, 0);
}

TEST(Action, DisableEffectKeepsTheActionVisible)
{
    Action a(QStringLiteral("Adjuntar"), 10, 1);
    a.setPermissionEffect(PermissionEffect::Disable);
    a.applyPermission(holds);
    EXPECT_TRUE(a.isVisible());
    EXPECT_FALSE(a.isEnabled());
}

TEST(Action, AnyAlternativeSuffices)
{
    // "Adjuntar" needs bit 1 or bit 2 of the area.
    Action a(QStringLiteral("Adjuntar"), 10, 1);
    a.addAlternative(10, 2);
    a.setPermissionEffect(PermissionEffect::Disable);
    a.applyPermission(holds);
    EXPECT_TRUE(a.isEnabled());
}

TEST(Action, EveryRequirementMustBeHeld)
{
    struct Case
    {
        std::vector<std::pair<int, int>> alternatives, requirements;
        bool shown;
    };
    // Fourth row: (10, 1) is not held but (10, 2) is, so the alternatives pass, and both
    // requirements are held: shown. Fifth row: the requirement (10, 1) is missing, which hides the
    // action though its alternative is held. An empty list of alternatives counts as passed.
    const Case cases[] = {
        {{{10, 0}}, {{114, 1}}, true},
        {{{10, 0}}, {{114, 0}}, false},
        {{{10, 1}}, {{114, 1}}, false},
        {{{10, 1}, {10, 2}}, {{114, 1}, {10, 0}}, true},
        {{{10, 0}}, {{114, 1}, {10, 1}}, false},
        {{}, {{114, 1}}, true},
        {{}, {{114, 2}}, false},
    };
    for (const Case &c : cases) {
        Action a(QStringLiteral("Abrir liquidación"));
        for (const auto &[area, bit] : c.alternatives)
            a.addAlternative(area, bit);
        for (const auto &[area, bit] : c.requirements)
            a.addRequirement(area, bit);
        a.applyPermission(holds);
        EXPECT_EQ(a.isVisible(), c.shown) << &c - cases;
        EXPECT_EQ(a.allowed(), c.shown) << &c - cases;
    }
}

TEST(Action, StateEnablingWorksOnAllowedActions)
{
    Action a(QStringLiteral("Eliminar"), 10, 0);
    int runs = 0;
    QObject::connect(&a, &QAction::triggered, [&] { ++runs; });
    a.applyPermission(holds);
    a.setStateEnabled(false);
    EXPECT_FALSE(a.execute());
    a.setStateEnabled(true);
    EXPECT_TRUE(a.execute());
    EXPECT_EQ(runs, 1);
}

TEST(Action, ActionWithoutPermissionIsLeftAlone)
{
    Action a(QStringLiteral("Cerrar"));
    // The lookup refuses everything, so the action stays visible only if having no area and bit
    // exempts it.
    a.applyPermission([](int, int) { return false; });
    EXPECT_TRUE(a.isVisible());
    EXPECT_TRUE(a.isEnabled());
}

TEST(Action, ApplyToEveryActionOfAWindow)
{
    QWidget window;
    // The window is the parent and deletes all three actions; the plain QAction carries no
    // permission and must come through unchanged.
    auto *open = new Action(QStringLiteral("Abrir"), 10, 0, &window);
    auto *save = new Action(QStringLiteral("Guardar"), 10, 1, &window);
    auto *plain = new QAction(QStringLiteral("Ayuda"), &window);
    ui::applyPermissions(&window, holds);
    EXPECT_TRUE(open->isVisible());
    EXPECT_FALSE(save->isVisible());
    EXPECT_TRUE(plain->isVisible());
}

TEST(Action, ActionListByName)
{
    ui::ActionList list;
    list.add(QStringLiteral("ActionNuevo"), QStringLiteral("&Nuevo"), 10, 1,
             QKeySequence(QStringLiteral("Ctrl+N")));
    list.add(QStringLiteral("ActionAbrir"), QStringLiteral("&Abrir"), 10, 0);
    list.applyPermissions(holds);
    ASSERT_NE(list.action(QStringLiteral("ActionNuevo")), nullptr);
    EXPECT_FALSE(list.action(QStringLiteral("ActionNuevo"))->isVisible());
    EXPECT_TRUE(list.action(QStringLiteral("ActionAbrir"))->isVisible());
    EXPECT_EQ(list.action(QStringLiteral("ActionNuevo"))->shortcut(),
              QKeySequence(QStringLiteral("Ctrl+N")));
    // An unknown name gives null, so callers must check before using the result.
    EXPECT_EQ(list.action(QStringLiteral("ActionNada")), nullptr);
}
